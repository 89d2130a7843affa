/*
 * Turns each event into one line of JSON stamped with the clock's local time and appends it to the
 * file, which is opened anew for every event.
 */
#include "platform/system/Analytics.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/Log.h"

namespace platform {

// The clock is held by reference, so it must outlive this object.
FileAnalytics::FileAnalytics(std::filesystem::path file, const LocalClock& clock)
    : file_(std::move(file)), clock_(clock) {}

void FileAnalytics::customEvent(const std::string& name, const Parameters& parameters) {
    nlohmann::json line = {{"time", clock_.now().iso8601()}, {"name", name}, {"parameters", parameters}};
    // Texts that are not UTF-8 are written with replacement characters rather than refused.
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::ofstream out(file_, std::ios::app | std::ios::binary);
    if (out) out << text << std::flush;
    // Tested after the flush, so a failed open and a failed write both end up here.
    if (!out) {
        if (!failing_) {
            Log::error("platform", "analytics: cannot append to " + file_.string() + "; events are lost until it can be written");
        }
        failing_ = true;
        return;
    }
    failing_ = false;
}

}  // namespace platform
