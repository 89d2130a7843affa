/*
 * Looks up form fields by name and converts them in steps: houseAdType builds on adType, that on
 * integer, and that on text and parseDecimal. Each step throws BadRequest for what it cannot
 * accept, so a returned value has passed the earlier checks too.
 */
#include "apps/orbel-ad-server/FormFields.h"

#include <charconv>

namespace adserver {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::optional<int> parseDecimal(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // from_chars takes a minus sign but no plus, so the plus is removed by hand. Without this
        // digit check "+-5" would pass as -5.
        if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check refuses trailing characters as in "12a"; the error check refuses overflow such
    // as 2147483648.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string FormFields::text(const char* name) const {
    for (const auto& [key, value] : fields_) {
        // When a name occurs twice, the first field wins.
        if (key == name) return value;
    }
    throw BadRequest(std::string("missing field ") + name);
}

int FormFields::integer(const char* name) const {
    const std::optional<int> value = parseDecimal(text(name));
    if (!value) throw BadRequest(std::string("field ") + name + " is not a 32-bit integer");
    return *value;
}

AdType FormFields::adType(const char* name) const {
    const int value = integer(name);
    const std::optional<AdType> type = adTypeFromValue(value);
    if (!type) throw BadRequest(std::string("unknown ad type ") + std::to_string(value) + " in " + name);
    return *type;
}

AdType FormFields::houseAdType(const char* name) const {
    const AdType type = adType(name);
    if (type == AdType::Reward) throw BadRequest(std::string("house ads have no ad type 2 (") + name + ")");
    return type;
}

}  // namespace adserver
