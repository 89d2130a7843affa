#pragma once
// The analytics service: custom events, each a name and a dictionary of parameters;
// nothing comes back. On the desktop the events are appended to a file in the data folder
// as JSON lines, one object per event: {"time": "2026-12-24T09:30:00", "name": "...",
// "parameters": {"...": "..."}} (local time of the event).
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/system/LocalClock.h"

namespace platform {

class Analytics {
public:
    using Parameters = std::map<std::string, std::string>;

    virtual ~Analytics() = default;
    virtual void customEvent(const std::string& name, const Parameters& parameters) = 0;
};

// Appends each event to `file` as it comes. A failed write is logged once (until a write
// succeeds again) and loses only that event; the game goes on.
class FileAnalytics : public Analytics {
public:
    static constexpr const char* fileName = "analytics.jsonl";

    FileAnalytics(std::filesystem::path file, const LocalClock& clock);
    void customEvent(const std::string& name, const Parameters& parameters) override;
    const std::filesystem::path& file() const { return file_; }

private:
    std::filesystem::path file_;
    const LocalClock& clock_;
    bool failing_ = false;
};

// Drops every event: the service where there is none.
class NullAnalytics : public Analytics {
public:
    void customEvent(const std::string& /*name*/, const Parameters& /*parameters*/) override {}
};

// Keeps every event in memory, for tests.
class RecordingAnalytics : public Analytics {
public:
    struct Event {
        std::string name;
        Parameters parameters;
        friend bool operator==(const Event&, const Event&) = default;
    };

    void customEvent(const std::string& name, const Parameters& parameters) override {
        events.push_back({name, parameters});
    }

    std::vector<Event> events;
};

}  // namespace platform
