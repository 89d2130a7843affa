/*
 * Keeps typed settings in memory and saves them to a JSON file. The constructor loads the file,
 * setters only mark the store dirty, and flush writes a dirty store either directly through the
 * writer or through the background queue, whose result comes back in writeFinished. After a failed
 * write, flush sits out a growing number of calls before it tries again; finalFlush ignores that
 * wait. When the file cannot be read, or its unusable content cannot be kept aside,
 * leaveFileAlone_ stops later saves so that the file is not overwritten.
 */
#include "engine/storage/Preferences.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/files/FileWriteQueue.h"
#include "platform/files/Files.h"
#include "platform/files/JsonParse.h"
#include "platform/Log.h"

namespace engine {

using nlohmann::json;

namespace {

// Absent is an ordinary first start and leaves saving on; Unreadable means something is at the
// path that must not be overwritten. Only Unreadable fills error.
struct FileRead {
    enum class Outcome { Absent, Read, Unreadable };
    Outcome outcome;
    std::string text;
    std::string error;
};

FileRead unreadable(std::string why) { return {FileRead::Outcome::Unreadable, {}, std::move(why)}; }

std::string errnoText(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// Reads the file only when it is a regular file of at most `cap` bytes. The open does not
// block (a FIFO with no writer) and takes no terminal; anything that is not a regular file
// (a folder, a FIFO, a device) is refused before a byte is read.
FileRead readRegularFile(const std::filesystem::path& path, std::size_t cap) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // ENOENT also covers a missing parent folder, which write creates before saving.
        if (errno == ENOENT) return {FileRead::Outcome::Absent, {}, {}};
        return unreadable(errnoText("cannot open"));
    }
    // Closes the descriptor on each return below, the error paths included.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0) return unreadable(errnoText("cannot inspect"));
    if (!S_ISREG(info.st_mode)) return unreadable("not a regular file");
    // Checked before the buffer is allocated, so an oversized file costs no memory.
    if (static_cast<std::uintmax_t>(info.st_size) > cap) {
        return unreadable("larger than " + std::to_string(cap) + " bytes");
    }
    std::string text(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t done = 0;
    // One read may return fewer bytes than asked for, so the loop continues until the size seen by
    // fstat is reached. Bytes appended after fstat are not read.
    while (done < text.size()) {
        ssize_t n = ::read(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return unreadable(errnoText("cannot read"));
        if (n == 0) break;  // shrank since fstat
        done += static_cast<std::size_t>(n);
    }
    // Cuts off the zero bytes left at the end when the file shrank during the read.
    text.resize(done);
    return {FileRead::Outcome::Read, std::move(text), {}};
}

// Bit-exact for floats, so that storing the same float never reads as a change and
// storing -0 over 0 (written differently) does.
bool sameValue(const Preferences::Value& a, const Preferences::Value& b) {
    // A change of type is a change of value: int 1 and float 1 are written differently in the
    // file.
    if (a.index() != b.index()) return false;
    if (const float* f = std::get_if<float>(&a)) {
        return std::bit_cast<std::uint32_t>(*f) == std::bit_cast<std::uint32_t>(std::get<float>(b));
    }
    return a == b;
}

// One entry of the file: {"int": 3}, {"float": 0.5} or {"string": "x"}.
std::optional<Preferences::Value> entryValue(const json& entry, std::string& why) {
    if (!entry.is_object() || entry.size() != 1) {
        why = "is malformed";
        return std::nullopt;
    }
    const std::string& type = entry.begin().key();
    const json& v = entry.begin().value();
    if (type == "int" && v.is_number_integer()) {
        // The JSON library keeps parsed non-negative integers as unsigned and negative ones as
        // signed. Comparing in the stored type before narrowing rejects 3000000000 instead of
        // turning it into some other int.
        if (v.is_number_unsigned() ? v.get<std::uint64_t>() <= INT32_MAX
                                   : v.get<std::int64_t>() >= INT32_MIN && v.get<std::int64_t>() <= INT32_MAX) {
            return v.get<int>();
        }
    } else if (type == "float" && v.is_number()) {
        // Whole numbers are accepted too, so {"float": 2} loads as 2.0. The range is checked as a
        // double because 1e300 has no finite float to convert to.
        double d = v.get<double>();
        if (std::isfinite(d) && std::abs(d) <= std::numeric_limits<float>::max()) return static_cast<float>(d);
    } else if (type == "string" && v.is_string()) {
        return v.get<std::string>();
    }
    why = "has an unusable value";
    return std::nullopt;
}

}  // namespace

Preferences::Preferences(std::filesystem::path file, Writer writer)
    : file_(std::move(file)), writer_(writer ? std::move(writer) : Writer(platform::writeFileAtomically)) {
    // An empty path makes a memory-only store: nothing is loaded, and both flushes report success
    // without writing.
    if (!file_.empty()) load();
}

// Types are not converted: a key holding a float gives nullopt here just as a missing key does, so
// getInt returns its fallback for both.
std::optional<int> Preferences::intValue(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    if (const int* v = std::get_if<int>(&it->second)) return *v;
    return std::nullopt;
}

std::optional<float> Preferences::floatValue(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    if (const float* v = std::get_if<float>(&it->second)) return *v;
    return std::nullopt;
}

int Preferences::getInt(const std::string& key, int fallback) const { return intValue(key).value_or(fallback); }

float Preferences::getFloat(const std::string& key, float fallback) const {
    return floatValue(key).value_or(fallback);
}

std::string Preferences::getString(const std::string& key, const std::string& fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    if (const std::string* v = std::get_if<std::string>(&it->second)) return *v;
    return fallback;
}

void Preferences::set(const std::string& key, Value value) {
    auto it = values_.find(key);
    // Storing the value already held leaves the store clean, so setting the same thing repeatedly
    // causes no file writes.
    if (it != values_.end() && sameValue(it->second, value)) return;
    values_[key] = std::move(value);
    dirty_ = true;
}

void Preferences::deleteKey(const std::string& key) {
    if (values_.erase(key) != 0) dirty_ = true;
}

void Preferences::deleteAll() {
    if (values_.empty()) return;
    values_.clear();
    dirty_ = true;
}

// File layout: {"version": 1, "entries": {"key": {"int": 3}, "other": {"float": 0.5}, ...}}
std::string Preferences::serialize() const {
    // Starts as an object rather than the default null, because parse rejects a document whose
    // entries are not an object; an empty store must still load again.
    json entries = json::object();
    for (const auto& [key, value] : values_) {
        if (const int* i = std::get_if<int>(&value)) entries[key] = {{"int", *i}};
        if (const float* f = std::get_if<float>(&value)) entries[key] = {{"float", *f}};
        if (const std::string* s = std::get_if<std::string>(&value)) entries[key] = {{"string", *s}};
    }
    return json{{"version", 1}, {"entries", entries}}.dump(1) + "\n";
}

// Fails only when the document as a whole is unusable. A bad entry costs just itself: it is logged
// and collected in dropped, which has the same layout as the real file.
std::optional<Preferences::Parsed> Preferences::parse(const std::string& text, std::string& error) {
    platform::JsonParseOf<json> read = platform::parseJsonPruned(text);
    json& doc = read.value;
    // The order matters: indexing a value that is not an object throws, and indexing a missing key
    // would insert it, so both are ruled out before doc["entries"] is used.
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("entries") || !doc["entries"].is_object()) {
        error = "not a preferences document";
        return std::nullopt;
    }
    Parsed parsed;
    parsed.tooDeep = read.tooDeep;
    json dropped = json::object();
    for (const auto& [key, entry] : doc["entries"].items()) {
        std::string why;
        if (std::optional<Value> value = entryValue(entry, why)) {
            parsed.values[key] = std::move(*value);
        } else {
            platform::Log::warning("engine", "preferences: entry \"" + key + "\" " + why + " and was dropped");
            dropped[key] = entry;
        }
    }
    // The whole file goes aside when it nests too deep, so the dropped entries need no copy.
    if (!dropped.empty() && !parsed.tooDeep) parsed.dropped = json{{"version", 1}, {"entries", dropped}}.dump(1) + "\n";
    return parsed;
}

void Preferences::load() {
    FileRead read = readRegularFile(file_, maxFileBytes);
    if (read.outcome == FileRead::Outcome::Absent) return;
    if (read.outcome == FileRead::Outcome::Unreadable) {
        leaveFileAlone_ = true;
        platform::Log::warning("engine", "preferences: " + file_.string() + " cannot be read (" + read.error +
                               "); running with defaults and leaving the file as it is: changes will not be saved");
        return;
    }
    std::string error;
    std::optional<Parsed> parsed = parse(read.text, error);
    if (!parsed) {
        moveCorruptFileAside(error);
        return;
    }
    // Must come before keepTooDeepFileAside, which looks at values_ to word its message and to
    // decide whether there is anything to save.
    values_ = std::move(parsed->values);
    if (parsed->tooDeep) {
        keepTooDeepFileAside();
        return;
    }
    if (!parsed->dropped.empty()) keepDroppedEntriesAside(parsed->dropped);
}

// Kept for inspection instead of being overwritten at the next flush.
void Preferences::moveCorruptFileAside(const std::string& why) {
    std::filesystem::path aside = unusedAsidePath(".corrupt");
    std::error_code ec;
    std::filesystem::rename(file_, aside, ec);
    // The file is still at its own path, where the next flush would replace it, so saving is
    // turned off.
    if (ec) {
        leaveFileAlone_ = true;
        platform::Log::warning("engine", "preferences: " + file_.string() + " does not parse (" + why + ") and cannot be moved to " +
                               aside.string() + " (" + ec.message() +
                               "); running with defaults and leaving the file as it is: changes will not be saved");
        return;
    }
    // values_ is empty when parsing failed outright, but already filled when the call comes from
    // keepTooDeepFileAside.
    const std::string start = values_.empty() ? "starting empty" : "keeping the entries that could be read";
    platform::Log::warning("engine", "preferences: " + file_.string() + " does not parse (" + why + "); " + start +
                           ", the old file was moved to " + aside.string());
}

// A file nesting deeper than any preferences document is kept aside whole; the entries that
// could be read stay, and the store is marked changed so the next flush saves them.
void Preferences::keepTooDeepFileAside() {
    moveCorruptFileAside("nested deeper than " + std::to_string(platform::kMaxJsonDepth) + " levels");
    // After a successful move nothing is left at file_, so the entries held in memory need writing
    // again. With no entries there is nothing to save, and after a failed move the old file still
    // holds them.
    if (!leaveFileAlone_) dirty_ = !values_.empty();
}

// The file keeps the dropped entries until the next write; the copy aside keeps them after it.
void Preferences::keepDroppedEntriesAside(const std::string& document) {
    std::filesystem::path aside = unusedAsidePath(".dropped");
    std::string error;
    // Without this copy the next save would destroy the only record of the dropped entries, so a
    // failure turns saving off. The entries that did load stay usable in memory.
    if (!writer_(aside, document, error)) {
        leaveFileAlone_ = true;
        platform::Log::warning("engine", "preferences: the unusable entries of " + file_.string() + " cannot be kept in " +
                               aside.string() + " (" + error +
                               "); leaving the file as it is: changes will not be saved");
        return;
    }
    platform::Log::warning("engine", "preferences: the unusable entries of " + file_.string() + " were kept in " +
                           aside.string());
}

std::filesystem::path Preferences::unusedAsidePath(const std::string& suffix) const {
    std::error_code ec;
    std::filesystem::path aside = file_;
    aside += suffix;
    // Tries file.corrupt, then file.corrupt1, file.corrupt2 and so on, so earlier copies are not
    // replaced. symlink_status does not follow links, so a dangling link also counts as a taken
    // name.
    for (int n = 1; std::filesystem::exists(std::filesystem::symlink_status(aside, ec)); ++n) {
        aside = file_;
        aside += suffix + std::to_string(n);
    }
    return aside;
}

// True means that nothing needs saving or that the write succeeded or was handed to the queue. In
// the background case a failure shows only later, when writeFinished makes the store dirty again.
bool Preferences::flush() {
    if (file_.empty() || !dirty_) return true;
    if (leaveFileAlone_) return false;
    // The wait is counted in flush calls that find unsaved changes, not in time.
    if (skipsLeft_ > 0) {
        --skipsLeft_;
        return false;
    }
    if (writesInBackground()) {
        submitWrite();
        return true;
    }
    std::string error;
    if (write(error)) return true;
    // Only the first failure in a row is logged, so a full disk does not fill the log with one
    // error per retry.
    if (failures_ == 1) {
        platform::Log::error("engine", "preferences: cannot save " + file_.string() + " (" + error +
                             "); trying again less often until it works");
    }
    return false;
}

bool Preferences::finalFlush() {
    if (writesInBackground()) {
        // What is on its way first: a write that fails there leaves the store dirty again.
        finalFlushing_ = true;
        // finalFlushing_ is set by now, so a failure reported during the drain does not promise
        // another try; the message below tells of the loss instead.
        queue_->drain();
        // Makes one more attempt without looking at skipsLeft_, since no later flush may come. The
        // second drain waits for its result, which the dirty_ test below relies on.
        if (!file_.empty() && dirty_ && !leaveFileAlone_) {
            submitWrite();
            queue_->drain();
        }
        finalFlushing_ = false;
        if (file_.empty() || !dirty_) return true;
        if (leaveFileAlone_) return false;
        platform::Log::error("engine", "preferences: cannot save " + file_.string() + " (" + lastError_ +
                             "); the changes since the last save are lost");
        return false;
    }
    if (file_.empty() || !dirty_) return true;
    // No message here: load already warned that changes will not be saved.
    if (leaveFileAlone_) return false;
    std::string error;
    if (write(error)) return true;
    platform::Log::error("engine", "preferences: cannot save " + file_.string() + " (" + error +
                         "); the changes since the last save are lost");
    return false;
}

bool Preferences::write(std::string& error) {
    std::error_code ec;
    // The error is ignored on purpose of simplicity in reporting: if the folder is missing, the
    // writer fails next and supplies the message.
    std::filesystem::create_directories(file_.parent_path(), ec);
    if (writer_(file_, serialize(), error)) {
        // Cleared only after success, so a failed direct write leaves the changes pending for a
        // later flush.
        dirty_ = false;
        noteWritten();
        return true;
    }
    noteFailedWrite();
    return false;
}

bool Preferences::writesInBackground() const { return queue_ != nullptr && queue_->started(); }

void Preferences::submitWrite() {
    const std::string text = serialize();
    // Changes made from here on dirty the store again; a failed write does too (writeFinished).
    dirty_ = false;
    // The queue gets its own bytes, so later changes to values_ do not affect this write. The
    // callback holds this, so the store has to stay alive at the same address until the result has
    // been delivered.
    queue_->submit(file_, std::vector<std::uint8_t>(text.begin(), text.end()), true,
                   [this](const platform::FileWriteQueue::Result& result) { writeFinished(result.written, result.error); });
}

void Preferences::writeFinished(bool written, const std::string& error) {
    // dirty_ is left alone on success: it may have been set again by changes made while the write
    // was under way, and those still need saving.
    if (written) {
        noteWritten();
        return;
    }
    dirty_ = true;  // memory still holds what did not reach the file
    lastError_ = error;
    noteFailedWrite();
    if (failures_ == 1 && !finalFlushing_) {
        platform::Log::error("engine", "preferences: cannot save " + file_.string() + " (" + error +
                             "); trying again less often until it works");
    }
}

void Preferences::noteWritten() {
    // Logged only after a failure, to close the earlier error message; ordinary saves stay silent.
    if (failures_ > 0) platform::Log::info("engine", "preferences: saved " + file_.string() + " again");
    failures_ = 0;
    retryGap_ = 0;
    skipsLeft_ = 0;
}

void Preferences::noteFailedWrite() {
    ++failures_;
    // The gap doubles from 1 up to maxRetryGap: the first failure skips one flush, the second two,
    // the third four. The lower bound of 1 is what gets it started from 0.
    retryGap_ = std::clamp(retryGap_ * 2, 1, maxRetryGap);
    skipsLeft_ = retryGap_;
}

}  // namespace engine
