#include "platform/Log.h"

#include <cstdio>

namespace platform {
namespace {

Log::Sink& currentSink() {
    static Log::Sink sink;
    return sink;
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
    if (const Sink& sink = currentSink()) {
        sink(level, line);
        return;
    }
    if (level < stderrThreshold()) return;
    std::fprintf(stderr, "[%s] %.*s\n", logLevelName(level), static_cast<int>(line.size()), line.data());
}

Log::Sink Log::setSink(Sink sink) {
    Sink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}

void Log::setStderrThreshold(LogLevel level) { stderrThreshold() = level; }

LogCapture::LogCapture() {
    previous_ = Log::setSink([this](LogLevel level, std::string_view text) {
        lines_.push_back({level, std::string(text)});
    });
}

LogCapture::~LogCapture() { Log::setSink(std::move(previous_)); }

int LogCapture::count(std::string_view needle) const {
    int n = 0;
    for (const Line& line : lines_) {
        if (line.text.find(needle) != std::string::npos) ++n;
    }
    return n;
}

}  // namespace platform
