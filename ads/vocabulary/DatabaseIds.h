#pragma once
// The ad framework's enumerations. Their numeric values travel to the ad server as decimal
// text and several member names are used as text (provider names, device names in requests
// and messages), so both values and names are fixed.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orbel {

namespace OrbelDatabaseIds {

// The store platform the app runs under.
enum class Device : std::int32_t {
    Google = 1,  // Google Play devices; the default
    Apple = 2,
    Amazon = 3,
    Development = 4,  // development build: the settings' DevTarget and DevServer stand in
};

// What happened to an ad; the "AD_ACTION" field of an ad report.
enum class AdAction : std::int32_t {
    Shown = 1,
    Hidden = 2,
    Closed = 3,
    Clicked = 4,
    FailedToLoad = 5,
    Loaded = 6,
    RewardGiven = 7,
    RewardFailedToShow = 8,
    LeavingApp = 9,
    Paid = 10,
    Impression = 11,
    Opened = 12,
};

// The ad provider; the "AD_SOURCE" field of an ad report. Member names equal the provider
// names ("OrbelAds", "AdMob", "AppLovin").
enum class AdSource : std::int32_t {
    none = -1,  // no provider (the manager reports an ad it could not serve; no forced source)
    OrbelAds = 0,
    AdMob = 1,
    AppLovin = 2,
};

// The ad slot; "Ad_Type" of provider requests and "AD_TYPE" of reports.
enum class AdType : std::int32_t {
    Banner = 0,
    Interstitial = 1,
    Reward = 2,
};

// The member's name ("none", "OrbelAds", "Google", ...). A value outside the enumeration
// gives its decimal text, as the enumeration's text form does for undefined values.
std::string memberName(Device value);
std::string memberName(AdAction value);
std::string memberName(AdSource value);
std::string memberName(AdType value);

// The member with exactly this (case-sensitive) name, or nothing.
template <class Enum>
std::optional<Enum> parseMember(std::string_view name);
template <>
std::optional<Device> parseMember<Device>(std::string_view name);
template <>
std::optional<AdAction> parseMember<AdAction>(std::string_view name);
template <>
std::optional<AdSource> parseMember<AdSource>(std::string_view name);
template <>
std::optional<AdType> parseMember<AdType>(std::string_view name);

// The value as sent to the ad server: its decimal text ("-1" for AdSource::none).
template <class Enum>
std::string valueText(Enum value) {
    return std::to_string(static_cast<std::int32_t>(value));
}

}  // namespace OrbelDatabaseIds

}  // namespace orbel
