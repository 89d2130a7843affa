#pragma once
// The desktop window: an SDL window with its renderer, and the raw events of one frame:
// keys, the mouse, the touch screen's fingers, game pads, the focus. F11 and Alt+Enter
// toggle desktop full screen here and never reach the game.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/video/Image.h"
#include "platform/video/Renderer.h"

struct SDL_Window;
namespace platform {
class RedrawOnChange;
class SdlRenderer;
}
struct _SDL_GameController;
union SDL_Event;

namespace platform {

enum class FingerPhase { Began, Moved, Stationary, Ended };

// One finger on the touch screen: a small id that stays the finger's while it is down (the
// lowest free, as a phone numbers them), drawable pixels with the origin at the top left.
struct Finger {
    int id = 0;
    FingerPhase phase = FingerPhase::Began;
    float x = 0, y = 0;
};

struct WindowEvents {
    bool quit = false;
    bool focusLost = false;         // the window lost the keyboard focus (or the app went to the background)
    std::vector<std::string> keys;  // SDL key names held now, and of keys tapped within the frame
    std::vector<Finger> fingers;    // touch-screen fingers; the mouse that SDL makes of them is left out
    // Mouse state after the events: position in window pixels (top-left origin; may lie
    // outside the window while a button is held) and which buttons are down.
    float mouseX = 0, mouseY = 0;
    bool leftDown = false;
    bool rightDown = false;
    // Presses that began and ended within the same frame still count as a press.
    bool leftClicked = false;
    bool rightClicked = false;
    // Every connected game pad: buttons held (A, B, X, Y, Back, Start, DPadUp, DPadDown,
    // DPadLeft, DPadRight) and the left stick of the one pushed furthest (-1..1, y up).
    std::vector<std::string> padButtons;
    float stickX = 0, stickY = 0;
};

// Where the window stands on the desktop, in window coordinates; x and y absent: centred.
struct WindowPlacement {
    int width = 540;
    int height = 960;
    std::optional<int> x, y;
    bool fullScreen = false;
};

// How the window draws. Auto: SDL's GL renderer unless the GL it gets is a software
// rasteriser (llvmpipe, softpipe, swrast), which costs far more processor and memory than
// SDL's own software renderer drawing straight to the window; then that one. Where GL can
// only be a software one (see softwareGlReason) Auto never loads GL at all.
enum class RendererChoice { Auto, Gl, Software };

// Whether a GL renderer string names a software rasteriser (llvmpipe, softpipe, swrast), on
// which Auto picks SDL's software renderer instead.
bool isSoftwareRasteriser(const std::string& glRenderer);

// Why GL on this machine can only be a software rasteriser, known without loading GL (whose
// libraries would stay mapped for the life of the process): LIBGL_ALWAYS_SOFTWARE set true
// (its value, or null when unset), or no GPU device (no render node in devDir/dri, no NVIDIA
// control device in devDir). "" when only loading GL can tell.
std::string softwareGlReason(const char* libglAlwaysSoftware, const std::filesystem::path& devDir);

class Window {
public:
    // Opens a resizable window. Throws std::runtime_error when no window can be made (no
    // display).
    Window(const std::string& title, const WindowPlacement& placement, RendererChoice choice = RendererChoice::Auto);
    Window(const std::string& title, int width, int height, RendererChoice choice = RendererChoice::Auto)
        : Window(title, WindowPlacement{width, height, {}, {}, false}, choice) {}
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

    void setIcon(const Image& icon);
    void setFullScreen(bool on);
    bool fullScreen() const;
    // The window's size and place when not full screen (the last ones it had before it went
    // full screen), and whether it is full screen now.
    WindowPlacement placement() const;
    // Game pads open now.
    int padCount() const { return static_cast<int>(pads_.size()); }

private:
    struct TrackedFinger {
        int id = 0;
        float x = 0, y = 0;
        bool began = false;
        bool moved = false;
        bool lifted = false;
    };

    void onKey(const SDL_Event& event, bool down, WindowEvents& events);
    void onFinger(const SDL_Event& event);
    void onWindowEvent(const SDL_Event& event, WindowEvents& events);
    void addPad(int deviceIndex);
    void removePad(std::int32_t instance);
    void readPads(WindowEvents& events) const;
    std::vector<Finger> takeFingers();
    void rememberPlacement();

    SDL_Window* window_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
    RedrawOnChange* redraw_ = nullptr;  // renderer_ when it skips repeated frames (software only)
    SdlRenderer* sdl_ = nullptr;        // renderer_, or the one redraw_ draws on
    bool vsync_ = false;
    bool leftDown_ = false;
    bool rightDown_ = false;
    float mouseX_ = 0, mouseY_ = 0;
    std::vector<std::string> heldKeys_;
    std::map<std::int64_t, TrackedFinger> fingers_;  // by SDL finger id
    std::map<std::int32_t, _SDL_GameController*> pads_;  // by joystick instance id
    WindowPlacement windowed_;
};

}  // namespace platform
