#pragma once
// The overlay's text: the inspector's facts (InspectorFacts) as short lines, at most
// `maxChars` characters each, at most `maxLines` lines. Per slot the newest few events only;
// the dump carries all twenty.
#include <cstddef>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace game {

std::vector<std::string> inspectorLines(const nlohmann::json& facts, std::size_t maxChars, std::size_t maxLines);

}  // namespace game
