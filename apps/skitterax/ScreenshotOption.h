#pragma once
// The "--screenshot FRAME:file.png" option of the game and of orbel-adview.
#include <cstdint>
#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace app {

// Adds the frame and path of `text` to `shots`; false when it is not FRAME:file.
inline bool addScreenshot(const std::string& text, std::vector<std::pair<std::uint64_t, std::string>>& shots) {
    const auto colon = text.find(':');
    if (colon == std::string::npos || colon + 1 == text.size()) return false;
    try {
        shots.emplace_back(std::stoull(text.substr(0, colon)), text.substr(colon + 1));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace app
