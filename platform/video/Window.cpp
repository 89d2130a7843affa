/*
 * Opens the SDL window, picks the renderer it draws through, and turns SDL's event queue into one
 * WindowEvents per frame. The constructor settles between accelerated and software drawing once; a
 * software renderer is wrapped so that repeated frames are skipped, and redraw_ then points at the
 * wrapper while sdl_ points at the renderer inside it. Each pollEvents() drains the queue into
 * state that outlives the frame (held keys, fingers, pads, mouse) and builds its result from that
 * state, with fingers and mouse given in drawable pixels. The windowed position and size are
 * recorded along the way, so that placement() can report them even in full screen.
 */
#include "platform/video/Window.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "platform/Log.h"
#include "platform/video/RedrawOnChange.h"
#include "platform/video/SdlRenderer.h"

namespace platform {
namespace {

// Pairs an SDL button with the name readPads() reports for it; a button absent from the table
// below is not reported.
struct PadButtonName {
    SDL_GameControllerButton button;
    const char* name;
};

constexpr PadButtonName padButtonNames[] = {
    {SDL_CONTROLLER_BUTTON_A, "A"},
    {SDL_CONTROLLER_BUTTON_B, "B"},
    {SDL_CONTROLLER_BUTTON_X, "X"},
    {SDL_CONTROLLER_BUTTON_Y, "Y"},
    {SDL_CONTROLLER_BUTTON_BACK, "Back"},
    {SDL_CONTROLLER_BUTTON_START, "Start"},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, "DPadUp"},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, "DPadDown"},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, "DPadLeft"},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "DPadRight"},
};

// SDL axes run from -32768 to 32767, so full deflection to the negative side gives -32768 / 32767,
// just below -1; the clamp brings it back to -1.
float axisValue(SDL_GameController* pad, SDL_GameControllerAxis axis) {
    return std::clamp(static_cast<float>(SDL_GameControllerGetAxis(pad, axis)) / 32767.0f, -1.0f, 1.0f);
}

// Keeps the order in which names first came in. Key repeats, or the same button held on two pads,
// thus give one entry.
void addOnce(std::vector<std::string>& names, const std::string& name) {
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
}

// The GL renderer string of the current context ("" when there is none), e.g. "llvmpipe
// (LLVM 15.0.6, 256 bits)".
std::string glRendererName() {
    using GetString = const unsigned char* (*)(unsigned int);
    constexpr unsigned int kGlRenderer = 0x1F01;
    // Looked up at run time through SDL, so no GL header is needed here; null when GL has no such
    // function to offer.
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    // glGetString needs a current context, hence the check before the call. It may itself return
    // null, which becomes "" below.
    const unsigned char* name = getString != nullptr && SDL_GL_GetCurrentContext() != nullptr ? getString(kGlRenderer) : nullptr;
    return name != nullptr ? reinterpret_cast<const char*>(name) : "";
}

// A renderer that presents with vsync where it can.
SDL_Renderer* createAccelerated(SDL_Window* window) {
    // The first try asks for vsync; if no driver grants both flags, the second settles for
    // acceleration alone. The constructor reads from the renderer's info which one it got.
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    return renderer != nullptr ? renderer : SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
}

}  // namespace

// Looks for the names of Mesa's CPU rasterisers anywhere in the string, case-sensitively. An empty
// string matches none, so a GL renderer that gives no name counts as hardware.
bool isSoftwareRasteriser(const std::string& glRenderer) {
    for (const char* soft : {"llvmpipe", "softpipe", "swrast"}) {
        if (glRenderer.find(soft) != std::string::npos) return true;
    }
    return false;
}

namespace {

// Mesa's reading of a boolean variable: these spellings are true, anything else is not.
bool truthy(const char* value) {
    // An unset variable arrives as null and counts as false. Case is ignored: "Yes" becomes "yes"
    // and is true, while "on" or "2" is false.
    if (value == nullptr) return false;
    std::string lower(value);
    // Taken as unsigned char because std::tolower is undefined for negative values, which a plain
    // char can hold for bytes past 127.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower == "1" || lower == "true" || lower == "yes" || lower == "y";
}

bool hasGpuDevice(const std::filesystem::path& devDir) {
    std::error_code error;
    // This control node counts as a GPU by itself, without a render node under dri.
    if (std::filesystem::exists(devDir / "nvidiactl", error)) return true;
    // The error_code overloads keep a missing or unreadable dri directory from throwing: the loop
    // is then not entered, or ends early, and the answer is false.
    for (std::filesystem::directory_iterator it(devDir / "dri", error), end; !error && it != end; it.increment(error)) {
        // Matches names that begin with the prefix: renderD128 counts, while card0, a display node
        // that may have no renderer behind it, does not.
        if (it->path().filename().string().rfind("renderD", 0) == 0) return true;
    }
    return false;
}

}  // namespace

// Tells from the environment and the device nodes, before any GL context is made, why GL would run
// on the CPU. An empty result means that GL is worth trying; any other text goes into the
// constructor's log line.
std::string softwareGlReason(const char* libglAlwaysSoftware, const std::filesystem::path& devDir) {
    if (truthy(libglAlwaysSoftware)) return "LIBGL_ALWAYS_SOFTWARE is set";
    if (!hasGpuDevice(devDir)) return "no GPU: no render node in " + (devDir / "dri").string();
    return "";
}

// Throws std::runtime_error when there is no display, window or renderer at all; missing game pad
// support is only logged, since the window works without it.
Window::Window(const std::string& title, const WindowPlacement& placement, RendererChoice choice)
    : windowed_(placement) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw std::runtime_error(std::string("no display: ") + SDL_GetError());
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        Log::warning("platform", std::string("no game pads: ") + SDL_GetError());
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");  // pixel art stays crisp
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "1");    // drags keep reporting outside the window
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");    // the mouse is read as the mouse, never as a finger
    // A coordinate that was not given is centred, each axis on its own.
    const int x = placement.x.value_or(SDL_WINDOWPOS_CENTERED);
    const int y = placement.y.value_or(SDL_WINDOWPOS_CENTERED);
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (placement.fullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(title.c_str(), x, y, placement.width, placement.height, flags);
    if (window_ == nullptr) throw std::runtime_error(std::string("cannot open window: ") + SDL_GetError());
    // Synchronised with the display where it can be: no frames drawn that it cannot show.
    std::string why = choice == RendererChoice::Software ? "asked for" : "";
    // The checks for software GL apply to Auto alone. Any choice other than Auto and Software
    // leaves the reason empty and keeps whatever accelerated renderer can be made.
    if (choice == RendererChoice::Auto) why = softwareGlReason(std::getenv("LIBGL_ALWAYS_SOFTWARE"), "/dev");
    // A reason already found skips the accelerated attempt, and with it the cost of starting GL
    // just to throw it away.
    SDL_Renderer* renderer = why.empty() ? createAccelerated(window_) : nullptr;
    // Second check, for machines that have a GPU node but still get a CPU rasteriser: only a live
    // context can name its renderer. The name must be read before the renderer is destroyed, as
    // the context goes with it.
    if (renderer != nullptr && choice == RendererChoice::Auto) {
        SDL_RendererInfo gl{};
        const std::string gpu = glRendererName();
        // The prefix covers SDL's "opengl", "opengles" and "opengles2" drivers; with others, such
        // as Direct3D, the GL string says nothing.
        if (SDL_GetRendererInfo(renderer, &gl) == 0 && gl.name != nullptr && std::string(gl.name).rfind("opengl", 0) == 0 &&
            isSoftwareRasteriser(gpu)) {
            SDL_DestroyRenderer(renderer);
            renderer = nullptr;
            why = "the GL renderer is " + gpu + ", a software rasteriser";
        }
    }
    // An empty reason here means that creation was tried and failed. The SDL error is copied now,
    // before later SDL calls can replace it.
    if (renderer == nullptr && why.empty()) {
        why = std::string("no accelerated renderer: ") + SDL_GetError();
        Log::warning("platform", "using the software renderer, " + why);
    }
    if (renderer == nullptr) {
        // Straight to the window's surface: otherwise SDL presents the software picture
        // through a GL texture, which is the very cost this renderer avoids.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (renderer == nullptr) throw std::runtime_error(std::string("cannot create renderer: ") + SDL_GetError());
    // Zeroed, so that if the query fails the flags read as not software further down, and no frame
    // is skipped on a guess.
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) == 0) {
        vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
        Log::info("platform", std::string("renderer ") + (info.name != nullptr ? info.name : "?") + (vsync_ ? ", vsync" : ", no vsync") +
                  ", display refresh " + std::to_string(refreshRate()) + " Hz" + (why.empty() ? "" : " (" + why + ")"));
    }
    // Texts, and scaled copies of pictures past the window's edge, are made on workers, off
    // the frame.
    auto sdlRenderer = std::make_unique<SdlRenderer>(renderer, nullptr, Making::OnWorker);
    // Kept before ownership moves into renderer_, directly or inside the wrapper. The pointer
    // stays valid as long as renderer_ does, and pollEvents() asks it about left-out pictures and
    // texts.
    sdl_ = sdlRenderer.get();
    if ((info.flags & SDL_RENDERER_SOFTWARE) != 0) {
        // The window's surface keeps its picture between presents: a frame that repeats the
        // last one need not be drawn again.
        auto skipping = std::make_unique<RedrawOnChange>(std::move(sdlRenderer));
        redraw_ = skipping.get();
        renderer_ = std::move(skipping);
    } else {
        renderer_ = std::move(sdlRenderer);
    }
    // When starting in full screen, the window's current size is the display's, so the size and
    // position passed in stay as the ones to return to.
    if (!placement.fullScreen) rememberPlacement();
}

// 0 means that the rate is unknown: either the query failed or SDL reports none.
int Window::refreshRate() const {
    SDL_DisplayMode mode{};
    if (SDL_GetWindowDisplayMode(window_, &mode) != 0) return 0;
    return mode.refresh_rate > 0 ? mode.refresh_rate : 0;
}

Window::~Window() {
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
    // The renderer must go before the window it draws into. Left to the member's own destructor,
    // it would be released after SDL_DestroyWindow.
    renderer_.reset();
    if (window_ != nullptr) SDL_DestroyWindow(window_);
}

void Window::setIcon(const Image& icon) {
    if (icon.width <= 0 || icon.height <= 0) return;
    // The surface borrows the icon's pixels instead of copying them, so rgba must hold width × 4
    // bytes for each row: a 32 × 32 icon takes 128 bytes a row, 4096 in all. The const_cast is
    // there because SDL takes a non-const pointer.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(icon.rgba.data()), icon.width,
                                                              icon.height, 32, icon.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) return;
    SDL_SetWindowIcon(window_, surface);
    // SDL keeps its own copy of the icon, so the surface can go at once; freeing it leaves the
    // borrowed pixels alone.
    SDL_FreeSurface(surface);
}

// The desktop flag includes the bit of SDL_WINDOW_FULLSCREEN, so a non-zero result means full
// screen of either kind.
bool Window::fullScreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }

void Window::setFullScreen(bool on) {
    if (on == fullScreen()) return;
    // Has to come before the switch: once the window is full screen, rememberPlacement() returns
    // without storing anything.
    if (on) rememberPlacement();
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::warning("platform", std::string("full screen: ") + SDL_GetError());
        return;
    }
    Log::info("platform", on ? "full screen" : "windowed");
}

// Stores the geometry to come back to; called at start, before going full screen, and on each move
// or resize. What was stored earlier stays when the current geometry is not a windowed one.
void Window::rememberPlacement() {
    if (fullScreen()) return;
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    SDL_GetWindowSize(window_, &w, &h);
    // A window the size of the whole display is full screen on its way in or out (the
    // events of a switch may come after it): not a size to come back to.
    SDL_Rect display{};
    // A display index of -1 (failure) falls back to display 0. On a 1920 × 1080 display, a 1920 ×
    // 1080 window is not stored but a 1920 × 1050 one is; if the bounds cannot be read, the size
    // is stored as it is.
    if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &display) == 0 && w == display.w &&
        h == display.h) {
        return;
    }
    windowed_.width = w;
    windowed_.height = h;
    windowed_.x = x;
    windowed_.y = y;
}

// In full screen, the position and size are still the windowed ones, with only the flag telling
// the difference.
WindowPlacement Window::placement() const {
    WindowPlacement p = windowed_;
    p.fullScreen = fullScreen();
    return p;
}

void Window::onKey(const SDL_Event& e, bool down, WindowEvents& events) {
    const SDL_Keycode key = e.key.keysym.sym;
    const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
    // F11 and Alt+Enter belong to the window and are not reported as keys. Their auto-repeats are
    // swallowed too but do not toggle, or holding the key would flip the mode back and forth.
    if (down && (key == SDLK_F11 || (alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER)))) {
        if (e.key.repeat == 0) setFullScreen(!fullScreen());
        return;
    }
    const std::string name = SDL_GetKeyName(key);
    // SDL gives an empty name to keys it cannot name; these are dropped.
    if (name.empty()) return;
    if (down) {
        addOnce(heldKeys_, name);
        addOnce(events.keys, name);  // counts this frame even when let go before it ends
    } else {
        std::erase(heldKeys_, name);
    }
}

void Window::onFinger(const SDL_Event& e) {
    // SDL gives finger positions as fractions of the window, so they scale straight to drawable
    // pixels: 0.5 across a width of 540 is 270. Unlike the mouse, they need no further conversion
    // in pollEvents().
    const float x = e.tfinger.x * static_cast<float>(width());
    const float y = e.tfinger.y * static_cast<float>(height());
    if (e.type == SDL_FINGERDOWN) {
        TrackedFinger f;
        // The lowest id no finger down holds, as a phone numbers its touches.
        for (bool taken = true; taken; ++f.id) {
            taken = std::any_of(fingers_.begin(), fingers_.end(), [&](const auto& kv) { return kv.second.id == f.id; });
            if (!taken) break;
        }
        f.x = x, f.y = y, f.began = true;
        fingers_[e.tfinger.fingerId] = f;
        return;
    }
    auto it = fingers_.find(e.tfinger.fingerId);
    // Movement or lifting of a finger whose press was not seen is ignored.
    if (it == fingers_.end()) return;
    it->second.x = x, it->second.y = y;
    // These flags gather over the frame until takeFingers() reads them, so several motions become
    // one Moved at the latest position.
    if (e.type == SDL_FINGERMOTION) it->second.moved = true;
    if (e.type == SDL_FINGERUP) it->second.lifted = true;
}

// Gives each tracked finger exactly one phase per call, and clears what it reported; it must
// therefore run once per frame. A press, move and lift within one frame yields Began now, at the
// last position, and Ended on the next call, since lifted stays set.
std::vector<Finger> Window::takeFingers() {
    std::vector<Finger> out;
    for (auto it = fingers_.begin(); it != fingers_.end();) {
        TrackedFinger& f = it->second;
        if (f.began) {
            // A finger lifted within the frame it came down in ends on the next one, so the
            // tap is seen.
            out.push_back({f.id, FingerPhase::Began, f.x, f.y});
            f.began = f.moved = false;
            ++it;
        } else if (f.lifted) {
            out.push_back({f.id, FingerPhase::Ended, f.x, f.y});
            it = fingers_.erase(it);
        } else {
            out.push_back({f.id, f.moved ? FingerPhase::Moved : FingerPhase::Stationary, f.x, f.y});
            f.moved = false;
            ++it;
        }
    }
    // The map is ordered by SDL's finger ids; callers get the fingers by the small ids assigned
    // here instead.
    std::sort(out.begin(), out.end(), [](const Finger& a, const Finger& b) { return a.id < b.id; });
    return out;
}

// Takes a device index, as SDL's added event carries, whereas removePad() takes an instance id.
// Pads are stored by instance id because indices shift as devices come and go.
void Window::addPad(int deviceIndex) {
    SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
    if (pad == nullptr) {
        Log::warning("platform", std::string("cannot open game pad: ") + SDL_GetError());
        return;
    }
    const SDL_JoystickID instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
    if (pads_.count(instance) != 0) {
        // SDL counts opens of the same pad, so this gives back the extra one and the stored handle
        // stays open.
        SDL_GameControllerClose(pad);
        return;
    }
    pads_[instance] = pad;
    const char* name = SDL_GameControllerName(pad);
    Log::info("platform", std::string("game pad connected: ") + (name != nullptr ? name : "?"));
}

void Window::removePad(std::int32_t instance) {
    auto it = pads_.find(instance);
    if (it == pads_.end()) return;
    SDL_GameControllerClose(it->second);
    pads_.erase(it);
    Log::info("platform", "game pad disconnected");
}

// Merges all pads into one: buttons are joined, and the stick is taken whole from the pad pushed
// furthest. With sticks at (0.3, 0.4) and (0.6, 0), the lengths are 0.5 and 0.6, so the second
// wins.
void Window::readPads(WindowEvents& events) const {
    float furthest = 0;
    for (const auto& [id, pad] : pads_) {
        for (const PadButtonName& b : padButtonNames) {
            if (SDL_GameControllerGetButton(pad, b.button) != 0) addOnce(events.padButtons, b.name);
        }
        const float x = axisValue(pad, SDL_CONTROLLER_AXIS_LEFTX);
        const float y = -axisValue(pad, SDL_CONTROLLER_AXIS_LEFTY);  // SDL's y points down
        // Strictly greater, so centred sticks leave the event's own defaults and a tie keeps the
        // earlier pad.
        if (std::hypot(x, y) > furthest) {
            furthest = std::hypot(x, y);
            events.stickX = x;
            events.stickY = y;
        }
    }
}

void Window::onWindowEvent(const SDL_Event& e, WindowEvents& events) {
    switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST: events.focusLost = true; break;
        case SDL_WINDOWEVENT_MOVED:
        case SDL_WINDOWEVENT_RESIZED: rememberPlacement(); break;
        default: break;
    }
    // A second switch because a resize needs both: the placement stored above, and a full redraw
    // here. After these events the picture on screen may be gone or of the wrong size, so an
    // unchanged frame must not be skipped. Accelerated renderers have no redraw_ and need nothing.
    switch (e.window.event) {
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
            if (redraw_ != nullptr) redraw_->invalidate();
            break;
        default: break;
    }
}

// Called once per frame. The queue is emptied first, because the held keys, fingers and pads read
// afterwards depend on what the events changed.
WindowEvents Window::pollEvents() {
    // The last frame left out a picture whose copy, or a text that, is being made: the next
    // one shows it.
    if (redraw_ != nullptr && sdl_->leftOut()) redraw_->invalidate();
    WindowEvents events;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: events.quit = true; break;
            case SDL_WINDOWEVENT: onWindowEvent(e, events); break;
            case SDL_APP_WILLENTERBACKGROUND: events.focusLost = true; break;
            case SDL_KEYDOWN: onKey(e, true, events); break;
            case SDL_KEYUP: onKey(e, false, events); break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: onFinger(e); break;
            case SDL_CONTROLLERDEVICEADDED: addPad(e.cdevice.which); break;
            case SDL_CONTROLLERDEVICEREMOVED: removePad(e.cdevice.which); break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.which == SDL_TOUCH_MOUSEID) break;  // a finger, read above
                // The click is an event of this frame, while leftDown_ lasts until the release: a
                // press and release within one frame report leftClicked with leftDown false.
                if (e.button.button == SDL_BUTTON_LEFT) leftDown_ = true, events.leftClicked = true;
                if (e.button.button == SDL_BUTTON_RIGHT) rightDown_ = true, events.rightClicked = true;
                mouseX_ = static_cast<float>(e.button.x), mouseY_ = static_cast<float>(e.button.y);
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID) break;
                if (e.button.button == SDL_BUTTON_LEFT) leftDown_ = false;
                if (e.button.button == SDL_BUTTON_RIGHT) rightDown_ = false;
                mouseX_ = static_cast<float>(e.button.x), mouseY_ = static_cast<float>(e.button.y);
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                mouseX_ = static_cast<float>(e.motion.x), mouseY_ = static_cast<float>(e.motion.y);
                break;
            default: break;
        }
    }
    // Keys still held (a key tapped within the frame is already in the list).
    for (const std::string& k : heldKeys_) addOnce(events.keys, k);
    // A lost focus takes the keys with it: no key-up will come for them.
    if (events.focusLost) heldKeys_.clear();
    events.fingers = takeFingers();
    readPads(events);
    // Window coordinates to drawable pixels (they differ on high-density screens).
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    // For a window 540 wide with a drawable 1080 wide, the factor is 2 and a mouse at 100 is
    // reported at 200. Position is stored unscaled and converted on each poll, so a changed size
    // applies even when the mouse rests. A zero window size divides by 1 instead.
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
    // The diagonal density stands for both axes; when the display or its density is unknown, 96 is
    // returned.
    if (display >= 0 && SDL_GetDisplayDPI(display, &ddpi, &hdpi, &vdpi) == 0) return ddpi;
    return 96;
}

}  // namespace platform
