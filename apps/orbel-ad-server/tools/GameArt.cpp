/*
 * Paints the artwork of six games through ArtCanvas: for each a compact motif around a centre
 * point and a full scene filling a rectangle, both at a given animation phase. No drawing state is
 * kept between calls. Movement comes from the phase, while irregular placement comes from
 * scatter(), which gives the same value for the same index, so stars, towers and rocks keep their
 * look from frame to frame. Within a function, shapes are painted back to front. Scenes set no
 * clip, and several draw past their area, so a caller that needs clean edges has to clip first.
 * gameStyles() ties the functions to each game's texts and colours.
 */
#include "apps/orbel-ad-server/tools/GameArt.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace adart {
namespace {

constexpr float kTau = 2 * std::numbers::pi_v<float>;

constexpr Color kWhite{255, 255, 255};
constexpr Color kBlack{0, 0, 0};

// One full swing per unit of phase, whereas offset is in radians: wave(0.25) is 1, and an offset
// of pi flips the sign.
float wave(float phase, float offset = 0) { return std::sin(kTau * phase + offset); }

// The angle is in radians, with 0 pointing right and growing clockwise on screen because y runs
// downwards.
Point around(Point centre, float radius, float angle) {
    return {centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)};
}

// Scene elements are laid out on a grid of cells about this many pixels wide.
int cellsAcross(Rect area, float cell) { return std::max(1, static_cast<int>(area.w / cell)); }

// --- Skitterax: a crawler winding down over hedges, the ship firing up at it. ---

void crawlerSegment(ArtCanvas& c, Point at, float radius, bool head) {
    // The second disc covers 84 percent of this one, leaving the dark edge as an outline.
    c.fillCircle(at, radius, {24, 84, 40});
    c.fillCircle(at, radius * 0.84f, head ? Color{170, 245, 110} : Color{116, 220, 92});
    c.fillCircle({at.x - radius * 0.3f, at.y - radius * 0.3f}, radius * 0.3f, {220, 255, 190, 150});
    if (!head) return;
    // The head faces right, the way the crawler travels; side -1 is the upper half of the face and
    // 1 the lower.
    for (float side : {-1.0f, 1.0f}) {
        const Point eye{at.x + radius * 0.35f, at.y + side * radius * 0.35f};
        c.fillCircle(eye, radius * 0.26f, kWhite);
        c.fillCircle({eye.x + radius * 0.08f, eye.y}, radius * 0.13f, kBlack);
        c.line({at.x + radius * 0.6f, at.y + side * radius * 0.5f},
               {at.x + radius * 1.35f, at.y + side * radius * 0.9f}, radius * 0.12f, {24, 84, 40});
    }
}

void crawler(ArtCanvas& c, Point head, float radius, int segments, float phase) {
    // Runs from tail to head so that each segment overlaps the one behind it and the head ends up
    // on top.
    for (int i = segments - 1; i >= 0; --i) {
        // Centres are 1.7 radii apart, less than the two radii of touching discs, so the body has
        // no gaps.
        const float x = head.x - static_cast<float>(i) * radius * 1.7f;
        // Each segment lags the one before by 0.9 radians, which makes the bend travel along the
        // body instead of moving it as a whole.
        const float y = head.y + wave(phase, static_cast<float>(i) * 0.9f) * radius * 0.55f;
        crawlerSegment(c, {x, y}, i == 0 ? radius * 1.15f : radius, i == 0);
    }
}

// `nose` is the upper tip and the hull extends downwards by `size`, so callers place the ship by
// its top, not its middle.
void ship(ArtCanvas& c, Point nose, float size) {
    c.glow({nose.x, nose.y + size * 0.9f}, size * 0.9f, {90, 220, 255, 110});
    c.fillPolygon({nose, {nose.x + size * 0.55f, nose.y + size}, {nose.x - size * 0.55f, nose.y + size}},
                  {70, 200, 250});
    c.fillPolygon({{nose.x, nose.y + size * 0.3f}, {nose.x + size * 0.2f, nose.y + size * 0.75f},
                   {nose.x - size * 0.2f, nose.y + size * 0.75f}},
                  {230, 250, 255});
}

void hedge(ArtCanvas& c, Point centre, float size, Color color) {
    c.fillRoundedRect({centre.x - size / 2, centre.y - size / 2, size, size}, size * 0.3f, color,
                      mix(color, kBlack, 0.45f));
    c.fillCircle({centre.x - size * 0.15f, centre.y - size * 0.15f}, size * 0.12f, {255, 255, 255, 90});
}

void skitteraxMotif(ArtCanvas& c, Point centre, float size, float phase) {
    // Four segments spaced 0.17 of the size reach back 0.51 from the head, so the body spans
    // roughly -0.21 to 0.3 around the centre.
    crawler(c, {centre.x + size * 0.3f, centre.y - size * 0.15f}, size * 0.1f, 4, phase);
    c.line({centre.x, centre.y + size * 0.18f}, {centre.x, centre.y + size * 0.05f}, size * 0.035f, {255, 240, 120});
    ship(c, {centre.x, centre.y + size * 0.2f}, size * 0.24f);
}

void skitteraxScene(ArtCanvas& c, Rect area, float phase) {
    c.verticalGradient(area, {14, 8, 40}, {60, 18, 96});
    for (unsigned i = 0; i < 60; ++i) {
        // Position, radius and alpha read index blocks 100 apart; with 60 stars the blocks do not
        // overlap, so the four values stay unrelated. Alpha runs from 80 to just under 200.
        c.fillCircle({area.x + scatter(i) * area.w, area.y + scatter(i + 100) * area.h}, 0.6f + scatter(i + 200),
                     {255, 255, 255, static_cast<std::uint8_t>(80 + 120 * scatter(i + 300))});
    }
    // Hedges, crawler and ship are all sized from this cell, a quarter of the height but at most
    // 60 pixels, so tall areas do not blow them up.
    const float cell = std::min(area.h / 4, 60.0f);
    const int across = cellsAcross(area, cell);
    const Color hedgeColors[] = {{236, 70, 160}, {255, 140, 60}, {250, 90, 110}};
    for (int i = 0; i < across * 3; ++i) {
        const auto n = static_cast<unsigned>(i);
        // Keeps a little over a third of the grid places. The choice depends only on the index, so
        // hedges do not flicker between frames.
        if (scatter(n + 400) > 0.38f) continue;
        // i % across is the column and i / across the row, with rows 22 percent of the height
        // apart starting at 20 percent.
        const Point at{area.x + (static_cast<float>(i % across) + 0.5f) * area.w / static_cast<float>(across),
                       area.y + area.h * (0.2f + 0.22f * static_cast<float>(i / across)) + cell * 0.2f};
        hedge(c, at, cell * 0.45f, hedgeColors[n % 3]);
    }
    const float radius = cell * 0.24f;
    // The head crosses from 30 to 80 percent of the width while the doubled phase makes the body
    // sway twice.
    crawler(c, {area.x + area.w * (0.3f + 0.5f * phase), area.y + area.h * 0.3f}, radius, 7, phase * 2);
    const Point nose{area.x + area.w * (0.6f - 0.25f * phase), area.y + area.h - cell * 0.9f};
    for (int shot = 1; shot <= 3; ++shot) {
        const float y = nose.y - cell * (0.5f + 0.9f * static_cast<float>(shot)) + cell * 0.9f * std::fmod(phase * 4, 1.0f);
        c.line({nose.x, y}, {nose.x, y - cell * 0.3f}, cell * 0.07f, {255, 240, 120});
    }
    ship(c, nose, cell * 0.7f);
}

// --- Zapbloom: a board of blooms, lightning chaining through matches. ---

void bloom(ArtCanvas& c, Point centre, float size, float phase, Color petal) {
    // One unit of phase turns the flower by one petal, 60 degrees.
    const float turn = phase * kTau / 6;
    for (int i = 0; i < 6; ++i) {
        const Color shade = i % 2 == 0 ? petal : mix(petal, kWhite, 0.3f);
        // Petals centred at 0.24 with radius 0.2 reach 0.44 of the size, so the flower stays just
        // inside a square of that size.
        c.fillCircle(around(centre, size * 0.24f, turn + kTau * static_cast<float>(i) / 6), size * 0.2f, shade);
    }
    c.fillCircle(centre, size * 0.17f, {255, 214, 70});
    c.fillCircle({centre.x - size * 0.05f, centre.y - size * 0.05f}, size * 0.06f, {255, 250, 200});
}

// A zigzag: a slanted upper bar and a lower spike that overlap in the middle.
void bolt(ArtCanvas& c, Point top, float size, Color color) {
    // `top` is the upper end, not the middle: the bolt goes down by `size` and sideways from -0.25
    // to 0.4 of it.
    const float x = top.x, y = top.y;
    c.glow({x, y + size * 0.5f}, size * 0.7f, color.withAlpha(90));
    c.fillPolygon({{x + size * 0.05f, y}, {x + size * 0.4f, y}, {x + size * 0.15f, y + size * 0.48f},
                   {x - size * 0.2f, y + size * 0.48f}},
                  color);
    c.fillPolygon({{x - size * 0.05f, y + size * 0.42f}, {x + size * 0.35f, y + size * 0.42f}, {x - size * 0.25f, y + size}},
                  color);
}

void zapbloomMotif(ArtCanvas& c, Point centre, float size, float phase) {
    bloom(c, {centre.x - size * 0.08f, centre.y + size * 0.05f}, size * 0.85f, phase, {255, 110, 170});
    bolt(c, {centre.x + size * 0.3f, centre.y - size * 0.42f}, size * 0.42f, {255, 240, 90});
}

void zapbloomScene(ArtCanvas& c, Rect area, float phase) {
    c.verticalGradient(area, {10, 70, 80}, {20, 120, 110});
    const float cell = std::min(area.h / 2.2f, 64.0f);
    const int across = cellsAcross(area, cell);
    const int down = std::max(1, static_cast<int>(area.h / cell));
    // Stretches the cells so that whole tiles fill the area exactly. An area of 200 by 140 has a
    // cell of 63.6, giving 3 columns and 2 rows of 66.7 by 70.
    const float w = area.w / static_cast<float>(across), h = area.h / static_cast<float>(down);
    const Color petals[] = {{255, 110, 170}, {170, 120, 255}, {255, 160, 70}, {110, 200, 255}};
    for (int row = 0; row < down; ++row) {
        for (int col = 0; col < across; ++col) {
            const auto n = static_cast<unsigned>(row * across + col);
            const Rect tile{area.x + static_cast<float>(col) * w + 3, area.y + static_cast<float>(row) * h + 3, w - 6, h - 6};
            c.fillRoundedRect(tile, 8, {16, 96, 100, 230}, {8, 60, 66, 230});
            const float size = std::min(tile.w, tile.h) * 0.8f;
            // The scattered start angle keeps neighbouring blooms from turning in step. The petal
            // index runs 3, 2, 1, 0 and repeats as n grows.
            bloom(c, {tile.x + tile.w / 2, tile.y + tile.h / 2}, size, phase + scatter(n), petals[(n * 7 + 3) % 4]);
        }
    }
    const float x = area.x + area.w * (0.15f + 0.7f * phase);
    // Painted last so that it passes over the tiles, sweeping from 15 to 85 percent of the width.
    // The second limit keeps it in proportion to the tiles in tall areas.
    bolt(c, {x, area.y + area.h * 0.05f}, std::min(area.h * 0.9f, cell * 2.5f), {255, 245, 120});
}

// --- Cobalt Kites: kites on the wind over green hills. ---

void kite(ArtCanvas& c, Point centre, float size, float phase, Color left, Color right) {
    // The body reaches from 0.42 above the centre to 0.34 below, and the tail adds six steps of
    // 0.11, so a whole kite hangs down one full size below its centre.
    const Point top{centre.x, centre.y - size * 0.42f}, bottom{centre.x, centre.y + size * 0.34f},
        west{centre.x - size * 0.28f, centre.y - size * 0.1f}, east{centre.x + size * 0.28f, centre.y - size * 0.1f};
    Point tail = bottom;
    for (int i = 1; i <= 6; ++i) {
        // Every joint swings equally far but 0.9 radians later than the one above, so the tail
        // ripples.
        const Point next{bottom.x + wave(phase, static_cast<float>(i) * 0.9f) * size * 0.12f,
                         bottom.y + static_cast<float>(i) * size * 0.11f};
        c.line(tail, next, size * 0.025f, {40, 40, 60});
        const Color bow = i % 2 == 0 ? left : right;
        // Two triangles meet at the joint to form the bow; their colours alternate down the tail,
        // starting with `right`.
        c.fillPolygon({{next.x - size * 0.06f, next.y - size * 0.03f}, {next.x, next.y}, {next.x - size * 0.06f, next.y + size * 0.03f}}, bow);
        c.fillPolygon({{next.x + size * 0.06f, next.y - size * 0.03f}, {next.x + size * 0.06f, next.y + size * 0.03f}, {next.x, next.y}}, bow);
        tail = next;
    }
    // The halves share the edge from top to bottom, which the spar drawn afterwards covers.
    c.fillPolygon({top, bottom, west}, left);
    c.fillPolygon({top, east, bottom}, right);
    c.line(top, bottom, size * 0.02f, {30, 30, 50, 200});
    c.line(west, east, size * 0.02f, {30, 30, 50, 200});
}

void cloud(ArtCanvas& c, Point centre, float size) {
    const Color white{255, 255, 255, 220};
    c.fillCircle({centre.x - size * 0.3f, centre.y + size * 0.05f}, size * 0.22f, white);
    c.fillCircle({centre.x + size * 0.3f, centre.y + size * 0.08f}, size * 0.2f, white);
    c.fillCircle(centre, size * 0.32f, white);
}

void cobaltKitesMotif(ArtCanvas& c, Point centre, float size, float phase) {
    cloud(c, {centre.x - size * 0.22f, centre.y + size * 0.28f}, size * 0.4f);
    kite(c, {centre.x + size * 0.05f, centre.y - size * 0.08f}, size * 0.8f, phase, {255, 200, 60}, {240, 80, 70});
}

void cobaltKitesScene(ArtCanvas& c, Rect area, float phase) {
    c.verticalGradient(area, {40, 110, 210}, {160, 210, 250});
    c.glow({area.x + area.w * 0.85f, area.y + area.h * 0.2f}, area.h * 0.5f, {255, 250, 210, 200});
    const float unit = std::min(area.w, area.h);
    for (unsigned i = 0; i < 4; ++i) {
        // The wrapped value in [0, 1) is spread over -10 to 110 percent of the width, so clouds
        // drift in and out near the edges. A start of 0.9 at phase 0.8 gives 1.1, wraps to 0.1 and
        // lands at 2 percent.
        const float x = std::fmod(scatter(i) + phase * 0.25f, 1.0f);
        cloud(c, {area.x + area.w * (x * 1.2f - 0.1f), area.y + area.h * (0.15f + 0.35f * scatter(i + 10))},
              unit * (0.25f + 0.15f * scatter(i + 20)));
    }
    // Hills are the upper caps of large circles centred below the area. The radius follows the
    // width and the centre the height, so the shape of the area matters: this top lies at 80
    // percent of the height in a square, but at 25 percent when the width is double.
    c.fillCircle({area.x + area.w * 0.2f, area.y + area.h * 1.35f}, area.w * 0.55f, {70, 160, 80});
    c.fillCircle({area.x + area.w * 0.85f, area.y + area.h * 1.4f}, area.w * 0.5f, {50, 130, 70});
    const Color colors[][2] = {{{255, 200, 60}, {240, 80, 70}}, {{30, 70, 190}, {120, 200, 255}}, {{250, 120, 200}, {255, 240, 120}}};
    for (int i = 0; i < 3; ++i) {
        const auto n = static_cast<unsigned>(i);
        const Point at{area.x + area.w * (0.2f + 0.3f * static_cast<float>(i)),
                       area.y + area.h * (0.3f + 0.15f * scatter(n + 30)) + wave(phase, static_cast<float>(i)) * unit * 0.04f};
        const float size = unit * (0.35f + 0.1f * scatter(n + 40));
        // The string begins at 0.3 of the size, just above the kite's lower tip at 0.34, and is
        // drawn first so that the body hides its end.
        c.line({at.x, at.y + size * 0.3f}, {area.x + area.w * (0.1f + 0.35f * static_cast<float>(i)), area.y + area.h},
               1.0f, {255, 255, 255, 150});
        kite(c, at, size, phase + static_cast<float>(i) * 0.3f, colors[i][0], colors[i][1]);
    }
}

// --- Tumblerock: boulders tumbling down a mountain at sunset. ---

void rock(ArtCanvas& c, Point centre, float size, float phase, unsigned seed) {
    std::vector<Point> outline, facet;
    const float turn = phase * kTau;
    for (unsigned i = 0; i < 9; ++i) {
        const float angle = turn + kTau * static_cast<float>(i) / 9;
        // Each seed reads its own nine values, so a rock keeps its shape while it turns. The
        // factor must stay above cos(40 degrees), about 0.766: a short corner between two long
        // ones then still lies outside the line joining them, and the outline remains convex as
        // fillPolygon needs.
        const float radius = size * 0.5f * (0.78f + 0.22f * scatter(seed * 9 + i));
        outline.push_back(around(centre, radius, angle));
        // The lighter face turns with the rock, but its shift up and to the left does not, so the
        // light seems to come from one side throughout.
        facet.push_back(around({centre.x - size * 0.08f, centre.y - size * 0.1f}, radius * 0.55f, angle));
    }
    c.fillPolygon(outline, {96, 72, 60});
    c.fillPolygon(facet, {150, 120, 100});
    // The crack is placed relative to the turn, which makes the rotation visible.
    c.line(around(centre, size * 0.1f, turn), around(centre, size * 0.4f, turn + 0.5f), size * 0.04f, {70, 50, 42});
}

void gem(ArtCanvas& c, Point centre, float size) {
    c.glow(centre, size * 1.2f, {120, 255, 230, 120});
    c.fillPolygon({{centre.x, centre.y - size * 0.5f}, {centre.x + size * 0.4f, centre.y}, {centre.x, centre.y + size * 0.5f},
                   {centre.x - size * 0.4f, centre.y}},
                  {80, 230, 210});
    c.fillPolygon({{centre.x, centre.y - size * 0.5f}, {centre.x + size * 0.15f, centre.y}, {centre.x - size * 0.15f, centre.y}},
                  {210, 255, 250});
}

void tumblerockMotif(ArtCanvas& c, Point centre, float size, float phase) {
    // Seed 3 gives a shape of its own, as the scene uses seeds 0 to 2.
    rock(c, {centre.x - size * 0.05f, centre.y + size * 0.02f}, size * 0.8f, phase * 0.5f, 3);
    gem(c, {centre.x + size * 0.32f, centre.y - size * 0.3f}, size * 0.22f);
}

void tumblerockScene(ArtCanvas& c, Rect area, float phase) {
    c.verticalGradient(area, {250, 150, 70}, {120, 50, 90});
    c.glow({area.x + area.w * 0.7f, area.y + area.h * 0.45f}, std::min(area.w, area.h) * 0.6f, {255, 230, 150, 200});
    c.fillCircle({area.x + area.w * 0.7f, area.y + area.h * 0.45f}, std::min(area.w, area.h) * 0.16f, {255, 210, 120});
    const int peaks = std::max(2, static_cast<int>(area.w / 160));
    // The inclusive bound puts a peak on both edges: a width of 480 gives 3 steps and four peaks
    // at 0, 160, 320 and 480.
    for (int i = 0; i <= peaks; ++i) {
        const float x = area.x + area.w * static_cast<float>(i) / static_cast<float>(peaks);
        const float top = area.y + area.h * (0.35f + 0.25f * scatter(static_cast<unsigned>(i) + 50));
        // The 60 pixels added on each side make neighbouring feet overlap, so no sky shows between
        // them at the bottom.
        c.fillPolygon({{x, top}, {x + area.w * 0.4f / static_cast<float>(peaks) + 60, area.y + area.h}, {x - 60 - area.w * 0.4f / static_cast<float>(peaks), area.y + area.h}},
                      {90, 40, 70});
    }
    // The slope falls from 55 percent of the height at the left to 95 at the right. The rocks
    // below use the same line, so a change here has to be made there too.
    c.fillPolygon({{area.x, area.y + area.h * 0.55f}, {area.x + area.w, area.y + area.h * 0.95f}, {area.x + area.w, area.y + area.h},
                   {area.x, area.y + area.h}},
                  {60, 30, 40});
    const float size = std::min(area.h * 0.3f, 90.0f);
    for (int i = 0; i < 3; ++i) {
        // Spaces the three rocks a third of the way apart and sends each back to the top once it
        // has crossed.
        const float t = std::fmod(phase + static_cast<float>(i) / 3, 1.0f);
        // At t = 0.5 the slope is at 75 percent of the height; lifting the centre by 0.45 of the
        // size rests the rock on it.
        const Point at{area.x + area.w * t, area.y + area.h * (0.55f + 0.4f * t) - size * 0.45f};
        // Three whole turns per descent, so a rock starts again at the angle it ended with.
        rock(c, at, size * (0.7f + 0.3f * scatter(static_cast<unsigned>(i) + 60)), t * 3, static_cast<unsigned>(i));
    }
    // At 18 percent of the width the slope lies at 62.2 percent of the height, so the gem sits on
    // it.
    gem(c, {area.x + area.w * 0.18f, area.y + area.h * 0.62f}, size * 0.3f);
}

// --- Voltwisp: wisps of light racing a neon road through the night. ---

void wisp(ArtCanvas& c, Point head, float size, Color color) {
    const Color clear = color.withAlpha(0);
    // The tail is widest at the head and fades to nothing 2.2 sizes to the left, which reads as
    // movement to the right. Its tip keeps the hue and loses only alpha, as in glow().
    c.gradientTriangle({head.x, head.y - size * 0.22f}, {head.x, head.y + size * 0.22f}, {head.x - size * 2.2f, head.y}, color.withAlpha(200),
                       color.withAlpha(200), clear);
    c.glow(head, size * 0.7f, color.withAlpha(170));
    c.fillCircle(head, size * 0.22f, mix(color, kWhite, 0.7f));
}

void voltwispMotif(ArtCanvas& c, Point centre, float size, float phase) {
    wisp(c, {centre.x + size * 0.28f, centre.y - size * 0.05f + wave(phase) * size * 0.04f}, size * 0.36f, {60, 220, 255});
    for (int i = 0; i < 5; ++i) {
        // The starting points circle the head once per unit of phase, while each stroke keeps its
        // own fixed direction.
        const Point from = around({centre.x + size * 0.28f, centre.y}, size * 0.2f, kTau * static_cast<float>(i) / 5 + phase * kTau);
        c.line(from, around(from, size * 0.1f, kTau * static_cast<float>(i) / 5), size * 0.025f, {255, 255, 255, 200});
    }
}

void voltwispScene(ArtCanvas& c, Rect area, float phase) {
    c.verticalGradient(area, {6, 10, 36}, {40, 20, 90});
    const float horizon = area.y + area.h * 0.45f;
    // The extra tower covers the remainder when the width is no multiple of 26. Towers are 22
    // wide, leaving gaps of 4, and the last may pass the right edge.
    for (int i = 0; i < static_cast<int>(area.w / 26) + 1; ++i) {
        const auto n = static_cast<unsigned>(i);
        const float h = area.h * (0.12f + 0.25f * scatter(n + 70));
        const Rect tower{area.x + static_cast<float>(i) * 26, horizon - h, 22, h};
        c.fillRect(tower, {20, 24, 60});
        for (int w = 0; w < static_cast<int>(h / 10); ++w) {
            // Leaves about half the windows dark, the same ones in every frame.
            if (scatter(n * 31 + static_cast<unsigned>(w)) < 0.5f) continue;
            // The remainder picks one of two columns and the integer division the row: w = 3 sits
            // 13 pixels in and 14 pixels down.
            c.fillRect({tower.x + 5 + 8 * static_cast<float>(w % 2), tower.y + 4 + 10 * static_cast<float>(w / 2) * 1.0f, 4, 4},
                       {255, 220, 120, 200});
        }
    }
    const float mid = area.x + area.w / 2;
    // The road widens from 12 percent of the width at the horizon to 120 percent at the bottom,
    // running past both sides of the area.
    c.fillPolygon({{mid - area.w * 0.06f, horizon}, {mid + area.w * 0.06f, horizon}, {area.x + area.w * 1.1f, area.y + area.h},
                   {area.x - area.w * 0.1f, area.y + area.h}},
                  {24, 18, 50});
    for (int i = 0; i < 6; ++i) {
        const float t = std::fmod(static_cast<float>(i) / 6 + phase, 1.0f);
        // Squaring t imitates perspective: halfway through its run a dash is only a quarter of the
        // way down, then it speeds up while growing longer and thicker.
        const float y = horizon + (area.y + area.h - horizon) * t * t;
        c.line({mid, y}, {mid, y + 4 + 30 * t * t}, 1 + 5 * t, {255, 90, 220, 220});
    }
    // Both edge lines repeat the corner points of the road polygon and have to change with it.
    c.line({mid - area.w * 0.06f, horizon}, {area.x - area.w * 0.1f, area.y + area.h}, 3, {60, 220, 255, 200});
    c.line({mid + area.w * 0.06f, horizon}, {area.x + area.w * 1.1f, area.y + area.h}, 3, {60, 220, 255, 200});
    const float size = std::min(area.h * 0.25f, 70.0f);
    wisp(c, {area.x + area.w * (0.35f + 0.3f * phase), area.y + area.h * 0.72f}, size, {60, 220, 255});
    // This wisp swings back and forth instead of crossing. It is lower, larger and painted last,
    // so it appears nearer.
    wisp(c, {area.x + area.w * (0.55f + 0.2f * wave(phase)), area.y + area.h * 0.86f}, size * 1.2f, {255, 90, 220});
}

// --- Glimmerfen: fireflies over lily pads in a night swamp. ---

void lilyPad(ArtCanvas& c, Point centre, float radius, float squash) {
    // The centre comes first because fillPolygon fans from the first point. The notch makes the
    // pad concave, but every rim point can be reached from the centre in a straight line, so the
    // fan still fills it correctly.
    std::vector<Point> outline{centre};
    for (int i = 0; i <= 40; ++i) {
        // Leaves out 0.35 radians on either side of the right-hand direction, a notch of about 40
        // degrees.
        const float angle = 0.35f + (kTau - 0.7f) * static_cast<float>(i) / 40;
        outline.push_back({centre.x + radius * std::cos(angle), centre.y + radius * squash * std::sin(angle)});
    }
    c.fillPolygon(outline, {60, 150, 70});
    c.fillEllipse({centre.x - radius * 0.2f, centre.y - radius * squash * 0.2f}, radius * 0.4f, radius * squash * 0.3f,
                  {120, 200, 110, 120});
}

// brightness must lie in 0 to 1: at 1 the core's alpha is 90 + 165 = 255, the most a byte holds.
// At 0 the glow vanishes but the core stays faintly visible.
void firefly(ArtCanvas& c, Point at, float size, float brightness) {
    c.glow(at, size * 2.5f, {230, 255, 120, static_cast<std::uint8_t>(160 * brightness)});
    c.fillCircle(at, size * 0.4f, {255, 255, 200, static_cast<std::uint8_t>(90 + 165 * brightness)});
}

void glimmerfenMotif(ArtCanvas& c, Point centre, float size, float phase) {
    lilyPad(c, {centre.x, centre.y + size * 0.18f}, size * 0.42f, 0.55f);
    c.fillCircle({centre.x - size * 0.05f, centre.y + size * 0.08f}, size * 0.11f, {250, 150, 200});
    c.fillCircle({centre.x - size * 0.05f, centre.y + size * 0.06f}, size * 0.05f, {255, 230, 120});
    for (int i = 0; i < 3; ++i) {
        // Maps the sine from -1..1 to 0..1. An offset of 2.1 radians is about a third of a cycle,
        // so the three light up in turn.
        const float brightness = 0.5f + 0.5f * wave(phase, static_cast<float>(i) * 2.1f);
        firefly(c, {centre.x + size * (-0.25f + 0.25f * static_cast<float>(i)), centre.y - size * (0.25f + 0.1f * static_cast<float>(i % 2))},
                size * 0.07f, brightness);
    }
}

void glimmerfenScene(ArtCanvas& c, Rect area, float phase) {
    c.verticalGradient(area, {8, 30, 40}, {20, 80, 60});
    c.glow({area.x + area.w * 0.2f, area.y + area.h * 0.18f}, std::min(area.w, area.h) * 0.3f, {220, 240, 255, 160});
    c.fillCircle({area.x + area.w * 0.2f, area.y + area.h * 0.18f}, std::min(area.w, area.h) * 0.07f, {235, 245, 255});
    const float unit = std::min(area.w, area.h);
    for (int i = 0; i < static_cast<int>(area.w / 30); ++i) {
        const auto n = static_cast<unsigned>(i);
        // One reed per 30-pixel strip, shifted within it, gives an uneven row without large bare
        // stretches.
        const float x = area.x + static_cast<float>(i) * 30 + 30 * scatter(n + 80);
        const float top = area.y + area.h * (0.25f + 0.3f * scatter(n + 90));
        // Only the tip moves, by up to 3 pixels, while the foot stays put; the seed head below
        // uses the same sway to stay attached.
        const float sway = wave(phase, static_cast<float>(i)) * 3;
        c.line({x, area.y + area.h}, {x + sway, top}, 2.5f, {30, 90, 50});
        if (scatter(n + 95) < 0.5f) c.fillEllipse({x + sway, top + 10}, 4, 12, {110, 70, 40});
    }
    for (unsigned i = 0; i < 5; ++i) {
        lilyPad(c, {area.x + area.w * scatter(i + 110), area.y + area.h * (0.7f + 0.25f * scatter(i + 120))},
                unit * (0.1f + 0.06f * scatter(i + 130)), 0.4f);
    }
    for (unsigned i = 0; i < 14; ++i) {
        // Fireflies stay where they are and only pulse. Each has its own starting point in the
        // cycle, and whole units of phase bring back the same brightness.
        const float brightness = 0.5f + 0.5f * wave(phase, scatter(i + 140) * kTau);
        firefly(c, {area.x + area.w * scatter(i + 150), area.y + area.h * (0.15f + 0.6f * scatter(i + 160))}, unit * 0.02f + 1.5f,
                brightness);
    }
}

}  // namespace

// Hashes an index into a repeatable value in [0, 1), with neighbouring indices giving unrelated
// results. Changing any constant rearranges every scene.
float scatter(unsigned index) {
    // Unsigned arithmetic wraps by definition, so large indices are fine. The added constant
    // matters for index 0, since the steps below would leave a zero at zero.
    std::uint32_t x = index * 0x9E3779B9u + 0x7F4A7C15u;
    x ^= x >> 16;
    x *= 0x85EBCA6Bu;
    x ^= x >> 13;
    x *= 0xC2B2AE35u;
    x ^= x >> 16;
    // Keeps the top 24 bits, as many as a float holds exactly, so the quotient cannot round up to
    // 1.
    return static_cast<float>(x >> 8) / static_cast<float>(1u << 24);
}

// The table is built on the first call and lives until the program ends, so references into it
// stay valid. Entries are filled by position and must follow the field order of GameStyle. The
// drawing functions are local to this source, and this table is how other code reaches them.
const std::vector<GameStyle>& gameStyles() {
    static const std::vector<GameStyle> styles = {
        {"skitterax", "Skitterax", "Blast the crawler before it lands!", "Free arcade action - tap to play",
         {"Eleven ships to unlock", "Hedges, nukes and a wild disruptor", "Every wave paints a new colour scheme"},
         {18, 10, 48}, {58, 20, 92}, {214, 70, 170}, {96, 22, 100}, {255, 214, 90}, skitteraxMotif, skitteraxScene},
        {"zapbloom", "Zapbloom", "Match blooms, spark the garden!", "Free puzzle fun - tap to play",
         {"Chain lightning combos", "Over 300 garden boards", "Relaxing and electric"},
         {10, 70, 80}, {20, 120, 110}, {255, 110, 170}, {170, 40, 110}, {255, 236, 120}, zapbloomMotif, zapbloomScene},
        {"cobaltkites", "Cobalt Kites", "Ride the wind above the hills", "Free sky game - tap to fly",
         {"Catch gusts, dodge storms", "Build and paint your own kites", "Race your friends to the clouds"},
         {40, 110, 210}, {150, 205, 250}, {40, 90, 210}, {14, 34, 110}, {255, 220, 90}, cobaltKitesMotif, cobaltKitesScene},
        {"tumblerock", "Tumblerock", "Dodge the avalanche, grab the gems", "Free runner - tap to play",
         {"Boulders that really tumble", "Dig for glittering gems", "Outrun the whole mountain"},
         {250, 150, 70}, {120, 50, 90}, {240, 140, 50}, {100, 40, 100}, {255, 240, 200}, tumblerockMotif, tumblerockScene},
        {"voltwisp", "Voltwisp", "Race light through the night city", "Free racer - tap to go",
         {"Neon roads at full speed", "Boost on every spark", "Beat the ghost of your best run"},
         {6, 10, 36}, {30, 20, 80}, {40, 190, 240}, {20, 80, 150}, {255, 120, 230}, voltwispMotif, voltwispScene},
        {"glimmerfen", "Glimmerfen", "Guide the fireflies home", "Free adventure - tap to explore",
         {"A glowing swamp to explore", "Hop the lily pads by night", "Gentle puzzles, calm music"},
         {8, 40, 44}, {20, 80, 60}, {40, 150, 160}, {16, 56, 90}, {230, 255, 120}, glimmerfenMotif, glimmerfenScene},
    };
    return styles;
}

}  // namespace adart
