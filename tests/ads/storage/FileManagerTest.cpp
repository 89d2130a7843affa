/*
 * Runs FileManager against a real filesystem and checks what comes back, what stays on disk and
 * which failures become a StorageError. SetUp points the global data path into a folder of the
 * test's own, and calls that name a folder work below it, while those without one use the working
 * directory. Tests either save and load again, or plant raw bytes at the path cacheFile gives and
 * then load them. An absent file and a foreign graph both load as nothing; damaged or unreadable
 * ones throw. The last test needs no files and checks only how sync errors are sorted.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <filesystem>
#include <fstream>

#include "ads/storage/FileManager.h"
#include "ads/storage/nrbf/CacheSchema.h"
#include "ads/vocabulary/LocalFiles.h"
#include "platform/files/Files.h"
#include "platform/Log.h"
#include "platform/files/Paths.h"
#include "tests/ads/storage/NrbfBytes.h"

using namespace orbel;

namespace fs = std::filesystem;
using OrbelLocalFiles::LocalFiles;
using OrbelLocalFiles::LocalFolders;

namespace {

class FileManagerTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep test processes that run at the same time out of
        // each other's folders.
        root_ = fs::path(testing::TempDir()) /
                ("skx-filemanager-" + std::to_string(::getpid()) + "-" +
                 testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so a run that ended before its TearDown may have left a folder
        // of this name.
        fs::remove_all(root_);
        fs::create_directories(root_);
        // The data folder is only named here, not created, so the first save has to make it along
        // with the cache folder. cacheFile repeats this path and must change with it.
        platform::setPersistentDataPath(root_ / "data");
    }
    void TearDown() override { fs::remove_all(root_); }

    // An empty name gives the cache folder itself.
    fs::path cacheFile(const std::string& file) const { return root_ / "data" / LocalFolders::localFolder / file; }
    void writeRaw(const fs::path& path, const nrbftest::Bytes& bytes) const {
        fs::create_directories(path.parent_path());
        // The stream is a temporary, so the file is flushed and closed at the end of the
        // statement, before a load can read it.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
    }

    fs::path root_;
};

}  // namespace

TEST_F(FileManagerTest, SavesIntoANewFolderAndLoadsBack) {
    const CacheObject served = std::vector<ServedAd>{{"OrbelAds", 2}, {"AdMob", 1}};
    FileManager::SaveObject(served, LocalFiles::localBannerAd, LocalFolders::localFolder);
    EXPECT_TRUE(fs::is_regular_file(cacheFile(LocalFiles::localBannerAd)));
    EXPECT_EQ(FileManager::LoadObject(LocalFiles::localBannerAd, LocalFolders::localFolder), served);
}

TEST_F(FileManagerTest, SaveReplacesTheWholeFileAndLeavesNoTemporaryFile) {
    const std::string file = LocalFiles::listOfInstalledApps;
    // The first text is far longer than the second. Overwriting the file in place without cutting
    // it would leave old bytes behind the new end.
    FileManager::SaveObject(std::string(5000, 'a'), file, LocalFolders::localFolder);
    FileManager::SaveObject(std::string("com.b"), file, LocalFolders::localFolder);
    EXPECT_EQ(FileManager::LoadObject(file, LocalFolders::localFolder), CacheObject(std::string("com.b")));
    // Counts the entries of the folder: the cache file has to be the only one, so a leftover
    // temporary file would make it two.
    EXPECT_EQ(std::distance(fs::directory_iterator(cacheFile(file).parent_path()), fs::directory_iterator()), 1);
}

TEST_F(FileManagerTest, WorkingDirectoryForms) {
    // The working directory belongs to the whole process, so it is kept here and put back before
    // TearDown removes the folder the test has moved into.
    const fs::path previous = fs::current_path();
    fs::current_path(root_);
    FileManager::SaveObject(std::string("x"), "here.dat");
    EXPECT_TRUE(fs::exists(root_ / "here.dat"));
    EXPECT_EQ(FileManager::LoadObject("here.dat"), CacheObject(std::string("x")));
    EXPECT_EQ(FileManager::LoadObject("absent.dat"), std::nullopt);
    fs::current_path(previous);
}

TEST_F(FileManagerTest, MissingFileGivesNothing) {
    EXPECT_EQ(FileManager::LoadObject(LocalFiles::dbVersion, LocalFolders::localFolder), std::nullopt);
    EXPECT_FALSE(fs::exists(cacheFile("")));  // loading creates no folder
}

TEST_F(FileManagerTest, FailuresNameTheFile) {
    const nrbftest::Bytes valid = nrbftest::readHexFixture("served-two-capacity4.hex");
    struct Case {
        const char* name;
        nrbftest::Bytes bytes;
        const char* message;
    };
    // The cut needs a fixture longer than 200 bytes. "foreign" is here a file that is no MS-NRBF
    // stream at all, so unlike a well-formed graph of another kind it is an error.
    const Case cases[] = {
        {"truncated", nrbftest::Bytes(valid.begin(), valid.begin() + 200), "truncated"},
        {"foreign", {'P', 'K', 3, 4, 0, 0}, "not an MS-NRBF stream"},
        {"empty", {}, "empty stream"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case replaces the file of the one before, since opening it for writing empties it.
        writeRaw(cacheFile(LocalFiles::localRewardAd), c.bytes);
        try {
            FileManager::LoadObject(LocalFiles::localRewardAd, LocalFolders::localFolder);
            ADD_FAILURE() << "loaded";
        } catch (const StorageError& error) {
            const std::string text = error.what();
            // The path is given twice, as a value for code and at the start of the text for the
            // log, and both must name the full path.
            EXPECT_EQ(error.file(), cacheFile(LocalFiles::localRewardAd));
            EXPECT_TRUE(text.starts_with(cacheFile(LocalFiles::localRewardAd).string() + ": ")) << text;
            EXPECT_NE(text.find(c.message), std::string::npos) << text;
        }
    }
}

TEST_F(FileManagerTest, WellFormedGraphOfAnotherKindLoadsAsNothingWithAWarning) {
    const fs::path file = cacheFile(LocalFiles::localBannerAd);
    writeRaw(file, nrbftest::readFixture("foreign-boxed-int.dat"));
    // Has to exist before the load, or the warning would not be captured.
    platform::LogCapture log;
    EXPECT_EQ(FileManager::LoadObject(LocalFiles::localBannerAd, LocalFolders::localFolder), std::nullopt);
    // An ASSERT, because the lines below index the first entry and must not run on an empty log.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, platform::LogLevel::Warning);
    EXPECT_TRUE(log.lines()[0].text.starts_with(file.string() + ": holds an object graph of another kind"))
        << log.lines()[0].text;
    EXPECT_TRUE(fs::exists(file));  // left as it is: the next save replaces it
}

TEST_F(FileManagerTest, UnreadableOrUnwritablePlacesAreStorageErrors) {
    fs::create_directories(cacheFile(LocalFiles::localData));  // a folder where the file should be
    EXPECT_THROW(FileManager::LoadObject(LocalFiles::localData, LocalFolders::localFolder), StorageError);
    EXPECT_THROW(FileManager::SaveObject(std::string("x"), LocalFiles::localData, LocalFolders::localFolder),
                 StorageError);
    writeRaw(root_ / "data" / "blocker", {1});
    EXPECT_THROW(FileManager::SaveObject(std::string("x"), "f.dat", "blocker"), StorageError);  // folder is a file
}

// What stands at a cache file's place is checked before it is read: a FIFO would otherwise
// block the game thread until some writer came, a huge file would be read whole.
TEST_F(FileManagerTest, NonRegularOrOversizedFilesAreRefusedWithoutWaiting) {
    const fs::path file = cacheFile(LocalFiles::localData);
    fs::create_directories(file.parent_path());
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    // Nothing ever opens the FIFO for writing, so a load that opened it and waited would hang here
    // instead of failing.
    try {
        FileManager::LoadObject(LocalFiles::localData, LocalFolders::localFolder);
        ADD_FAILURE() << "loaded";
    } catch (const StorageError& error) {
        EXPECT_EQ(std::string(error.what()), file.string() + ": not a regular file");
    }
    // The FIFO has to go first: writeRaw would otherwise open it for writing and wait for a
    // reader.
    fs::remove(file);
    // The file starts as a valid stream, so its size is the first thing that can be wrong with it.
    writeRaw(file, nrbftest::readHexFixture("root-text.hex"));
    fs::resize_file(file, nrbf::kMaxFileBytes + 1);  // sparse: no disk space used
    try {
        FileManager::LoadObject(LocalFiles::localData, LocalFolders::localFolder);
        ADD_FAILURE() << "loaded";
    } catch (const StorageError& error) {
        // The limit is written out as 268435456, which is 2^28 bytes, and has to follow
        // kMaxFileBytes.
        EXPECT_NE(std::string(error.what()).find("bytes, more than the 268435456 it may"), std::string::npos)
            << error.what();
    }
}

TEST_F(FileManagerTest, TemporaryFilesOfDeadProcessesAreRemovedAtTheNextSave) {
    const fs::path folder = cacheFile("");
    // Pids of processes that are gone: two children, reaped.
    pid_t dead[2] = {};
    for (pid_t& pid : dead) {
        pid = ::fork();
        // _exit ends the child at once, without running the exit handlers and stream flushes it
        // inherited from the test process.
        if (pid == 0) ::_exit(0);
        ASSERT_GT(pid, 0);
        // Waiting is what frees the pid: an ended child that nobody has reaped still counts as an
        // existing process.
        ASSERT_EQ(::waitpid(pid, nullptr, 0), pid);
    }
    // The names carry the target file, the pid of the writer and a number. They belong to two
    // different cache files, so a cleanup limited to the file being saved would leave at least one
    // of them.
    const fs::path left[] = {folder / ("bannerAdType.dat.skx-tmp-" + std::to_string(dead[0]) + "-0"),
                             folder / ("localApps.dat.skx-tmp-" + std::to_string(dead[1]) + "-3")};
    for (const fs::path& file : left) writeRaw(file, {1, 2, 3});
    writeRaw(folder / "notes.txt", {1});
    // A live process's save in progress (pid 1 is always alive) is not touched.
    writeRaw(folder / "localData.dat.skx-tmp-1-0", {1});
    FileManager::SaveObject(std::vector<ServedAd>{{"AdMob", 1}}, LocalFiles::localRewardAd, LocalFolders::localFolder);
    for (const fs::path& file : left) EXPECT_FALSE(fs::exists(file)) << file;
    EXPECT_TRUE(fs::exists(folder / "notes.txt"));
    EXPECT_TRUE(fs::exists(folder / "localData.dat.skx-tmp-1-0"));
    EXPECT_TRUE(fs::exists(folder / LocalFiles::localRewardAd));
}

// A folder sync the filesystem does not offer does not fail a save whose rename succeeded;
// any other sync failure does.
TEST(AtomicWrite, OnlyUnsupportedFolderSyncsAreForgiven) {
    // EINVAL and ENOTSUP say that the folder cannot be synced at all, while EIO and ENOSPC report
    // a sync that was tried and failed.
    const std::pair<int, bool> cases[] = {{EINVAL, true}, {ENOTSUP, true}, {EIO, false}, {ENOSPC, false}};
    for (auto [error, forgiven] : cases) EXPECT_EQ(platform::isUnsupportedSyncError(error), forgiven) << error;
}
