#pragma once
// The usage reporter: a plain object (not a component) that sends named events to the
// analytics service. Creating one counts it in the day's count of reporters ("Session")
// and reports that count at once as "System Info <version>".
//
// The day is the whole local date. "Date" keeps the day of the month, as stores have always
// held it; "SessionDate" beside it holds the whole date (YYYYMMDD), so that the same day
// number in a later month starts a new count. A store from before "SessionDate" existed is
// compared by the day of the month once more.
#include <optional>
#include <string>

#include "engine/scene/Component.h"
#include "platform/system/Analytics.h"
#include "platform/system/LocalClock.h"

namespace engine {
class Preferences;
}

namespace game {

class Report {
public:
    Report(engine::Preferences& prefs, platform::Analytics& analytics, const platform::LocalClock& clock,
           std::string version);

    int session = 0;      // reporters created today, this one included
    std::string version;  // the application's version string

    // Advances the day's count, stores it and reports it.
    void countSession();
    // Sends the event "<AnalyticTag> <version>" with the one parameter DataTag = Data; sends
    // nothing when there is no Data. An empty Data is sent as an empty value.
    void report(const std::string& AnalyticTag, const std::string& DataTag,
                         const std::optional<std::string>& Data);

private:
    engine::Preferences& prefs_;
    platform::Analytics& analytics_;
    const platform::LocalClock& clock_;
};

// On "Main Camera": the analytics service and the local clock that reporters use, set by
// the app. Without them events go nowhere and the system clock tells the date.
class ReportServices : public engine::ComponentOf<ReportServices> {
public:
    platform::Analytics* analytics = nullptr;
    const platform::LocalClock* clock = nullptr;

    // A new reporter, created (and so counted and reported) now.
    Report makeReport();
};

}  // namespace game
