// The renderer that passes on only changed frames: a frame that repeats the last one is
// neither drawn nor presented, any difference or a spoilt target draws it whole, and what
// the target shows is always what drawing every frame would show.
#include <gtest/gtest.h>

#include <SDL.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/video/RedrawOnChange.h"
#include "platform/video/SdlRenderer.h"

namespace {

using platform::Quad;
using platform::RedrawOnChange;
using platform::Renderer;
using platform::Tint;

// Counts what reaches it.
class CountingTarget : public Renderer {
public:
    int calls = 0, presents = 0, destroyed = 0;
    int width() const override { return 64; }
    int height() const override { return 48; }
    platform::TextureId createTexture(const platform::Image&) override { return next++; }
    void destroyTexture(platform::TextureId) override { ++destroyed; }
    void clear(Tint) override { ++calls; }
    void draw(const Quad&) override { ++calls; }
    void fillRect(float, float, float, float, Tint) override { ++calls; }
    void drawText(const std::string&, float, float, float, Tint, platform::TextAlign) override { ++calls; }
    void setClip(std::optional<platform::PixelRect>) override { ++calls; }
    void present() override { ++presents; }
    bool screenshot(const std::string&) override { return true; }
    platform::TextureId next = 1;
};

// One frame of the kind an engine draws: a clear, a clip, a picture, a fill and a text.
void frame(Renderer& r, float shipX, const std::string& score = "SCORE 10", float alpha = 1) {
    r.clear({0, 0, 0, 1});
    r.setClip(platform::PixelRect{0, 0, 64, 40});
    Quad q;
    q.texture = 1;
    q.centerX = shipX, q.centerY = 20, q.width = 16, q.height = 16;
    q.tint.a = alpha;
    r.draw(q);
    r.setClip(std::nullopt);
    r.fillRect(0, 40, 64, 8, {0.2f, 0.2f, 0.2f, 0.5f});
    r.drawText(score, 2, 44, 8, {1, 1, 1, 1}, platform::TextAlign::Left);
    r.present();
}

TEST(RedrawOnChangeTest, OnlyFramesThatDifferFromTheLastReachTheTarget) {
    struct Step {
        const char* what;
        std::function<void(RedrawOnChange&)> run;
        bool drawn;
    };
    const std::vector<Step> steps = {
        {"the first frame", [](RedrawOnChange& r) { frame(r, 20); }, true},
        {"the same again", [](RedrawOnChange& r) { frame(r, 20); }, false},
        {"and again", [](RedrawOnChange& r) { frame(r, 20); }, false},
        {"the ship moved", [](RedrawOnChange& r) { frame(r, 21); }, true},
        {"back where it was two frames ago", [](RedrawOnChange& r) { frame(r, 20); }, true},
        {"another text", [](RedrawOnChange& r) { frame(r, 20, "SCORE 20"); }, true},
        {"a fainter picture", [](RedrawOnChange& r) { frame(r, 20, "SCORE 20", 0.5f); }, true},
        {"repeated", [](RedrawOnChange& r) { frame(r, 20, "SCORE 20", 0.5f); }, false},
        {"after the window was exposed",
         [](RedrawOnChange& r) {
             r.invalidate();
             frame(r, 20, "SCORE 20", 0.5f);
         },
         true},
        {"one call fewer",
         [](RedrawOnChange& r) {
             r.clear({0, 0, 0, 1});
             r.present();
         },
         true},
        {"a picture no longer there is destroyed mid-frame",
         [](RedrawOnChange& r) {
             r.clear({0, 0, 0, 1});
             r.destroyTexture(1);
             r.present();
         },
         false},
    };
    auto target = std::make_unique<CountingTarget>();
    CountingTarget& seen = *target;
    RedrawOnChange redraw(std::move(target));
    for (const Step& step : steps) {
        const int presents = seen.presents;
        const int calls = seen.calls;
        step.run(redraw);
        EXPECT_EQ(seen.presents - presents, step.drawn ? 1 : 0) << step.what;
        EXPECT_EQ(seen.calls > calls, step.drawn) << step.what;
    }
    EXPECT_EQ(seen.destroyed, 1);
    EXPECT_EQ(redraw.framesPresented(), steps.size());
    EXPECT_EQ(redraw.framesDrawn(), 7u);
}

TEST(RedrawOnChangeTest, APictureDestroyedWhileTheFrameHoldsItIsDrawnFirst) {
    auto target = std::make_unique<CountingTarget>();
    CountingTarget& seen = *target;
    RedrawOnChange redraw(std::move(target));
    frame(redraw, 20);
    redraw.clear({0, 0, 0, 1});
    Quad q;
    q.texture = 1, q.width = 4, q.height = 4;
    redraw.draw(q);
    const int before = seen.calls;
    redraw.destroyTexture(1);
    EXPECT_EQ(seen.calls - before, 2) << "the clear and the draw reach the target before the texture goes";
    redraw.fillRect(0, 0, 1, 1, {1, 1, 1, 1});
    EXPECT_EQ(seen.calls - before, 3) << "the rest of the frame goes straight on";
    redraw.present();
    EXPECT_EQ(seen.presents, 2);
}

// Real pixels: a software renderer behind the skipping one shows, after every present, what
// a software renderer drawing every frame shows.
std::vector<std::uint8_t> pixelsOf(SDL_Renderer* sdl) {
    std::vector<std::uint8_t> rgba(64 * 48 * 4);
    EXPECT_EQ(SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), 64 * 4), 0);
    return rgba;
}

TEST(RedrawOnChangeTest, TheTargetShowsWhatDrawingEveryFrameWouldShow) {
    struct Surface {
        Surface() {
            surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 48, 32, SDL_PIXELFORMAT_XRGB8888);
            sdl = SDL_CreateSoftwareRenderer(surface);
        }
        SDL_Surface* surface;
        SDL_Renderer* sdl;
    };
    Surface direct, behind;
    platform::SdlRenderer every(direct.sdl, direct.surface);
    RedrawOnChange skipping(std::make_unique<platform::SdlRenderer>(behind.sdl, behind.surface));
    platform::Image sprite;
    sprite.width = sprite.height = 4;
    for (int i = 0; i < 16; ++i) sprite.rgba.insert(sprite.rgba.end(), {std::uint8_t(i * 16), 200, 40, 255});
    ASSERT_EQ(every.createTexture(sprite), 1);
    ASSERT_EQ(skipping.createTexture(sprite), 1);
    const float places[] = {20, 20, 30, 20, 20, 44, 44};
    for (float x : places) {
        frame(every, x);
        frame(skipping, x);
        EXPECT_EQ(pixelsOf(direct.sdl), pixelsOf(behind.sdl)) << "ship at " << x;
    }
    EXPECT_EQ(skipping.framesDrawn(), 4u);
}

}  // namespace
