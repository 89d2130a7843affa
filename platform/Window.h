#pragma once
// The desktop window: an SDL window with its renderer, and the raw events of one frame.
#include <memory>
#include <string>
#include <vector>

#include "platform/Renderer.h"

struct SDL_Window;

namespace platform {

struct WindowEvents {
    bool quit = false;
    std::vector<std::string> keysPressed;  // SDL key names of keys pressed this frame
    // Mouse state after the events: position in window pixels (top-left origin; may lie
    // outside the window while a button is held) and which buttons are down.
    float mouseX = 0, mouseY = 0;
    bool leftDown = false;
    bool rightDown = false;
    // Presses that began and ended within the same frame still count as a press.
    bool leftClicked = false;
    bool rightClicked = false;
};

// How the window draws. Auto: SDL's GL renderer unless the GL it gets is a software
// rasteriser (llvmpipe, softpipe, swrast), which costs far more processor and memory than
// SDL's own software renderer drawing straight to the window; then that one.
enum class RendererChoice { Auto, Gl, Software };

class Window {
public:
    // Opens a resizable window of the given size (pixels). Throws std::runtime_error when
    // no window can be made (no display).
    Window(const std::string& title, int width, int height, RendererChoice choice = RendererChoice::Auto);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    WindowEvents pollEvents();
    Renderer& renderer() { return *renderer_; }
    int width() const;   // drawable size in pixels
    int height() const;
    float dpi() const;
    // Whether present() waits for the display's refresh (asked for when the window is made;
    // some drivers and virtual displays cannot).
    bool vsync() const { return vsync_; }
    // Refresh rate of the display the window is on, in hertz; 0 when the display does not say.
    int refreshRate() const;

private:
    SDL_Window* window_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
    bool vsync_ = false;
    bool leftDown_ = false;
    bool rightDown_ = false;
    float mouseX_ = 0, mouseY_ = 0;
};

}  // namespace platform
