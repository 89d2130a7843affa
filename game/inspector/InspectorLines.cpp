/*
 * Formats the facts tree as plain text lines in a fixed order: title, set-up, the three slots,
 * requests, house module, network module. Each section helper appends to one shared collector that
 * enforces both limits, so when room runs out the last sections are lost first. Null means
 * "nothing there" and is replaced by a word that fits the place. Keys are read with operator[] on
 * const JSON, which must not be given a missing key, so they have to match what inspectorFacts()
 * writes.
 */
#include "game/inspector/InspectorLines.h"

#include <cstdio>

namespace game {
namespace {

// Four events make a slot at most 6 lines and the three slots 18. Title and set-up add 2, house 5,
// network 2, and requests 1 plus two per kind: 28 lines before the kinds, so 44 lines have room
// for eight kinds.
constexpr std::size_t kEventsPerSlot = 4;

// Strings are returned as they are because dump() would put quotes round them; other values use
// their JSON form, so 7 becomes "7".
std::string text(const nlohmann::json& value, const char* none = "-") {
    if (value.is_null()) return none;
    if (value.is_string()) return value.get<std::string>();
    return value.dump();
}

std::string fixed(double value, int decimals) {
    char out[32];
    std::snprintf(out, sizeof out, "%.*f", decimals, value);
    return out;
}

// Anything that is not a number counts as 0 and reads "0 B". The unit changes at 1024 and at 1024
// * 1024, so 1536 gives "1.5 KiB".
std::string bytes(const nlohmann::json& value) {
    const double n = value.is_number() ? value.get<double>() : 0;
    if (n >= 1024 * 1024) return fixed(n / (1024 * 1024), 1) + " MiB";
    if (n >= 1024) return fixed(n / 1024, 1) + " KiB";
    return fixed(n, 0) + " B";
}

// Collects the output within both limits, so the section helpers can add lines without counting
// them. Lines past the maximum are dropped silently.
class Lines {
public:
    Lines(std::size_t maxChars, std::size_t maxLines) : maxChars_(maxChars), maxLines_(maxLines) {}
    void add(std::string line) {
        if (out_.size() >= maxLines_) return;
        // The dots count towards the limit: with 86, a line of 100 characters keeps 83 and gains
        // three dots. A limit of 3 or less leaves just the dots.
        if (line.size() > maxChars_) line = line.substr(0, maxChars_ > 3 ? maxChars_ - 3 : 0) + "...";
        out_.push_back(std::move(line));
    }
    std::vector<std::string> take() { return std::move(out_); }

private:
    std::size_t maxChars_;
    std::size_t maxLines_;
    std::vector<std::string> out_;
};

void addSlot(Lines& lines, const char* title, const nlohmann::json& slot) {
    std::string provider = text(slot["provider"], "none");
    lines.add(std::string(title) + ": " + text(slot["state"]) + " " + fixed(slot["stateSeconds"].get<double>(), 1) +
              " s, serving " + text(slot["serving"], "none"));
    // The failure part is left out while there is no reason, unlike the provider and why, which
    // always show a word.
    lines.add("  chose " + provider + " (" + text(slot["why"], "no decision yet") + ")" +
              (slot["reason"].is_null() ? std::string() : ", last failure: " + text(slot["reason"])));
    const nlohmann::json& events = slot["events"];
    for (std::size_t i = 0; i < events.size() && i < kEventsPerSlot; ++i) {
        const nlohmann::json& e = events[i];
        lines.add("  f" + text(e["frame"]) + " " + fixed(e["time"].get<double>(), 2) + "s " + text(e["event"]) + " " +
                  text(e["source"]) + (e["argument"].is_null() ? std::string() : " " + text(e["argument"])));
    }
}

void addRequests(Lines& lines, const nlohmann::json& requests) {
    lines.add("Last requests:");
    // The default JSON object sorts its keys, so the kinds appear in alphabetical order, not in
    // the order they were added.
    for (const auto& [kind, r] : requests.items()) {
        if (r.is_null()) {
            lines.add("  " + kind + ": none yet");
            continue;
        }
        // In flight is tested first, so a request still under way is not reported by its status;
        // after that, status 0 reads as failed and any other value is shown as it is.
        const std::string status = r["inFlight"].get<bool>() ? std::string("in flight")
                                   : r["status"].get<long>() == 0 ? "failed"
                                                                  : text(r["status"]);
        lines.add("  " + kind + ": " + status + ", " + bytes(r["bytes"]) + ", " +
                  fixed(r["seconds"].get<double>(), 2) + " s");
        lines.add("    " + text(r["address"]) + (r["error"].is_null() ? std::string() : " " + text(r["error"])));
    }
}

// A missing list reads "none cached", while an empty one reads "0 cached, images 0 B, versions -".
void addAdList(Lines& lines, const char* title, const nlohmann::json& list) {
    if (list.is_null()) {
        lines.add(std::string("  ") + title + ": none cached");
        return;
    }
    std::string versions;
    for (const nlohmann::json& e : list["entries"]) versions += (versions.empty() ? "" : ",") + text(e["version"]);
    lines.add(std::string("  ") + title + ": " + text(list["count"]) + " cached, images " + bytes(list["imageBytes"]) +
              ", versions " + (versions.empty() ? "-" : versions));
}

void addHouse(Lines& lines, const nlohmann::json& house) {
    if (house.is_null()) {
        lines.add("House module: not built");
        return;
    }
    const nlohmann::json& apps = house["apps"];
    std::size_t iconBytes = 0;
    std::string versions;
    if (apps.is_array()) {
        for (const nlohmann::json& a : apps) {
            // The facts give icon sizes per app only, so the total is added up here; the ad lists
            // bring their own.
            iconBytes += a["iconBytes"].get<std::size_t>();
            versions += (versions.empty() ? "" : ",") + text(a["iconVersion"]);
        }
    }
    lines.add("House module:");
    lines.add(apps.is_null() ? std::string("  apps: none cached")
                             : "  apps: " + std::to_string(apps.size()) + " cached, icons " +
                                   bytes(nlohmann::json(iconBytes)) + ", versions " + (versions.empty() ? "-" : versions));
    addAdList(lines, "banners", house["banners"]);
    addAdList(lines, "interstitials", house["interstitials"]);
    const nlohmann::json& choice = house["lastLocalChoice"];
    // A choice can have been made without finding an ad, which reads "nothing"; the weights are
    // printed as a JSON array.
    lines.add(choice.is_null() ? std::string("  last local choice: none")
                               : "  last local choice: " + text(choice["slot"]) + " " + text(choice["ad"], "nothing") +
                                     ", weights " + choice["weights"].dump() + ", roll " + text(choice["roll"]));
}

void addNetwork(Lines& lines, const nlohmann::json& network) {
    if (network.is_null()) {
        lines.add("Network module: not built");
        return;
    }
    lines.add("Network module: requests this minute: interstitial " + text(network["interstitialRequests"]) + "/" +
              text(network["interstitialLimit"]) + ", rewarded " + text(network["rewardedRequests"]) + "/" +
              text(network["rewardedLimit"]));
    lines.add("  loads in flight " + text(network["loadsInFlight"]) + ", SDK behaviour " +
              text(network["behaviourFile"], "real SDK"));
}

}  // namespace

std::vector<std::string> inspectorLines(const nlohmann::json& facts, std::size_t maxChars, std::size_t maxLines) {
    Lines lines(maxChars, maxLines);
    lines.add("AD INSPECTOR (F2 closes)");
    // The return comes before any key is looked up, since null facts have no sections to read.
    if (facts.is_null()) {
        lines.add("The ad framework is not running (see the log).");
        return lines.take();
    }
    lines.add(std::string("Set-up ") + (facts["ready"].get<bool>() ? "done" : "running") + ", forced provider " +
              text(facts["forced"], "none"));
    addSlot(lines, "Banner", facts["banner"]);
    addSlot(lines, "Interstitial", facts["interstitial"]);
    addSlot(lines, "Rewarded", facts["rewarded"]);
    addRequests(lines, facts["requests"]);
    addHouse(lines, facts["house"]);
    addNetwork(lines, facts["network"]);
    return lines.take();
}

}  // namespace game
