// The JSON form of the generic tree that orbel-cache prints and reads.
#include <gtest/gtest.h>

#include <bit>
#include <sstream>

#include "ads/storage/CacheCodec.h"
#include "ads/storage/nrbf/Base64.h"
#include "ads/storage/nrbf/NrbfError.h"
#include "ads/storage/nrbf/NrbfJson.h"
#include "ads/storage/nrbf/Sha256.h"
#include "tests/ads/storage/NrbfBytes.h"

using namespace orbel;

using nlohmann::ordered_json;
using nrbftest::Bytes;
using nrbftest::Stream;

namespace {

// Copies the characters one to one, without a terminator, so "abc" gives exactly three bytes and
// "" gives none.
Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

}  // namespace

TEST(NrbfJson, Sha256AndBase64KnownValues) {
    EXPECT_EQ(nrbf::sha256Hex({}), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(nrbf::sha256Hex(text("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // This message is 56 bytes long. SHA-256 padding adds at least one byte and an eight-byte
    // length, 65 in all, which no longer fits one 64-byte block, so this case needs a second block
    // where "abc" needs one.
    EXPECT_EQ(nrbf::sha256Hex(text("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    // Lengths 0 to 4 cover each remainder of a division by three: one byte left over ends in two
    // '=' signs, two bytes in one, and none in no padding.
    const std::pair<const char*, const char*> base64[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}};
    for (auto [plain, coded] : base64) {
        EXPECT_EQ(nrbf::base64Encode(text(plain)), coded);
        EXPECT_EQ(nrbf::base64Decode(coded), text(plain));
    }
    // In order: a length that is not a multiple of four, a lone digit with only six bits, leftover
    // bits that are not zero ("Zh==" would otherwise decode to "f" just as "Zg==" does), a
    // character outside the alphabet, and padding at the front.
    for (const char* bad : {"Zg=", "Z===", "Zh==", "Zm9v!A==", "=Zm9"}) EXPECT_FALSE(nrbf::base64Decode(bad)) << bad;
}

TEST(NrbfJson, EveryRootKindSurvivesJson) {
    // One case for the text root and one for each list kind. The values are ones a conversion
    // could easily lose: non-ASCII text, a missing string, the bytes 0 and 255, and an empty byte
    // array beside a missing one, which must stay different.
    const CacheObject cases[] = {
        std::string("com.a,\xC3\xA9"),
        std::vector<ServedAd>{{"AdMob", 2}, {std::nullopt, 1}},
        std::vector<OrbelApps>{OrbelApps("a", "b", 3, Bytes{0, 255, 7})},
        std::vector<OrbelLocalAd>{OrbelLocalAd("x", "l", 1, 2, 3, 4, 0.1f, Bytes{}, std::nullopt, "w")},
    };
    for (const CacheObject& original : cases) {
        const Bytes bytes = nrbf::encodeCache(original);
        const ordered_json json = nrbf::treeToJson(nrbf::NrbfReader::decode(bytes));
        // Goes through printed text rather than reusing the value in memory, so escaping and
        // number formatting are part of the round trip.
        const ordered_json reparsed = ordered_json::parse(json.dump());
        // Comparing encoded bytes covers the whole path at once: a field lost or changed by the
        // dump, the parse, the tree or the binder shows up as a different file.
        EXPECT_EQ(nrbf::encodeCache(nrbf::CacheBinder::bind(nrbf::treeFromJson(reparsed))), bytes) << json.dump();
    }
}

TEST(NrbfJson, DumpsAnyGraphFlatIncludingCycles) {
    Stream s;  // an object array whose item is itself, and a typed Int32 and a NaN in Object slots
    // The array has id 1 and four items, and its first item is a reference to id 1. The last four
    // raw bytes are the little-endian float 0x7FC00000, a NaN.
    s.header().u8(0x10).i32(1).i32(4).ref(1).u8(0x08).u8(0x08).i32(-7).u8(0x08).u8(0x0B).raw({0, 0, 0xC0, 0x7F});
    s.string(2, "t").end();
    const ordered_json json = nrbf::treeToJson(nrbf::NrbfReader::decode(s.bytes));
    // The root and the self-reference are both written as an id and not expanded in place; this is
    // what lets a cycle end.
    EXPECT_EQ(json["root"], ordered_json({{"ref", 1}}));
    const ordered_json& items = json["objects"][0]["items"];
    EXPECT_EQ(items[0], ordered_json({{"ref", 1}}));
    // An Object slot declares no type of its own, so the value has to carry its primitive type to
    // be read back as the same record.
    EXPECT_EQ(items[1], ordered_json({{"primitive", "Int32"}, {"value", -7}}));
    // JSON has no number for NaN, so it is written as text.
    EXPECT_EQ(items[2], ordered_json({{"primitive", "Single"}, {"value", "NaN"}}));
    EXPECT_EQ(items[3], "t");
    // and it reads back into the same tree shape
    const nrbf::NrbfTree back = nrbf::treeFromJson(json);
    EXPECT_EQ(nrbf::treeToJson(back), json);
}

TEST(NrbfJson, MalformedJsonIsNamed) {
    // The cases below index into this dump: objects[1] is the items array and objects[2] the
    // single ad, with its text in members[0] and its Int32 in members[1]. A change in the order of
    // the dump means changing those indexes too.
    const ordered_json good =
        nrbf::treeToJson(nrbf::NrbfReader::decode(nrbf::encodeCache(std::vector<ServedAd>{{"a", 1}})));
    struct Case {
        const char* name;
        std::function<void(ordered_json&)> change;
        // A fragment that must occur in the error text, not the whole message.
        const char* message;
    };
    // 4294967296 is 2^32, which a plain cast to 32 bits would turn into 0, so it shows that the
    // range is checked before narrowing.
    const Case cases[] = {
        {"dangling ref", [](ordered_json& j) { j["root"]["ref"] = 99; }, "reference to id 99"},
        {"id twice", [](ordered_json& j) { j["objects"][1]["id"] = 1; }, "id 1 is used twice"},
        {"id zero", [](ordered_json& j) { j["objects"][0]["id"] = 0; }, "\"id\" must be"},
        {"Int32 out of range", [](ordered_json& j) { j["objects"][2]["members"][1]["value"] = 4294967296; },
         "out of range"},
        {"text where Int32 is declared", [](ordered_json& j) { j["objects"][2]["members"][1]["value"] = "1"; },
         "expected a whole number"},
        {"number in a text slot", [](ordered_json& j) { j["objects"][2]["members"][0]["value"] = 5; }, "expected null"},
        {"unknown type", [](ordered_json& j) { j["objects"][2]["members"][0]["type"] = "Text"; },
         "unknown type \"Text\""},
        {"lengths not matching", [](ordered_json& j) { j["objects"][1]["lengths"] = {3}; }, "\"lengths\" do not match"},
        {"no objects", [](ordered_json& j) { j.erase("objects"); }, "\"objects\" is missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh copy, so exactly one thing is wrong at a time.
        ordered_json changed = good;
        c.change(changed);
        try {
            nrbf::treeFromJson(changed);
            ADD_FAILURE() << "accepted";
        } catch (const nrbf::NrbfError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

namespace {

// Hand-made graphs of the shapes real formatters write but Mono's cannot: offset arrays of
// references, rectangular offset arrays, class records without member types, and a Char
// array holding a surrogate pair.
Bytes offsetRectangular() {
    Stream s;  // short[2,2] with lower bounds 1 and -1
    // After the id come array type 5 (rectangular with offsets), rank 2, both lengths, both lower
    // bounds, and then the item type: primitive, Int16. The bounds are present only for the offset
    // array types.
    s.header().u8(0x07).i32(1).u8(5).i32(2).i32(2).i32(2).i32(1).i32(-1).u8(0x00).u8(7);
    // Four little-endian shorts, row by row: 1, 2, 3 and -1.
    s.raw({1, 0, 2, 0, 3, 0, 0xFF, 0xFF}).end();
    return s.bytes;
}
Bytes jaggedOffset() {
    Stream s;  // string[][] lower bound 3, one string array and a null
    // Array type 4 is jagged with offsets, and item type 6 is an array of strings. The first item
    // points forward to id 2, which is written after this array is complete.
    s.header().u8(0x07).i32(1).u8(4).i32(1).i32(2).i32(3).u8(0x06).ref(2).null();
    s.u8(0x11).i32(2).i32(1).string(3, "x").end();
    return s.bytes;
}
Bytes membersWithoutTypes() {
    Stream s;  // ClassWithMembers holding a typed Int32 and a string, then a system class
    // Record 3 gives the member names and the library but no member types, so each value that
    // follows must be a full record that states its own type.
    s.header().library(2, "L").u8(0x03).i32(1).lps("Point").i32(3).lps("x").lps("label").lps("box").i32(2);
    s.u8(0x08).u8(0x08).i32(-3).string(3, "p").ref(4);
    // Record 2 is the same without a library. Its Int32 therefore still needs the two type bytes
    // before the 7.
    s.u8(0x02).i32(4).lps("System.Int32").i32(1).lps("m_value").u8(0x08).u8(0x08).i32(7).end();
    return s.bytes;
}
Bytes inlineStructBesideTheLargestId() {
    Stream s;  // object[1] with id 2^31-1 holding an inline value type (negative id)
    // With the array at the largest 32-bit id, a positive id for the struct cannot be found by
    // adding one to the highest, since that overflows.
    s.header(2147483647).library(1, "L").u8(0x10).i32(2147483647).i32(1);
    s.u8(0x05).i32(-5).lps("S").i32(1).lps("v").u8(0x00).u8(0x08).i32(1).i32(9).end();
    return s.bytes;
}
Bytes charsWithSurrogatePair() {
    Stream s;  // char[3]: 'a' and the two halves of U+1F3AE
    // The length counts UTF-16 units while the data is UTF-8: three units, but 1 + 4 = 5 bytes. A
    // reader that counted the four-byte sequence as one unit would take the end record for the
    // third character.
    s.header().u8(0x0F).i32(1).i32(3).u8(0x03).raw({'a', 0xF0, 0x9F, 0x8E, 0xAE}).end();
    return s.bytes;
}

}  // namespace

// Every record, primitive and array shape of the format dumps, and the JSON reads back into
// the same tree.
TEST(NrbfJson, DumpsAnyGraphOfTheFormat) {
    struct Case {
        const char* name;
        Bytes bytes;
        std::vector<const char*> fragments;  // in the dump
    };
    // Fragments are matched against the printed text, so they depend on its spacing and on
    // non-ASCII text being written as plain UTF-8. 18000000000000000000 fits only an unsigned
    // 64-bit integer, and -5000000000 needs more than 32 bits.
    const Case cases[] = {
        {"decimal array", nrbftest::readFixture("decimal-array.dat"),
         {R"("bytes": "Decimal")", R"("1.5")", R"("-0.0001")"}},
        {"char array", nrbftest::readFixture("char-array.dat"), {"\"text\": \"a\xC3\xA9\xE2\x82\xAC\""}},
        {"primitive arrays declared as system classes", nrbftest::readFixture("system-primitive-arrays.dat"),
         {R"("typeName": "System.Decimal[]")", R"("typeName": "System.TimeSpan[]")", R"("bytes": "DateTime")",
          R"("-0.0001")"}},
        {"every primitive member", nrbftest::readFixture("every-primitive.dat"),
         {R"("value": "-4310865659943.575646355933126")", R"("value": 0.1)", R"("value": 2.5)",
          R"("value": 18000000000000000000)", R"("value": -5000000000)", "\"value\": \"\xC3\xA9\""}},
        {"rectangular", nrbftest::readFixture("rectangular-array.dat"), {R"("array": "Rectangular")"}},
        {"jagged", nrbftest::readFixture("jagged-array.dat"), {R"("array": "Jagged")", R"("type": "Int32[]")"}},
        {"single offset", nrbftest::readFixture("offset-array.dat"), {R"("array": "SingleOffset")", "5"}},
        {"rectangular offset", offsetRectangular(), {R"("array": "RectangularOffset")", "-1"}},
        {"jagged offset", jaggedOffset(), {R"("array": "JaggedOffset")", R"("x")"}},
        {"members without types", membersWithoutTypes(),
         {R"("class": "Point")", R"("primitive": "Int32")", R"("class": "System.Int32")"}},
        {"inline struct beside the largest id", inlineStructBesideTheLargestId(), {R"("id": 1,)", R"("class": "S")"}},
        {"surrogate pair in a char array", charsWithSurrogatePair(), {"\"text\": \"a\xF0\x9F\x8E\xAE\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            const nrbf::NrbfTree tree = nrbf::NrbfReader::decode(c.bytes);
            std::ostringstream text;
            nrbf::writeTreeJson(tree, {}, text);
            for (const char* fragment : c.fragments) {
                EXPECT_NE(text.str().find(fragment), std::string::npos) << fragment << " not in\n" << text.str();
            }
            const ordered_json json = ordered_json::parse(text.str());
            // Here the streamed text and the in-memory form must agree, since one is parsed and
            // compared with the other after a trip through the tree.
            EXPECT_EQ(nrbf::treeToJson(nrbf::treeFromJson(json)), json);
        } catch (const std::exception& error) {
            // Catching here lets the remaining cases run when one of them throws.
            ADD_FAILURE() << error.what();
        }
    }
}

// A dump read back writes the same bytes for every float, NaNs with any payload included.
TEST(NrbfJson, FloatsKeepTheirBitsThroughJson) {
    const std::uint32_t cases[] = {
        0x7FC00000u,  // the quiet NaN, "NaN"
        0x7FC00001u,  // a quiet NaN with a payload
        0xFFC00000u,  // the negative quiet NaN (.NET's float.NaN on x86)
        0x7F800001u,  // a signalling NaN
        0x80000000u,  // -0
        0x00000001u,  // the smallest subnormal
        0x7F800000u,  // infinity
        0x3DCCCCCDu,  // 0.1f
    };
    for (std::uint32_t bits : cases) {
        // Shown in decimal on failure: 0x7FC00001 appears as 2143289345.
        SCOPED_TRACE(bits);
        // The pattern is placed by bit_cast because arithmetic may quiet a signalling NaN, turning
        // 0x7F800001 into 0x7FC00001.
        const CacheObject ads = std::vector<OrbelLocalAd>{
            OrbelLocalAd("x", std::nullopt, 0, 0, 0, 0, std::bit_cast<float>(bits), std::nullopt, std::nullopt, "")};
        const Bytes bytes = nrbf::encodeCache(ads);
        std::ostringstream text;
        nrbf::writeTreeJson(nrbf::NrbfReader::decode(bytes), {}, text);
        const ordered_json json = ordered_json::parse(text.str());
        // Bytes are compared because a NaN never equals itself and -0 equals 0, so comparing
        // floats would fail on the first and miss the second.
        EXPECT_EQ(nrbf::encodeCache(nrbf::CacheBinder::bind(nrbf::treeFromJson(json))), bytes) << text.str();
    }
    std::ostringstream text;
    const CacheObject payload = std::vector<OrbelLocalAd>{OrbelLocalAd(
        "x", std::nullopt, 0, 0, 0, 0, std::bit_cast<float>(0x7FC00001u), std::nullopt, std::nullopt, "")};
    nrbf::writeTreeJson(nrbf::NrbfReader::decode(nrbf::encodeCache(payload)), {}, text);
    // The loop would accept any spelling that reads back correctly; this fixes the spelling for a
    // NaN with a payload.
    EXPECT_NE(text.str().find(R"("value": "NaN:0x7FC00001")"), std::string::npos) << text.str();
}
