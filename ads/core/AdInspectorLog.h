#pragma once
// What the framework remembers for the ad inspector: per slot (banner, interstitial, reward
// video) its state and since when, the provider serving it and why, the last failure and the
// last 20 events; and the last request of each kind. Fixed-size rings, allocated once with
// the log: recording an event overwrites the oldest entry, and nothing here runs per frame.
// The event router owns the log (shared, so routines that outlive a Downloads may still
// record); the manager, the modules' downloads and the inspector read or write it on the
// main thread only.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "ads/vocabulary/DatabaseIds.h"

namespace engine {
class Clock;
}

namespace orbel {

enum class InspectedState { Idle, Loading, Ready, Showing };
const char* inspectedStateName(InspectedState state);

// The request kinds the inspector shows, one "last request" each.
enum class RequestKind { GetAds, ServeAds, Probe, HouseCatalogue, Images };
inline constexpr std::size_t kRequestKinds = 5;
const char* requestKindName(RequestKind kind);

struct InspectedEvent {
    std::uint64_t frame = 0;
    double time = 0;  // real seconds of the engine's clock
    std::string name;
    std::string source;
    std::string argument;
};

struct InspectedSlot {
    static constexpr std::size_t kEvents = 20;

    InspectedState state = InspectedState::Idle;
    double stateSince = 0;
    std::string provider;   // the provider of the last decision; "" for none
    std::string why;        // "server", "offline", "weights", "forced", "random", or "none"
    std::string reason;     // the last failure (no fill, error text, budget used up, ...)
    std::array<InspectedEvent, kEvents> events;
    std::size_t eventCount = 0;  // events ever recorded; the ring holds the last kEvents

    // The i-th newest event (0 = newest); i < min(eventCount, kEvents).
    const InspectedEvent& newest(std::size_t i) const { return events[(eventCount - 1 - i) % kEvents]; }
    std::size_t held() const { return eventCount < kEvents ? eventCount : kEvents; }
};

struct InspectedRequest {
    bool seen = false;
    bool inFlight = false;
    std::string address;
    long status = 0;  // 0: no status line (a connection failure)
    std::size_t bytes = 0;
    double seconds = 0;  // time taken, real seconds
    std::string error;
};

class AdInspectorLog {
public:
    using AdType = OrbelDatabaseIds::AdType;
    using AdSource = OrbelDatabaseIds::AdSource;

    // The clock gives frames and real time; it must outlive the log (the engine's does).
    explicit AdInspectorLog(const engine::Clock& clock) : clock_(&clock) {}

    // Records an event of the slot and moves its state: loaded → ready (a banner: showing), shown → showing,
    // closed, hidden or failed → idle (a failure also becomes the slot's reason).
    void recordEvent(AdType type, const char* name, AdSource source, const std::string& argument);
    void setState(AdType type, InspectedState state);
    // The serving decision: provider ("" for none), why, and for none the reason.
    void setDecision(AdType type, const std::string& provider, const char* why, const std::string& reason = {});
    void setReason(AdType type, const std::string& reason) { slotOf(type).reason = reason; }

    // A request of the kind starts / ends; the start gives the time the end measures from.
    // The kind's record is the request that started or ended last (side-by-side requests
    // of one kind show the one that finished last).
    double requestStarted(RequestKind kind, const std::string& address);
    void requestEnded(RequestKind kind, const std::string& address, double startedAt, long status, std::size_t bytes,
                      const std::string& error);

    const InspectedSlot& slot(AdType type) const { return slots_[index(type)]; }
    const InspectedRequest& request(RequestKind kind) const { return requests_[static_cast<std::size_t>(kind)]; }
    double now() const;
    std::uint64_t frame() const;

private:
    static std::size_t index(AdType type);
    InspectedSlot& slotOf(AdType type) { return slots_[index(type)]; }

    const engine::Clock* clock_;
    std::array<InspectedSlot, 3> slots_;
    std::array<InspectedRequest, kRequestKinds> requests_;
};

}  // namespace orbel
