/*
 * Turns the framework's enumerations into their member names and back. One constant table per
 * enumeration serves both directions: memberName searches it by value and parseMember by name, so
 * the two cannot disagree on a spelling. A member added to an enumeration also needs an entry
 * here, or memberName gives its number and parseMember does not find it.
 */
#include "ads/vocabulary/DatabaseIds.h"

#include <span>
#include <utility>

namespace orbel {

namespace OrbelDatabaseIds {
namespace {

// The view points at a string literal, which lasts for the whole program.
template <class Enum>
using Named = std::pair<Enum, std::string_view>;
template <class Enum>
using NameTable = std::span<const Named<Enum>>;

constexpr Named<Device> kDeviceNames[] = {
    {Device::Google, "Google"},
    {Device::Apple, "Apple"},
    {Device::Amazon, "Amazon"},
    {Device::Development, "Development"},
};

constexpr Named<AdAction> kAdActionNames[] = {
    {AdAction::Shown, "Shown"},
    {AdAction::Hidden, "Hidden"},
    {AdAction::Closed, "Closed"},
    {AdAction::Clicked, "Clicked"},
    {AdAction::FailedToLoad, "FailedToLoad"},
    {AdAction::Loaded, "Loaded"},
    {AdAction::RewardGiven, "RewardGiven"},
    {AdAction::RewardFailedToShow, "RewardFailedToShow"},
    {AdAction::LeavingApp, "LeavingApp"},
    {AdAction::Paid, "Paid"},
    {AdAction::Impression, "Impression"},
    {AdAction::Opened, "Opened"},
};

constexpr Named<AdSource> kAdSourceNames[] = {
    {AdSource::none, "none"},
    {AdSource::OrbelAds, "OrbelAds"},
    {AdSource::AdMob, "AdMob"},
    {AdSource::AppLovin, "AppLovin"},
};

constexpr Named<AdType> kAdTypeNames[] = {
    {AdType::Banner, "Banner"},
    {AdType::Interstitial, "Interstitial"},
    {AdType::Reward, "Reward"},
};

// Linear search; the first entry with the value wins.
template <class Enum>
std::string nameOf(NameTable<Enum> table, Enum value) {
    for (const auto& [member, name] : table) {
        if (member == value) return std::string(name);
    }
    // An undefined value still gives usable text: static_cast<Device>(9) becomes "9".
    return valueText(value);
}

// The match is exact, so "Google" is found while "google", "" and the decimal text "1" give
// nothing.
template <class Enum>
std::optional<Enum> memberNamed(NameTable<Enum> table, std::string_view text) {
    for (const auto& [member, name] : table) {
        if (name == text) return member;
    }
    return std::nullopt;
}

}  // namespace

// The template argument is spelled out because a built-in array converts to a span but cannot have
// Enum deduced through it.
std::string memberName(Device value) { return nameOf<Device>(kDeviceNames, value); }
std::string memberName(AdAction value) { return nameOf<AdAction>(kAdActionNames, value); }
std::string memberName(AdSource value) { return nameOf<AdSource>(kAdSourceNames, value); }
std::string memberName(AdType value) { return nameOf<AdType>(kAdTypeNames, value); }

template <>
std::optional<Device> parseMember<Device>(std::string_view name) {
    return memberNamed<Device>(kDeviceNames, name);
}
template <>
std::optional<AdAction> parseMember<AdAction>(std::string_view name) {
    return memberNamed<AdAction>(kAdActionNames, name);
}
template <>
std::optional<AdSource> parseMember<AdSource>(std::string_view name) {
    return memberNamed<AdSource>(kAdSourceNames, name);
}
template <>
std::optional<AdType> parseMember<AdType>(std::string_view name) {
    return memberNamed<AdType>(kAdTypeNames, name);
}

}  // namespace OrbelDatabaseIds

}  // namespace orbel
