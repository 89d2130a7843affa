/*
 * Writes files one after another on a worker thread and hands the results back to the polling
 * thread. A job moves from queued_ to the worker, and its result then waits in finished_ until
 * poll takes it. One mutex guards these lists and both flags, and one condition variable serves
 * the worker and drain alike. Neither the write nor the completions run under the lock.
 */
#include "platform/files/FileWriteQueue.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <utility>

#include "platform/files/Files.h"

namespace platform {

FileWriteQueue::~FileWriteQueue() {
    if (!worker_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        // Set under the lock, so that the worker cannot miss the change between testing its
        // condition and going to sleep.
        stopping_ = true;
    }
    changed_.notify_all();
    worker_.join();
}

void FileWriteQueue::start() {
    if (worker_.joinable()) return;
    worker_ = std::thread([this] { run(); });
}

void FileWriteQueue::submit(std::filesystem::path path, std::vector<std::uint8_t> bytes, bool createFolder,
                            Completion done) {
    // Bytes made already: handed over once, when the write runs (jobs are only ever moved).
    submit(std::move(path), [bytes = std::move(bytes)]() mutable { return std::move(bytes); }, createFolder,
           std::move(done));
}

void FileWriteQueue::submit(std::filesystem::path path, Encoder encode, bool createFolder, Completion done) {
    Job job{std::move(path), std::move(encode), createFolder, {}};
    if (done) job.completions.push_back(std::move(done));
    if (!worker_.joinable()) {
        const Result result = write(job);
        for (const Completion& completion : job.completions) completion(result);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        // A job already being written has left queued_, so it is not matched here and the new one
        // is written after it. Paths are compared as given, without resolving different spellings
        // of the same file.
        auto waiting = std::find_if(queued_.begin(), queued_.end(), [&](const Job& j) { return j.path == job.path; });
        if (waiting != queued_.end()) {
            // The waiting job keeps its place in the queue, and its old encoder never runs.
            waiting->encode = std::move(job.encode);
            // If either submit asked for the folder, it is still created.
            waiting->createFolder = waiting->createFolder || job.createFolder;
            for (Completion& completion : job.completions) waiting->completions.push_back(std::move(completion));
        } else {
            queued_.push_back(std::move(job));
        }
    }
    changed_.notify_all();
}

void FileWriteQueue::poll() {
    std::vector<Finished> finished;
    {
        std::lock_guard lock(mutex_);
        if (finished_.empty()) return;
        // Taking the list out first frees the lock before completions run, so a completion may
        // call submit or poll without deadlock.
        finished.swap(finished_);
    }
    runCompletions(std::move(finished));
}

void FileWriteQueue::drain() {
    {
        std::unique_lock lock(mutex_);
        // An empty queue is not enough, since the job being written has already been removed from
        // it.
        changed_.wait(lock, [&] { return queued_.empty() && !writing_; });
    }
    poll();
}

std::size_t FileWriteQueue::pending() const {
    std::lock_guard lock(mutex_);
    return queued_.size() + (writing_ ? 1 : 0);
}

FileWriteQueue::Result FileWriteQueue::write(const Job& job) {
    Result result;
    if (job.createFolder) {
        std::error_code ec;
        // A folder that already exists is not an error here.
        std::filesystem::create_directories(job.path.parent_path(), ec);
        if (ec) {
            result.error = "cannot create the folder: " + ec.message();
            return result;
        }
    }
    std::vector<std::uint8_t> bytes;
    try {
        bytes = job.encode();
    } catch (const std::exception& error) {
        result.error = error.what();
        return result;
    }
    result.written = writeBytesAtomically(job.path, bytes, result.error);
    return result;
}

void FileWriteQueue::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stopping_ || !queued_.empty(); });
        // Stopping still writes everything queued: the game's last saves must reach the disk.
        if (queued_.empty()) return;
        Job job = std::move(queued_.front());
        queued_.pop_front();
        // Set under the same lock as the removal, so drain and pending never see the job as gone
        // while its write is still ahead.
        writing_ = true;
        lock.unlock();
        Result result = write(job);
        lock.lock();
        writing_ = false;
        // The result is stored before the lock is released, so a drain that wakes up finds it in
        // its poll.
        finished_.push_back({std::move(result), std::move(job.completions)});
        changed_.notify_all();
    }
}

void FileWriteQueue::runCompletions(std::vector<Finished> finished) {
    for (const Finished& f : finished) {
        for (const Completion& completion : f.completions) completion(f.result);
    }
}

}  // namespace platform
