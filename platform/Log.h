#pragma once
// Process-wide log with three levels. Lines go to stderr unless a capture is active;
// tests install a LogCapture to read what was logged, line by line. Any thread may log
// (the reference server's workers do): lines are written one at a time, and a sink is
// never swapped while a line is going to it.
#include <functional>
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

    // Replaces the sink; returns the previous one. An empty sink restores stderr.
    static Sink setSink(Sink sink);
    // Lines below this level are dropped by the stderr sink (captures see everything).
    static void setStderrThreshold(LogLevel level);
};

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
