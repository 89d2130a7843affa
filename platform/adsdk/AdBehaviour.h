#pragma once
// What the simulated ad SDK does, read from a JSON behaviour file so that a test or an
// integrator can script any case without touching code:
//
//   { "initLatency": 0,
//     "banner":       { "loads": ["fill"], "latency": 0.5, "paid": {"value": 1500, "currency": "USD"},
//                       "user": "ignore" },
//     "interstitial": { "loads": ["no-fill", "fill"], "latency": 1.0, "user": "close", "userDelay": 2 },
//     "rewarded":     { "loads": ["error"], "error": {"code": 2, "message": "Network error"},
//                       "user": "watch", "duration": 5, "reward": {"type": "coins", "amount": 10} } }
//
// Every key is optional. Per ad type:
//  - loads: the answer to the 1st, 2nd, ... load of that type; the last one repeats.
//    "fill" (an ad), "no-fill" (no ad, error code 3 "No fill."), "error" (no ad, `error`),
//    "never" (no answer at all).
//  - latency: real-time seconds from a load to its answer (default 0.2).
//  - error: {"code", "message"} of an "error" load (default 0, "Internal error.").
//  - paid: {"value" (micro-units), "currency"} sent once an ad is on screen, or null for none
//    (default 1000 "USD").
//  - user: what the scripted user does once the ad is on screen, `userDelay` seconds later
//    (default 1): banner "ignore" (default) or "click"; interstitial "close" (default),
//    "click" (click, then close) or "stay" (only a real tap closes it); rewarded "watch"
//    (default: to the end, reward, close), "close" (before the end: no reward), "click"
//    (click, watch to the end) or "stay".
//  - showError: {"code", "message"}: a show fails with it instead of opening (full-screen ads).
//  - rewarded only: duration (seconds of video, default 5), reward {"type", "amount"}.
// Anything else is refused: not JSON, an unknown key or ad type, a wrong type, a negative
// time or amount; the message names the field.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/adsdk/AdSdkTypes.h"

namespace platform::adsdk {

enum class LoadAnswer { Fill, NoFill, Error, Never };

// What the scripted user does with an ad on screen.
enum class UserAction { Ignore, Click, Close, Watch, Stay };

enum class AdKind { Banner, Interstitial, Rewarded };

const char* adKindName(AdKind kind);  // "banner", "interstitial", "rewarded"

struct AdKindBehaviour {
    std::vector<LoadAnswer> loads{LoadAnswer::Fill};
    double latency = 0.2;
    AdError error{0, "Internal error."};
    std::optional<AdValue> paid = AdValue{1000, "USD"};
    UserAction user = UserAction::Close;
    double userDelay = 1.0;
    std::optional<AdError> showError;
    double duration = 5.0;         // rewarded
    Reward reward{"coins", 10.0};  // rewarded

    // The answer to the load with this 0-based index.
    LoadAnswer answer(std::size_t index) const;
    // The defaults of an ad type (the user differs).
    static AdKindBehaviour defaults(AdKind kind);
};

struct AdBehaviour {
    double initLatency = 0;
    AdKindBehaviour banner = AdKindBehaviour::defaults(AdKind::Banner);
    AdKindBehaviour interstitial = AdKindBehaviour::defaults(AdKind::Interstitial);
    AdKindBehaviour rewarded = AdKindBehaviour::defaults(AdKind::Rewarded);

    const AdKindBehaviour& of(AdKind kind) const;

    // Throws std::invalid_argument whose message names the offending field.
    static AdBehaviour fromJson(const nlohmann::json& doc);
    // `source` names the text in messages (a file name).
    static AdBehaviour parse(std::string_view text, const std::string& source);
    // Reads and parses a file; a file that cannot be read throws like a bad one.
    static AdBehaviour load(const std::filesystem::path& file);
};

}  // namespace platform::adsdk
