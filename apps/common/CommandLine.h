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
    // `tool` names the program in --version and in its error lines; the shared options
    // fill `options`, which holds the app's own defaults already.
    CommandLine(std::string tool, const std::string& description, RunOptions& options);

    CLI::App& cli() { return cli_; }
    const std::string& tool() const { return tool_; }

    // The shared options; each app adds those its run takes.
    void addHeadless();
    void addFrames(bool window = true);  // --frames, --fps
    void addPace();                      // --pace off|requests|real
    void addSeed(const std::string& what);
    void addDataDir(const std::string& what);
    void addAssets();
    void addInput();
    void addDump();  // --dump, --dump-every
    void addFrameTimes();
    void addScreenshots();
    void addAdServer(const std::string& what);
    void addScreen(bool withDpi, const std::string& dpiWhat = "screen density in dots per inch");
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
    RunOptions& options_;
    std::vector<std::string> screenshots_;
    std::string pace_;
    std::string logLevel_;
    bool logLevelAdded_ = false;
};

// Adds the frame and path of "FRAME:file.png" to `shots`; false when `text` is not one.
bool addScreenshot(const std::string& text, std::vector<std::pair<std::uint64_t, std::string>>& shots);

}  // namespace app
