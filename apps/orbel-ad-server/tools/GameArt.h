#pragma once
// The look of each of the maker's games in its house ads: colours, texts, a motif (the
// game's emblem, drawn at any size) and a scene (a glimpse of play filling a rectangle).
// `phase` in [0, 1) animates both; phase 0 is the resting picture.
#include <array>
#include <string>
#include <vector>

#include "apps/orbel-ad-server/tools/ArtCanvas.h"

namespace adart {

struct GameStyle {
    std::string adId;  // names the image files: banner-<adId>.png, ...
    std::string title;
    std::string tagline;  // first half of the banner animation
    std::string pitch;    // second half
    std::array<std::string, 3> features;
    Color top;     // background gradient
    Color bottom;
    Color accent;  // badge and button
    Color accentDark;
    Color highlight;  // secondary text
    void (*motif)(ArtCanvas& canvas, Point centre, float size, float phase);
    void (*scene)(ArtCanvas& canvas, Rect area, float phase);
};

const std::vector<GameStyle>& gameStyles();

// Deterministic pseudo-random value in [0, 1) for scattering scene details.
float scatter(unsigned index);

}  // namespace adart
