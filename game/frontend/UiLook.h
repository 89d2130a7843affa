#pragma once
// The game's one palette and one reference screen. Every UI layer of the game is laid out
// in units of a 1080 × 1920 portrait screen; the cameras clear to the backdrop colour and
// the full-screen views paint it, so a view and the playfield behind it meet without a seam.
#include "engine/Math.h"

namespace engine {
class Object;
}

namespace game::look {

inline constexpr engine::Vec2 referenceScreen{1080, 1920};

inline constexpr engine::Color backdrop{0.04f, 0.04f, 0.09f, 1};
inline constexpr engine::Color shade{0, 0, 0, 0.6f};            // dims what a modal panel covers
inline constexpr engine::Color panel{0.08f, 0.09f, 0.18f, 0.96f};  // the title's and game's panels
inline constexpr engine::Color promotionPanel{0.12f, 0.13f, 0.22f, 1};
inline constexpr engine::Color text{1, 1, 1, 1};
inline constexpr engine::Color hint{1, 1, 1, 0.85f};
inline constexpr engine::Color caption{0.7f, 0.75f, 0.9f, 1};
inline constexpr engine::Color gold{1, 0.85f, 0.3f, 1};  // titles, the best score, the lives message
inline constexpr engine::Color accept{0.2f, 0.62f, 0.3f, 1};
inline constexpr engine::Color quiet{0.3f, 0.31f, 0.4f, 1};
inline constexpr engine::Color action{0.28f, 0.36f, 0.62f, 1};
inline constexpr engine::Color shipButton{0.22f, 0.25f, 0.38f, 1};

// Gives `layer` a scaler to the reference screen that weighs width and height alike (the
// geometric mean of the two ratios), so narrower phones keep nearly 1000 units across and a
// landscape screen is not blown up by its width.
void scaleToReferenceScreen(engine::Object& layer);

}  // namespace game::look
