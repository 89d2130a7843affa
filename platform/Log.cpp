/*
 * Sends each log line to the installed sink or, without one, to stderr after a level check. The
 * shared settings sit behind one mutex, and the sink runs while it is held, so LogCapture's lambda
 * can append to `lines_` while its readers lock that same mutex. Captures nest: each keeps the
 * sink it replaced and puts it back on destruction, so they must end in reverse order of creation.
 */
#include "platform/Log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace platform {
namespace {

// A function-local static is built on first use, so logging works even from another file's static
// initialiser.
Log::Sink& currentSink() {
    static Log::Sink sink;
    return sink;
}

// Held while a line is written and while the sink or the threshold changes; recursive so
// that a sink may itself log.
std::recursive_mutex& logMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

LogLevel& stderrThreshold() {
    static LogLevel level = LogLevel::Info;
    return level;
}

bool& stderrTimestamps() {
    static bool on = false;
    return on;
}

void printTime() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // The part within the second: 1234567 ms gives 567.
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    std::fprintf(stderr, "%02d:%02d:%02d.%03d ", local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(millis));
}

}  // namespace

std::optional<LogLevel> parseLogLevel(std::string_view name) {
    for (LogLevel level : {LogLevel::Info, LogLevel::Warning, LogLevel::Error}) {
        // Compared with logLevelName(), so both directions share one spelling; the match is
        // case-sensitive.
        if (name == logLevelName(level)) return level;
    }
    return std::nullopt;
}

const char* logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}

void Log::write(LogLevel level, std::string_view line) { write(level, {}, line); }

void Log::write(LogLevel level, std::string_view tag, std::string_view line) {
    std::lock_guard lock(logMutex());
    if (const Sink& sink = currentSink()) {
        sink(level, line);
        return;
    }
    // Relies on the declaration order Info, Warning, Error: a Warning threshold drops Info alone.
    if (level < stderrThreshold()) return;
    if (stderrTimestamps()) printTime();
    if (tag.empty()) {
        // The precision bounds the read, as a string_view need not end in a zero byte.
        std::fprintf(stderr, "[%s] %.*s\n", logLevelName(level), static_cast<int>(line.size()), line.data());
    } else {
        std::fprintf(stderr, "[%s] [%.*s] %.*s\n", logLevelName(level), static_cast<int>(tag.size()), tag.data(),
                     static_cast<int>(line.size()), line.data());
    }
}

void Log::setStderrTimestamps(bool on) {
    std::lock_guard lock(logMutex());
    stderrTimestamps() = on;
}

Log::Sink Log::setSink(Sink sink) {
    std::lock_guard lock(logMutex());
    // Moving leaves the old sink in an unspecified state, so the next line must assign it, even
    // when the new one is empty.
    Sink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}

void Log::setStderrThreshold(LogLevel level) {
    std::lock_guard lock(logMutex());
    stderrThreshold() = level;
}

LogCapture::LogCapture() {
    previous_ = Log::setSink([this](LogLevel level, std::string_view text) {
        lines_.push_back({level, std::string(text)});
    });
}

LogCapture::~LogCapture() { Log::setSink(std::move(previous_)); }

std::vector<LogCapture::Line> LogCapture::lines() const {
    std::lock_guard lock(logMutex());
    return lines_;
}

void LogCapture::clear() {
    std::lock_guard lock(logMutex());
    lines_.clear();
}

int LogCapture::count(std::string_view needle) const {
    std::lock_guard lock(logMutex());
    int n = 0;
    for (const Line& line : lines_) {
        if (line.text.find(needle) != std::string::npos) ++n;
    }
    return n;
}

}  // namespace platform
