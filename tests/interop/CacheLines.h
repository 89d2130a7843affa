/*
 * Turns a loaded CacheObject into text, so that two readings of a cache file can be compared as
 * plain strings. The type held by the variant decides which branch writes, and list types give one
 * line per element, so an empty list gives an empty string. Absent strings and blobs print as a
 * bare null, which keeps them apart from empty ones.
 */
#pragma once
// The lines Interop.cs prints when it reads a cache file ("read FILE"), built from our own
// reading of the same file, so the two can be compared member by member.
#include <bit>
#include <cstdint>
#include <sstream>
#include <string>

#include "ads/storage/CacheObject.h"

using namespace orbel;

namespace interop {

inline std::string text(const NullableText& s) { return s ? "\"" + *s + "\"" : "null"; }

inline std::string bytes(const NullableBytes& b) {
    if (!b) return "null";
    // Unsigned, so the sum wraps modulo 2^32. The bytes 1 and 2 give 1 * 31 + 2 = 33 and print as
    // "2:33".
    std::uint32_t sum = 0;
    for (std::uint8_t x : *b) sum = sum * 31 + x;
    return std::to_string(b->size()) + ":" + std::to_string(sum);
}

inline std::string lines(const CacheObject& object) {
    std::ostringstream o;
    if (const auto* s = std::get_if<std::string>(&object)) o << "text " << text(*s) << "\n";
    if (const auto* list = std::get_if<std::vector<ServedAd>>(&object)) {
        for (const auto& e : *list) o << "ServedAd " << text(e.adType) << " " << e.Priority << "\n";
    }
    if (const auto* list = std::get_if<std::vector<OrbelApps>>(&object)) {
        for (const auto& e : *list) {
            o << "OrbelApps " << text(e.adId) << " " << text(e.appId) << " " << e.iconVersion << " " << bytes(e.appIcon)
              << " " << (e.isInstalled ? "true" : "false") << "\n";
        }
    }
    if (const auto* list = std::get_if<std::vector<OrbelLocalAd>>(&object)) {
        for (const auto& e : *list) {
            // Banner_Delay is printed as the integer with the same bits, so the comparison is
            // exact and does not depend on how either side formats floats.
            o << "OrbelLocalAd " << text(e.Ad_Id) << " " << text(e.Ad_Link) << " " << e.Ad_Version << " "
              << e.Ad_Priority << " " << e.Ad_Width << " " << e.Ad_Height << " "
              << std::bit_cast<std::int32_t>(e.Banner_Delay) << " " << bytes(e.Ad_Banner) << " " << bytes(e.Ad_Animated)
              << " " << text(e.WiFiAd) << "\n";
        }
    }
    return o.str();
}

}  // namespace interop
