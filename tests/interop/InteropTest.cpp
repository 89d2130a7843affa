// Our cache files against Mono's BinaryFormatter: the C# program Interop.cs writes the four
// graphs for our reader, and reads what our writer wrote, member by member.
#include <gtest/gtest.h>

#include <unistd.h>

#include <bit>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ads/storage/FileManager.h"
#include "ads/storage/CacheCodec.h"

using namespace orbel;

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

// The graphs Interop.cs writes, built the same way here.
Bytes image(int size, int seed) {
    // A repeatable pattern that depends on the seed: seed 1 starts 1, 32, 63, and the mask wraps
    // values above 255.
    Bytes bytes(static_cast<std::size_t>(size));
    for (int i = 0; i < size; ++i)
        bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((i * 31 + seed) & 0xFF);
    return bytes;
}

// One graph per cache type, chosen for edge values: null and empty strings, null and empty blobs,
// a negative version, and text whose UTF-8 form is longer than its character count. The names
// double as file names, so they have to match those the C# program writes.
std::vector<std::pair<std::string, CacheObject>> graphs() {
    OrbelApps installed("a2", "com.orbel.two", 0, std::nullopt);
    // Set separately because the constructor call does not take the flag; the two list elements
    // are meant to differ in it.
    installed.isInstalled = true;
    return {
        {"text", std::string("com.orbel.one,com.orbel.zw\xC3\xB6i")},
        {"served", std::vector<ServedAd>{{"OrbelAds", 3}, {"AdMob", 1}, {std::nullopt, 0}}},
        {"apps", std::vector<OrbelApps>{OrbelApps("a1", "com.orbel.one", 2, image(300, 1)), installed}},
        {"ads", std::vector<OrbelLocalAd>{OrbelLocalAd("b1", "https://store.example/one", 4, 5, 320, 50, 0.1f,
                                                       image(1000, 2), Bytes{}, ""),
                                          OrbelLocalAd("b\xC3\xA9\xE2\x82\xAC", std::nullopt, -1, 0, 0, 0, 2.5f,
                                                       image(64, 9), image(64, 9), "http://wifi.example/")}},
    };
}

// The lines Interop.cs prints for a graph.
std::string text(const NullableText& s) { return s ? "\"" + *s + "\"" : "null"; }
// Size and checksum stand in for the content, which keeps a mismatch readable. The bytes 1, 2, 3
// give (1 * 31 + 2) * 31 + 3 = 1026 and print as "3:1026". The unsigned sum wraps on large blobs.
std::string bytes(const NullableBytes& b) {
    if (!b) return "null";
    std::uint32_t sum = 0;
    for (std::uint8_t x : *b) sum = sum * 31 + x;
    return std::to_string(b->size()) + ":" + std::to_string(sum);
}
// At most one branch writes, since a variant holds one type at a time. The format has to stay in
// step with what the C# program prints, down to spaces and line ends.
std::string lines(const CacheObject& object) {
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
            // The delay goes out as its bit pattern: 2.5f prints as 1075838976. That avoids
            // differences between C++ and C# float formatting.
            o << "OrbelLocalAd " << text(e.Ad_Id) << " " << text(e.Ad_Link) << " " << e.Ad_Version << " "
              << e.Ad_Priority << " " << e.Ad_Width << " " << e.Ad_Height << " "
              << std::bit_cast<std::int32_t>(e.Banner_Delay) << " " << bytes(e.Ad_Banner) << " " << bytes(e.Ad_Animated)
              << " " << text(e.WiFiAd) << "\n";
        }
    }
    return o.str();
}

// Gives the first executable match in PATH order, or nothing, which the fixture turns into a
// skipped test.
std::optional<fs::path> onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        if (!folder.empty() && ::access((fs::path(folder) / program).c_str(), X_OK) == 0)
            return fs::path(folder) / program;
    }
    return std::nullopt;
}

// Binary mode leaves the bytes untouched, which the byte-for-byte comparisons need. A file that
// cannot be opened reads as an empty string.
std::string slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Compiles the C# program into a fresh folder for each test and removes the folder afterwards.
// "theirs" takes the formatter's files and "ours" those of our writer.
class Interop : public testing::Test {
protected:
    void SetUp() override {
        mono_ = onPath("mono");
        const auto mcs = onPath("mcs");
        // Skipping in SetUp also keeps the test body from running, so the bodies can rely on mono_
        // being set.
        if (!mono_ || !mcs) GTEST_SKIP() << "mono and mcs are not installed (Debian: mono-runtime mono-mcs)";
        // The process id keeps test processes running at the same time out of each other's folder;
        // the removal below clears leftovers from an earlier process with the same id.
        dir_ = fs::path(testing::TempDir()) / ("skx-interop-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "theirs");
        fs::create_directories(dir_ / "ours");
        program_ = dir_ / "Skitterax.Cache.exe";
        // A fatal failure here stops the test body too, and the compiler's log becomes the failure
        // message.
        ASSERT_EQ(
            run(mcs->string() + " -out:" + quoted(program_) + " " + quoted(SKX_INTEROP_PROGRAM), dir_ / "mcs.log"), 0)
            << slurp(dir_ / "mcs.log");
    }
    void TearDown() override {
        // GoogleTest calls TearDown after a skip as well, and then dir_ is still empty and there
        // is nothing to remove.
        if (!dir_.empty()) fs::remove_all(dir_);
    }

    static std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }
    static int run(const std::string& command, const fs::path& output) {
        return std::system((command + " > " + quoted(output) + " 2>&1").c_str());
    }
    // Needs mono_ to hold a value, so it may be called only after SetUp has got past the skip.
    int mono(const std::string& args, const fs::path& output) const {
        return run(mono_->string() + " " + quoted(program_) + " " + args, output);
    }

    std::optional<fs::path> mono_;
    fs::path dir_;
    fs::path program_;
};

}  // namespace

TEST_F(Interop, OurReaderReadsWhatTheFormatterWrote) {
    ASSERT_EQ(mono("write " + quoted(dir_ / "theirs"), dir_ / "write.log"), 0) << slurp(dir_ / "write.log");
    for (const auto& [name, expected] : graphs()) {
        SCOPED_TRACE(name);
        const fs::path file = dir_ / "theirs" / (name + ".dat");
        const std::optional<CacheObject> loaded = FileManager::LoadObjectAt(file);
        ASSERT_TRUE(loaded.has_value());
        // The text comparison shows which member differs; the comparison of the objects below does
        // not depend on the printed form.
        EXPECT_EQ(lines(*loaded), lines(expected));
        EXPECT_EQ(*loaded, expected);
    }
    // Where the graphs have no shared objects and the formatter's list capacity is ours, the
    // bytes are the same.
    for (const char* name : {"text", "served"}) {
        const std::string theirs = slurp(dir_ / "theirs" / (std::string(name) + ".dat"));
        // Encodes the object just loaded from the formatter's file, so this is a full round trip:
        // read their bytes, write them again, and expect no change.
        const Bytes ours =
            nrbf::encodeCache(*FileManager::LoadObjectAt(dir_ / "theirs" / (std::string(name) + ".dat")));
        EXPECT_EQ(Bytes(theirs.begin(), theirs.end()), ours) << name;
    }
}

TEST_F(Interop, TheFormatterReadsWhatOurWriterWrote) {
    for (const auto& [name, object] : graphs()) {
        SCOPED_TRACE(name);
        const fs::path file = dir_ / "ours" / (name + ".dat");
        // The other direction: our writer makes the file, Mono reads it, and the printed lines are
        // compared with those of the object in memory.
        FileManager::SaveObjectAt(object, file);
        const fs::path output = dir_ / (name + ".txt");
        ASSERT_EQ(mono("read " + quoted(file), output), 0) << slurp(output);
        EXPECT_EQ(slurp(output), lines(object));
    }
}

// The fixtures of other kinds (foreign roots, every primitive, every array shape) are the
// formatter's own output: regenerated here, they match the committed files byte for byte.
TEST_F(Interop, FixturesOfOtherKindsAreWhatTheFormatterWrites) {
    ASSERT_EQ(mono("others " + quoted(dir_ / "theirs"), dir_ / "others.log"), 0) << slurp(dir_ / "others.log");
    // SetUp made this folder empty, so it holds just what the command above wrote. The walk
    // follows the generated files, so a committed file without a generated partner is not
    // compared.
    for (const auto& entry : fs::directory_iterator(dir_ / "theirs")) {
        SCOPED_TRACE(entry.path().filename().string());
        const fs::path committed = fs::path(SKX_FIXTURES) / "nrbf" / entry.path().filename();
        // Fatal, so that an absent file is reported as absent and not as a difference from empty
        // content.
        ASSERT_TRUE(fs::exists(committed));
        EXPECT_EQ(slurp(entry.path()), slurp(committed));
    }
}
