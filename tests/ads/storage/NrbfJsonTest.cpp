// The JSON form of the generic tree that orbel-cache prints and reads.
#include <gtest/gtest.h>

#include "ads/storage/CacheCodec.h"
#include "ads/storage/nrbf/Base64.h"
#include "ads/storage/nrbf/NrbfError.h"
#include "ads/storage/nrbf/NrbfJson.h"
#include "ads/storage/nrbf/Sha256.h"
#include "tests/ads/storage/NrbfBytes.h"

using nlohmann::ordered_json;
using nrbftest::Bytes;
using nrbftest::Stream;

namespace {

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

}  // namespace

TEST(NrbfJson, Sha256AndBase64KnownValues) {
    EXPECT_EQ(nrbf::sha256Hex({}), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(nrbf::sha256Hex(text("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(nrbf::sha256Hex(text("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    const std::pair<const char*, const char*> base64[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}};
    for (auto [plain, coded] : base64) {
        EXPECT_EQ(nrbf::base64Encode(text(plain)), coded);
        EXPECT_EQ(nrbf::base64Decode(coded), text(plain));
    }
    for (const char* bad : {"Zg=", "Z===", "Zh==", "Zm9v!A==", "=Zm9"}) EXPECT_FALSE(nrbf::base64Decode(bad)) << bad;
}

TEST(NrbfJson, EveryRootKindSurvivesJson) {
    const CacheObject cases[] = {
        std::string("com.a,\xC3\xA9"),
        std::vector<ServedAd>{{"AdMob", 2}, {std::nullopt, 1}},
        std::vector<OrbelApps>{OrbelApps("a", "b", 3, Bytes{0, 255, 7})},
        std::vector<OrbelLocalAd>{OrbelLocalAd("x", "l", 1, 2, 3, 4, 0.1f, Bytes{}, std::nullopt, "w")},
    };
    for (const CacheObject& original : cases) {
        const Bytes bytes = nrbf::encodeCache(original);
        const ordered_json json = nrbf::treeToJson(nrbf::NrbfReader::decode(bytes));
        const ordered_json reparsed = ordered_json::parse(json.dump());
        EXPECT_EQ(nrbf::encodeCache(nrbf::CacheBinder::bind(nrbf::treeFromJson(reparsed))), bytes) << json.dump();
    }
}

TEST(NrbfJson, DumpsAnyGraphFlatIncludingCycles) {
    Stream s;  // an object array whose item is itself, and a typed Int32 and a NaN in Object slots
    s.header().u8(0x10).i32(1).i32(4).ref(1).u8(0x08).u8(0x08).i32(-7).u8(0x08).u8(0x0B).raw({0, 0, 0xC0, 0x7F});
    s.string(2, "t").end();
    const ordered_json json = nrbf::treeToJson(nrbf::NrbfReader::decode(s.bytes));
    EXPECT_EQ(json["root"], ordered_json({{"ref", 1}}));
    const ordered_json& items = json["objects"][0]["items"];
    EXPECT_EQ(items[0], ordered_json({{"ref", 1}}));
    EXPECT_EQ(items[1], ordered_json({{"primitive", "Int32"}, {"value", -7}}));
    EXPECT_EQ(items[2], ordered_json({{"primitive", "Single"}, {"value", "NaN"}}));
    EXPECT_EQ(items[3], "t");
    // and it reads back into the same tree shape
    const nrbf::NrbfTree back = nrbf::treeFromJson(json);
    EXPECT_EQ(nrbf::treeToJson(back), json);
}

TEST(NrbfJson, MalformedJsonIsNamed) {
    const ordered_json good =
        nrbf::treeToJson(nrbf::NrbfReader::decode(nrbf::encodeCache(std::vector<ServedAd>{{"a", 1}})));
    struct Case {
        const char* name;
        std::function<void(ordered_json&)> change;
        const char* message;
    };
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
