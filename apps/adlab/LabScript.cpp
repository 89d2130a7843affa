/*
 * Reads a bench script into steps grouped by frame. LabScript::parse checks the array's entries in
 * turn and gives up at the first bad one, so a caller gets a whole script or none. The steps are
 * then fetched frame by frame, and a frame without steps yields an empty list.
 */
#include "apps/adlab/LabScript.h"

#include <nlohmann/json.hpp>

#include "apps/common/JsonPlace.h"
#include "platform/files/JsonParse.h"

namespace adlab {
namespace {

constexpr int kMaxScreen = 8192;

// One step, or an error text naming the offending field.
std::optional<LabStep> parseStep(const nlohmann::json& entry, std::uint64_t& frame, std::string& error) {
    if (!entry.is_object()) {
        error = "is not an object";
        return std::nullopt;
    }
    const auto f = entry.find("frame");
    // The unsigned test refuses -1, 1.5 and "3" alike; zero is refused apart because frames count
    // from 1.
    if (f == entry.end() || !f->is_number_unsigned() || f->get<std::uint64_t>() == 0) {
        error = "\"frame\" must be a whole number from 1";
        return std::nullopt;
    }
    frame = f->get<std::uint64_t>();
    LabStep step;
    // Counts the fields besides "frame": {"frame": 3} gives 0 and a step with both "press" and
    // "await" gives 2, and both are refused after the loop.
    int kinds = 0;
    for (const auto& [key, value] : entry.items()) {
        if (key == "frame") continue;
        ++kinds;
        if (key == "press" || key == "behaviour" || key == "await") {
            if (!value.is_string() || value.get<std::string>().empty()) {
                error = "\"" + key + "\" must be a non-empty string";
                return std::nullopt;
            }
            step.kind = key == "press"       ? LabStep::Kind::Press
                        : key == "behaviour" ? LabStep::Kind::Behaviour
                                             : LabStep::Kind::Await;
            step.text = value.get<std::string>();
        } else if (key == "screen") {
            const bool pair = value.is_array() && value.size() == 2 && value[0].is_number_integer() &&
                              value[1].is_number_integer();
            // A value of the wrong shape becomes 0 x 0, which the range test below refuses, so one
            // message covers both mistakes.
            const int w = pair ? value[0].get<int>() : 0;
            const int h = pair ? value[1].get<int>() : 0;
            if (w < 1 || h < 1 || w > kMaxScreen || h > kMaxScreen) {
                error = "\"screen\" must be [W, H] with each in 1..8192";
                return std::nullopt;
            }
            step.kind = LabStep::Kind::Screen;
            step.screen = {w, h};
        } else {
            error = "unknown field \"" + key + "\"";
            return std::nullopt;
        }
    }
    if (kinds != 1) {
        error = "needs exactly one of \"press\", \"screen\", \"behaviour\", \"await\"";
        return std::nullopt;
    }
    return step;
}

}  // namespace

std::optional<LabScript> LabScript::parse(const std::string& text, std::string& error) {
    std::string notJson;
    const std::optional<nlohmann::json> parsed = platform::parseJson(text, notJson);
    if (!parsed || !parsed->is_array()) {
        error = "the script is not a JSON array" + (parsed ? "" : " (" + notJson + ")");
        return std::nullopt;
    }
    const nlohmann::json& doc = *parsed;
    // The parsed document does not tell where its elements stood in the text, so their offsets are
    // taken from the text itself, in the same order as the elements.
    const std::vector<std::size_t> offsets = app::arrayElementOffsets(text);
    LabScript script;
    for (std::size_t i = 0; i < doc.size(); ++i) {
        std::uint64_t frame = 0;
        std::string why;
        std::optional<LabStep> step = parseStep(doc[i], frame, why);
        if (!step) {
            // Without an offset for this element the message still gives the step's index, counted
            // from 0.
            const std::string place = i < offsets.size() ? app::textPlace(text, offsets[i]) + ": " : "";
            error = place + "script step " + std::to_string(i) + ": " + why;
            return std::nullopt;
        }
        // Entries need not be sorted by frame. Steps written for frames 5, 2, 5 put the first and
        // third under frame 5, in that order.
        script.entries_[frame].push_back(std::move(*step));
    }
    return script;
}

const std::vector<LabStep>& LabScript::steps(std::uint64_t frame) const {
    const auto it = entries_.find(frame);
    // The empty list is a member because a reference is returned; either result is valid only
    // while this script lives and is not changed.
    return it != entries_.end() ? it->second : none_;
}

}  // namespace adlab
