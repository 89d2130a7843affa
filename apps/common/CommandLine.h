#pragma once
// One command-line vocabulary for the apps, on CLI11: the same flag names and meanings
// everywhere (--catalog, --ad-server, --pace, --input, ...), defaults shown in every --help,
// --version, and exit code 2 for a command line that cannot be run.
#include <CLI/CLI.hpp>

#include <optional>
#include <string>
#include <vector>

#include "apps/common/RunOptions.h"

namespace app {

class CommandLine {
public:
    // `tool` names the program in --version and in its error lines.
    CommandLine(std::string tool, const std::string& description);

    CLI::App& cli() { return cli_; }
    const std::string& tool() const { return tool_; }

    // The shared options; each app adds those its run takes, with its own defaults already
    // in `options`.
    void addHeadless(RunOptions& options);
    void addFrames(RunOptions& options, bool window = true);  // --frames, --fps
    void addPace(RunOptions& options);    // --pace off|requests|real
    void addSeed(RunOptions& options, const std::string& what);
    void addDataDir(RunOptions& options, const std::string& what);
    void addAssets(RunOptions& options);
    void addInput(RunOptions& options);
    void addDump(RunOptions& options);  // --dump, --dump-every
    void addFrameTimes(RunOptions& options);
    void addScreenshots(RunOptions& options);
    void addAdServer(RunOptions& options, const std::string& what);
    void addScreen(RunOptions& options, bool withDpi, const std::string& dpiWhat = "screen density in dots per inch");
    void addLogLevel();

    // Parses the command line and applies what needs more than CLI11's checks. Nothing when
    // the run goes on; otherwise the exit code: 0 after --help or --version, 2 (with the
    // message on standard error) for a command line that cannot be run.
    std::optional<int> parse(int argc, char** argv);

private:
    std::optional<int> finish();
    int usageError(const std::string& message) const;

    std::string tool_;
    CLI::App cli_;
    RunOptions* options_ = nullptr;
    std::vector<std::string> screenshots_;
    std::string pace_;
    std::string logLevel_;
    bool logLevelAdded_ = false;
};

// Adds the frame and path of "FRAME:file.png" to `shots`; false when `text` is not one.
bool addScreenshot(const std::string& text, std::vector<std::pair<std::uint64_t, std::string>>& shots);

}  // namespace app
