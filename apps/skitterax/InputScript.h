#pragma once
// A headless run's input script: a JSON array of entries
//   {"frame": F, "touches": [{"id": 0, "phase": "began|moved|stationary|ended", "x": px, "y": py}],
//    "keys": ["Space"]}
//   {"frame": F, "call": "startGame"}            presses the button with that action
//   {"frame": F, "screen": [W, H]}               the screen becomes W × H pixels from frame F
//                                                 on (a rotation or a resize), 0..8192 each
// Touches are stateful: a finger that began stays down (reported as stationary, at its last
// position) on later frames until an entry ends it, so a script lists only changes.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Input.h"

namespace app {

class InputScript {
public:
    struct Entry {
        std::vector<engine::Touch> touches;
        std::vector<std::string> keys;
        std::vector<std::string> calls;
        std::optional<std::pair<int, int>> screen;
    };

    // Parses the script text; nothing (and `error` naming the entry by its index) when
    // malformed or nested deeper than any script needs.
    static std::optional<InputScript> parse(const std::string& text, std::string& error);

    // The snapshot for `frame` (1-based), carrying held fingers over from earlier frames.
    engine::InputSnapshot snapshot(std::uint64_t frame);
    // Button actions to press at `frame`.
    const std::vector<std::string>& calls(std::uint64_t frame) const;
    // The screen size that takes effect at `frame`, when the script changes it there.
    std::optional<std::pair<int, int>> screen(std::uint64_t frame) const;

private:
    std::map<std::uint64_t, Entry> entries_;
    std::map<int, engine::Vec2> held_;
    std::vector<std::string> none_;
};

}  // namespace app
