#pragma once
// The ad server's three XML answers to the house-ad module, checked before anything is
// changed: the maker's app list ("OrbelApp" elements), the house-ad catalogue of one type
// ("OrbelLocalAd" elements) and the house ad to show next (root "OrbelAd"). Numbers are
// parsed strictly; a bad entry is skipped with a log line naming the answer and the entry,
// and an answer that is not XML (or, for the served ad, has another root) is refused whole.
// Nothing here throws on any input.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ads/vocabulary/DatabaseIds.h"
#include "ads/vocabulary/FrameDelay.h"

namespace orbel {

namespace house {

// One "OrbelApp" element with both ids present.
struct AppEntry {
    std::string adId;              // "App_Ad_Id"
    std::string appId;             // "App_Id"
    std::int32_t iconVersion = 0;  // "App_Icon_Version", 0 when absent
    std::string icon;              // "App_Icon": full address or path relative to the server
};

// One "OrbelLocalAd" element with id and link present.
struct CatalogueEntry {
    std::string id;                // "Ad_ID"
    std::string link;              // "Ad_Link"
    std::int32_t version = -1;     // "Ad_Version", -1 when absent
    std::int32_t priority = 0;     // "Ad_Priority"
    std::int32_t width = 0;        // "Ad_Width"
    std::int32_t height = 0;       // "Ad_Height"
    FrameDelay delay;              // "Banner_Delay", not given when absent
    std::string bannerLocation;    // "Banner_Location": the still image
    std::string mobileLocation;    // "Mobile_Location": the animation sheet
    std::string wifi;              // "WiFi_Location"
};

// The root "OrbelAd" of a serve answer; every child optional (texts "", numbers 0).
struct ServedEntry {
    std::string id;
    std::string link;
    std::int32_t width = 0;
    std::int32_t height = 0;
    FrameDelay delay;
    std::string bannerLocation;
    std::string mobileLocation;
    std::string wifi;
};

// A list answer: the usable entries in document order, and the ids of entries skipped for a
// bad value. Those ids still count as listed, so their cached records stay as they are.
template <class Entry>
struct ListAnswer {
    std::vector<Entry> entries;
    std::vector<std::string> keptIds;
};

using AppListAnswer = ListAnswer<AppEntry>;
using CatalogueAnswer = ListAnswer<CatalogueEntry>;

// Nothing when the text is not well-formed XML (logged). Entries with an empty id are left
// out, as are repeats of an id already listed (logged).
std::optional<AppListAnswer> parseAppList(std::string_view text);
std::optional<CatalogueAnswer> parseCatalogue(std::string_view text, OrbelDatabaseIds::AdType type);
// Nothing when the text is not XML, its root is not "OrbelAd", or a number is bad (logged).
std::optional<ServedEntry> parseServedAd(std::string_view text, OrbelDatabaseIds::AdType type);

// An integer as the server writes it: optional blanks around an optional sign and decimal
// digits, within 32 bits. Nothing for anything else (an empty text included).
std::optional<std::int32_t> parseInteger(std::string_view text);
// A decimal number with a point (an exponent is allowed) that FrameDelay accepts from an
// answer: finite and not negative.
std::optional<FrameDelay> parseDelay(std::string_view text);

}  // namespace house

}  // namespace orbel
