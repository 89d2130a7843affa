/*
 * Turns a JSON input script into per-frame input and plays it back. Script bytes flow from a
 * descriptor through CappedReader, which bounds them, and PositionCounter, which tracks lines,
 * into the JSON parser, whose callback hands finished entries to addEntry to be merged into a map
 * keyed by frame. Playback is then lookup by frame number. Of the lookups, snapshot() alone
 * changes state: it carries fingers, keys and pad forward, so it has to be called once per script
 * frame, in rising order. A parse that fails at any point yields no script at all.
 */
#include "apps/common/InputScript.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>
#include <streambuf>

#include <nlohmann/json.hpp>

#include "platform/files/JsonParse.h"

namespace app {
namespace {

// Names match exactly, in lower case; anything else gives nullopt, which addEntry reports as an
// unknown phase.
std::optional<engine::TouchPhase> phaseNamed(const std::string& name) {
    if (name == "began") return engine::TouchPhase::Began;
    if (name == "moved") return engine::TouchPhase::Moved;
    if (name == "stationary") return engine::TouchPhase::Stationary;
    if (name == "ended") return engine::TouchPhase::Ended;
    if (name == "canceled") return engine::TouchPhase::Canceled;
    return std::nullopt;
}

// A script nests four deep (array, entry, touches, touch); anything much deeper is left
// out while parsing and refused, so no recursive walk of a JSON value ever meets a deep one.
constexpr int kMaxNesting = 16;

// Reads a file or a pipe in chunks and ends the stream once more than `cap` bytes came,
// saying so, so that an endless source (a device, a pipe that never closes its output
// while it writes) is refused instead of filling memory.
class CappedReader : public std::streambuf {
public:
    // The descriptor is borrowed: whoever opened it closes it after the last read.
    CappedReader(int fd, std::size_t cap) : fd_(fd), left_(cap) {}
    bool overran() const { return overran_; }
    const std::string& error() const { return error_; }

protected:
    // Refills the buffer with one read. A chunk that would pass the cap is dropped whole: with 100
    // bytes left, a read of 150 sets overran_ and delivers none of them. A source of exactly `cap`
    // bytes still passes, because the read after it returns 0 and ends the stream normally.
    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        ssize_t n = 0;
        // A signal can interrupt a blocking read before any data arrives; that is no failure, so
        // the read is repeated.
        do {
            n = ::read(fd_, buffer_, sizeof buffer_);
        } while (n < 0 && errno == EINTR);
        // The stream can only report an end, so the reason is kept here for read() to tell a
        // failed read from a finished one.
        if (n < 0) error_ = std::strerror(errno);
        if (n <= 0) return traits_type::eof();
        if (static_cast<std::size_t>(n) > left_) {
            overran_ = true;
            return traits_type::eof();
        }
        left_ -= static_cast<std::size_t>(n);
        setg(buffer_, buffer_, buffer_ + n);
        return traits_type::to_int_type(buffer_[0]);
    }

private:
    int fd_;
    std::size_t left_;
    bool overran_ = false;
    std::string error_;
    char buffer_[64 * 1024];
};

// Passes a stream on and says where in it the reader is (line and column of the next
// character), so that an entry's error can name the place it starts.
class PositionCounter : public std::streambuf {
public:
    // The get area starts out empty, so the first character asked for goes through underflow().
    explicit PositionCounter(std::streambuf& source) : source_(source) { setg(buffer_, buffer_, buffer_); }

    // "line L, column C" of the character before the next one (the one just read).
    std::string lastRead() {
        countUpTo(base_ + static_cast<std::uint64_t>(gptr() - eback()));
        const std::uint64_t column = counted_ - lineStart_;
        return "line " + std::to_string(line_) + ", column " + std::to_string(column == 0 ? 1 : column);
    }

protected:
    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        const auto used = static_cast<std::uint64_t>(egptr() - eback());
        // The old chunk's newlines have to be counted before sgetn overwrites the buffer, since
        // countUpTo reads them from there.
        countUpTo(base_ + used);
        base_ += used;
        const std::streamsize n = source_.sgetn(buffer_, sizeof buffer_);
        if (n <= 0) {
            // With the area emptied, another call after the end adds 0 to base_ instead of
            // counting the last chunk twice.
            setg(buffer_, buffer_, buffer_);
            return traits_type::eof();
        }
        setg(buffer_, buffer_, buffer_ + n);
        return traits_type::to_int_type(buffer_[0]);
    }

private:
    // Counts forward only, from where the last call stopped, so the whole stream is scanned once
    // however often a place is asked for. `offset` must not lie past the end of the current chunk.
    void countUpTo(std::uint64_t offset) {
        for (; counted_ < offset; ++counted_) {
            if (buffer_[counted_ - base_] == '\n') {
                ++line_;
                lineStart_ = counted_ + 1;
            }
        }
    }

    std::streambuf& source_;
    char buffer_[64 * 1024];
    std::uint64_t base_ = 0;       // offset in the stream of buffer_[0]
    std::uint64_t counted_ = 0;    // offset up to which lines are counted
    std::uint64_t line_ = 1;
    std::uint64_t lineStart_ = 0;  // offset of the counted line's first character
};

// Largest screen side a script may ask for (the window's own limit).
constexpr int maxScreenSide = 8192;

// Takes exactly two whole numbers, 0 included; 540.0 is refused because JSON reads it as a float.
// The entry is touched only after both sides pass.
bool parseScreen(const nlohmann::json& value, InputScript::Entry& entry) {
    if (!value.is_array() || value.size() != 2) return false;
    for (const auto& side : value) {
        if (!side.is_number_integer() || side.get<std::int64_t>() < 0 || side.get<std::int64_t>() > maxScreenSide) {
            return false;
        }
    }
    entry.screen = std::make_pair(value[0].get<int>(), value[1].get<int>());
    return true;
}

// Reads an array of names into `out`; false when it is not one.
bool parseNames(const nlohmann::json& value, std::vector<std::string>& out) {
    if (!value.is_array()) return false;
    for (const auto& k : value) {
        if (!k.is_string()) return false;
        out.push_back(k.get<std::string>());
    }
    return true;
}

// Both fields are optional, but an absent one keeps the default of a fresh PadState, not the pad's
// earlier value: snapshot() replaces the whole pad, so an entry with only "buttons" also resets
// the stick.
bool parsePad(const nlohmann::json& value, engine::PadState& pad) {
    if (!value.is_object()) return false;
    for (const auto& [key, v] : value.items()) {
        if (key == "buttons") {
            if (!parseNames(v, pad.buttons)) return false;
        } else if (key == "stick") {
            if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) return false;
            const float x = v[0].get<float>();
            const float y = v[1].get<float>();
            if (x < -1 || x > 1 || y < -1 || y > 1) return false;
            pad.stick = {x, y};
        } else {
            return false;
        }
    }
    return true;
}

// Reads "await" with its "equals" or "not" into `entry`; false with `error` set when malformed.
bool parseAwait(const nlohmann::json& e, InputScript::Entry& entry, std::string& error) {
    const nlohmann::json& path = e["await"];
    if (!path.is_string()) {
        error = "\"await\" must be a JSON pointer into the dump's state, like \"/controller/hit\"";
        return false;
    }
    // Equal answers mean both or neither were given, and in either case there is no single
    // condition to wait for.
    if (e.contains("equals") == e.contains("not")) {
        error = "\"await\" needs exactly one of \"equals\" and \"not\"";
        return false;
    }
    InputScript::Await await;
    // The pointer's constructor throws on bad syntax, such as "controller/hit" without its leading
    // slash; caught here, it becomes an ordinary entry error.
    try {
        await.path = nlohmann::json::json_pointer(path.get<std::string>());
    } catch (const nlohmann::json::exception&) {
        error = "\"await\" is not a JSON pointer: \"" + path.get<std::string>() + "\"";
        return false;
    }
    await.equal = e.contains("equals");
    await.value = await.equal ? e["equals"] : e["not"];
    entry.await = std::move(await);
    return true;
}

}  // namespace

// A path that leads nowhere counts as null. For "/ads/interstitial" with "not": null, an absent
// value compares equal to null, and true == false leaves the await unmet; once an object stands
// there, false == false meets it.
bool InputScript::Await::met(const nlohmann::json& state) const {
    // The conditional yields a temporary in both cases, a copy of the value found or a null, and
    // binding it to the reference keeps it alive for the comparison.
    const nlohmann::json& now = state.contains(path) ? state.at(path) : nlohmann::json();
    return (now == value) == equal;
}

// Gives the condition as text, for instance /controller/hit == 3.
std::string InputScript::Await::describe() const {
    return path.to_string() + (equal ? " == " : " != ") + value.dump();
}

// Checks one entry and merges it into entries_. Entries for the same frame add up: touches and
// calls are appended, while keys, pad, focus and screen take the last value given. On failure the
// frame may stay half filled, which does no harm because parse() then returns no script.
bool InputScript::addEntry(const nlohmann::json& e, std::size_t index, const std::string& place, std::string& error) {
    const std::string where = place + ": input script entry " + std::to_string(index);
    // The parser stores whole numbers without a minus sign as unsigned, so -1 and 1.5 fail the
    // type check; 0 is refused apart, as frames count from 1.
    if (!e.is_object() || !e.contains("frame") || !e["frame"].is_number_unsigned() || e["frame"].get<std::uint64_t>() == 0) {
        error = where + ": needs \"frame\", a whole number from 1";
        return false;
    }
    Entry& entry = entries_[e["frame"].get<std::uint64_t>()];
    if (e.contains("await")) {
        // Only one condition can hold a frame, so a second one, even from a separate entry, is an
        // error instead of replacing the first.
        if (entry.await) {
            error = where + ": frame " + std::to_string(e["frame"].get<std::uint64_t>()) + " already has an await";
            return false;
        }
        if (!parseAwait(e, entry, error)) {
            error = where + ": " + error;
            return false;
        }
    }
    for (const auto& [key, value] : e.items()) {
        if (key == "frame" || key == "await") continue;
        if (key == "equals" || key == "not") {
            if (e.contains("await")) continue;
            error = where + ": \"" + key + "\" belongs to an \"await\"";
            return false;
        }
        if (key == "call") {
            if (!value.is_string()) {
                error = where + ": \"call\" must be a button action name";
                return false;
            }
            entry.calls.push_back(value.get<std::string>());
        } else if (key == "keys") {
            // An engaged but empty list means "release all keys", whereas an entry without "keys"
            // leaves them as they were; the optional keeps the two apart.
            entry.keys.emplace();
            if (!parseNames(value, *entry.keys)) {
                error = where + ": \"keys\" must be an array of key names";
                return false;
            }
        } else if (key == "pad") {
            entry.pad.emplace();
            if (!parsePad(value, *entry.pad)) {
                error = where + ": \"pad\" must be {\"buttons\": [names], \"stick\": [x, y]} with x and y from -1 to 1";
                return false;
            }
        } else if (key == "focus") {
            if (!value.is_boolean()) {
                error = where + ": \"focus\" must be true or false";
                return false;
            }
            // The script says whether the window has the focus, the snapshot whether it was lost,
            // hence the negation.
            entry.focusLost = !value.get<bool>();
        } else if (key == "touches") {
            if (!value.is_array()) {
                error = where + ": \"touches\" must be an array";
                return false;
            }
            for (const auto& t : value) {
                if (!t.is_object() || !t.contains("id") || !t["id"].is_number_integer() || !t.contains("phase") ||
                    !t["phase"].is_string() || !t.contains("x") || !t["x"].is_number() || !t.contains("y") ||
                    !t["y"].is_number()) {
                    error = where + ": a touch needs \"id\", \"phase\", \"x\" and \"y\"";
                    return false;
                }
                auto phase = phaseNamed(t["phase"].get<std::string>());
                if (!phase) {
                    error = where + ": unknown touch phase \"" + t["phase"].get<std::string>() + "\"";
                    return false;
                }
                entry.touches.push_back({t["id"].get<int>(), *phase, {t["x"].get<float>(), t["y"].get<float>()}});
            }
        } else if (key == "screen") {
            if (!parseScreen(value, entry)) {
                // The limit is written out in this text, so it has to change together with
                // maxScreenSide.
                error = where + ": \"screen\" must be [width, height], whole numbers from 0 to 8192";
                return false;
            }
        } else {
            // A misspelled field fails the script instead of being silently ignored.
            error = where + ": unknown field \"" + key + "\"";
            return false;
        }
    }
    return true;
}

// `error` must be empty on entry: a non-empty one is what marks an entry as refused, both in the
// callback and at the end.
std::optional<InputScript> InputScript::parse(std::istream& in, std::string& error) {
    // Entries are taken one at a time as the parser completes them and then left out of the
    // document, so a long script is never held as one JSON tree.
    InputScript script;
    bool tooDeep = false;
    bool notArray = false;
    std::size_t index = 0;
    PositionCounter counter(*in.rdbuf());
    std::istream counted(&counter);
    std::string entryPlace;  // where the entry being read starts
    const auto takeEntry = [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json& value) {
        using Event = nlohmann::json::parse_event_t;
        // `depth` is the number of containers already open, so 16 nested levels have depths 0 to
        // 15 and pass, and the start of a seventeenth, at depth 16, is refused.
        if ((event == Event::object_start || event == Event::array_start) && depth >= kMaxNesting) tooDeep = true;
        if (depth == 0 && event == Event::object_start) notArray = true;
        if (tooDeep || notArray) return false;
        // The parser has just read the opening bracket, so the counter's last character is the
        // entry's first one. The place must be taken now, as the end event comes only after the
        // whole entry.
        if (depth == 1 && (event == Event::object_start || event == Event::array_start)) entryPlace = counter.lastRead();
        const bool entryDone = depth == 1 && (event == Event::object_end || event == Event::array_end ||
                                              (event == Event::value && !value.is_structured()));
        if (!entryDone) return true;
        // A bare value such as a number has no start event, so its place is taken where the parser
        // stands after reading it. addEntry then refuses it as no object.
        if (event == Event::value) entryPlace = counter.lastRead();
        // Only the first bad entry is reported; the ones after it are still read, so that a syntax
        // error further on is found.
        if (error.empty()) script.addEntry(value, index, entryPlace, error);
        ++index;
        // Returning false makes the parser discard the finished entry, which keeps the top-level
        // array empty while it is read.
        return false;
    };
    nlohmann::json doc;
    std::string syntaxError;
    try {
        doc = nlohmann::json::parse(counted, takeEntry, true);
    } catch (const nlohmann::json::exception& e) {
        syntaxError = platform::describeParseError(e);
    }
    // The order of these checks decides which message wins: too deep, then bad syntax, then not an
    // array, then the first bad entry.
    if (tooDeep) {
        error = "input script nests deeper than " + std::to_string(kMaxNesting) + " levels";
        return std::nullopt;
    }
    if (!syntaxError.empty()) {
        error = "input script is not valid JSON: " + syntaxError;
        return std::nullopt;
    }
    // A top-level object was refused by the callback and leaves a discarded document; a top-level
    // number or string is kept and caught by the array check.
    if (notArray || doc.is_discarded() || !doc.is_array()) {
        error = "input script is not a JSON array";
        return std::nullopt;
    }
    if (!error.empty()) return std::nullopt;
    return script;
}

std::optional<InputScript> InputScript::parse(const std::string& text, std::string& error) {
    std::istringstream in(text);
    return parse(in, error);
}

std::optional<InputScript> InputScript::read(const std::string& path, std::string& error, std::size_t maxBytes) {
    // A blocking open: a pipe is a fine source of a script, and waits for its writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot open the input script " + path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    // This reader and the PositionCounter inside parse() each carry a 64 KiB buffer, and both sit
    // on the stack during the call.
    CappedReader reader(fd, maxBytes);
    std::istream in(&reader);
    std::string why;
    std::optional<InputScript> script = parse(in, why);
    ::close(fd);
    // The reader's own troubles come before the parser's result: a stream cut short usually looks
    // like a syntax error, which would hide the real cause.
    if (reader.overran()) {
        error = "the input script " + path + " holds more than " + std::to_string(maxBytes) + " bytes";
        return std::nullopt;
    }
    if (!reader.error().empty()) {
        error = "cannot read the input script " + path + ": " + reader.error();
        return std::nullopt;
    }
    if (!script) error = path + ": " + why;
    return script;
}

// Gives the frame's input and moves the held state on. A finger that began at frame 1 and ended at
// frame 5 is Stationary at its last position in frames 2 to 4, Ended in 5 and gone in 6. A skipped
// frame's changes are lost.
engine::InputSnapshot InputScript::snapshot(std::uint64_t frame) {
    engine::InputSnapshot out;
    std::map<int, engine::Touch> touches;
    // Held fingers go in first so that the entry's touches, keyed by the same id, overwrite them;
    // a finger is thus reported once per frame, and the last touch listed for an id wins.
    for (const auto& [id, pos] : held_) touches[id] = {id, engine::TouchPhase::Stationary, pos};
    auto it = entries_.find(frame);
    if (it != entries_.end()) {
        const Entry& entry = it->second;
        for (const engine::Touch& t : entry.touches) touches[t.fingerId] = t;
        if (entry.keys) heldKeys_ = *entry.keys;
        if (entry.pad) pad_ = *entry.pad;
        // Unlike keys and pad, the lost focus is not carried over: it shows in this one snapshot.
        out.focusLost = entry.focusLost;
    }
    out.keys = heldKeys_;
    out.pad = pad_;
    held_.clear();
    for (const auto& [id, t] : touches) {
        out.touches.push_back(t);
        // Any phase that doesn't end the touch keeps the finger down, so one first seen as "moved"
        // is held as well.
        if (t.phase != engine::TouchPhase::Ended && t.phase != engine::TouchPhase::Canceled) held_[id] = t.position;
    }
    return out;
}

// Repeats the state left by the last snapshot() without advancing it, so it can be called for any
// number of frames while an await holds the script.
engine::InputSnapshot InputScript::held() const {
    engine::InputSnapshot out;
    for (const auto& [id, pos] : held_) out.touches.push_back({id, engine::TouchPhase::Stationary, pos});
    out.keys = heldKeys_;
    out.pad = pad_;
    return out;
}

// The pointer leads into entries_ and is valid as long as the script object; null means that
// nothing holds this frame.
const InputScript::Await* InputScript::await(std::uint64_t frame) const {
    auto it = entries_.find(frame);
    return it != entries_.end() && it->second.await ? &*it->second.await : nullptr;
}

// Answers only for the exact frame of the change; on later frames it gives nothing, and the caller
// has to keep the size.
std::optional<std::pair<int, int>> InputScript::screen(std::uint64_t frame) const {
    auto it = entries_.find(frame);
    return it != entries_.end() ? it->second.screen : std::nullopt;
}

// A frame without an entry gets the empty member none_, so that a reference can be returned in
// both cases.
const std::vector<std::string>& InputScript::calls(std::uint64_t frame) const {
    auto it = entries_.find(frame);
    return it != entries_.end() ? it->second.calls : none_;
}

}  // namespace app
