/*
 * Advances an engine frame by frame, either at a fixed time step without a window or at measured
 * time in one. Both loops build the input first, then share runFrame, which runs the engine, moves
 * the script on and writes the dump. The script position in walk_ links the steps: runFrame sets
 * it after a frame and scriptInput reads it for the next. Call open before either loop, because
 * runFrame uses the frame-times object created there.
 */
#include "apps/common/AppLoop.h"

#include <chrono>
#include <iostream>
#include <tuple>

#include "apps/common/FramePacing.h"
#include "engine/Engine.h"
#include "engine/input/MouseTouches.h"
#include "platform/Log.h"
#include "platform/http/Http.h"
#include "platform/video/Renderer.h"
#include "platform/video/Window.h"

namespace app {
namespace {

// The window's input with the script's on top: the script's fingers, and the player's
// fingers of other ids; keys and pad buttons of both; a focus loss of either.
engine::InputSnapshot merged(engine::InputSnapshot scripted, engine::InputSnapshot player) {
    // The script wins a shared finger id: with script finger 0 and player fingers 0 and 1, the
    // result holds the script's 0 and the player's 1.
    for (const engine::Touch& t : player.touches) {
        bool taken = false;
        for (const engine::Touch& s : scripted.touches) taken = taken || s.fingerId == t.fingerId;
        if (!taken) scripted.touches.push_back(t);
    }
    // Player fingers were appended at the end, so sorting puts the combined list back in id order.
    std::sort(scripted.touches.begin(), scripted.touches.end(),
              [](const engine::Touch& a, const engine::Touch& b) { return a.fingerId < b.fingerId; });
    // Nothing is filtered here: a key held by both sides appears twice in the list.
    scripted.keys.insert(scripted.keys.end(), player.keys.begin(), player.keys.end());
    scripted.pad.buttons.insert(scripted.pad.buttons.end(), player.pad.buttons.begin(), player.pad.buttons.end());
    // The player's stick counts only while the script's is exactly centred on both axes; the two
    // are not added.
    if (scripted.pad.stick.x == 0 && scripted.pad.stick.y == 0) scripted.pad.stick = player.pad.stick;
    scripted.focusLost = scripted.focusLost || player.focusLost;
    return scripted;
}

}  // namespace

AppLoop::AppLoop(std::string tool, const RunOptions& options, Press press, std::ostream& err)
    : tool_(std::move(tool)), options_(options), err_(err), press_(std::move(press)) {}

AppLoop::~AppLoop() = default;

// The script is read before any output is opened, so an unreadable script leaves an earlier dump
// file as it was; opening the dump empties it.
bool AppLoop::open() {
    if (!options_.inputScript.empty()) {
        std::string error;
        script_ = InputScript::read(options_.inputScript, error);
        if (!script_) {
            err_ << tool_ << ": " << error << "\n";
            return false;
        }
    }
    if (!options_.dumpFile.empty()) {
        dump_.open(options_.dumpFile, std::ios::trunc);
        if (!dump_) {
            err_ << tool_ << ": cannot write " << options_.dumpFile << "\n";
            return false;
        }
    }
    // Created even when no file was asked for, since runFrame asks it whether timing is wanted
    // without testing the pointer.
    times_ = std::make_unique<FrameTimes>(options_.frameTimesFile);
    if (times_->failed()) {
        err_ << tool_ << ": cannot write " << options_.frameTimesFile << "\n";
        return false;
    }
    return true;
}

engine::InputSnapshot AppLoop::scriptInput(engine::Engine& engine, std::uint64_t frame, bool followScreen, float dpi) {
    if (!script_) return {};
    // Returning here keeps a waiting script frame from repeating its screen change and its calls
    // on every engine frame; a button named there is pressed once.
    if (walk_.holding) return script_->held();
    if (auto size = script_->screen(walk_.frame); size && followScreen) {
        engine.input().setScreen(engine::screenOfSize(size->first, size->second, dpi));
    }
    engine::InputSnapshot input = script_->snapshot(walk_.frame);
    for (const std::string& call : script_->calls(walk_.frame)) {
        // A missing press function and a refused press are treated alike: a warning is logged and
        // the run continues.
        if (!press_ || !press_(engine.scene(), call)) {
            platform::Log::warning(tool_, "frame " + std::to_string(frame) + ": no active button \"" + call + "\"");
        }
    }
    return input;
}

void AppLoop::runFrame(engine::Engine& engine, LoopClient& client, std::uint64_t frame, double seconds,
                       engine::InputSnapshot input, const std::function<void()>& draw) {
    // The timed span covers the engine's frame and the drawing; script, client and dump work fall
    // outside it.
    if (times_->wanted()) times_->begin();
    engine.frame(seconds, std::move(input));
    if (draw) draw();
    if (times_->wanted()) times_->end(frame, engine.observableState());
    // After a game frame the script stays at an await whose condition is not met yet, else
    // it moves on.
    const InputScript::Await* met = nullptr;
    if (script_) {
        const InputScript::Await* await = script_->await(walk_.frame);
        // An await at script frame 10 is first tested after frame 10 has run. Unmet, the walk
        // stays at 10 and later frames use the held input; once met, it moves to 11 and met marks
        // this frame for the dump.
        walk_.holding = await != nullptr && !await->met(engine.observableState());
        if (!walk_.holding) {
            ++walk_.frame;
            met = await;
        }
    }
    client.afterFrame(engine, frame);
    // With dumpEvery 10 and frames 25, the lines come from frames 10, 20 and 25, plus any frame
    // that met an await. dumpEvery must not be 0, as it is a divisor here.
    if (dump_.is_open() && (frame % options_.dumpEvery == 0 || frame == options_.frames || met != nullptr)) {
        nlohmann::json line = client.dumpLine(engine);
        // The walk has already moved, so this is the script frame due next: 11 on the line where
        // an await at 10 was met.
        if (script_) line["scriptFrame"] = walk_.frame;
        if (met != nullptr) line["awaited"] = met->describe();
        dump_ << line.dump() << "\n";
    }
}

bool AppLoop::takeScreenshots(engine::Engine& engine, std::uint64_t frame) {
    // Goes through the whole list, so one frame can be saved to several paths.
    for (const auto& [shotFrame, path] : options_.screenshots) {
        if (shotFrame != frame) continue;
        const int width = engine.input().screen().width;
        const int height = engine.input().screen().height;
        if (width <= 0 || height <= 0) {
            err_ << tool_ << ": no screenshot of frame " << frame << ": the screen is " << width << " x " << height
                      << "\n";
            return false;
        }
        // Indexing inserts a null entry for a size not seen before, which the next line fills;
        // later shots of that size reuse the renderer.
        auto& renderer = renderers_[{width, height}];
        if (!renderer) renderer = platform::makeSoftwareRenderer(width, height);
        engine.render(*renderer);
        if (!renderer->screenshot(path)) return false;
    }
    return true;
}

int AppLoop::endCode() const {
    if (!walk_.holding) return 0;
    // The walk does not advance while holding, so its frame still has the await that is
    // dereferenced here.
    err_ << tool_ << ": the run ended with the input script held at frame " << walk_.frame << " awaiting "
              << script_->await(walk_.frame)->describe() << "\n";
    return 3;
}

int AppLoop::runHeadless(engine::Engine& engine, LoopClient& client, const platform::HttpClient* network) {
    const double frameSeconds = 1.0 / options_.fps;
    // Read once, so the script's screen changes alter the size and keep the starting density.
    const float dpi = engine.input().screen().dpi;
    HeadlessPacer pacer(options_.pace, frameSeconds);
    // The client is asked before each frame how many have finished: with frames 3, done sees 0, 1,
    // 2 and then 3, which ends the run. A count of 0 runs none.
    for (std::uint64_t frame = 1; !client.done(frame - 1, options_); ++frame) {
        client.beforeFrame(engine, frame);
        engine::InputSnapshot input = scriptInput(engine, frame, true, dpi);
        // The step is fixed however long the frame really took: at 50 frames a second the engine
        // gets 0.02 each time.
        runFrame(engine, client, frame, frameSeconds, std::move(input), {});
        if (!takeScreenshots(engine, frame)) return 1;
        pacer.wait(network != nullptr && network->inFlight() > 0);
    }
    return endCode();
}

int AppLoop::runWindow(engine::Engine& engine, platform::Window& window, LoopClient& client, float dpi) {
    auto screenDpi = [&] { return dpi > 0 ? dpi : window.dpi(); };
    engine::MouseTouches mouse;
    using Clock = std::chrono::steady_clock;
    // Measured from one frame's input to the next, so the time passed to the engine includes the
    // drawing and the pacer's sleep.
    auto last = Clock::now();
    int pacedRate = -1;
    FramePacer pacer(0);
    for (std::uint64_t frame = 1; !options_.framesGiven || frame <= options_.frames; ++frame) {
        // The target may change with the scene; the pacer follows it.
        if (int rate = pacingRate(window.vsync(), window.refreshRate(), engine.targetFrameRate()); rate != pacedRate) {
            // Replaced only on a change, because a new pacer starts its schedule from the current
            // time.
            pacedRate = rate;
            pacer = FramePacer(rate);
        }
        platform::WindowEvents events = window.pollEvents();
        // Leaves before the frame is run, yet a script still held at an await gives exit code 3.
        if (events.quit) {
            client.closing(window);
            break;
        }
        // The window's size is the screen's: resizing it is how a rotation is tried out, so
        // the script's screen changes are left to the player here.
        engine.input().setScreen(engine::screenOfSize(window.width(), window.height(), screenDpi()));
        client.beforeFrame(engine, frame);
        engine::InputSnapshot input = mouse.snapshot(events, window.height());
        if (script_) input = merged(scriptInput(engine, frame, false, screenDpi()), std::move(input));
        const auto now = Clock::now();
        const double seconds = std::chrono::duration<double>(now - last).count();
        last = now;
        runFrame(engine, client, frame, seconds, std::move(input), [&] {
            engine.render(window.renderer());
            window.renderer().present();
        });
        pacer.wait();
    }
    return endCode();
}

}  // namespace app
