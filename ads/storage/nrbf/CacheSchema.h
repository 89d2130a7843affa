#pragma once
// How the cache records are laid out in MS-NRBF: class names, member names in declaration
// order and their types, the library name our writer records, and the caps the reader
// applies. The writer and the binder both work from these tables.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "ads/storage/CacheObject.h"
#include "ads/storage/nrbf/NrbfReader.h"
#include "ads/storage/nrbf/NrbfTree.h"
#include "platform/http/HttpLimits.h"

namespace orbel {

namespace nrbf {

// The library (assembly) that holds the record classes, as our writer names it. Readers
// accept any library name.
inline const std::string kLibraryName = "Skitterax.Cache";
inline const std::string kLibraryFullName = kLibraryName + ", Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

// The generic list class, which lives in the system library; its argument follows the prefix.
inline const std::string kListClassPrefix = "System.Collections.Generic.List`1[[";
inline const std::string kListClassSuffix = "]]";

// Caps on what one cache file may hold, the same for the writer and the binder, and tied to
// what the downloads that fill the caches may carry (platform/http/HttpLimits.h):
//  - a list holds what one server answer can list. The smallest entry of any list answer is a
//    GetAds entry "<Ad><Priority>1</Priority><Type/></Ad>" of 38 bytes, so one answer within
//    the answer cap holds at most maxBodyBytes / 38 entries (27,594 for 1 MiB); the list cap
//    is the next power of two, which is also the capacity the writer gives such a list;
//  - a text holds at most one answer;
//  - a byte array is one downloaded image, stored as it came, so it has the image cap.
// The reader's default DecodeLimits admit the largest list the writer may write.
inline constexpr std::size_t kSmallestAnswerEntryBytes = 38;
inline constexpr std::size_t kMaxListLength = 32768;
inline constexpr std::size_t kMaxTextBytes = platform::kAnswerLimits.maxBodyBytes;
inline constexpr std::size_t kMaxByteArrayBytes = platform::kImageLimits.maxBodyBytes;
inline constexpr std::size_t kMaxFileBytes = std::size_t{256} << 20;
// Texts and byte arrays bound from one file, counting shared ones at each use.
inline constexpr std::size_t kMaxPayloadBytes = kMaxFileBytes;

static_assert(kMaxListLength * kSmallestAnswerEntryBytes >= platform::kAnswerLimits.maxBodyBytes,
              "a list cache must hold every entry one server answer can carry");
static_assert(kMaxByteArrayBytes <= kMaxFileBytes && kMaxTextBytes <= kMaxFileBytes);
// Objects of the largest list: the list, its array, and per OrbelLocalAd the element, three
// texts and two byte arrays. Slots: the list's three members, the array's items, ten members
// per element.
static_assert(DecodeLimits{}.maxObjects >= 2 + 6 * kMaxListLength);
static_assert(DecodeLimits{}.maxSlots >= 3 + kMaxListLength + 10 * kMaxListLength);

template <class Record>
using MemberPointer = std::variant<NullableText Record::*, std::int32_t Record::*, float Record::*, bool Record::*,
                                   NullableBytes Record::*>;

template <class Record>
struct MemberField {
    const char* name;
    MemberPointer<Record> pointer;
};

template <class Record>
struct RecordSchema;

template <>
struct RecordSchema<ServedAd> {
    static inline const std::string className = "ServedAd";
    static inline const std::array<MemberField<ServedAd>, 2> members{{
        {"adType", &ServedAd::adType},
        {"Priority", &ServedAd::Priority},
    }};
};

template <>
struct RecordSchema<OrbelApps> {
    static inline const std::string className = "OrbelApps";
    static inline const std::array<MemberField<OrbelApps>, 5> members{{
        {"adId", &OrbelApps::adId},
        {"appId", &OrbelApps::appId},
        {"iconVersion", &OrbelApps::iconVersion},
        {"appIcon", &OrbelApps::appIcon},
        {"isInstalled", &OrbelApps::isInstalled},
    }};
};

template <>
struct RecordSchema<OrbelLocalAd> {
    static inline const std::string className = "OrbelLocalAd";
    static inline const std::array<MemberField<OrbelLocalAd>, 10> members{{
        {"Ad_Id", &OrbelLocalAd::Ad_Id},
        {"Ad_Link", &OrbelLocalAd::Ad_Link},
        {"Ad_Version", &OrbelLocalAd::Ad_Version},
        {"Ad_Priority", &OrbelLocalAd::Ad_Priority},
        {"Ad_Width", &OrbelLocalAd::Ad_Width},
        {"Ad_Height", &OrbelLocalAd::Ad_Height},
        {"Banner_Delay", &OrbelLocalAd::Banner_Delay},
        {"Ad_Banner", &OrbelLocalAd::Ad_Banner},
        {"Ad_Animated", &OrbelLocalAd::Ad_Animated},
        {"WiFiAd", &OrbelLocalAd::WiFiAd},
    }};
};

// The declared type of a record member: text String, Int32/Single/Boolean primitives,
// byte arrays PrimitiveArray of Byte.
template <class Record>
MemberType memberTypeOf(const MemberPointer<Record>& pointer) {
    struct Visitor {
        MemberType operator()(NullableText Record::*) const {
            return {BinaryType::String, PrimitiveType::None, {}, {}};
        }
        MemberType operator()(std::int32_t Record::*) const {
            return {BinaryType::Primitive, PrimitiveType::Int32, {}, {}};
        }
        MemberType operator()(float Record::*) const { return {BinaryType::Primitive, PrimitiveType::Single, {}, {}}; }
        MemberType operator()(bool Record::*) const { return {BinaryType::Primitive, PrimitiveType::Boolean, {}, {}}; }
        MemberType operator()(NullableBytes Record::*) const {
            return {BinaryType::PrimitiveArray, PrimitiveType::Byte, {}, {}};
        }
    };
    return std::visit(Visitor{}, pointer);
}

// "System.Collections.Generic.List`1[[ServedAd, Skitterax.Cache, Version=...]]"
template <class Record>
std::string listClassName() {
    return kListClassPrefix + RecordSchema<Record>::className + ", " + kLibraryFullName + kListClassSuffix;
}

}  // namespace nrbf

}  // namespace orbel
