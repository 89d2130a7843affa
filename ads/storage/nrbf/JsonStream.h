#pragma once
// Writes indented JSON straight to a stream, value by value, so that a dump of a large tree
// never holds the whole document in memory. The layout is nlohmann's dump(2): two spaces per
// level, one element per line, "key": value, empty containers as [] and {}.
#include <cstdint>
#include <ostream>
#include <string_view>
#include <vector>

namespace orbel {

namespace nrbf {

class JsonStream {
public:
    explicit JsonStream(std::ostream& out) : out_(out) {}

    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }
    // The next value written belongs to this key of the open object.
    void key(std::string_view name);

    // `text` must be valid UTF-8.
    void string(std::string_view text);
    // A text written in several pieces (long base64): begin, pieces, end.
    void beginString();
    void stringPiece(std::string_view text);
    void endString();

    void boolean(bool value);
    void null();
    void integer(std::int64_t value);
    void unsignedInteger(std::uint64_t value);
    // Finite values only, in the shortest form that reads back to the same value.
    void number(float value);
    void number(double value);

private:
    void element();
    void open(char bracket);
    void close(char bracket);
    void escaped(std::string_view text);

    std::ostream& out_;
    std::vector<bool> hasElements_;  // one per open container
    bool afterKey_ = false;
};

}  // namespace nrbf

}  // namespace orbel
