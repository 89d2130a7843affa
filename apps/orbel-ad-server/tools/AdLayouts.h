#pragma once
// The three pictures every game gets in the catalogue, laid out for the views that show
// them: a 700x100 banner (still picture, and the frames of its animation sheet), 400x600
// interstitial slides, and a 128x128 app icon.
#include "apps/orbel-ad-server/tools/ArtCanvas.h"
#include "apps/orbel-ad-server/tools/GameArt.h"

namespace adart {

inline constexpr int kBannerWidth = 700;
inline constexpr int kBannerHeight = 100;
inline constexpr int kBannerFrames = 16;  // a 4 x 4 sheet
inline constexpr int kSlideWidth = 400;
inline constexpr int kSlideHeight = 600;
inline constexpr int kSlides = 6;  // a 3 x 2 sheet
inline constexpr int kIconSize = 128;

// Frame 0 is also the banner's still picture, so the animation starts where the still ends.
void drawBannerFrame(ArtCanvas& canvas, const GameStyle& style, int frame);
void drawSlide(ArtCanvas& canvas, const GameStyle& style, int slide);
void drawIcon(ArtCanvas& canvas, const GameStyle& style);

}  // namespace adart
