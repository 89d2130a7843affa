#pragma once
// Key-value preference store (int, float and text values) kept in one JSON file in the
// data folder. Changes live in memory until flush(), which replaces the file atomically:
// a crash mid-flush leaves what the previous flush stored.
//
// Nothing the file held is lost on the store's account:
// - a file that was read but does not parse is renamed aside (".corrupt") and the store
//   starts empty; one nesting deeper than any preferences document is renamed aside the
//   same way, but the store keeps the entries it could read and saves them at the next flush;
// - entries of an unusable type or value are dropped, and a document holding just them is
//   written aside (".dropped") before any flush could erase them;
// - a file that cannot be read (no permission, an I/O error, not a regular file, larger
//   than maxFileBytes) is left as it is: the store runs with defaults and never writes.
// A flush writes only when a value changed since the file was last read or written; after
// a failed write it backs off and logs once until a write succeeds again.
//
// With a started write queue (writeThrough), a flush encodes the file and hands its write and
// syncs to the queue's worker: the store is clean from then on, and a write that fails makes
// it dirty again when the frame polls the queue. finalFlush() waits for the queue.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace platform {
class FileWriteQueue;
}

namespace engine {

class Preferences {
public:
    using Value = std::variant<int, float, std::string>;
    // Puts `bytes` into `path` so that a crash leaves the old or the new bytes; false with
    // `error` set when it could not. The default writes through the platform's atomic write.
    using Writer = std::function<bool(const std::filesystem::path& path, const std::string& bytes, std::string& error)>;

    // A larger file is not read (it is not one this store wrote).
    static constexpr std::size_t maxFileBytes = 4u << 20;
    // After consecutive failed writes, flush() skips this many requests before it tries
    // again: 1 after the first failure, doubling up to maxRetryGap.
    static constexpr int maxRetryGap = 1024;

    // An empty path keeps the store in memory only.
    explicit Preferences(std::filesystem::path file = {}, Writer writer = {});

    bool hasKey(const std::string& key) const { return values_.count(key) != 0; }
    // A key holding another type reads as the default, like an absent one.
    int getInt(const std::string& key, int fallback = 0) const;
    float getFloat(const std::string& key, float fallback = 0.0f) const;
    std::string getString(const std::string& key, const std::string& fallback = "") const;
    std::optional<int> intValue(const std::string& key) const;
    std::optional<float> floatValue(const std::string& key) const;

    // Storing the value a key already holds changes nothing and leaves the store clean.
    void setInt(const std::string& key, int value) { set(key, value); }
    void setFloat(const std::string& key, float value) { set(key, value); }
    void setString(const std::string& key, std::string value) { set(key, std::move(value)); }
    void deleteKey(const std::string& key);
    void deleteAll();

    // Writes the store to its file when something changed. Returns true when no change is
    // left unsaved (or the store has no file), false when one is: the write failed, a retry
    // is being held back, or the file is left alone.
    bool flush();
    // The last flush before the store goes away: tries even while a retry is held back.
    bool finalFlush();

    // Writes through `queue` whenever it is started (null: never); the queue outlives the store.
    void writeThrough(platform::FileWriteQueue* queue) { queue_ = queue; }

    // Whether values changed since the file was last read or written.
    bool dirty() const { return dirty_; }
    // Whether the file could not be read at start, so the store never writes over it.
    bool leavesFileAlone() const { return leaveFileAlone_; }

    const std::map<std::string, Value>& values() const { return values_; }
    const std::filesystem::path& file() const { return file_; }

    // The JSON text a flush writes, and the parser a load uses (exposed for tests).
    struct Parsed {
        std::map<std::string, Value> values;
        // A preferences document holding the entries that were dropped; empty when none were.
        std::string dropped;
        // The file nests deeper than platform::kMaxJsonDepth: `values` holds the entries that
        // did not, and the file is to be kept aside whole.
        bool tooDeep = false;
    };
    std::string serialize() const;
    static std::optional<Parsed> parse(const std::string& text, std::string& error);

private:
    void set(const std::string& key, Value value);
    void load();
    void moveCorruptFileAside(const std::string& why);
    void keepTooDeepFileAside();
    void keepDroppedEntriesAside(const std::string& document);
    std::filesystem::path unusedAsidePath(const std::string& suffix) const;
    bool write(std::string& error);
    bool writesInBackground() const;
    void submitWrite();
    void writeFinished(bool written, const std::string& error);
    void noteWritten();
    void noteFailedWrite();

    std::filesystem::path file_;
    Writer writer_;
    std::map<std::string, Value> values_;
    bool dirty_ = false;
    bool leaveFileAlone_ = false;
    int failures_ = 0;      // consecutive failed writes
    int retryGap_ = 0;      // requests to skip after the last failure
    int skipsLeft_ = 0;     // requests still to skip before the next try
    platform::FileWriteQueue* queue_ = nullptr;
    bool finalFlushing_ = false;
    std::string lastError_;  // of the last failed background write
};

}  // namespace engine
