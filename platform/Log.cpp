#include "platform/Log.h"

#include <cstdio>
#include <mutex>

namespace platform {
namespace {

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

}  // namespace

const char* logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}

void Log::write(LogLevel level, std::string_view line) {
    std::lock_guard lock(logMutex());
    if (const Sink& sink = currentSink()) {
        sink(level, line);
        return;
    }
    if (level < stderrThreshold()) return;
    std::fprintf(stderr, "[%s] %.*s\n", logLevelName(level), static_cast<int>(line.size()), line.data());
}

Log::Sink Log::setSink(Sink sink) {
    std::lock_guard lock(logMutex());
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
