/*
 * Opens an SDL window, picks a renderer for it and turns SDL's event queue into one summary per
 * call of pollEvents(). The constructor tries an accelerated renderer unless told otherwise, may
 * reject it after looking at the GL behind it, and then falls back to SDL's software renderer.
 * Button and pointer state stay in the object between polls, since SDL reports only changes. Sizes
 * come from `renderer_`, so width(), height() and pollEvents() need it to be set.
 */
#include "platform/Window.h"

#include <SDL.h>

#include <stdexcept>
#include <string>

#include "platform/Log.h"
#include "platform/SdlRenderer.h"

namespace platform {

namespace {

// The GL renderer string of the current context ("" when there is none), e.g. "llvmpipe
// (LLVM 15.0.6, 256 bits)".
std::string glRendererName() {
    using GetString = const unsigned char* (*)(unsigned int);
    constexpr unsigned int kGlRenderer = 0x1F01;
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    // glGetString() needs a current context, so it is called only when there is one. Looking it up
    // at run time avoids linking to GL.
    const unsigned char* name = getString != nullptr && SDL_GL_GetCurrentContext() != nullptr ? getString(kGlRenderer) : nullptr;
    return name != nullptr ? reinterpret_cast<const char*>(name) : "";
}

bool isSoftwareRasteriser(const std::string& glRenderer) {
    for (const char* soft : {"llvmpipe", "softpipe", "swrast"}) {
        if (glRenderer.find(soft) != std::string::npos) return true;
    }
    return false;
}

// A renderer that presents with vsync where it can.
SDL_Renderer* createAccelerated(SDL_Window* window) {
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    // A driver may refuse vsync, so the second try leaves it out; a null result means that both
    // failed.
    return renderer != nullptr ? renderer : SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
}

}  // namespace

Window::Window(const std::string& title, int width, int height, RendererChoice choice) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw std::runtime_error(std::string("no display: ") + SDL_GetError());
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");  // pixel art stays crisp
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "1");    // drags keep reporting outside the window
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window_ == nullptr) throw std::runtime_error(std::string("cannot open window: ") + SDL_GetError());
    // Synchronised with the display where it can be: no frames drawn that it cannot show.
    std::string why = choice == RendererChoice::Software ? "asked for" : "";
    // For Software this stays null, and the text already in `why` keeps the check below from
    // reporting a failure.
    SDL_Renderer* renderer = choice != RendererChoice::Software ? createAccelerated(window_) : nullptr;
    if (renderer != nullptr && choice == RendererChoice::Auto) {
        SDL_RendererInfo gl{};
        // Asked only after the renderer exists, because creating SDL's GL renderer is what makes a
        // context current.
        const std::string gpu = glRendererName();
        // The prefix test takes in "opengl", "opengles" and "opengles2"; a renderer of another
        // backend is kept, as the GL name says nothing about it.
        if (SDL_GetRendererInfo(renderer, &gl) == 0 && gl.name != nullptr && std::string(gl.name).rfind("opengl", 0) == 0 &&
            isSoftwareRasteriser(gpu)) {
            SDL_DestroyRenderer(renderer);
            renderer = nullptr;
            why = "the GL renderer is " + gpu + ", a software rasteriser";
        }
    }
    // Reached with no reason yet when both accelerated tries failed. That includes an explicit Gl,
    // which falls back with a warning instead of throwing.
    if (renderer == nullptr && why.empty()) {
        why = std::string("no accelerated renderer: ") + SDL_GetError();
        Log::warning("using the software renderer, " + why);
    }
    if (renderer == nullptr) {
        // Straight to the window's surface: otherwise SDL presents the software picture
        // through a GL texture, which is the very cost this renderer avoids.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (renderer == nullptr) throw std::runtime_error(std::string("cannot create renderer: ") + SDL_GetError());
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) == 0) {
        // Read from the renderer obtained, as it may lack the vsync that was asked for.
        vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
        Log::info(std::string("renderer ") + (info.name != nullptr ? info.name : "?") + (vsync_ ? ", vsync" : ", no vsync") +
                  ", display refresh " + std::to_string(refreshRate()) + " Hz" + (why.empty() ? "" : " (" + why + ")"));
    }
    renderer_ = std::make_unique<SdlRenderer>(renderer, nullptr);
}

// Needs only `window_`, so the constructor can call it before `renderer_` is set.
int Window::refreshRate() const {
    SDL_DisplayMode mode{};
    if (SDL_GetWindowDisplayMode(window_, &mode) != 0) return 0;
    return mode.refresh_rate > 0 ? mode.refresh_rate : 0;
}

Window::~Window() {
    // Released by hand because members are destroyed after this body, when the window it draws to
    // would already be gone.
    renderer_.reset();
    if (window_ != nullptr) SDL_DestroyWindow(window_);
}

WindowEvents Window::pollEvents() {
    WindowEvents events;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: events.quit = true; break;
            case SDL_KEYDOWN:
                // A held key sends repeats; skipping them gives one entry per press.
                if (e.key.repeat == 0) events.keysPressed.emplace_back(SDL_GetKeyName(e.key.keysym.sym));
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT) leftDown_ = true, events.leftClicked = true;
                if (e.button.button == SDL_BUTTON_RIGHT) rightDown_ = true, events.rightClicked = true;
                mouseX_ = static_cast<float>(e.button.x), mouseY_ = static_cast<float>(e.button.y);
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT) leftDown_ = false;
                if (e.button.button == SDL_BUTTON_RIGHT) rightDown_ = false;
                mouseX_ = static_cast<float>(e.button.x), mouseY_ = static_cast<float>(e.button.y);
                break;
            case SDL_MOUSEMOTION:
                mouseX_ = static_cast<float>(e.motion.x), mouseY_ = static_cast<float>(e.motion.y);
                break;
            default: break;
        }
    }
    // Window coordinates to drawable pixels (they differ on high-density screens).
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    // A window 800 wide with a 1600-pixel drawable gives sx = 2, so x = 100 becomes 200. A size of
    // 0 counts as 1 to avoid dividing by zero.
    float sx = static_cast<float>(width()) / static_cast<float>(ww > 0 ? ww : 1);
    float sy = static_cast<float>(height()) / static_cast<float>(wh > 0 ? wh : 1);
    events.mouseX = mouseX_ * sx;
    events.mouseY = mouseY_ * sy;
    events.leftDown = leftDown_;
    events.rightDown = rightDown_;
    return events;
}

int Window::width() const { return renderer_->width(); }
int Window::height() const { return renderer_->height(); }

float Window::dpi() const {
    float ddpi = 96, hdpi = 96, vdpi = 96;
    int display = SDL_GetWindowDisplayIndex(window_);
    // Uses the diagonal figure; 96 stands in when the display is unknown or reports none.
    if (display >= 0 && SDL_GetDisplayDPI(display, &ddpi, &hdpi, &vdpi) == 0) return ddpi;
    return 96;
}

}  // namespace platform
