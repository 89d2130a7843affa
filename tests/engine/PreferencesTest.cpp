// The preference store: types, presence, bad files, what a flush writes, failing writes,
// and crash safety of flush.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <vector>

#include "engine/storage/Preferences.h"
#include "platform/files/FileWriteQueue.h"
#include "platform/files/Files.h"
#include "platform/Log.h"
#include "tests/fixtures/FreshFolder.h"

using engine::Preferences;
namespace fs = std::filesystem;

namespace {

fs::path freshFolder(const std::string& name) { return skxtest::freshFolder("prefs", name); }

fs::path fixture(const std::string& name) { return fs::path(SKX_PREFS_FIXTURES) / name; }

// Binary mode keeps the bytes as they are, so two files can be compared exactly. A file that
// cannot be opened gives empty text, not an error.
std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A directory iterator has no set order; sorting lets two listings be compared.
std::vector<std::string> listing(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// What a path holds, to tell that a store left it as it was.
std::string describe(const fs::path& p) {
    // symlink_status looks at the link itself, so a link to an endless device is described by its
    // target and not read. Contents are read for regular files only, because opening a FIFO here
    // would wait for a writer.
    fs::file_status s = fs::symlink_status(p);
    std::string d = std::to_string(static_cast<int>(s.type()));
    if (s.type() == fs::file_type::symlink) d += " -> " + fs::read_symlink(p).string();
    if (s.type() == fs::file_type::regular) d += " " + contents(p);
    return d;
}

// The store must start with defaults, say once why, and never write over or beside the file.
void expectLeftAlone(const fs::path& file, const std::string& what) {
    const fs::path dir = file.parent_path();
    const std::string before = describe(file);
    const std::vector<std::string> names = listing(dir);
    // The capture starts before the store is built, because the constructor is what logs the
    // reason.
    platform::LogCapture log;
    Preferences p(file);
    EXPECT_TRUE(p.values().empty()) << what;
    EXPECT_TRUE(p.leavesFileAlone()) << what;
    EXPECT_EQ(log.lines().size(), 1u) << what;
    EXPECT_TRUE(log.contains("will not be saved")) << what;
    // A changed value gives both flushes something to write. On an unchanged store they would
    // return true without writing and prove nothing.
    p.setInt("HighScore", 10);
    EXPECT_FALSE(p.flush()) << what;
    EXPECT_FALSE(p.finalFlush()) << what;
    EXPECT_EQ(describe(file), before) << what;
    EXPECT_EQ(listing(dir), names) << what << ": nothing moved aside or written beside it";
}

TEST(Preferences, ValuesSurviveAFlushAndWrongTypesReadAsAbsent) {
    fs::path file = freshFolder("roundtrip") / "prefs.json";
    {
        // This store is gone before the next one opens the file, so the values read below come
        // from disk and not from memory.
        Preferences p(file);
        EXPECT_FALSE(p.hasKey("Ship"));
        p.setInt("Ship", 7);
        p.setFloat("volume", 0.25f);
        p.setString("name", "Zoë \"ace\"");
        ASSERT_TRUE(p.flush());
    }
    Preferences p(file);
    EXPECT_EQ(p.getInt("Ship"), 7);
    EXPECT_FLOAT_EQ(p.getFloat("volume"), 0.25f);
    EXPECT_EQ(p.getString("name"), "Zoë \"ace\"");
    EXPECT_TRUE(p.hasKey("volume"));
    // The key exists, but as a float, so getInt falls back to the -1 passed in. Presence alone
    // does not mean that a typed read succeeds.
    EXPECT_EQ(p.getInt("volume", -1), -1) << "a float key read as int gives the default";
    EXPECT_FALSE(p.intValue("name").has_value());
}

TEST(Preferences, AFileThatDoesNotParseIsKeptAsideAndTheStoreStartsEmpty) {
    fs::path dir = freshFolder("corrupt");
    fs::path file = dir / "prefs.json";
    // The store moves the file it is given, so the test hands it a copy and the fixture stays in
    // place.
    fs::copy_file(fixture("cut-short.json"), file);
    platform::LogCapture log;
    Preferences p(file);
    EXPECT_TRUE(p.values().empty());
    EXPECT_EQ(contents(dir / "prefs.json.corrupt"), contents(fixture("cut-short.json")));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(log.contains("prefs.json.corrupt"));
    p.setInt("HighScore", 3);
    EXPECT_TRUE(p.flush()) << "the store writes a fresh file once the old one is aside";
    EXPECT_EQ(Preferences(file).getInt("HighScore"), 3);
}

// Copying or dumping a value this deep would recurse once per level and overflow the stack.
TEST(Preferences, AFileNestingTooDeepIsKeptAsideAndItsReadableEntriesStay) {
    fs::path dir = freshFolder("deep");
    fs::path file = dir / "prefs.json";
    const int levels = 100000;
    std::string deep;
    // Each round opens one object around the next. With 3 levels the finished text would be
    // {"a":{"a":{"a":1}}}.
    for (int i = 0; i < levels; ++i) deep += "{\"a\":";
    deep += "1" + std::string(levels, '}');
    // The whole text is valid JSON and only entry "a" goes too deep, so the store can keep
    // HighScore and drop the other.
    const std::string text = R"({"version": 1, "entries": {"HighScore": {"int": 4200}, "a": )" + deep + "}}";
    std::ofstream(file) << text;
    platform::LogCapture log;
    {
        Preferences p(file);
        EXPECT_EQ(p.getInt("HighScore"), 4200);
        EXPECT_EQ(p.values().size(), 1u);
        EXPECT_TRUE(log.contains("nested deeper than"));
        // The copy aside holds the full original text, including the entry that did load, and it
        // is there before the flush writes prefs.json anew.
        EXPECT_EQ(contents(dir / "prefs.json.corrupt"), text);
        EXPECT_TRUE(p.flush());
    }
    EXPECT_EQ(listing(dir), (std::vector<std::string>{"prefs.json", "prefs.json.corrupt"}));
    EXPECT_EQ(Preferences(file).getInt("HighScore"), 4200) << "the next start reads the saved score";
}

// Running as root, permission bits do not stop a read; a folder in place of the file does.
TEST(Preferences, AFileThatCannotBeReadIsLeftAloneAndNeverWrittenOver) {
    fs::path file = freshFolder("unreadable") / "prefs.json";
    fs::create_directory(file);
    // describe() gives only the type of a folder, so this file is what shows that the folder's
    // contents were left alone.
    std::ofstream(file / "keep") << "x";
    expectLeftAlone(file, "a folder");
    EXPECT_TRUE(fs::exists(file / "keep"));
}

TEST(Preferences, OnlyARegularFileWithinTheSizeCapIsRead) {
    struct Row {
        const char* what;
        std::function<void(const fs::path&)> make;
    };
    // Each row puts something in place that a plain read could not handle: opening a FIFO waits
    // for a writer, the device has no end, and the last file is too big by a single byte.
    const Row rows[] = {
        {"a FIFO with no writer", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); }},
        {"an endless device", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); }},
        {"a file one byte over the cap",
         [](const fs::path& f) {
             std::ofstream(f) << "{";
             // Growing the file this way fills it with zero bytes, so the test reaches the cap
             // without writing that much data.
             fs::resize_file(f, Preferences::maxFileBytes + 1);
         }},
    };
    for (const Row& row : rows) {
        fs::path file = freshFolder("special") / "prefs.json";
        row.make(file);
        expectLeftAlone(file, row.what);
    }
}

TEST(Preferences, UnusableEntriesAreKeptAsideBeforeAFlushErasesThem) {
    fs::path dir = freshFolder("mistyped");
    fs::path file = dir / "prefs.json";
    fs::copy_file(fixture("mistyped-entries.json"), file);
    platform::LogCapture log;
    {
        Preferences p(file);
        EXPECT_EQ(p.values().size(), 1u);
        EXPECT_EQ(p.getInt("HighScore"), 4200);
        // One line for each of the five entries listed below. 2.5 is not a whole number, "loud" is
        // not a number, 99999999999 does not fit a 32-bit int, 1e39 is beyond the largest float of
        // about 3.4e38, and the last entry is a bare number without a type.
        EXPECT_EQ(log.count("was dropped"), 5);
        EXPECT_TRUE(log.contains("kept in " + (dir / "prefs.json.dropped").string()));
        p.setInt("HighScore", 5000);
        ASSERT_TRUE(p.flush());
    }
    nlohmann::json aside = nlohmann::json::parse(contents(dir / "prefs.json.dropped"));
    EXPECT_EQ(aside["entries"], nlohmann::json::parse(R"({"Ship": {"int": 2.5}, "volume": {"float": "loud"},
        "GameCount": {"int": 99999999999}, "Date": {"float": 1e39}, "AutoFire": 1})"));

    // The flush rewrote the file without the dropped entries, so the second load has nothing to
    // report and sets nothing aside.
    log.clear();
    Preferences again(file);
    EXPECT_EQ(again.getInt("HighScore"), 5000);
    EXPECT_EQ(again.values().size(), 1u);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(listing(dir), (std::vector<std::string>{"prefs.json", "prefs.json.dropped"}));
}

// A file name at the length limit leaves no room for the suffix of a copy aside.
TEST(Preferences, WhenNoCopyCanBeKeptAsideTheFileIsLeftAlone) {
    // The two fixtures reach both ways of keeping a copy: one file does not parse at all, the
    // other has entries that cannot be used.
    for (const char* name : {"cut-short.json", "mistyped-entries.json"}) {
        fs::path dir = freshFolder("noaside");
        // File names on common Linux file systems end at 255 bytes. The 250 here fit, but with the
        // 8 characters of ".corrupt" or ".dropped" the name would be 258.
        fs::path file = dir / std::string(250, 'p');
        fs::copy_file(fixture(name), file);
        platform::LogCapture log;
        Preferences p(file);
        EXPECT_TRUE(p.leavesFileAlone()) << name;
        EXPECT_TRUE(log.contains("will not be saved")) << name;
        p.setInt("HighScore", 1);
        EXPECT_FALSE(p.flush()) << name;
        EXPECT_EQ(contents(file), contents(fixture(name))) << name;
        EXPECT_EQ(listing(dir).size(), 1u) << name;
    }
}

// Counts writes and passes them on to the real atomic write.
struct CountingWriter {
    // A pointer, so that copies of the writer add to the same count. The int must outlive the
    // store that holds the writer.
    int* writes;
    bool operator()(const fs::path& path, const std::string& bytes, std::string& error) const {
        ++*writes;
        return platform::writeFileAtomically(path, bytes, error);
    }
};

TEST(Preferences, AFlushWritesOnlyWhenAValueChanged) {
    // writes stands for two things that must agree: whether the change makes the store dirty, and
    // whether the next flush calls the writer.
    struct Row {
        const char* what;
        std::function<void(Preferences&)> change;
        bool writes;
    };
    // Two rows look unchanged but are not. 10 stored as a float is another type than 10 stored as
    // an int, and -0.0f equals 0.0f under ==, so a comparison with == would miss the change of
    // sign.
    const Row rows[] = {
        {"nothing", [](Preferences&) {}, false},
        {"the same int", [](Preferences& p) { p.setInt("HighScore", 10); }, false},
        {"the same float", [](Preferences& p) { p.setFloat("volume", 0.0f); }, false},
        {"the same text", [](Preferences& p) { p.setString("name", "ace"); }, false},
        {"deleting an absent key", [](Preferences& p) { p.deleteKey("Ship"); }, false},
        {"a new int", [](Preferences& p) { p.setInt("HighScore", 11); }, true},
        {"another type", [](Preferences& p) { p.setFloat("HighScore", 10.0f); }, true},
        {"negative zero", [](Preferences& p) { p.setFloat("volume", -0.0f); }, true},
        {"a new key", [](Preferences& p) { p.setInt("Ship", 1); }, true},
        {"deleting a key", [](Preferences& p) { p.deleteKey("name"); }, true},
        {"deleting everything", [](Preferences& p) { p.deleteAll(); }, true},
    };
    for (const Row& row : rows) {
        fs::path file = freshFolder("dirty") / "prefs.json";
        {
            // The seed saves through the default writer, so its write is not counted, and p starts
            // out clean from the same three values.
            Preferences seed(file);
            seed.setInt("HighScore", 10);
            seed.setFloat("volume", 0.0f);
            seed.setString("name", "ace");
            ASSERT_TRUE(seed.flush());
        }
        int writes = 0;
        Preferences p(file, CountingWriter{&writes});
        row.change(p);
        EXPECT_EQ(p.dirty(), row.writes) << row.what;
        EXPECT_TRUE(p.flush()) << row.what;
        EXPECT_EQ(writes, row.writes ? 1 : 0) << row.what;
        // The first flush left the store clean, so neither this one nor the final one may write
        // again.
        EXPECT_TRUE(p.flush()) << row.what;
        EXPECT_TRUE(p.finalFlush()) << row.what;
        EXPECT_EQ(writes, row.writes ? 1 : 0) << row.what << ": later flushes find nothing new";
    }
}

TEST(Preferences, AFailingWriteIsRetriedLessAndLessOftenAndReportedOnce) {
    fs::path file = freshFolder("full") / "prefs.json";
    bool diskFull = true;
    int attempts = 0;
    // Captures by reference, so the test can fill and empty the disk while the store holds the
    // writer.
    auto writer = [&](const fs::path& path, const std::string& bytes, std::string& error) {
        ++attempts;
        if (diskFull) {
            error = "No space left on device";
            return false;
        }
        return platform::writeFileAtomically(path, bytes, error);
    };
    platform::LogCapture log;
    Preferences p(file, writer);
    p.setInt("HighScore", 900);
    int saved = 0;
    // One flush for each frame. A flush also returns false in the frames where it skips the
    // attempt, so saved stays 0 while attempts stays small.
    for (int frame = 0; frame < 10000; ++frame) saved += p.flush() ? 1 : 0;
    EXPECT_EQ(saved, 0);
    EXPECT_LT(attempts, 30) << "ten thousand frames ask; the store tries a few dozen times at most";
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("No space left on device"));

    diskFull = false;
    // Counts the flush in the loop condition, so at most maxRetryGap + 1 flushes run. That covers
    // the longest gap between two attempts plus the attempt itself.
    int frames = 1;
    while (!p.flush() && frames <= Preferences::maxRetryGap) ++frames;
    EXPECT_FALSE(p.dirty()) << "saved within " << Preferences::maxRetryGap + 1 << " frames of room returning";
    EXPECT_TRUE(log.contains("saved " + file.string() + " again"));
    EXPECT_EQ(Preferences(file).getInt("HighScore"), 900);
    const int attemptsWhenSaved = attempts;
    EXPECT_TRUE(p.flush());
    EXPECT_EQ(attempts, attemptsWhenSaved);

    // The last flush does not wait for the back-off to end.
    diskFull = true;
    p.setInt("HighScore", 901);
    // This failure starts the back-off again, so an ordinary flush right after it could skip its
    // attempt. finalFlush has to try at once.
    EXPECT_FALSE(p.flush());
    diskFull = false;
    EXPECT_TRUE(p.finalFlush());
    EXPECT_EQ(Preferences(file).getInt("HighScore"), 901);

    diskFull = true;
    p.setInt("HighScore", 902);
    log.clear();
    // No later attempt will follow, so the message has to say that the changes are lost rather
    // than that they will be retried.
    EXPECT_FALSE(p.finalFlush());
    EXPECT_TRUE(log.contains("are lost"));
}

// A child process flushes generation after generation; the parent kills it at a point drawn
// from a fixed seed. Whatever the point, the file must hold one whole generation.
TEST(Preferences, FlushKilledAtRandomPointsLeavesOldOrNewValues) {
    fs::path file = freshFolder("kill") / "prefs.json";
    {
        Preferences p(file);
        // Twenty keys hold the same number, so a file from a single write reads back as twenty
        // equal values, and unequal ones mean that two writes were mixed.
        for (int k = 0; k < 20; ++k) p.setInt("key" + std::to_string(k), 0);
        ASSERT_TRUE(p.flush());
    }
    std::mt19937 rng(1234);
    std::uniform_int_distribution<int> delayUs(0, 2000);
    constexpr int kTrials = 1000;
    int lastSeen = 0;
    for (int trial = 0; trial < kTrials; ++trial) {
        // The child writes one byte into this pipe once it has loaded the store, so the parent
        // knows when to start the delay.
        int loaded[2];
        ASSERT_EQ(::pipe(loaded), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            Preferences p(file);
            // Going on from the saved generation makes the numbers rise from one trial to the
            // next, which the check against lastSeen relies on.
            int generation = p.getInt("key0");
            // The delay counts from here, so kill points fall among the flushes, not the start-up.
            ::write(loaded[1], "L", 1);
            // The loop has no exit: the child ends only by the kill, so it does not go on into the
            // parent's checks or the test runner.
            for (;;) {
                ++generation;
                for (int k = 0; k < 20; ++k) p.setInt("key" + std::to_string(k), generation);
                // The length runs through 0 to 4999 with the generation, so the file changes size
                // and leftovers of a longer write would not go unnoticed.
                p.setString("padding", std::string(static_cast<std::size_t>(generation % 5000), 'x'));
                p.flush();
            }
        }
        // The parent closes its own write end before it reads. Otherwise a child that died early
        // would leave the read waiting, because the pipe would still have a writer.
        char ready = 0;
        ::close(loaded[1]);
        ASSERT_EQ(::read(loaded[0], &ready, 1), 1);
        ::close(loaded[0]);
        ::usleep(static_cast<useconds_t>(delayUs(rng)));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);

        platform::LogCapture log;  // a broken store would log a warning here
        // The child has been killed and waited for, so nothing writes the file while it is
        // checked.
        Preferences p(file);
        ASSERT_FALSE(p.values().empty()) << "trial " << trial << ": store unreadable";
        int generation = p.getInt("key0", -1);
        for (int k = 0; k < 20; ++k) {
            ASSERT_EQ(p.getInt("key" + std::to_string(k), -1), generation) << "trial " << trial << ": mixed generations";
        }
        // An equal number is fine, as the kill may land before the first flush has finished. A
        // smaller one would mean that a saved generation was lost.
        ASSERT_GE(generation, lastSeen);
        lastSeen = generation;
        ASSERT_EQ(log.lines().size(), 0u);
    }
}

}  // namespace

// Through a started write queue a flush hands the write over; a failed one makes the store
// dirty again when the frame polls, is reported once, and the last flush waits for the queue.
TEST(Preferences, WritesThroughAStartedQueueComeBackDirtyWhenTheyFail) {
    const fs::path dir = freshFolder("queued");
    // Declared before the stores that take its address, so it is destroyed after them.
    platform::FileWriteQueue queue;
    queue.start();
    platform::LogCapture log;
    {
        Preferences p(dir / "prefs.json");
        p.writeThrough(&queue);
        p.setInt("HighScore", 900);
        // With the queue running, true means that the write was handed over, not that it is on
        // disk.
        EXPECT_TRUE(p.flush());
        EXPECT_FALSE(p.dirty());
        p.setInt("HighScore", 901);  // changed while the first write may still be on its way
        EXPECT_TRUE(p.flush());
        // Waits for both writes, so the file can be read back. It must hold 901, the later one.
        queue.drain();
        EXPECT_FALSE(p.dirty());
        EXPECT_EQ(Preferences(dir / "prefs.json").getInt("HighScore"), 901);
    }

    Preferences p(dir / "blocked" / "prefs.json");
    // The store is built while "blocked" does not exist yet. A plain file then takes that name, so
    // the folder for prefs.json cannot be made and the write fails.
    std::ofstream(dir / "blocked") << "a file where the store's folder should be";
    p.writeThrough(&queue);
    p.setInt("HighScore", 5);
    // The hand-over succeeds even though the write is going to fail. The failure shows only after
    // the drain, which makes the store dirty again.
    EXPECT_TRUE(p.flush());
    queue.drain();
    EXPECT_TRUE(p.dirty());
    EXPECT_EQ(log.count("trying again less often"), 1);
    // The cause is still in place, so the last attempt fails too. Unlike flush, it reports the
    // outcome of the write itself and not just the hand-over.
    EXPECT_FALSE(p.finalFlush());
    EXPECT_EQ(log.count("the changes since the last save are lost"), 1);
}
