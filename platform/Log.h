#pragma once
// Process-wide log with three levels and, for the lines that carry one, a component tag
// ("ads", "ads.inspector"). Lines go to stderr unless a capture is active;
// tests install a LogCapture to read what was logged, line by line. Any thread may log
// (the reference server's workers do): lines are written one at a time, and a sink is
// never swapped while a line is going to it.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class LogLevel { Info, Warning, Error };

const char* logLevelName(LogLevel level);

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void info(std::string_view line) { write(LogLevel::Info, line); }
    static void warning(std::string_view line) { write(LogLevel::Warning, line); }
    static void error(std::string_view line) { write(LogLevel::Error, line); }
    static void write(LogLevel level, std::string_view line);
    // A line of a component: stderr shows "[level] [tag] line"; a sink or capture gets the
    // line alone, so a tag never changes what callers and tests match.
    static void info(std::string_view tag, std::string_view line) { write(LogLevel::Info, tag, line); }
    static void warning(std::string_view tag, std::string_view line) { write(LogLevel::Warning, tag, line); }
    static void error(std::string_view tag, std::string_view line) { write(LogLevel::Error, tag, line); }
    static void write(LogLevel level, std::string_view tag, std::string_view line);

    // Replaces the sink; returns the previous one. An empty sink restores stderr.
    static Sink setSink(Sink sink);
    // Lines below this level are dropped by the stderr sink (captures see everything).
    static void setStderrThreshold(LogLevel level);
    // Stderr lines start with the local wall-clock time (HH:MM:SS.mmm); the window build's.
    static void setStderrTimestamps(bool on);
};

// "info", "warning" or "error" (the names logLevelName gives); nothing for anything else.
std::optional<LogLevel> parseLogLevel(std::string_view name);

// While alive, every logged line is recorded here instead of going to stderr.
class LogCapture {
public:
    struct Line {
        LogLevel level;
        std::string text;
    };

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // A copy: other threads may still be logging into the capture.
    std::vector<Line> lines() const;
    // Number of lines containing `needle` (at any level).
    int count(std::string_view needle) const;
    bool contains(std::string_view needle) const { return count(needle) > 0; }
    void clear();

private:
    std::vector<Line> lines_;
    Log::Sink previous_;
};

}  // namespace platform
