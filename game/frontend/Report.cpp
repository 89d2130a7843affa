#include "game/frontend/Report.h"

#include <climits>

#include "engine/storage/Preferences.h"
#include "game/playfield/SceneVocabulary.h"
#include "platform/system/AppInfo.h"

namespace game {

Report::Report(engine::Preferences& prefs, platform::Analytics& analytics, const platform::LocalClock& clock,
               std::string appVersion)
    : version(std::move(appVersion)), prefs_(prefs), analytics_(analytics), clock_(clock) {
    countSession();
}

void Report::countSession() {
    const platform::LocalDateTime today = clock_.now();
    std::optional<int> storedDate = prefs_.intValue(prefkeys::SessionDate);
    // In a store with neither date, the empty optional equals no day, so the count starts afresh.
    const bool sameDay = storedDate ? *storedDate == today.dateNumber() : prefs_.intValue(prefkeys::Date) == today.day;
    std::optional<int> stored = prefs_.intValue(prefkeys::Session);
    if (stored && sameDay && *stored > 0) session = *stored;
    // On the same day a stored 4 becomes 5; on another day a new reporter starts from 0 and stores
    // 1. At INT_MAX the count stays put, because signed overflow is undefined.
    if (session < INT_MAX) ++session;
    prefs_.setInt(prefkeys::Session, session);
    prefs_.setInt(prefkeys::Date, today.day);
    prefs_.setInt(prefkeys::SessionDate, today.dateNumber());
    report("System Info", "Session", std::to_string(session));
}

void Report::report(const std::string& AnalyticTag, const std::string& DataTag,
                             const std::optional<std::string>& Data) {
    if (!Data) return;
    analytics_.customEvent(AnalyticTag + " " + version, {{DataTag, *Data}});
}

Report ReportServices::makeReport() {
    // Stateless twins, so a reporter may outlive the component that made it.
    static platform::NullAnalytics noAnalytics;
    static const platform::SystemLocalClock systemClock;
    return Report(prefs(), analytics != nullptr ? *analytics : noAnalytics, clock != nullptr ? *clock : systemClock,
                  platform::applicationVersion());
}

}  // namespace game
