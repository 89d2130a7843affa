/*
 * Turns the ad server's answer texts into ad entries or a provider name, or into nothing when a
 * check fails. Each parser loads the text into an XML document that lives only for the call and
 * copies its strings out, so results never point into it. Priorities pass through a strict integer
 * reader that refuses partial numbers.
 */
#include "ads/manager/ProviderAnswers.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <pugixml.hpp>

namespace orbel {

namespace manager {

bool failedAnswer(const std::string& text) { return text.empty() || text.find("ERROR") != std::string::npos; }

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Checks every character itself because strtoll would accept a numeric prefix. For example " +12 "
// gives 12, while "1.5", "12a" and a lone "+" give nothing.
std::optional<std::int32_t> parseInt32(std::string text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isSpace(text[begin])) ++begin;
    while (end > begin && isSpace(text[end - 1])) --end;
    text = text.substr(begin, end - begin);
    if (text.empty()) return std::nullopt;
    std::size_t digits = (text[0] == '+' || text[0] == '-') ? 1 : 0;
    if (digits == text.size()) return std::nullopt;
    for (std::size_t i = digits; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    }
    // strtoll sets errno on overflow but never clears it, so an old ERANGE would reject a good
    // number. The limits then catch values that fit the wider type only, such as 2147483648.
    errno = 0;
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (errno == ERANGE || value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

bool load(pugi::xml_document& doc, const std::string& text) {
    return static_cast<bool>(doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8));
}

}  // namespace

std::optional<std::vector<ServedAd>> parseAdList(const std::string& text) {
    pugi::xml_document doc;
    if (!load(doc, text)) return std::nullopt;
    std::vector<ServedAd> entries;
    bool wellFormed = true;
    // Walks every element in document order; a traversal needs no recursion.
    struct AdWalker : pugi::xml_tree_walker {
        std::vector<ServedAd>* entries;
        bool* wellFormed;
        bool for_each(pugi::xml_node& node) override {
            if (node.type() != pugi::node_element || std::strcmp(node.name(), "Ad") != 0) return true;
            const pugi::xml_node priority = node.child("Priority");
            const pugi::xml_node type = node.child("Type");
            const std::optional<std::int32_t> weight =
                priority ? parseInt32(priority.text().as_string()) : std::nullopt;
            if (!type || !weight) {
                *wellFormed = false;
                // Returning false ends the traversal. One bad entry discards the whole list,
                // including entries already collected.
                return false;
            }
            entries->emplace_back(std::string(type.text().as_string()), *weight);
            return true;
        }
    } walker;
    walker.entries = &entries;
    walker.wellFormed = &wellFormed;
    doc.traverse(walker);
    // A well-formed document without any "Ad" passes and gives an empty list, which differs from
    // nothing.
    if (!wellFormed) return std::nullopt;
    return entries;
}

std::optional<std::string> parseServedProvider(const std::string& text) {
    pugi::xml_document doc;
    if (!load(doc, text)) return std::nullopt;
    const pugi::xml_node root = doc.document_element();
    if (!root || std::strcmp(root.name(), "Served_Ad") != 0) return std::nullopt;
    // An empty root element gives an empty string, not nothing; ServeAd treats both as no fill.
    return std::string(root.text().as_string());
}

}  // namespace manager

}  // namespace orbel
