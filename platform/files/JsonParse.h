#pragma once
// JSON parsing with a nesting limit, for every JSON text the product reads.
//
// nlohmann's parser is iterative, but copying, dumping and comparing a value recurse once per
// level: a file nesting 100,000 levels deep would overflow the stack the first time anything
// walks it. Here no value deeper than the limit is ever built: deeper containers are left out
// while parsing and the parse says so.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace platform {

// No file the product reads nests more than six levels; this leaves room for hand-written ones.
constexpr int kMaxJsonDepth = 64;

template <class Json>
struct JsonParseOf {
    Json value;            // discarded when the text is no JSON
    bool tooDeep = false;  // containers nested deeper than the limit were left out of `value`
    std::string syntaxError;  // when the text is no JSON: "line L, column C: what"
};

// Where and why nlohmann's parser stopped: "line 3, column 5: syntax error while parsing
// object - unexpected end of input; expected string literal"; for a number too large for a
// double, which the parser reports without a place, "number overflow parsing '1e999'".
inline std::string describeParseError(const nlohmann::json::exception& error) {
    const std::string what = error.what();
    const std::string marker = "parse error at ";
    if (const std::size_t at = what.find(marker); at != std::string::npos) return what.substr(at + marker.size());
    const std::size_t tag = what.find("] ");
    return tag != std::string::npos ? what.substr(tag + 2) : what;
}

// Parses `text`, leaving out every array or object nested deeper than `maxDepth` levels (the
// top-level container is level 1); an object loses the member that held it, an array the element.
// When the text is no JSON, `value` is discarded and `syntaxError` says where and why.
template <class Json = nlohmann::json>
JsonParseOf<Json> parseJsonPruned(std::string_view text, int maxDepth = kMaxJsonDepth) {
    JsonParseOf<Json> result;
    const auto keepShallow = [&](int depth, typename Json::parse_event_t event, Json&) {
        const bool opens = event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
        if (opens && depth >= maxDepth) {
            result.tooDeep = true;
            return false;
        }
        return true;
    };
    try {
        result.value = Json::parse(text, keepShallow, true);
    } catch (const nlohmann::json::exception& error) {
        result.value = Json(nlohmann::json::value_t::discarded);
        result.syntaxError = describeParseError(error);
    }
    return result;
}

// The document, or nothing with `error` saying why: the text is no JSON (with the line and
// column where it stops being JSON), or it nests deeper than `maxDepth` levels.
template <class Json = nlohmann::json>
std::optional<Json> parseJson(std::string_view text, std::string& error, int maxDepth = kMaxJsonDepth) {
    JsonParseOf<Json> parsed = parseJsonPruned<Json>(text, maxDepth);
    if (parsed.value.is_discarded()) {
        error = parsed.syntaxError.empty() ? "not valid JSON" : "not valid JSON: " + parsed.syntaxError;
        return std::nullopt;
    }
    if (parsed.tooDeep) {
        error = "nested deeper than " + std::to_string(maxDepth) + " levels";
        return std::nullopt;
    }
    return std::move(parsed.value);
}

}  // namespace platform
