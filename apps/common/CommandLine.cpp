#include "apps/common/CommandLine.h"

#include <exception>
#include <iostream>
#include <map>

#include "apps/common/AdServerAddress.h"
#include "platform/Log.h"

namespace app {
namespace {

const std::map<std::string, Pace>& paceNames() {
    static const std::map<std::string, Pace> names = {
        {"off", Pace::Off}, {"requests", Pace::Requests}, {"real", Pace::Real}};
    return names;
}

std::string paceName(Pace pace) {
    for (const auto& [name, value] : paceNames()) {
        if (value == pace) return name;
    }
    return "off";
}

}  // namespace

bool addScreenshot(const std::string& text, std::vector<std::pair<std::uint64_t, std::string>>& shots) {
    const auto colon = text.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) return false;
    try {
        std::size_t used = 0;
        const std::uint64_t frame = std::stoull(text.substr(0, colon), &used);
        if (used != colon) return false;
        shots.emplace_back(frame, text.substr(colon + 1));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

CommandLine::CommandLine(std::string tool, const std::string& description)
    : tool_(std::move(tool)), cli_(description, tool_) {
    cli_.option_defaults()->always_capture_default();
    cli_.set_version_flag("--version", tool_ + " " + SKX_VERSION);
}

void CommandLine::addHeadless(RunOptions& options) {
    options_ = &options;
    cli_.add_flag("--headless", options.headless, "run without a window");
}

void CommandLine::addFrames(RunOptions& options, bool window) {
    options_ = &options;
    cli_.add_option("--frames", options.frames,
                    window ? "frames to run (a window runs until it is closed unless given)" : "frames to run")
        ->check(CLI::PositiveNumber);
    cli_.add_option("--fps", options.fps, "frame rate of a headless run")->check(CLI::Range(1.0, 1000.0));
}

void CommandLine::addPace(RunOptions& options) {
    options_ = &options;
    pace_ = paceName(options.pace);
    cli_.add_option("--pace", pace_,
                    "headless: off (frames as fast as they run), requests (frames take real time while a "
                    "request is in flight) or real (every frame takes real time)")
        ->check(CLI::IsMember({"off", "requests", "real"}));
}

void CommandLine::addSeed(RunOptions& options, const std::string& what) {
    options_ = &options;
    cli_.add_option("--seed", options.seed, what);
}

void CommandLine::addDataDir(RunOptions& options, const std::string& what) {
    options_ = &options;
    cli_.add_option("--data-dir", options.dataDir, what);
}

void CommandLine::addAssets(RunOptions& options) {
    options_ = &options;
    cli_.add_option("--assets", options.assetDir, "folder of the shipped data files (default: the build's or the install's)");
}

void CommandLine::addInput(RunOptions& options) {
    options_ = &options;
    cli_.add_option("--input", options.inputScript,
                    "input script (JSON: touches, keys, calls, screen changes, awaits), in a window too");
}

void CommandLine::addDump(RunOptions& options) {
    options_ = &options;
    cli_.add_option("--dump", options.dumpFile, "write one JSON line per dumped frame here");
    cli_.add_option("--dump-every", options.dumpEvery, "dump every K-th frame")->check(CLI::PositiveNumber);
}

void CommandLine::addFrameTimes(RunOptions& options) {
    options_ = &options;
    cli_.add_option("--frame-times", options.frameTimesFile,
                    "write each frame's main-thread CPU time and game phase here (one JSON line a frame)");
}

void CommandLine::addScreenshots(RunOptions& options) {
    options_ = &options;
    cli_.add_option("--screenshot", screenshots_, "headless: FRAME:out.png, a PNG of that frame (repeatable)");
}

void CommandLine::addAdServer(RunOptions& options, const std::string& what) {
    options_ = &options;
    cli_.add_option("--ad-server", options.adServer, what + "; http:// or https://, a \"/\" is added when it lacks one");
}

void CommandLine::addScreen(RunOptions& options, bool withDpi, const std::string& dpiWhat) {
    options_ = &options;
    cli_.add_option("--width", options.width, "screen width in pixels")->check(CLI::Range(64, 8192));
    cli_.add_option("--height", options.height, "screen height in pixels")->check(CLI::Range(64, 8192));
    if (withDpi) cli_.add_option("--dpi", options.dpi, dpiWhat)->check(CLI::Range(1.0f, 2000.0f));
}

void CommandLine::addLogLevel() {
    logLevel_ = "info";
    logLevelAdded_ = true;
    cli_.add_option("--log-level", logLevel_, "lowest level written to standard error: info, warning or error")
        ->check(CLI::IsMember({"info", "warning", "error"}));
}

std::optional<int> CommandLine::parse(int argc, char** argv) {
    try {
        cli_.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return cli_.exit(e) == 0 ? 0 : 2;
    }
    return finish();
}

std::optional<int> CommandLine::finish() {
    if (logLevelAdded_) {
        platform::Log::setStderrThreshold(platform::parseLogLevel(logLevel_).value_or(platform::LogLevel::Info));
    }
    if (options_ == nullptr) return std::nullopt;
    RunOptions& o = *options_;
    o.framesGiven = cli_.get_option_no_throw("--frames") != nullptr && cli_.count("--frames") > 0;
    o.sizeGiven = cli_.get_option_no_throw("--width") != nullptr && cli_.count("--width") + cli_.count("--height") > 0;
    if (!pace_.empty()) o.pace = paceNames().at(pace_);
    for (const std::string& shot : screenshots_) {
        if (!addScreenshot(shot, o.screenshots)) return usageError("--screenshot expects FRAME:file.png, got \"" + shot + "\"");
    }
    if (!o.adServer.empty()) {
        std::string error;
        std::optional<std::string> server = adServerAddress(o.adServer, error);
        if (!server) return usageError(error);
        o.adServer = *server;
    }
    return std::nullopt;
}

int CommandLine::usageError(const std::string& message) const {
    std::cerr << tool_ << ": " << message << "\n";
    return 2;
}

}  // namespace app
