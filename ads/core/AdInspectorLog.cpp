/*
 * Keeps the ad inspector's picture of recent activity. Events go into a ring per slot and also
 * drive that slot's state, decisions set the provider and the reason, and requests fill one record
 * per kind. The state is derived from words inside the event's name, so renaming an event can
 * change what the inspector shows.
 */
#include "ads/core/AdInspectorLog.h"

#include <cstring>

#include "engine/time/Clock.h"

namespace orbel {

const char* inspectedStateName(InspectedState state) {
    switch (state) {
        case InspectedState::Idle: return "idle";
        case InspectedState::Loading: return "loading";
        case InspectedState::Ready: return "ready";
        case InspectedState::Showing: return "showing";
    }
    return "idle";
}

const char* requestKindName(RequestKind kind) {
    switch (kind) {
        case RequestKind::GetAds: return "GetAds";
        case RequestKind::ServeAds: return "ServeAds";
        case RequestKind::Probe: return "probe";
        case RequestKind::HouseCatalogue: return "house catalogue";
        case RequestKind::Images: return "images";
    }
    return "";
}

std::size_t AdInspectorLog::index(AdType type) {
    switch (type) {
        case AdType::Interstitial: return 1;
        case AdType::Reward: return 2;
        default: return 0;
    }
}

double AdInspectorLog::now() const { return clock_->realSecondsExact(); }
std::uint64_t AdInspectorLog::frame() const { return clock_->frameCount(); }

void AdInspectorLog::setState(AdType type, InspectedState state) {
    InspectedSlot& slot = slotOf(type);
    // Repeating the current state leaves stateSince alone, so it tells when the state was entered,
    // not when it was last confirmed.
    if (slot.state == state) return;
    slot.state = state;
    slot.stateSince = now();
}

void AdInspectorLog::recordEvent(AdType type, const char* name, AdSource source, const std::string& argument) {
    InspectedSlot& slot = slotOf(type);
    // With 23 events recorded the next goes to entry 23 % 20 = 3, the oldest. The count is then
    // 24, and newest(0) finds it at (24 - 1) % 20 = 3.
    InspectedEvent& event = slot.events[slot.eventCount % InspectedSlot::kEvents];
    ++slot.eventCount;
    event.frame = frame();
    event.time = now();
    event.name = name;
    event.source = OrbelDatabaseIds::memberName(source);
    event.argument = argument;

    const auto has = [&](const char* part) { return std::strstr(name, part) != nullptr; };
    // The match is case-sensitive and the first hit wins, so a name holding both "Failed" and
    // "Loaded" is a failure. A name that matches nothing is recorded without a state change.
    if (has("Failed")) {
        slot.reason = argument.empty() ? std::string(name) : argument;
        setState(type, InspectedState::Idle);
    } else if (has("Loaded")) {
        // A banner is on screen once it has loaded; a full-screen ad waits for its show.
        setState(type, type == AdType::Banner ? InspectedState::Showing : InspectedState::Ready);
    } else if (has("Shown") || has("Opened")) {
        setState(type, InspectedState::Showing);
    } else if (has("Closed") || has("Hidden")) {
        setState(type, InspectedState::Idle);
    }
}

void AdInspectorLog::setDecision(AdType type, const std::string& provider, const char* why, const std::string& reason) {
    InspectedSlot& slot = slotOf(type);
    slot.provider = provider;
    slot.why = why;
    // An empty reason keeps the last failure on view.
    if (!reason.empty()) slot.reason = reason;
}

double AdInspectorLog::requestStarted(RequestKind kind, const std::string& address) {
    // The enum value is the index, so a new RequestKind also needs a larger kRequestKinds.
    InspectedRequest& request = requests_[static_cast<std::size_t>(kind)];
    request.seen = true;
    request.inFlight = true;
    request.address = address;
    request.status = 0;
    request.bytes = 0;
    request.seconds = 0;
    request.error.clear();
    return now();
}

void AdInspectorLog::requestEnded(RequestKind kind, const std::string& address, double startedAt, long status,
                                  std::size_t bytes, const std::string& error) {
    InspectedRequest& request = requests_[static_cast<std::size_t>(kind)];
    request.inFlight = false;
    // Written again because another request of the kind may have started since. If A starts at 10
    // s, B at 11 s and A ends at 14 s, the record shows A's address and 4 s.
    request.address = address;
    request.status = status;
    request.bytes = bytes;
    request.seconds = now() - startedAt;
    request.error = error;
}

}  // namespace orbel
