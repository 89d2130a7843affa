/*
 * Composes the banner frames, interstitial slides and icon from a few shared pieces: a button, a
 * caption panel and a fitted title. The layouts fix positions and sizes, while the GameStyle
 * supplies the colours, the texts and the scene and motif drawing calls. Later calls paint over
 * earlier ones, so each picture goes from background to panels to text, and reordering calls
 * changes what is visible. Nothing is remembered between calls: a picture depends only on the
 * style and its frame or slide number, which also sets the phase handed to the scene and motif.
 */
#include "apps/orbel-ad-server/tools/AdLayouts.h"

#include <cmath>
#include <numbers>

namespace adart {
namespace {

constexpr Color kWhite{255, 255, 255};
constexpr Color kShade{0, 0, 0, 140};

// The interstitial's own "open" button is this green; the last slide points at it.
constexpr Color kGetGreen{0, 191, 84};

void button(ArtCanvas& c, Rect area, const std::string& label, Color color, int textSize) {
    // A pale plate 2 pixels larger on every side goes down first and remains visible as the
    // button's rim.
    c.fillRoundedRect({area.x - 2, area.y - 2, area.w + 4, area.h + 4}, area.h * 0.3f, {255, 255, 255, 220},
                      {255, 255, 255, 120});
    c.fillRoundedRect(area, area.h * 0.28f, mix(color, kWhite, 0.25f), mix(color, {0, 0, 0}, 0.3f));
    const int size = c.fittingSize(label, textSize, area.w - 16);
    // Centres the label vertically by taking a line as 1.2 times the text size: size 28 in a
    // button 64 high starts 15.2 below its top.
    c.textWithShadow(label, {area.x + area.w / 2, area.y + (area.h - static_cast<float>(size) * 1.2f) / 2}, size, kWhite,
                     Align::Center);
}

void caption(ArtCanvas& c, Rect panel, const std::string& text, int size) {
    c.fillRoundedRect(panel, 16, {0, 0, 0, 150}, {0, 0, 0, 190});
    const std::vector<std::string> lines = c.wrap(text, size, panel.w - 30);
    const float lineHeight = static_cast<float>(size) * 1.25f;
    // Centres the block of lines in the panel. Two lines of size 26 take 65 of a 110 high panel,
    // so the first starts 22.5 down. Text is not shrunk to fit: with more lines than the panel
    // holds, the offset turns negative and they spill out evenly above and below.
    float y = panel.y + (panel.h - lineHeight * static_cast<float>(lines.size())) / 2;
    for (const std::string& line : lines) {
        c.textWithShadow(line, {panel.x + panel.w / 2, y}, size, kWhite, Align::Center);
        y += lineHeight;
    }
}

void slideTitle(ArtCanvas& c, const GameStyle& style, float y, int size) {
    const int fitted = c.fittingSize(style.title, size, kSlideWidth - 40);
    c.textWithShadow(style.title, {kSlideWidth / 2.0f, y}, fitted, kWhite, Align::Center);
}

void titleSlide(ArtCanvas& c, const GameStyle& style) {
    style.scene(c, {0, 0, kSlideWidth, kSlideHeight}, 0.15f);
    // Both ends have the same colour and only the opacity falls to zero, so the title gets a solid
    // backing that melts into the scene without a visible edge.
    c.verticalGradient({0, 0, kSlideWidth, 330}, style.top, style.top.withAlpha(0));
    slideTitle(c, style, 36, 50);
    c.text("by Orbel Games", {kSlideWidth / 2.0f, 104}, 18, style.highlight, Align::Center);
    c.glow({200, 260}, 150, {255, 255, 255, 120});
    c.fillCircle({200, 260}, 100, style.accentDark.withAlpha(200));
    style.motif(c, {200, 260}, 180, 0);
    caption(c, {30, 470, 340, 90}, style.tagline, 24);
}

void sceneSlide(ArtCanvas& c, const GameStyle& style, float phase, const std::string& text) {
    style.scene(c, {0, 0, kSlideWidth, kSlideHeight}, phase);
    caption(c, {24, 460, 352, 110}, text, 26);
}

// Cards start at 130, 280 and 430, so a third one ends at 560 on the 600 high slide; a fourth
// would run off the bottom.
void featureSlide(ArtCanvas& c, const GameStyle& style) {
    c.verticalGradient({0, 0, kSlideWidth, kSlideHeight}, style.top, style.bottom);
    slideTitle(c, style, 40, 40);
    float y = 130;
    for (std::size_t i = 0; i < style.features.size(); ++i) {
        c.fillRoundedRect({20, y, 360, 130}, 18, {255, 255, 255, 40}, {255, 255, 255, 18});
        c.fillCircle({74, y + 65}, 42, style.accentDark.withAlpha(220));
        style.motif(c, {74, y + 65}, 76, static_cast<float>(i) / 3);
        const std::vector<std::string> lines = c.wrap(style.features[i], 22, 236);
        // 14 is half the line step of 28, which centres the lines on the card: two lines start 28
        // above its middle.
        float lineY = y + 65 - static_cast<float>(lines.size()) * 14;
        for (const std::string& line : lines) {
            c.textWithShadow(line, {130, lineY}, 22, kWhite);
            lineY += 28;
        }
        y += 150;
    }
}

void callToActionSlide(ArtCanvas& c, const GameStyle& style) {
    style.scene(c, {0, 0, kSlideWidth, kSlideHeight}, 0.9f);
    // Dims only the scene, because everything after it is drawn on top at full strength.
    c.fillRect({0, 0, kSlideWidth, kSlideHeight}, kShade);
    slideTitle(c, style, 40, 44);
    c.glow({200, 220}, 140, style.highlight.withAlpha(140));
    style.motif(c, {200, 220}, 190, 0.5f);
    c.textWithShadow("Free to play", {200, 350}, 40, kWhite, Align::Center);
    const std::vector<std::string> lines = c.wrap("Tap the green button to get it now", 22, 330);
    float y = 410;
    for (const std::string& line : lines) {
        c.text(line, {200, y}, 22, style.highlight, Align::Center);
        y += 28;
    }
    button(c, {80, 490, 240, 64}, "GET IT FREE", kGetGreen, 28);
}

}  // namespace

void drawBannerFrame(ArtCanvas& c, const GameStyle& style, int frame) {
    // Runs from 0 to 15/16 and never reaches 1, as that would repeat frame 0 when the animation
    // loops.
    const float phase = static_cast<float>(frame) / kBannerFrames;
    const Rect whole{0, 0, kBannerWidth, kBannerHeight};
    style.scene(c, whole, phase);
    c.fillRoundedRect({100, 8, 420, 84}, 16, {0, 0, 0, 120}, {0, 0, 0, 160});

    const Rect badge{10, 8, 84, 84};
    c.fillRoundedRect({badge.x - 2, badge.y - 2, badge.w + 4, badge.h + 4}, 20, {255, 255, 255, 200}, {255, 255, 255, 90});
    c.fillRoundedRect(badge, 18, style.accent, style.accentDark);
    // Keeps the motif inside the badge; the clip has to be lifted before the title, which lies
    // outside it.
    c.clip(badge);
    style.motif(c, {badge.x + badge.w / 2, badge.y + badge.h / 2}, 74, phase);
    c.clearClip();

    c.textWithShadow(style.title, {116, 12}, c.fittingSize(style.title, 38, 390), kWhite);
    // Frames 0 to 7 show the tagline and 8 to 15 the pitch, each fitted separately since their
    // lengths differ.
    const std::string& line = frame < kBannerFrames / 2 ? style.tagline : style.pitch;
    c.text(line, {118, 62}, c.fittingSize(line, 19, 390), style.highlight);

    // Two full swings per loop between 0.95 and 1.05, so the last frame leads smoothly into the
    // first: frame 2 is the largest, frame 6 the smallest.
    const float pulse = 1 + 0.05f * std::sin(phase * 4 * std::numbers::pi_v<float>);
    // Scales about the fixed centre (612, 50). At 1.05 the button spans 533.25 to 690.75, still
    // clear of the title panel ending at 520 and of the banner's edge at 700.
    const Rect cta{612 - 75 * pulse, 50 - 26 * pulse, 150 * pulse, 52 * pulse};
    button(c, cta, "PLAY FREE", style.accent, 20);
    // A glint sweeps over the button late in the loop.
    constexpr int kGlintStart = 10;
    constexpr int kGlintFrames = 4;
    if (frame >= kGlintStart && frame < kGlintStart + kGlintFrames) {
        // Dividing by one less than the frame count puts the glint at 0, 1/3, 2/3 and all of the
        // button's width in frames 10 to 13. The clip cuts off the slanted ends that reach past
        // the button.
        const float x = cta.x + cta.w * static_cast<float>(frame - kGlintStart) / (kGlintFrames - 1);
        c.clip(cta);
        c.fillPolygon({{x - 10, cta.y + cta.h}, {x + 8, cta.y}, {x + 26, cta.y}, {x + 8, cta.y + cta.h}}, {255, 255, 255, 110});
        c.clearClip();
    }
}

// Needs at least three features in the style, since they are indexed unchecked. Any number outside
// 0 to 4 gives the call to action.
void drawSlide(ArtCanvas& c, const GameStyle& style, int slide) {
    switch (slide) {
        case 0: titleSlide(c, style); break;
        case 1: sceneSlide(c, style, 0.3f, style.features[0]); break;
        case 2: sceneSlide(c, style, 0.6f, style.features[1]); break;
        case 3: featureSlide(c, style); break;
        case 4: sceneSlide(c, style, 0.8f, style.features[2]); break;
        default: callToActionSlide(c, style); break;
    }
}

void drawIcon(ArtCanvas& c, const GameStyle& style) {
    const Rect tile{4, 4, kIconSize - 8, kIconSize - 8};
    c.fillRoundedRect(tile, 26, style.accent, style.accentDark);
    c.clip(tile);
    c.glow({64, 64}, 60, {255, 255, 255, 70});
    style.motif(c, {64, 66}, 104, 0);
    c.clearClip();
    // The gloss comes last, over the motif, and fades to nothing at its lower edge.
    c.fillRoundedRect({10, 8, kIconSize - 20, 40}, 20, {255, 255, 255, 60}, {255, 255, 255, 0});
}

}  // namespace adart
