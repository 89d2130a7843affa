// Writes handed to the queue's worker: where and when completions run, coalescing, failures
// reported at the poll, and nothing lost when the queue goes away mid-write.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/files/FileWriteQueue.h"
#include "tests/fixtures/FreshFolder.h"

using platform::FileWriteQueue;
namespace fs = std::filesystem;

namespace {

// Each test passes its own name, so no two tests work in the same folder.
fs::path freshFolder(const std::string& name) { return skxtest::freshFolder("writes", name); }

std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// A file that can't be opened gives an empty string, not an exception, so a missing file shows up
// as a mismatch in the comparison.
std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Completions heard, in the order they ran.
struct Heard {
    std::vector<FileWriteQueue::Result> results;
    // The callback keeps a pointer to this object and appends without a lock. It therefore has to
    // run on the test's own thread and while the Heard still exists, which is why the tests drain
    // before leaving the scope.
    FileWriteQueue::Completion completion() {
        return [this](const FileWriteQueue::Result& result) { results.push_back(result); };
    }
};

}  // namespace

TEST(FileWriteQueue, UnstartedWritesAtOnceAndCompletesInsideSubmit) {
    const fs::path dir = freshFolder("unstarted");
    FileWriteQueue queue;
    Heard heard;
    // Nothing here creates "sub", so the write has to make the missing parent folder itself.
    queue.submit(dir / "sub" / "a.dat", bytesOf("one"), true, heard.completion());
    ASSERT_EQ(heard.results.size(), 1u);
    EXPECT_TRUE(heard.results[0].written);
    EXPECT_EQ(contents(dir / "sub" / "a.dat"), "one");
    EXPECT_EQ(queue.pending(), 0u);
}

TEST(FileWriteQueue, StartedCompletesOnlyAtThePollAndTheLastBytesOfAPathWin) {
    const fs::path dir = freshFolder("started");
    FileWriteQueue queue;
    queue.start();
    Heard heard;
    // The two paths alternate, so folding has to go by path and not just merge neighbouring
    // submissions. The last round has i = 49, hence "a49" and "b49", and 50 rounds of two
    // submissions give 100 results.
    for (int i = 0; i < 50; ++i) {
        queue.submit(dir / "a.dat", bytesOf("a" + std::to_string(i)), false, heard.completion());
        queue.submit(dir / "b.dat", bytesOf("b" + std::to_string(i)), false, heard.completion());
    }
    EXPECT_TRUE(heard.results.empty());  // completions never run on the worker
    queue.drain();
    // Every save hears a result, however many were folded into one write.
    ASSERT_EQ(heard.results.size(), 100u);
    // A save whose bytes were replaced by a later one still reports success: the completion for
    // "a0" hears written even though the file ends as "a49".
    for (const FileWriteQueue::Result& result : heard.results) EXPECT_TRUE(result.written) << result.error;
    EXPECT_EQ(contents(dir / "a.dat"), "a49");
    EXPECT_EQ(contents(dir / "b.dat"), "b49");
    EXPECT_EQ(queue.pending(), 0u);
}

TEST(FileWriteQueue, AFailedWriteReachesItsCompletionWithWhy) {
    const fs::path dir = freshFolder("failed");
    // A regular file stands where the parent folder should be, so creating that folder fails
    // whatever the user's permissions.
    std::ofstream(dir / "not-a-folder") << "x";
    for (bool started : {false, true}) {
        FileWriteQueue queue;
        if (started) queue.start();
        Heard heard;
        queue.submit(dir / "not-a-folder" / "a.dat", bytesOf("one"), true, heard.completion());
        queue.submit(dir / "not-a-folder" / "b.dat", bytesOf("one"), false, heard.completion());
        queue.drain();
        ASSERT_EQ(heard.results.size(), 2u) << started;
        for (const FileWriteQueue::Result& result : heard.results) {
            EXPECT_FALSE(result.written);
            EXPECT_FALSE(result.error.empty());
        }
        EXPECT_NE(heard.results[0].error.find("cannot create the folder"), std::string::npos);
    }
}

TEST(FileWriteQueue, GoingAwayWritesEverythingSubmitted) {
    const fs::path dir = freshFolder("exit");
    // 4u << 20 is 4,194,304 bytes. Eight such files make it likely that the destructor meets
    // unfinished work.
    const std::string big(4u << 20, 'z');
    {
        FileWriteQueue queue;
        queue.start();
        for (int i = 0; i < 8; ++i) queue.submit(dir / ("f" + std::to_string(i)), bytesOf(big), false, {});
        // This second write to f0 must land after the large one, whether that is still queued,
        // under way or finished.
        queue.submit(dir / "f0", bytesOf("last"), false, {});
    }
    // There was no drain: leaving the inner scope destroyed the queue, and that alone must have
    // finished the writes.
    EXPECT_EQ(contents(dir / "f0"), "last");
    for (int i = 1; i < 8; ++i) EXPECT_EQ(contents(dir / ("f" + std::to_string(i))).size(), big.size()) << i;
}

TEST(FileWriteQueue, AnEncoderMakesTheBytesWhereTheWriteRunsAndItsExceptionFailsTheWrite) {
    const fs::path dir = freshFolder("encoder");
    for (bool started : {false, true}) {
        FileWriteQueue queue;
        if (started) queue.start();
        Heard heard;
        std::thread::id encodedOn;
        // The lambda captures locals by reference, so it has to run before they go out of scope;
        // the drain below ensures that.
        queue.submit(dir / "a.dat", FileWriteQueue::Encoder([&] {
                         encodedOn = std::this_thread::get_id();
                         return bytesOf("encoded");
                     }),
                     false, heard.completion());
        // The return type is spelled out because a body that only throws would deduce void, which
        // doesn't convert to Encoder.
        const FileWriteQueue::Encoder refused = []() -> std::vector<std::uint8_t> {
            throw std::runtime_error("over the cap");
        };
        queue.submit(dir / "bad.dat", refused, false, heard.completion());
        queue.drain();
        ASSERT_EQ(heard.results.size(), 2u) << started;
        EXPECT_TRUE(heard.results[0].written) << heard.results[0].error;
        EXPECT_EQ(contents(dir / "a.dat"), "encoded");
        // Unstarted, the ids must match (true == true); started, they must differ (false ==
        // false).
        EXPECT_EQ(encodedOn == std::this_thread::get_id(), !started) << "on the worker once started";
        EXPECT_FALSE(heard.results[1].written);
        EXPECT_EQ(heard.results[1].error, "over the cap");
        EXPECT_FALSE(fs::exists(dir / "bad.dat"));
    }
}
