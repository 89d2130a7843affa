#pragma once
// A headless run's input script: a JSON array of entries
//   {"frame": F, "touches": [{"id": 0, "phase": "began|moved|stationary|ended", "x": px, "y": py}]}
//   {"frame": F, "keys": ["Left", "Space"]}      the keys held from frame F on ([] releases all)
//   {"frame": F, "pad": {"buttons": ["A"], "stick": [-1, 0]}}
//                                                 the pad's buttons and left stick from F on
//   {"frame": F, "focus": false}                 the window loses the focus at F
//   {"frame": F, "call": "startGame"}            presses the button with that action
//   {"frame": F, "screen": [W, H]}               the screen becomes W × H pixels from frame F
//                                                 on (a rotation or a resize), 0..8192 each
//   {"frame": F, "await": "/ads/interstitial", "not": null}
//   {"frame": F, "await": "/controller/hit", "equals": 3}
//                                                 holds the script at F (the game's frames go
//                                                 on, fingers stay down) until the dump state
//                                                 at that JSON pointer equals (or no longer
//                                                 equals) the value; a missing value is null
// Touches, keys and the pad are stateful: a finger that began stays down (reported as
// stationary, at its last position) on later frames until an entry ends it, and keys and pad
// stay as the last entry set them, so a script lists only changes.
// Frames are the script's own: they count the game's frames until an await holds them, and
// count on from where it held once it is over (without awaits both are the same).
#include <cstddef>
#include <cstdint>
#include <istream>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/input/Input.h"

namespace app {

class InputScript {
public:
    // A condition on the game's observable state that holds the script until it is met.
    struct Await {
        nlohmann::json::json_pointer path;
        nlohmann::json value;
        bool equal = true;  // met when the state equals `value`; false: when it differs

        bool met(const nlohmann::json& state) const;
        std::string describe() const;
    };

    struct Entry {
        std::vector<engine::Touch> touches;
        std::optional<std::vector<std::string>> keys;
        std::optional<engine::PadState> pad;
        bool focusLost = false;
        std::vector<std::string> calls;
        std::optional<std::pair<int, int>> screen;
        std::optional<Await> await;
    };

    // Larger scripts are refused (a 15-million-frame run's script is about 25 MB).
    static constexpr std::size_t kMaxScriptBytes = std::size_t{256} << 20;

    // Parses the script text; nothing when malformed or nested deeper than any script needs,
    // with `error` saying where (line and column; for an entry, where it starts, and its
    // index) and what.
    static std::optional<InputScript> parse(std::istream& in, std::string& error);
    static std::optional<InputScript> parse(const std::string& text, std::string& error);
    // Reads the script at `path`, a regular file or a pipe, with `error` naming it when it
    // cannot be opened or read, holds more than `maxBytes`, or does not parse.
    static std::optional<InputScript> read(const std::string& path, std::string& error,
                                           std::size_t maxBytes = kMaxScriptBytes);

    // The snapshot for `frame` (1-based), carrying held fingers over from earlier frames.
    engine::InputSnapshot snapshot(std::uint64_t frame);
    // The fingers held down, unmoved: the input of a frame the script is held at.
    engine::InputSnapshot held() const;
    // Button actions to press at `frame`.
    const std::vector<std::string>& calls(std::uint64_t frame) const;
    // The screen size that takes effect at `frame`, when the script changes it there.
    std::optional<std::pair<int, int>> screen(std::uint64_t frame) const;
    // The condition that holds the script at `frame`, if that frame has one.
    const Await* await(std::uint64_t frame) const;

private:
    // `place`: "line L, column C" where the entry starts.
    bool addEntry(const nlohmann::json& e, std::size_t index, const std::string& place, std::string& error);

    std::map<std::uint64_t, Entry> entries_;
    std::map<int, engine::Vec2> held_;
    std::vector<std::string> heldKeys_;
    engine::PadState pad_;
    std::vector<std::string> none_;
};

}  // namespace app
