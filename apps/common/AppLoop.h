#pragma once
// The one loop every app runs its engine with, headless or in a window: the frame's input
// (the input script's, in a window merged with the mouse, keys and pads), the script's
// calls, screen changes and awaits, the pacing, the JSON-lines dump, the frame times and the
// screenshots. What differs between the apps comes in through a LoopClient.
#include <cstdint>
#include <fstream>
#include <iostream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "apps/common/FrameTimes.h"
#include "apps/common/InputScript.h"
#include "apps/common/RunOptions.h"

namespace engine {
class Engine;
class Scene;
}  // namespace engine
namespace platform {
class HttpClient;
class Renderer;
class Window;
}  // namespace platform

namespace app {

// What an app adds to the loop.
class LoopClient {
public:
    virtual ~LoopClient() = default;
    // Before frame `frame` (1-based) is run, ahead of the input script's calls for it; and
    // just after the engine's frame.
    virtual void beforeFrame(engine::Engine&, std::uint64_t /*frame*/) {}
    virtual void afterFrame(engine::Engine&, std::uint64_t /*frame*/) {}
    // Headless: whether the run is over after `framesRun` frames (default: --frames of them).
    virtual bool done(std::uint64_t framesRun, const RunOptions& options) const { return framesRun >= options.frames; }
    // The line --dump writes for the frame just run.
    virtual nlohmann::json dumpLine(engine::Engine&) { return nlohmann::json::object(); }
    // The window is closing (the player closed it).
    virtual void closing(platform::Window&) {}
};

class AppLoop {
public:
    // Presses what an input script's "call" names; false when there is nothing of that name.
    using Press = std::function<bool(engine::Scene&, const std::string&)>;

    // `tool` names the program in its error lines (written to `err`) and tags its log lines.
    AppLoop(std::string tool, const RunOptions& options, Press press = {}, std::ostream& err = std::cerr);
    ~AppLoop();

    // Reads the input script and opens the output files; false with the reason on standard
    // error (the run then ends with exit code 2).
    bool open();

    // Runs the frames of a headless run. `network`, when given, is what --pace watches.
    // Returns the exit code: 0; 1 when a screenshot cannot be taken; 3 when the run ended
    // with the input script held at an await.
    int runHeadless(engine::Engine& engine, LoopClient& client, const platform::HttpClient* network = nullptr);
    // Runs the window until it is closed (or, with --frames, for that many frames). `dpi` 0:
    // the window's. Returns the exit code as runHeadless.
    int runWindow(engine::Engine& engine, platform::Window& window, LoopClient& client, float dpi = 0);

private:
    // Where the run is in its input script: the script frame due next, and whether an
    // await holds it there.
    struct ScriptWalk {
        std::uint64_t frame = 1;
        bool holding = false;
    };

    engine::InputSnapshot scriptInput(engine::Engine& engine, std::uint64_t frame, bool followScreen, float dpi);
    // Runs one engine frame with the script, the client and the outputs around `draw`.
    void runFrame(engine::Engine& engine, LoopClient& client, std::uint64_t frame, double seconds,
                  engine::InputSnapshot input, const std::function<void()>& draw);
    bool takeScreenshots(engine::Engine& engine, std::uint64_t frame);
    int endCode() const;

    std::string tool_;
    const RunOptions& options_;
    std::ostream& err_;
    Press press_;
    std::optional<InputScript> script_;
    ScriptWalk walk_;
    std::ofstream dump_;
    std::unique_ptr<FrameTimes> times_;
    // One software renderer per screen size the run takes screenshots at, kept to the end
    // so textures made for one are never looked up in another.
    std::map<std::pair<int, int>, std::unique_ptr<platform::Renderer>> renderers_;
};

}  // namespace app
