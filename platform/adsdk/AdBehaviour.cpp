/*
 * Turns a JSON description of how banner, interstitial and rewarded ads behave into an
 * AdBehaviour, refusing the whole document at the first thing it does not accept. load() reads the
 * file and hands its text to parse(), which calls fromJson(); that gives each ad section to
 * kindFrom(), which picks a small reader per field. Readers fail through refuse(), which throws
 * with the field's dotted path, and parse() adds the name of the source. Fields left out keep
 * their defaults, while unknown ones are errors, so a misspelt key cannot pass unnoticed.
 */
#include "platform/adsdk/AdBehaviour.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/files/Files.h"
#include "platform/files/JsonParse.h"

namespace platform::adsdk {
namespace {

using nlohmann::json;

// Files larger than this are not behaviour files; refused before parsing.
constexpr std::size_t kMaxFileBytes = 64 * 1024;

// Being [[noreturn]], it may end a function that returns a value, as in user(). Field
// "banner.latency" with the reason "must not be negative" gives: "banner.latency" must not be
// negative.
[[noreturn]] void refuse(const std::string& field, const std::string& why) {
    throw std::invalid_argument("\"" + field + "\" " + why);
}

double seconds(const json& value, const std::string& field) {
    if (!value.is_number()) refuse(field, "must be a number of seconds");
    const double s = value.get<double>();
    // Negated so that NaN, which fails every ordered comparison, is refused too; 0 passes.
    if (!(s >= 0)) refuse(field, "must not be negative");
    return s;
}

AdError error(const json& value, const std::string& field) {
    if (!value.is_object()) refuse(field, "must be an object with \"code\" and \"message\"");
    AdError result;
    for (const auto& [key, entry] : value.items()) {
        // Key and type are tested together, so a known key with a wrong type drops to the last
        // branch, which then picks the message. An absent key keeps AdError's initial value.
        if (key == "code" && entry.is_number_integer()) {
            result.code = entry.get<int>();
        } else if (key == "message" && entry.is_string()) {
            result.message = entry.get<std::string>();
        } else {
            refuse(field + "." + key,
                   key == "code" || key == "message" ? "has the wrong type" : "is not a known field");
        }
    }
    return result;
}

std::optional<AdValue> paid(const json& value, const std::string& field) {
    // null is a valid setting that clears the value; an empty object instead yields an AdValue
    // with its initial contents.
    if (value.is_null()) return std::nullopt;
    if (!value.is_object()) refuse(field, "must be null or an object with \"value\" and \"currency\"");
    AdValue result;
    for (const auto& [key, entry] : value.items()) {
        // A number written 1.0 counts as floating point and is refused. One just above the int64
        // range, such as 9223372036854775808, turns negative in get() and so fails the >= 0 test.
        if (key == "value" && entry.is_number_integer() && entry.get<std::int64_t>() >= 0) {
            result.value = entry.get<std::int64_t>();
        } else if (key == "currency" && entry.is_string()) {
            result.currencyCode = entry.get<std::string>();
        } else if (key == "value") {
            refuse(field + ".value", "must be a whole number, 0 or more");
        } else {
            refuse(field + "." + key, key == "currency" ? "must be a text" : "is not a known field");
        }
    }
    return result;
}

Reward reward(const json& value, const std::string& field) {
    if (!value.is_object()) refuse(field, "must be an object with \"type\" and \"amount\"");
    Reward result;
    for (const auto& [key, entry] : value.items()) {
        if (key == "type" && entry.is_string()) {
            result.type = entry.get<std::string>();
        } else if (key == "amount" && entry.is_number() && entry.get<double>() >= 0) {
            result.amount = entry.get<double>();
        } else if (key == "amount") {
            refuse(field + ".amount", "must be a number, 0 or more");
        } else {
            refuse(field + "." + key, key == "type" ? "must be a text" : "is not a known field");
        }
    }
    return result;
}

std::vector<LoadAnswer> loads(const json& value, const std::string& field) {
    // An empty list must not get through, because AdKindBehaviour::answer() falls back to the last
    // entry.
    if (!value.is_array() || value.empty())
        refuse(field, "must be a non-empty list of \"fill\", \"no-fill\", \"error\", \"never\"");
    std::vector<LoadAnswer> result;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const json& entry = value[i];
        const std::string name = entry.is_string() ? entry.get<std::string>() : "";
        if (name == "fill") {
            result.push_back(LoadAnswer::Fill);
        } else if (name == "no-fill") {
            result.push_back(LoadAnswer::NoFill);
        } else if (name == "error") {
            result.push_back(LoadAnswer::Error);
        } else if (name == "never") {
            result.push_back(LoadAnswer::Never);
        } else {
            // The index counts from 0: for a banner, ["fill", "maybe"] is refused at
            // "banner.loads[1]".
            refuse(field + "[" + std::to_string(i) + "]", "must be \"fill\", \"no-fill\", \"error\" or \"never\"");
        }
    }
    return result;
}

// Pairs the spelling in the JSON with its action; table order is also the order in which a refusal
// lists the names.
struct UserName {
    const char* name;
    UserAction action;
};

// Walks the actions allowed for this kind and returns at the first match. `names` grows along the
// way, so it is complete when nothing matched: a banner given "watch" ends with: must be one of
// "ignore", "click".
UserAction user(const json& value, const std::string& field, AdKind kind) {
    static const UserName banner[] = {{"ignore", UserAction::Ignore}, {"click", UserAction::Click}};
    static const UserName interstitial[] = {
        {"close", UserAction::Close}, {"click", UserAction::Click}, {"stay", UserAction::Stay}};
    static const UserName rewarded[] = {{"watch", UserAction::Watch},
                                        {"close", UserAction::Close},
                                        {"click", UserAction::Click},
                                        {"stay", UserAction::Stay}};
    std::vector<UserName> allowed;
    if (kind == AdKind::Banner) allowed.assign(std::begin(banner), std::end(banner));
    if (kind == AdKind::Interstitial) allowed.assign(std::begin(interstitial), std::end(interstitial));
    if (kind == AdKind::Rewarded) allowed.assign(std::begin(rewarded), std::end(rewarded));
    std::string names;
    for (const UserName& entry : allowed) {
        if (value.is_string() && value.get<std::string>() == entry.name) return entry.action;
        names += std::string(names.empty() ? "" : ", ") + "\"" + entry.name + "\"";
    }
    refuse(field, "must be one of " + names);
}

AdKindBehaviour kindFrom(const json& value, AdKind kind) {
    const std::string name = adKindName(kind);
    if (!value.is_object()) refuse(name, "must be an object");
    // Starting from the defaults means the file need name only what differs. A "loads" list
    // replaces the default one instead of extending it.
    AdKindBehaviour result = AdKindBehaviour::defaults(kind);
    // These two gate keys below, so a field that belongs to other kinds falls through to the
    // refusal: "duration" in an interstitial section is reported as "interstitial.duration".
    const bool fullScreen = kind != AdKind::Banner;
    const bool rewarded = kind == AdKind::Rewarded;
    for (const auto& [key, entry] : value.items()) {
        const std::string field = name + "." + key;
        if (key == "loads") {
            result.loads = loads(entry, field);
        } else if (key == "latency") {
            result.latency = seconds(entry, field);
        } else if (key == "error") {
            result.error = error(entry, field);
        } else if (key == "paid") {
            result.paid = paid(entry, field);
        } else if (key == "user") {
            result.user = user(entry, field, kind);
        } else if (key == "userDelay") {
            result.userDelay = seconds(entry, field);
        } else if (key == "showError" && fullScreen) {
            // null is handled here because error() would refuse it as not being an object.
            result.showError = entry.is_null() ? std::nullopt : std::optional<AdError>(error(entry, field));
        } else if (key == "duration" && rewarded) {
            result.duration = seconds(entry, field);
        } else if (key == "reward" && rewarded) {
            result.reward = reward(entry, field);
        } else {
            refuse(field, "is not a known field for a " + name + " ad");
        }
    }
    return result;
}

}  // namespace

// The spellings must match the section keys in fromJson(), as kindFrom() builds its field paths
// from them.
const char* adKindName(AdKind kind) {
    switch (kind) {
        case AdKind::Banner: return "banner";
        case AdKind::Interstitial: return "interstitial";
        case AdKind::Rewarded: return "rewarded";
    }
    return "?";
}

LoadAnswer AdKindBehaviour::answer(std::size_t index) const {
    // The last answer repeats without end: with {NoFill, Fill}, index 0 gives NoFill, while 1 and
    // 7 give Fill. `loads` must hold an entry, or size() - 1 would wrap around.
    return loads[index < loads.size() ? index : loads.size() - 1];
}

// Sets the user action alone; an interstitial keeps the one AdKindBehaviour is initialised with.
AdKindBehaviour AdKindBehaviour::defaults(AdKind kind) {
    AdKindBehaviour result;
    if (kind == AdKind::Banner) result.user = UserAction::Ignore;
    if (kind == AdKind::Rewarded) result.user = UserAction::Watch;
    return result;
}

// The reference points into this object and must not outlive it.
const AdKindBehaviour& AdBehaviour::of(AdKind kind) const {
    if (kind == AdKind::Banner) return banner;
    if (kind == AdKind::Interstitial) return interstitial;
    return rewarded;
}

AdBehaviour AdBehaviour::fromJson(const json& doc) {
    if (!doc.is_object()) throw std::invalid_argument("the behaviour must be a JSON object");
    AdBehaviour result;
    for (const auto& [key, entry] : doc.items()) {
        if (key == "initLatency") {
            result.initLatency = seconds(entry, key);
        } else if (key == "banner") {
            result.banner = kindFrom(entry, AdKind::Banner);
        } else if (key == "interstitial") {
            result.interstitial = kindFrom(entry, AdKind::Interstitial);
        } else if (key == "rewarded") {
            result.rewarded = kindFrom(entry, AdKind::Rewarded);
        } else {
            refuse(key, "is not an ad type (banner, interstitial, rewarded) nor \"initLatency\"");
        }
    }
    return result;
}

AdBehaviour AdBehaviour::parse(std::string_view text, const std::string& source) {
    std::string error;
    const std::optional<json> doc = parseJson(text, error);
    if (!doc) throw std::invalid_argument("ad SDK behaviour " + source + ": " + error);
    try {
        return fromJson(*doc);
    } catch (const std::invalid_argument& e) {
        // Thrown anew so that the message also names the source, which fromJson() does not know.
        throw std::invalid_argument("ad SDK behaviour " + source + ": " + e.what());
    }
}

AdBehaviour AdBehaviour::load(const std::filesystem::path& file) {
    const RegularFileRead read = readRegularFile(file, kMaxFileBytes);
    // Both failures throw before parse() is reached, so the prefix it would add is built here.
    if (read.status == RegularFileRead::Status::Missing) {
        throw std::invalid_argument("ad SDK behaviour " + file.string() + ": cannot be read (no such file)");
    }
    if (read.status == RegularFileRead::Status::Failed) {
        throw std::invalid_argument("ad SDK behaviour " + file.string() + ": cannot be read (" + read.error + ")");
    }
    const std::string text(read.bytes.begin(), read.bytes.end());
    return parse(text, file.string());
}

}  // namespace platform::adsdk
