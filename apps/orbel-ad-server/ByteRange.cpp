/*
 * Parses a Range header into one inclusive byte range clipped to the body size. The header is
 * split at commas first, and only a single spec is examined further; its two numbers then decide
 * between a suffix range, a normal range and an unsatisfiable one.
 */
#include "apps/orbel-ad-server/ByteRange.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <vector>

namespace adserver {
namespace {

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

std::optional<std::size_t> digits(std::string_view text) {
    // At most 18 digits always fit in 64 bits, so stoull cannot throw for overflow.
    if (text.empty() || text.size() > 18 ||
        !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); })) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(std::stoull(std::string(text)));
}

}  // namespace

RangeRequest parseRange(const std::string& header, std::size_t size) {
    constexpr std::string_view kUnit = "bytes=";
    if (header.rfind(kUnit, 0) != 0) return {};
    std::vector<std::string_view> specs;
    std::string_view rest = std::string_view(header).substr(kUnit.size());
    while (!rest.empty()) {
        const std::size_t comma = std::min(rest.find(','), rest.size());
        specs.push_back(trimmed(rest.substr(0, comma)));
        // The min keeps the step inside the text when no comma is left. A trailing comma adds no
        // spec.
        rest.remove_prefix(std::min(comma + 1, rest.size()));
    }
    // Counted before any spec is checked, so even "a,b" is reported as two ranges.
    if (specs.size() > 1) return {RangeRequest::Kind::Several, {}, specs.size()};
    if (specs.empty()) return {};
    const std::string_view spec = specs.front();
    const std::size_t dash = spec.find('-');
    if (dash == std::string_view::npos) return {};
    const std::string_view firstText = spec.substr(0, dash);
    const std::string_view lastText = spec.substr(dash + 1);
    const std::optional<std::size_t> first = digits(firstText);
    const std::optional<std::size_t> last = digits(lastText);
    if ((!first && !firstText.empty()) || (!last && !lastText.empty()) || (!first && !last)) return {};
    RangeRequest request{RangeRequest::Kind::One, {}, 1};
    if (!first) {  // the last N bytes
        if (*last == 0 || size == 0) return {RangeRequest::Kind::Unsatisfiable, {}, 1};
        // Of 1000 bytes, "-200" gives 800 to 999 and "-5000" is clipped to 0 to 999.
        request.range = {size - std::min(*last, size), size - 1};
        return request;
    }
    if (last && *last < *first) return {};
    // This also catches an empty body, so size - 1 below cannot wrap.
    if (*first >= size) return {RangeRequest::Kind::Unsatisfiable, {}, 1};
    // Of 1000 bytes, "990-" and "990-2000" both give 990 to 999.
    request.range = {*first, std::min(last.value_or(size - 1), size - 1)};
    return request;
}

}  // namespace adserver
