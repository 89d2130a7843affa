/*
 * Checks UTF-8 and repairs it. Both jobs take the sequence length from the lead byte; toValidUtf8
 * returns valid text after one check and otherwise tests it sequence by sequence with isValidUtf8.
 */
#include "ads/storage/nrbf/Utf8.h"

namespace orbel {

namespace nrbf {
namespace {

bool isContinuation(std::uint8_t byte) { return (byte & 0xC0) == 0x80; }

// Bounds of the second byte of a multi-byte sequence; they exclude overlong forms,
// surrogates (ED A0..BF) and code points above U+10FFFF (F4 90..).
std::uint8_t secondByteLow(std::uint8_t lead) { return lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80; }
std::uint8_t secondByteHigh(std::uint8_t lead) { return lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF; }

}  // namespace

std::size_t utf8SequenceLength(std::uint8_t lead) {
    if (lead < 0x80) return 1;
    // C0 and C1 could only start overlong forms, 80 to BF are continuation bytes, and F5 upwards
    // would exceed U+10FFFF; all of them give 0.
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

bool isValidUtf8(std::span<const std::uint8_t> bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::uint8_t lead = bytes[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = utf8SequenceLength(lead);
        // Comparing with the bytes that remain catches a truncated sequence and keeps the reads
        // below inside the span.
        if (length == 0 || bytes.size() - i < length) return false;
        const std::uint8_t second = bytes[i + 1];
        if (second < secondByteLow(lead) || second > secondByteHigh(lead)) return false;
        for (std::size_t k = 2; k < length; ++k) {
            if (!isContinuation(bytes[i + k])) return false;
        }
        i += length;
    }
    return true;
}

}  // namespace nrbf

namespace nrbf {

std::string toValidUtf8(std::string_view text) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
    if (isValidUtf8(std::span(data, text.size()))) return std::string(text);
    std::string valid;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t length = utf8SequenceLength(data[i]);
        if (length > 0 && text.size() - i >= length && isValidUtf8(std::span(data + i, length))) {
            valid.append(text.substr(i, length));
            i += length;
        } else {
            // Only one byte is skipped, so the following bytes are tried again as leads: 41 E2 82
            // 42 becomes A, two replacement characters and B.
            valid.append("\xEF\xBF\xBD");
            ++i;
        }
    }
    return valid;
}

}  // namespace nrbf

}  // namespace orbel
