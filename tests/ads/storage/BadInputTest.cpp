// Truncated, corrupted and foreign streams: every one is an NrbfError that says what is
// wrong, never a crash, a hang or another kind of failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "ads/storage/CacheCodec.h"
#include "ads/storage/nrbf/NrbfError.h"
#include "tests/ads/storage/NrbfBytes.h"

using namespace orbel;

using nrbftest::Bytes;
using nrbftest::Stream;

namespace {

const std::string kLib = "L";

// The error text of decoding `bytes`, or "" when it decodes. A well-formed graph of another
// kind is marked "foreign: ".
std::string decodeError(const Bytes& bytes) {
    // Handlers are tried in order, and a foreign graph is an NrbfError too, so its handler has to
    // stand first or the "foreign: " mark would never be added. Any other exception leaves this
    // function and fails the calling test.
    try {
        nrbf::decodeCache(bytes);
        return "";
    } catch (const nrbf::ForeignGraphError& error) {
        return std::string("foreign: ") + error.what();
    } catch (const nrbf::NrbfError& error) {
        return error.what();
    }
}

// A list of ServedAd with `capacity` slots; `items` writes the slots and what follows them.
Bytes servedList(std::int32_t capacity, std::int32_t size, const std::function<void(Stream&)>& items) {
    // Ids 1 to 3 are taken by the list, the library and the item array, so `items` numbers its
    // objects from 4. It must also write the end marker. Capacity and size are separate so that a
    // case can make them contradict each other, as servedList(1, 2, element) does with two entries
    // in one slot.
    Stream s;
    s.header().library(2, kLib).listRecord(1, "ServedAd", kLib, 2, 3, size).classArray(3, capacity, "ServedAd", 2);
    items(s);
    return s.bytes;
}

// The callers decode at least once for each byte of each stream, so a large image here would
// multiply their run time. The two local ads put a filled, an empty and a null image, and both
// null and present texts, into the byte loops.
std::vector<Bytes> validStreams() {
    const Bytes image(40, 0xAB);
    return {
        nrbftest::readHexFixture("served-two-capacity4.hex"),
        nrbftest::readHexFixture("root-text.hex"),
        nrbftest::readFixture("mono-local-ads.dat"),
        nrbf::encodeCache(
            std::vector<OrbelLocalAd>{OrbelLocalAd("b1", "l", 1, 2, 3, 4, 0.5f, image, Bytes{}, std::nullopt),
                                      OrbelLocalAd("b2", std::nullopt, 1, 2, 3, 4, 0.5f, std::nullopt, image, "w")}),
        nrbf::encodeCache(std::vector<OrbelApps>{OrbelApps("a", "b", 1, image)}),
    };
}

struct Bad {
    const char* name;
    Bytes bytes;
    const char* message;  // a part of the error text
    bool foreign = false;  // a well-formed graph of another kind, not a malformed one
};

std::vector<Bad> badStreams() {
    Stream header;
    header.header();
    // Adds nothing of its own: the header and the end marker are the builder's to write, so a case
    // can leave either out, as "no message end" does.
    auto with = [](std::function<void(Stream&)> build) {
        Stream s;
        build(s);
        return s.bytes;
    };
    // One slot refers to object 4, and the record of object 4 follows after the array. The
    // reference is thus read before the object it names, which the decoder has to allow. The entry
    // itself is sound, so the cases using it fail on the list's _size alone.
    const auto element = [](Stream& s) { s.ref(4).servedAdClass(4, 2).string(5, "a").i32(1).end(); };
    return {
        {"empty", {}, "empty stream"},
        {"no header", with([](Stream& s) { s.u8(0x06).i32(1).lps("x").end(); }), "no serialization header"},
        {"version 2.0", with([](Stream& s) { s.u8(0).i32(1).i32(-1).i32(2).i32(0).end(); }), "is not 1.0"},
        {"root id 0", with([](Stream& s) { s.header(0).string(1, "x").end(); }), "root id is 0"},
        {"root names nothing", with([](Stream& s) { s.header(5).string(1, "x").end(); }), "names no object"},
        {"no message end", with([](Stream& s) { s.header().string(1, "x"); }), "truncated"},
        {"undefined record", with([](Stream& s) { s.header().u8(0x12).end(); }), "0x12"},
        {"remoting record", with([](Stream& s) { s.header().u8(0x15).end(); }), "unsupported record 0x15"},
        {"id defined twice", with([](Stream& s) { s.header().string(1, "x").string(1, "y").end(); }), "defined twice"},
        {"library id reused by an object", with([](Stream& s) { s.header().library(1, "L").string(1, "y").end(); }),
         "defined twice"},
        {"negative string id", with([](Stream& s) { s.header().string(-4, "x").end(); }), "object id -4"},
        {"string length of six bytes", with([](Stream& s) {
             // Each length byte carries seven bits, and its high bit says that another byte
             // follows. Five bytes already cover 35 bits, so a fifth byte that still asks for more
             // cannot belong to a length of at most 2^31-1.
             s.header().u8(0x06).i32(1).raw({0x80, 0x80, 0x80, 0x80, 0x80, 0x01}).end();
         }),
         "exceeds 2^31-1"},
        {"string length above 2^31-1", with([](Stream& s) {
             // Four times seven one bits plus 0x0F << 28 make 4294967295. The length has a legal
             // five bytes, but its value is above 2147483647.
             s.header().u8(0x06).i32(1).raw({0xFF, 0xFF, 0xFF, 0xFF, 0x0F}).end();
         }),
         "exceeds 2^31-1"},
        {"string longer than the stream", with([](Stream& s) {
             // With 0x07 as the last byte the length is exactly 2147483647, the largest allowed.
             // It passes the length check and has to fail on the bytes that are not there.
             s.header().u8(0x06).i32(1).raw({0xFF, 0xFF, 0xFF, 0xFF, 0x07});
         }),
         "truncated"},
        {"invalid UTF-8", with([](Stream& s) {
             // 0xC0 0x80 is the overlong two-byte form of U+0000, which strict UTF-8 forbids.
             s.header().u8(0x06).i32(1).u8(2).raw({0xC0, 0x80}).end();
         }),
         "not valid UTF-8"},
        {"UTF-8 surrogate", with([](Stream& s) {
             // These three bytes follow the UTF-8 pattern but give 0xD800, a lone surrogate, so
             // checking the bit pattern of lead and continuation bytes is not enough.
             s.header().u8(0x06).i32(1).u8(3).raw({0xED, 0xA0, 0x80}).end();
         }),
         "not valid UTF-8"},
        {"huge byte array, few bytes", with([](Stream& s) {
             // The length 2000000000 is a legal Int32, so it has to be held against the few bytes
             // that remain. Reserving memory for it first could end in an allocation failure
             // instead of an NrbfError.
             s.header().u8(0x0F).i32(1).i32(2000000000).u8(0x02).raw({1, 2, 3}).end();
         }),
         "truncated"},
        {"negative array length", with([](Stream& s) { s.header().u8(0x0F).i32(1).i32(-1).u8(0x02).end(); }),
         "array length -1"},
        {"array of String primitives", with([](Stream& s) { s.header().u8(0x0F).i32(1).i32(0).u8(18).end(); }),
         "undefined primitive type 18"},
        {"char array longer than the stream",
         with([](Stream& s) { s.header().u8(0x0F).i32(1).i32(1000).u8(0x03).raw({'a', 'b'}).end(); }), "truncated"},
        {"char array of invalid UTF-8",
         with([](Stream& s) { s.header().u8(0x0F).i32(1).i32(2).u8(0x03).raw({'a', 0xFF}).end(); }),
         "Char is not valid UTF-8"},
        {"surrogate pair split by the array's end",
         with([](Stream& s) { s.header().u8(0x0F).i32(1).i32(1).u8(0x03).raw({0xF0, 0x9F, 0x8E, 0xAE}).end(); }),
         "splits the last Char"},
        {"decimal array item that is no number",
         with([](Stream& s) { s.header().u8(0x0F).i32(1).i32(1).u8(0x05).lps("1e5").end(); }), "is not a number"},
        {"offset array cut in its lower bounds",
         with([](Stream& s) { s.header().u8(0x07).i32(1).u8(5).i32(2).i32(1).i32(1).i32(0).u8(0x00); }), "truncated"},
        {"untyped class member that is no record",
         with([](Stream& s) { s.header().library(2, "L").u8(0x03).i32(1).lps("C").i32(1).lps("x").i32(2).u8(0x42).end(); }),
         "0x42"},
        {"huge object array", with([](Stream& s) { s.header().u8(0x10).i32(1).i32(2000000000).end(); }),
         "too many member values"},
        {"rank 2 single array",
         with([](Stream& s) { s.header().u8(0x07).i32(1).u8(0).i32(2).i32(1).i32(1).u8(0x02).end(); }), "rank 2"},
        {"unknown library",
         servedList(1, 1, [](Stream& s) { s.ref(4).servedAdClass(4, 77).string(5, "a").i32(1).end(); }),
         "library id 77"},
        {"unknown class metadata",
         servedList(1, 1, [](Stream& s) { s.ref(4).classWithId(4, 99).string(5, "a").i32(1).end(); }),
         "metadata id 99"},
        {"member declared twice",
         servedList(1, 1,
                    [](Stream& s) {
                        // The class record is spelled out by hand because the repeated member name
                        // is what the case needs. It gives object id 4, the class name, a count of
                        // two, the two names, their types and library id 2. Both members are texts
                        // with values of their own, so the name is the only fault.
                        s.ref(4).u8(0x05).i32(4).lps("ServedAd").i32(2).lps("adType").lps("adType").u8(1).u8(1).i32(2);
                        s.string(5, "a").string(6, "b").end();
                    }),
         "declared twice"},
        {"dangling reference", servedList(1, 1, [](Stream& s) { s.ref(4).end(); }), "no record defines"},
        {"reference to id 0", servedList(1, 1, [](Stream& s) { s.ref(0).end(); }), "reference to id 0"},
        {"text member pointing at a class",
         servedList(2, 2,
                    [](Stream& s) {
                        // The text of entry 4 is a reference to object 5, which comes later and
                        // turns out to be a class reusing the metadata of 4. When the reference is
                        // read its target is still unknown, so the type can be checked only after
                        // the record of 5 has been seen.
                        s.ref(4).ref(5).servedAdClass(4, 2).ref(5).i32(1).classWithId(5, 4).null().i32(2).end();
                    }),
         "does not fit a slot of type String"},
        {"null run in a class member",
         servedList(1, 1, [](Stream& s) { s.ref(4).servedAdClass(4, 2).u8(0x0D).u8(1).i32(1).end(); }),
         "outside an array"},
        {"null run past the end", servedList(2, 0, [](Stream& s) { s.u8(0x0D).u8(3).end(); }), "null run of 3"},
        {"null run of zero", servedList(2, 0, [](Stream& s) { s.u8(0x0D).u8(0).u8(0x0D).u8(2).end(); }),
         "null run of 0"},
        {"size above capacity", servedList(1, 2, element), "_size 2 with 1 item slots"},
        {"negative size", servedList(1, -1, element), "_size -1"},
        {"entry beyond size", servedList(1, 0, element), "beyond _size is not null"},
        {"null entry", servedList(1, 1, [](Stream& s) { s.null().end(); }), "a null entry", true},
        {"same entry twice",
         servedList(2, 2, [](Stream& s) { s.ref(4).ref(4).servedAdClass(4, 2).string(5, "a").i32(1).end(); }),
         "appears twice", true},
        {"member of the wrong type",
         servedList(
             1, 1,
             [](Stream& s) {
                 // From here on the streams are well formed and only their meaning is wrong, hence
                 // the foreign flag. Here Priority is declared as a text and its value "1" is a
                 // text as well, so the graph agrees with itself but not with ServedAd.
                 s.ref(4).u8(0x05).i32(4).lps("ServedAd").i32(2).lps("adType").lps("Priority").u8(1).u8(1).i32(2);
                 s.string(5, "a").string(6, "1").end();
             }),
         "\"Priority\" is declared String, expected Int32", true},
        {"missing member",
         servedList(
             1, 1,
             [](Stream& s) {
                 // The types and values are those of a ServedAd; only the second name differs.
                 // Members therefore have to be found by name, not by position.
                 s.ref(4).u8(0x05).i32(4).lps("ServedAd").i32(2).lps("adType").lps("Weight").u8(1).u8(0).u8(8).i32(2);
                 s.string(5, "a").i32(1).end();
             }),
         "\"Priority\" is missing", true},
        {"element of another class",
         servedList(
             1, 1,
             [](Stream& s) {
                 // Both members match a ServedAd in name and type, so the class name alone has to
                 // tell the two apart.
                 s.ref(4).u8(0x05).i32(4).lps("Other").i32(2).lps("adType").lps("Priority").u8(1).u8(0).u8(8).i32(2);
                 s.string(5, "a").i32(1).end();
             }),
         "not a ServedAd", true},
        {"list of a foreign class", with([](Stream& s) {
             // The list is empty, so there is no entry to look at: its kind has to be judged by
             // the class name the list declares.
             s.header().library(2, kLib).listRecord(1, "Foe", kLib, 2, 3, 0).classArray(3, 0, "Foe", 2).end();
         }),
         "list of \"Foe\"", true},
        {"foreign root class",
         with([](Stream& s) { s.header().library(2, kLib).servedAdClass(1, 2).string(3, "a").i32(1).end(); }),
         "not a text or a list", true},
        {"root array", with([](Stream& s) { s.header().u8(0x0F).i32(1).i32(1).u8(0x02).u8(7).end(); }),
         "root is an array", true},
    };
}

}  // namespace

TEST(BadInput, EachFaultIsNamed) {
    for (const Bad& bad : badStreams()) {
        SCOPED_TRACE(bad.name);
        // A stream that decodes by mistake gives "", in which no message is found, so the first
        // check below fails for it too.
        const std::string error = decodeError(bad.bytes);
        EXPECT_NE(error.find(bad.message), std::string::npos) << "error: \"" << error << "\"";
        // Checked in both directions, because FileManager treats the two differently: a foreign
        // graph loads as nothing with a warning, a malformed one is a StorageError. A truncated
        // file marked foreign would pass for an absent one.
        EXPECT_EQ(error.starts_with("foreign: "), bad.foreign) << "error: \"" << error << "\"";
    }
}

TEST(BadInput, EveryTruncationFails) {
    for (const Bytes& whole : validStreams()) {
        // The whole stream has to decode first; otherwise its prefixes could fail for a reason
        // that has nothing to do with the cut.
        ASSERT_EQ(decodeError(whole), "");
        // Runs from the empty prefix to the one that lacks just the last byte. The full length is
        // left out, since it decodes.
        for (std::size_t size = 0; size < whole.size(); ++size) {
            const Bytes part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
            EXPECT_NE(decodeError(part), "") << "prefix of " << size << " bytes decoded";
        }
    }
}

TEST(BadInput, CorruptedBytesFailCleanlyOrDecode) {
    for (const Bytes& whole : validStreams()) {
        for (std::size_t i = 0; i < whole.size(); ++i) {
            // A replacement may equal the byte already there or form another valid stream, so a
            // normal return is accepted. The test fails only on an exception that is no NrbfError;
            // a crash or a hang would show in the test run itself.
            for (std::uint8_t value : {0x00, 0x01, 0x07, 0x0E, 0x7F, 0x80, 0xFF}) {
                // A fresh copy each time, so that exactly one position is changed and the failure
                // text names the whole cause.
                Bytes changed = whole;
                changed[i] = value;
                try {
                    nrbf::decodeCache(changed);
                } catch (const nrbf::NrbfError&) {
                } catch (const std::exception& other) {
                    ADD_FAILURE() << "byte " << i << " = " << int(value) << ": " << other.what();
                }
            }
        }
    }
}

TEST(BadInput, DeepNestingNeedsNoRecursion) {
    Stream s;
    s.header();
    // Array i has one slot, filled by array i + 1 in place, down to a null in number 100000. A
    // reader that called itself for each level would need 100000 nested calls and could exhaust
    // the stack.
    for (int i = 1; i <= 100000; ++i) s.u8(0x10).i32(i).i32(1);  // an object array holding the next, inline
    s.null().end();
    // The complaint is about the kind of the root, not about the nesting, so depth alone must not
    // be refused. Whatever decodeCache built is also released by the time decodeError returns, so
    // freeing a deep graph is covered as well.
    EXPECT_NE(decodeError(s.bytes).find("root is an array"), std::string::npos);
}

// Files of a real formatter (tests/interop/Interop.cs) whose root is no cache object.
TEST(BadInput, RealFilesOfOtherKindsAreForeignGraphs) {
    const std::pair<const char*, const char*> cases[] = {
        {"foreign-text-list.dat", "a list of \"System.String\""},
        {"foreign-record.dat", "the root is a \"ServedAd\""},
        {"foreign-boxed-int.dat", "the root is a \"System.Int32\""},
        {"foreign-null-entry.dat", "item 1: a null entry"},
    };
    for (auto [file, message] : cases) {
        SCOPED_TRACE(file);
        const std::string error = decodeError(nrbftest::readFixture(file));
        // The mark is checked apart from the message, because a malformed stream could name the
        // same class in its error text.
        EXPECT_TRUE(error.starts_with("foreign: ")) << error;
        EXPECT_NE(error.find(message), std::string::npos) << error;
    }
}

// A primitive array fits a member declared as the system class of exactly its array type.
TEST(BadInput, APrimitiveArrayFitsOnlyTheSystemClassOfItsOwnArrayType) {
    const Bytes whole = nrbftest::readFixture("system-primitive-arrays.dat");
    // Uses the reader alone, without the check of the root's kind, to show that the untouched file
    // is a valid graph. The failures below then come from the changed name.
    ASSERT_NO_THROW(nrbf::NrbfReader::decode(whole));
    const std::string declared = "System.Decimal[]";
    // Each name has to fill the 16 bytes of "System.Decimal[]". The two with 15 characters bring
    // their terminating zero as the 16th byte; a shorter one would be read past its end, a longer
    // one cut. They differ in one letter, in the whole type, and in what follows a complete array
    // name.
    for (const char* other : {"System.Decimax[]", "System.TimeSpan", "System.Int32[]x"}) {
        SCOPED_TRACE(other);
        Bytes changed = whole;
        // Finds the first place where the name stands in the file. Overwriting it with the same
        // number of bytes leaves its length prefix and all later records valid, so only the
        // declared type changes.
        const auto at = std::search(changed.begin(), changed.end(), declared.begin(), declared.end());
        ASSERT_NE(at, changed.end());
        std::copy(other, other + declared.size(), at);
        EXPECT_NE(decodeError(changed).find("does not fit a slot of type SystemClass"), std::string::npos)
            << decodeError(changed);
    }
}

// Graphs of any kind, as the dump reads them: a cut or a changed byte is an NrbfError or
// another valid graph, never anything else.
TEST(BadInput, DamagedGraphsOfAnyKindFailCleanly) {
    for (const char* file : {"decimal-array.dat", "char-array.dat", "every-primitive.dat", "system-primitive-arrays.dat",
                             "rectangular-array.dat",
                             "jagged-array.dat", "offset-array.dat", "foreign-text-list.dat"}) {
        SCOPED_TRACE(file);
        const Bytes whole = nrbftest::readFixture(file);
        // The reader accepts any well-formed graph, so foreign-text-list.dat passes here although
        // decodeCache refuses it as a foreign list. This also makes sure that the cuts below start
        // from a valid file.
        ASSERT_NO_THROW(nrbf::NrbfReader::decode(whole));
        for (std::size_t size = 0; size < whole.size(); ++size) {
            const Bytes part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
            EXPECT_THROW(nrbf::NrbfReader::decode(part), nrbf::NrbfError) << "prefix of " << size << " bytes";
        }
        for (std::size_t i = 0; i < whole.size(); ++i) {
            // As with the cache streams, returning normally is fine, since some changes only alter
            // a value. What must not happen is an exception of another type, such as one from a
            // failed allocation or an index out of range.
            for (std::uint8_t value : {0x00, 0x07, 0x80, 0xFF}) {
                Bytes changed = whole;
                changed[i] = value;
                try {
                    nrbf::NrbfReader::decode(changed);
                } catch (const nrbf::NrbfError&) {
                } catch (const std::exception& other) {
                    ADD_FAILURE() << "byte " << i << " = " << int(value) << ": " << other.what();
                }
            }
        }
    }
}
