#pragma once
// Crash-safe whole-file writes (writeBytesAtomically) handed to a worker thread, so that the
// frame thread encodes a file but never waits on its write or its syncs. Each write reports
// to a completion that runs on the thread that calls poll() (the frame), never on the worker.
//
// Until start() is called the queue writes at once, inside submit(), and runs the completion
// there: tools and tests see a file on disk as soon as it is saved. After start():
// - writes run one at a time, in submission order, on the worker;
// - a write of a path whose earlier write has not begun yet replaces that one (the newer
//   bytes are written once; both completions hear its result): saves coalesce;
// - drain() waits until every submitted write has finished (the game's exit);
// - the destructor drains and joins: nothing submitted is lost when the game ends mid-write.
// Completions still unpolled at destruction are dropped (their owners are gone by then).
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform {

class FileWriteQueue {
public:
    struct Result {
        bool written = false;
        std::string error;  // why not, when !written
    };
    using Completion = std::function<void(const Result&)>;
    // Makes a file's bytes where the write runs (on the worker once started), so that a large
    // file is not encoded on the frame thread; an exception it throws fails that write with
    // its message.
    using Encoder = std::function<std::vector<std::uint8_t>()>;

    FileWriteQueue() = default;
    ~FileWriteQueue();
    FileWriteQueue(const FileWriteQueue&) = delete;
    FileWriteQueue& operator=(const FileWriteQueue&) = delete;

    // Moves the writes to a worker thread from now on.
    void start();
    bool started() const { return worker_.joinable(); }

    // Replaces `path` with `bytes` (creating its folder first when `createFolder`).
    void submit(std::filesystem::path path, std::vector<std::uint8_t> bytes, bool createFolder, Completion done);
    // The same with the bytes that `encode` makes when the write runs.
    void submit(std::filesystem::path path, Encoder encode, bool createFolder, Completion done);
    // Runs the completions of the writes finished since the last poll.
    void poll();
    // Waits for every submitted write, then runs the completions.
    void drain();
    // Writes submitted and not finished yet.
    std::size_t pending() const;

private:
    struct Job {
        std::filesystem::path path;
        Encoder encode;  // makes the bytes, when the write runs
        bool createFolder = false;
        std::vector<Completion> completions;
    };
    struct Finished {
        Result result;
        std::vector<Completion> completions;
    };

    static Result write(const Job& job);
    void run();
    void runCompletions(std::vector<Finished> finished);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> queued_;
    bool writing_ = false;
    bool stopping_ = false;
    std::vector<Finished> finished_;
    std::thread worker_;
};

}  // namespace platform
