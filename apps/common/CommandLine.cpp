/*
 * Registers command-line options on CLI11 and turns the parsed text into RunOptions. An app calls
 * the add methods for the flags it takes, then parse, which ends in finish for the work CLI11's
 * checks don't cover. Simple values go straight into the options, while pace, log level and
 * screenshots wait as text in members until finish converts them. finish also copes with flags
 * that were not added, since each app picks its own set.
 */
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

// Splits at the first colon, so the path may contain more: "120:out.png" gives frame 120 and
// out.png. In "12x:a.png" the number ends after two of three characters, so it is refused. Text
// without a number, or one too large, makes stoull throw, which also returns false. The list is
// unchanged on failure.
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

CommandLine::CommandLine(std::string tool, const std::string& description, RunOptions& options)
    : tool_(std::move(tool)), cli_(description, tool_), options_(options) {
    // Has to precede the add calls, because CLI11 copies these defaults into an option when it is
    // created.
    cli_.option_defaults()->always_capture_default();
    cli_.set_version_flag("--version", tool_ + " " + SKX_VERSION);
}

void CommandLine::addHeadless() {
    cli_.add_flag("--headless", options_.headless, "run without a window");
}

void CommandLine::addFrames(bool window) {
    cli_.add_option("--frames", options_.frames,
                    window ? "frames to run (a window runs until it is closed unless given)" : "frames to run")
        ->check(CLI::PositiveNumber);
    // The lower bound also keeps the headless step, 1 / fps, finite: from 1 second down to 0.001.
    cli_.add_option("--fps", options_.fps, "frame rate of a headless run")->check(CLI::Range(1.0, 1000.0));
}

void CommandLine::addPace() {
    // Starts as the name of the app's own default, so --help shows it and finish converts it back
    // unchanged when the flag is absent. An empty string tells finish that the flag was not added.
    pace_ = paceName(options_.pace);
    cli_.add_option("--pace", pace_,
                    "headless: off (frames as fast as they run), requests (frames take real time while a "
                    "request is in flight) or real (every frame takes real time)")
        ->check(CLI::IsMember({"off", "requests", "real"}));
}

void CommandLine::addSeed(const std::string& what) {
    cli_.add_option("--seed", options_.seed, what);
}

void CommandLine::addDataDir(const std::string& what) {
    cli_.add_option("--data-dir", options_.dataDir, what);
}

void CommandLine::addAssets() {
    cli_.add_option("--assets", options_.assetDir, "folder of the shipped data files (default: the build's or the install's)");
}

void CommandLine::addInput() {
    cli_.add_option("--input", options_.inputScript,
                    "input script (JSON: touches, keys, calls, screen changes, awaits), in a window too");
}

void CommandLine::addDump() {
    cli_.add_option("--dump", options_.dumpFile, "write one JSON line per dumped frame here");
    // Zero is refused because the loop divides the frame number by this value.
    cli_.add_option("--dump-every", options_.dumpEvery, "dump every K-th frame")->check(CLI::PositiveNumber);
}

void CommandLine::addFrameTimes() {
    cli_.add_option("--frame-times", options_.frameTimesFile,
                    "write each frame's main-thread CPU time and game phase here (one JSON line a frame)");
}

void CommandLine::addScreenshots() {
    // Kept as text here; finish splits each entry, so a malformed one is reported with its full
    // text.
    cli_.add_option("--screenshot", screenshots_, "headless: FRAME:out.png, a PNG of that frame (repeatable)");
}

void CommandLine::addAdServer(const std::string& what) {
    cli_.add_option("--ad-server", options_.adServer, what + "; http:// or https://, a \"/\" is added when it lacks one");
}

void CommandLine::addScreen(bool withDpi, const std::string& dpiWhat) {
    cli_.add_option("--width", options_.width, "screen width in pixels")->check(CLI::Range(64, 8192));
    cli_.add_option("--height", options_.height, "screen height in pixels")->check(CLI::Range(64, 8192));
    if (withDpi) cli_.add_option("--dpi", options_.dpi, dpiWhat)->check(CLI::Range(1.0f, 2000.0f));
}

void CommandLine::addLogLevel() {
    logLevel_ = "info";
    // Lets finish leave the log threshold alone in an app without this flag.
    logLevelAdded_ = true;
    cli_.add_option("--log-level", logLevel_, "lowest level written to standard error: info, warning or error")
        ->check(CLI::IsMember({"info", "warning", "error"}));
}

std::optional<int> CommandLine::parse(int argc, char** argv) {
    try {
        cli_.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 reports --help and --version as exceptions too. Its exit prints the text and
        // returns 0 for those; its various error codes all become 2.
        return cli_.exit(e) == 0 ? 0 : 2;
    }
    return finish();
}

std::optional<int> CommandLine::finish() {
    if (logLevelAdded_) {
        platform::Log::setStderrThreshold(platform::parseLogLevel(logLevel_).value_or(platform::LogLevel::Info));
    }
    RunOptions& o = options_;
    // The lookup comes first because count throws for an option that was never added. framesGiven
    // is what makes a window stop after a number of frames.
    o.framesGiven = cli_.get_option_no_throw("--frames") != nullptr && cli_.count("--frames") > 0;
    // Testing --width alone is enough, as addScreen registers both, and either one given counts as
    // a size.
    o.sizeGiven = cli_.get_option_no_throw("--width") != nullptr && cli_.count("--width") + cli_.count("--height") > 0;
    // The name comes from paceName or has passed the IsMember check, so at finds it.
    if (!pace_.empty()) o.pace = paceNames().at(pace_);
    for (const std::string& shot : screenshots_) {
        if (!addScreenshot(shot, o.screenshots)) return usageError("--screenshot expects FRAME:file.png, got \"" + shot + "\"");
    }
    // An address the app set as its default goes through the same rule as one typed by the user,
    // and the stored text is replaced by the form the requests use.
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
