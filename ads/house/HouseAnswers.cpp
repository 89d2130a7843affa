/*
 * Turns an answer's text into plain entry structs in two stages: parseXml builds the document,
 * then an EntryReader reads one element's children and remembers the first number it could not
 * parse. The list parsers gather their elements at any depth and hand the complete ones to take(),
 * which uses the entry, keeps only its id or drops it; parseServedAd reads the root alone and
 * refuses the whole answer for one bad number. The reader returns a default even for a bad number,
 * so fault() has to be asked after the last read and before the entry is used.
 */
#include "ads/house/HouseAnswers.h"

#include <charconv>
#include <set>

#include <pugixml.hpp>

#include "platform/Log.h"

namespace orbel {

namespace house {
namespace {

using OrbelDatabaseIds::AdType;

// The result is a view into the caller's text, valid only as long as that text is.
std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

std::string quotedExcerpt(std::string_view text) {
    constexpr std::size_t kLongest = 40;
    // Cut by bytes: a 41-byte value shows its first 40 and then "...", a 40-byte one appears
    // whole. Line breaks become blanks below so that a server's value cannot split the log line.
    std::string excerpt(text.substr(0, kLongest));
    for (char& c : excerpt) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return "\"" + excerpt + (text.size() > kLongest ? "...\"" : "\"");
}

// What the log lines call each answer.
std::string catalogueName(AdType type) {
    return std::string(type == AdType::Interstitial ? "interstitial" : "banner") + " catalogue";
}
std::string servedName(AdType type) {
    return std::string("served ") + (type == AdType::Interstitial ? "interstitial" : "banner");
}

std::optional<pugi::xml_document> parseXml(std::string_view text, const std::string& answer) {
    std::optional<pugi::xml_document> doc(std::in_place);
    // load_buffer parses its own copy of the text, so the returned document does not depend on the
    // caller's buffer.
    const pugi::xml_parse_result result = doc->load_buffer(text.data(), text.size(), pugi::parse_default,
                                                           pugi::encoding_utf8);
    if (!result) {
        platform::Log::warning("ads.house", "OrbelAdModule: the " + answer + " answer is not XML (" + result.description() +
                               " at byte " + std::to_string(result.offset) + "): ignored, the cache is kept");
        return std::nullopt;
    }
    if (!doc->document_element()) {
        platform::Log::warning("ads.house", "OrbelAdModule: the " + answer + " answer is not XML (no element): ignored, the cache "
                               "is kept");
        return std::nullopt;
    }
    return doc;
}

// Every element named `name`, at any depth, in document order.
std::vector<pugi::xml_node> elementsNamed(const pugi::xml_document& doc, const char* name) {
    struct Collector : pugi::xml_tree_walker {
        const char* wanted;
        std::vector<pugi::xml_node> found;
        bool for_each(pugi::xml_node& node) override {
            if (node.type() == pugi::node_element && std::string_view(node.name()) == wanted) found.push_back(node);
            // Returning false would end the traversal, and later elements would be missed.
            return true;
        }
    } collector;
    collector.wanted = name;
    // traverse() is not const in pugixml; the collector only reads, so the document stays
    // unchanged.
    const_cast<pugi::xml_document&>(doc).traverse(collector);
    return collector.found;
}

// A missing child gives a null node whose text is "", so callers cannot tell an absent text from
// an empty one.
std::string textOf(const pugi::xml_node& entry, const char* child) { return entry.child(child).text().get(); }

// Reads the entry's child elements; the first bad number is kept for the log line.
class EntryReader {
public:
    explicit EntryReader(const pugi::xml_node& entry) : entry_(entry) {}

    std::string text(const char* child) const { return textOf(entry_, child); }

    // A missing child and an unreadable one both return `absent`, but only the second records a
    // fault: a width of "12px" gives 0 with a fault, no width element gives 0 without. An element
    // that is present but empty counts as unreadable.
    std::int32_t integer(const char* child, std::int32_t absent) {
        const pugi::xml_node node = entry_.child(child);
        if (!node) return absent;
        const std::optional<std::int32_t> value = parseInteger(node.text().get());
        if (!value) fault(child, node.text().get(), "is not a 32-bit integer");
        return value.value_or(absent);
    }

    FrameDelay delay(const char* child) {
        const pugi::xml_node node = entry_.child(child);
        if (!node) return FrameDelay();
        const std::optional<FrameDelay> value = parseDelay(node.text().get());
        if (!value) fault(child, node.text().get(), "is not a finite number of seconds, 0 or more");
        return value.value_or(FrameDelay());
    }

    const std::string& fault() const { return fault_; }

private:
    void fault(const char* child, std::string_view value, const char* why) {
        if (fault_.empty()) fault_ = std::string("\"") + child + "\" " + quotedExcerpt(value) + " " + why;
    }

    pugi::xml_node entry_;
    std::string fault_;
};

// Adds the entry unless its id repeats one already taken or it has a bad value.
template <class Entry>
void take(ListAnswer<Entry>& answer, std::set<std::string>& seen, Entry entry, const std::string& id,
          const EntryReader& reader, const std::string& what) {
    if (seen.count(id) != 0) {
        platform::Log::warning("ads.house", "OrbelAdModule: the " + what + " lists \"" + id + "\" again: the repeat is skipped");
        return;
    }
    // Marked before the fault check, so a bad first listing also shuts out a good repeat of the
    // same id.
    seen.insert(id);
    if (!reader.fault().empty()) {
        platform::Log::warning("ads.house", "OrbelAdModule: the " + what + " entry \"" + id + "\" is skipped: " + reader.fault() +
                               "; its cached copy is kept");
        answer.keptIds.push_back(id);
        return;
    }
    answer.entries.push_back(std::move(entry));
}

}  // namespace

std::optional<std::int32_t> parseInteger(std::string_view text) {
    text = trimmed(text);
    // from_chars takes a leading '-' but no '+', so one plus is removed by hand: " +12 " gives 12,
    // "++12" gives nothing.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() == '+') return std::nullopt;
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Both tests are needed: 2147483648 sets the range error, while "12px" parses as 12 without an
    // error and is caught only because the parse ended before the text did.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<FrameDelay> parseDelay(std::string_view text) {
    text = trimmed(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() == '+') return std::nullopt;
    float value = 0.0f;
    // from_chars ignores the locale, so "0.5" reads the same on every device, and "0,5" stops at
    // the comma and is refused.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    // from_chars also reads "inf", "nan" and negative numbers; refusing those is left to
    // fromAnswer.
    return FrameDelay::fromAnswer(value);
}

std::optional<AppListAnswer> parseAppList(std::string_view text) {
    std::optional<pugi::xml_document> doc = parseXml(text, "app list");
    if (!doc) return std::nullopt;
    AppListAnswer answer;
    std::set<std::string> seen;
    for (const pugi::xml_node& node : elementsNamed(*doc, "OrbelApp")) {
        EntryReader reader(node);
        AppEntry entry;
        entry.adId = reader.text("App_Ad_Id");
        entry.appId = reader.text("App_Id");
        // An element lacking either id is passed over before take(): nothing is logged and its id
        // is not marked as seen, so a later complete element with the same id is still used.
        if (entry.adId.empty() || entry.appId.empty()) continue;
        entry.iconVersion = reader.integer("App_Icon_Version", 0);
        entry.icon = reader.text("App_Icon");
        // Copied first, because the entry is moved into take() and a reference to its adId would
        // then name a moved-from string.
        const std::string id = entry.adId;
        take(answer, seen, std::move(entry), id, reader, "app list");
    }
    return answer;
}

std::optional<CatalogueAnswer> parseCatalogue(std::string_view text, AdType type) {
    const std::string what = catalogueName(type);
    std::optional<pugi::xml_document> doc = parseXml(text, what);
    if (!doc) return std::nullopt;
    CatalogueAnswer answer;
    std::set<std::string> seen;
    for (const pugi::xml_node& node : elementsNamed(*doc, "OrbelLocalAd")) {
        EntryReader reader(node);
        CatalogueEntry entry;
        entry.id = reader.text("Ad_ID");
        entry.link = reader.text("Ad_Link");
        // An id without a link does not reach keptIds either, so unless another element lists it,
        // a merge drops the record held under that id.
        if (entry.id.empty() || entry.link.empty()) continue;
        // With -1 for a missing version, the entry counts as current only against a held record
        // that also has -1.
        entry.version = reader.integer("Ad_Version", -1);
        entry.priority = reader.integer("Ad_Priority", 0);
        entry.width = reader.integer("Ad_Width", 0);
        entry.height = reader.integer("Ad_Height", 0);
        entry.delay = reader.delay("Banner_Delay");
        entry.bannerLocation = reader.text("Banner_Location");
        entry.mobileLocation = reader.text("Mobile_Location");
        entry.wifi = reader.text("WiFi_Location");
        const std::string id = entry.id;
        take(answer, seen, std::move(entry), id, reader, what);
    }
    return answer;
}

// Unlike in the catalogue, an empty id or link passes through, so the caller has to expect both.
std::optional<ServedEntry> parseServedAd(std::string_view text, AdType type) {
    const std::string what = servedName(type);
    std::optional<pugi::xml_document> doc = parseXml(text, what);
    if (!doc) return std::nullopt;
    const pugi::xml_node root = doc->document_element();
    if (std::string_view(root.name()) != "OrbelAd") {
        platform::Log::warning("ads.house", "OrbelAdModule: the " + what + " answer's root is " + quotedExcerpt(root.name()) +
                               ", not \"OrbelAd\": ignored");
        return std::nullopt;
    }
    EntryReader reader(root);
    ServedEntry entry;
    entry.id = reader.text("Ad_ID");
    entry.link = reader.text("Ad_Link");
    entry.width = reader.integer("Ad_Width", 0);
    entry.height = reader.integer("Ad_Height", 0);
    entry.delay = reader.delay("Banner_Delay");
    entry.bannerLocation = reader.text("Banner_Location");
    entry.mobileLocation = reader.text("Mobile_Location");
    entry.wifi = reader.text("WiFi_Location");
    // One bad number, say a width of "12px", refuses the ad, where going on would hand out a width
    // of 0.
    if (!reader.fault().empty()) {
        platform::Log::warning("ads.house", "OrbelAdModule: the " + what + " \"" + entry.id + "\" is ignored: " + reader.fault());
        return std::nullopt;
    }
    return entry;
}

}  // namespace house

}  // namespace orbel
