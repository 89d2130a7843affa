/*
 * Writes JSON text piece by piece, keeping only the nesting state between calls. The calls that
 * start a value or a key go through element(), which first puts down the comma, line break and
 * indentation. That state is a stack with one flag per open container, pushed by open() and popped
 * by close(), and a flag that key() sets so that the next value stays on the key's line. Begin and
 * end calls must therefore pair up.
 */
#include "ads/storage/nrbf/JsonStream.h"

#include <charconv>
#include <string>

namespace orbel {

namespace nrbf {
namespace {

// The view points into the caller's buffer and lasts no longer than it. The 64 characters are
// ample: a 64-bit integer takes at most 20, a double in shortest form 24.
template <class Number>
std::string_view toChars(char (&buffer)[64], Number value) {
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer));
}

}  // namespace

void JsonStream::element() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    // A value outside any container is the document itself and gets no separator.
    if (hasElements_.empty()) return;
    out_ << (hasElements_.back() ? ",\n" : "\n");
    hasElements_.back() = true;
    for (std::size_t i = 0; i < hasElements_.size(); ++i) out_ << "  ";
}

void JsonStream::open(char bracket) {
    element();
    out_ << bracket;
    hasElements_.push_back(false);
}

void JsonStream::close(char bracket) {
    // The flag is read before the pop and the indentation is counted after it, so the bracket
    // lines up with the line that opened the container.
    const bool any = hasElements_.back();
    hasElements_.pop_back();
    if (any) {
        out_ << '\n';
        for (std::size_t i = 0; i < hasElements_.size(); ++i) out_ << "  ";
    }
    out_ << bracket;
}

void JsonStream::key(std::string_view name) {
    element();
    out_ << '"';
    escaped(name);
    out_ << "\": ";
    afterKey_ = true;
}

void JsonStream::string(std::string_view text) {
    beginString();
    stringPiece(text);
    endString();
}

void JsonStream::beginString() {
    element();
    out_ << '"';
}

void JsonStream::stringPiece(std::string_view text) { escaped(text); }

void JsonStream::endString() { out_ << '"'; }

void JsonStream::boolean(bool value) {
    element();
    out_ << (value ? "true" : "false");
}

void JsonStream::null() {
    element();
    out_ << "null";
}

void JsonStream::integer(std::int64_t value) {
    char buffer[64];
    element();
    out_ << toChars(buffer, value);
}

void JsonStream::unsignedInteger(std::uint64_t value) {
    char buffer[64];
    element();
    out_ << toChars(buffer, value);
}

// A number that looks like an integer gets ".0", as nlohmann writes floating values.
void JsonStream::number(float value) {
    char buffer[64];
    element();
    const std::string_view text = toChars(buffer, value);
    out_ << text;
    // 3 becomes 3.0, while 1e+20 already has an exponent and stays as it is.
    if (text.find_first_of(".e") == std::string_view::npos) out_ << ".0";
}

void JsonStream::number(double value) {
    char buffer[64];
    element();
    const std::string_view text = toChars(buffer, value);
    out_ << text;
    if (text.find_first_of(".e") == std::string_view::npos) out_ << ".0";
}

void JsonStream::escaped(std::string_view text) {
    static const char digits[] = "0123456789abcdef";
    std::size_t plain = 0;  // start of the run of characters that need no escape
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Unsigned, so that UTF-8 bytes from 0x80 up do not turn negative and count as control
        // characters.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out_ << text.substr(plain, i - plain);
        plain = i + 1;
        switch (c) {
            case '"': out_ << "\\\""; break;
            case '\\': out_ << "\\\\"; break;
            case '\n': out_ << "\\n"; break;
            case '\r': out_ << "\\r"; break;
            case '\t': out_ << "\\t"; break;
            case '\b': out_ << "\\b"; break;
            case '\f': out_ << "\\f"; break;
            default: out_ << "\\u00" << digits[c >> 4] << digits[c & 0x0F]; break;
        }
    }
    out_ << text.substr(plain);
}

}  // namespace nrbf

}  // namespace orbel
