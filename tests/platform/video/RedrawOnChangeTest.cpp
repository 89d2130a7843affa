// The renderer that passes on only what changes: a frame that repeats the last one is
// neither drawn nor presented, a frame that differs is drawn where it differs (a spoilt
// target draws it whole), calls hidden under a later opaque one are left out, and what the
// target shows is always what drawing every frame whole would show.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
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
    int drawn = 0;  // pictures, fills and texts
    int width() const override { return 64; }
    int height() const override { return 48; }
    platform::TextureId createTexture(const platform::Image&) override { return next++; }
    void destroyTexture(platform::TextureId) override { ++destroyed; }
    void clear(Tint) override { ++calls; }
    void draw(const Quad&) override { ++calls, ++drawn; }
    void fillRect(float, float, float, float, Tint) override { ++calls, ++drawn; }
    void drawText(const std::string&, float, float, float, Tint, platform::TextAlign) override { ++calls, ++drawn; }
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

TEST(RedrawOnChangeTest, CallsHiddenUnderALaterOpaqueOneThatCoversEverythingAreLeftOut) {
    const platform::PixelRect lower{0, 24, 64, 24};
    struct Case {
        const char* what;
        std::function<void(Renderer&)> cover;
        int drawn;  // of the frame's three pictures, one text and the cover itself
    };
    const std::vector<Case> cases = {
        {"an opaque fill over the whole target", [](Renderer& r) { r.fillRect(0, 0, 64, 48, {1, 1, 1, 1}); }, 1},
        {"one reaching past every edge", [](Renderer& r) { r.fillRect(-0.5f, -3, 65, 52, {1, 1, 1, 1}); }, 1},
        {"a clear", [](Renderer& r) { r.clear({0, 0, 0, 1}); }, 0},
        {"a fill all but opaque", [](Renderer& r) { r.fillRect(0, 0, 64, 48, {1, 1, 1, 0.99f}); }, 5},
        {"a fill that leaves the bottom row once truncated",
         [](Renderer& r) { r.fillRect(0, 0.34f, 64, 47.9f, {1, 1, 1, 1}); }, 5},
        {"a fill a pixel short on the right", [](Renderer& r) { r.fillRect(0, 0, 63, 48, {1, 1, 1, 1}); }, 5},
        {"a fill through a clip",
         [&](Renderer& r) {
             r.setClip(lower);
             r.fillRect(0, 0, 64, 48, {1, 1, 1, 1});
             r.setClip(std::nullopt);
         },
         5},
    };
    for (const Case& c : cases) {
        auto target = std::make_unique<CountingTarget>();
        CountingTarget& seen = *target;
        RedrawOnChange redraw(std::move(target));
        redraw.clear({0, 0, 0, 1});
        Quad q;
        q.texture = 1, q.centerX = 20, q.centerY = 20, q.width = 8, q.height = 8;
        for (int i = 0; i < 3; ++i) redraw.draw(q);
        redraw.drawText("PAUSED", 32, 30, 10, {1, 1, 1, 1}, platform::TextAlign::Center);
        c.cover(redraw);
        redraw.present();
        EXPECT_EQ(seen.drawn, c.drawn) << c.what;
    }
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

// Pixels of two surfaces that differ.
int differingPixels(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    int n = 0;
    for (std::size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4) {
        n += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2] ? 1 : 0;
    }
    return n;
}

// A picture drawn, drawn and destroyed within the frame, or drawn once it is gone.
enum class Sheet { None, Drawn, DestroyedMidFrame, Gone };

// What a frame of the table below holds.
struct Scene {
    float shipX = 30, shipY = 30;           // an upright picture scaled up
    float spin = 0;                         // a turned one
    float bannerX = 20;                     // a picture reaching past the left edge
    std::shared_ptr<const platform::Image> bannerPixels;  // shared: drawn from its scaled copy
    float blipX = 0;                        // a small fill drawn after the ship (0: none)
    std::string score = "SCORE 10";
    std::optional<platform::PixelRect> clip;  // over the ship
    Sheet sheet = Sheet::None;
    platform::TextureId sheetTexture = 0;
    bool panel = false;                     // an opaque fill over the score, a fraction short
    bool cover = false;                     // a full-screen opaque background and a picture on it
    float coverTop = 0, coverHeight = 72;
};

constexpr int kW = 96, kH = 72;

void drawScene(Renderer& r, const Scene& s) {
    r.clear({0.1f, 0.1f, 0.2f, 1});
    Quad q;
    q.texture = 1;
    q.centerX = 48, q.centerY = 40, q.width = 40, q.height = 28;
    r.draw(q);  // a backdrop SDL scales in place
    q.centerX = s.bannerX, q.centerY = 62, q.width = 70, q.height = 12;
    q.pixels = s.bannerPixels;
    r.draw(q);
    q.pixels = nullptr;
    r.setClip(s.clip);
    q.centerX = s.shipX, q.centerY = s.shipY, q.width = 12, q.height = 12;
    r.draw(q);
    r.setClip(std::nullopt);
    if (s.blipX > 0) r.fillRect(s.blipX, 60, 4, 4, {0.2f, 0.9f, 0.2f, 1});
    q.texture = 2;
    q.centerX = 70, q.centerY = 20, q.width = 14, q.height = 10, q.angleDegrees = s.spin;
    r.draw(q);
    r.fillRect(0, 4, 96, 8, {0.9f, 0.3f, 0.1f, 0.5f});
    r.drawText(s.score, 4, 8, 9, {1, 1, 1, 1}, platform::TextAlign::Left);
    if (s.sheet != Sheet::None) {
        q = Quad{};
        q.texture = s.sheetTexture;
        q.centerX = 20, q.centerY = 20, q.width = 6, q.height = 6;
        r.draw(q);
        if (s.sheet == Sheet::DestroyedMidFrame) r.destroyTexture(s.sheetTexture);
    }
    // It reaches the score's right edge, but SDL truncates its place and size each.
    if (s.panel) r.fillRect(1.5f, -0.5f, 94.6f, 20.6f, {0.3f, 0.3f, 0.3f, 1});
    if (s.cover) {
        r.fillRect(-0.5f, s.coverTop, 97, s.coverHeight, {1, 1, 1, 1});
        q = Quad{};
        q.texture = 2;
        q.centerX = 48, q.centerY = 36, q.width = 30, q.height = 30;
        r.draw(q);
    }
    r.present();
}

TEST(RedrawOnChangeTest, AFrameDrawnWhereItChangedShowsWhatDrawingItWholeShows) {
    struct Surface {
        Surface() {
            surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_XRGB8888);
            sdl = SDL_CreateSoftwareRenderer(surface);
        }
        std::vector<std::uint8_t> pixels() const {
            std::vector<std::uint8_t> rgba(kW * kH * 4);
            EXPECT_EQ(SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), kW * 4), 0);
            return rgba;
        }
        SDL_Surface* surface;
        SDL_Renderer* sdl;
    };
    enum class Drawn { Not, InPart, Whole };
    // Each step changes the scene of the step before.
    struct Step {
        const char* what;
        std::function<void(Scene&)> change;
        Drawn drawn;
        bool spoil = false;
        bool destroySheet = false;  // before the frame
    };
    const std::vector<Step> steps = {
        {"the first frame", [](Scene&) {}, Drawn::Whole},
        {"the same again", [](Scene&) {}, Drawn::Not},
        {"the ship moved a little", [](Scene& s) { s.shipX = 31.5f; }, Drawn::InPart},
        {"the ship moved over the backdrop's edge", [](Scene& s) { s.shipX = 66.3f, s.shipY = 27.2f; }, Drawn::InPart},
        {"the turned picture turned", [](Scene& s) { s.spin = 33; }, Drawn::InPart},
        {"the score changed", [](Scene& s) { s.score = "SCORE 1200"; }, Drawn::InPart},
        {"the banner slid", [](Scene& s) { s.bannerX = 14; }, Drawn::InPart},
        {"a clip came over the ship", [](Scene& s) { s.clip = platform::PixelRect{60, 20, 8, 9}; }, Drawn::InPart},
        {"the clip moved", [](Scene& s) { s.clip = platform::PixelRect{64, 25, 12, 12}; }, Drawn::InPart},
        {"the clip went", [](Scene& s) { s.clip.reset(); }, Drawn::InPart},
        {"the ship came over the banner", [](Scene& s) { s.shipX = 12, s.shipY = 62; }, Drawn::InPart},
        // The banner's copy is cut to the damage: the ship over it lies outside and is not drawn.
        {"a small fill came beside it", [](Scene& s) { s.blipX = 40; }, Drawn::InPart},
        {"the fill moved", [](Scene& s) { s.blipX = 44; }, Drawn::InPart},
        {"after the target was spoilt", [](Scene&) {}, Drawn::Whole, true},
        {"a panel came over the score", [](Scene& s) { s.panel = true; }, Drawn::InPart},
        {"the score changed under it", [](Scene& s) { s.score = "SCORE 1250"; }, Drawn::InPart},
        {"a picture came", [](Scene& s) { s.sheet = Sheet::Drawn; }, Drawn::InPart},
        {"it was destroyed between frames", [](Scene&) {}, Drawn::Whole, false, true},
        {"a picture destroyed mid-frame", [](Scene& s) { s.sheet = Sheet::DestroyedMidFrame; }, Drawn::Whole},
        {"the same calls once it is gone", [](Scene& s) { s.sheet = Sheet::Gone; }, Drawn::Whole},
        {"and again", [](Scene&) {}, Drawn::Not},
        {"a full-screen background came up",
         [](Scene& s) { s.sheet = Sheet::None, s.panel = false, s.cover = true; }, Drawn::Whole},
        {"the score changed under it", [](Scene& s) { s.score = "SCORE 1300"; }, Drawn::InPart},
        {"one that truncates to a row short", [](Scene& s) { s.coverTop = 0.34f, s.coverHeight = 71.3f; },
         Drawn::Whole},
        {"the ship moved under it", [](Scene& s) { s.shipX = 40; }, Drawn::InPart},
        {"the background went", [](Scene& s) { s.cover = false; }, Drawn::Whole},
    };
    Surface direct, behind;
    platform::SdlRenderer every(direct.sdl, direct.surface);
    RedrawOnChange skipping(std::make_unique<platform::SdlRenderer>(behind.sdl, behind.surface));
    const auto sprite = [](int w, int h, std::uint8_t alpha) {
        platform::Image image;
        image.width = w, image.height = h;
        for (int i = 0; i < w * h; ++i) {
            image.rgba.insert(image.rgba.end(), {std::uint8_t(i * 23), std::uint8_t(i * 7 + 90), 40, alpha});
        }
        return image;
    };
    for (Renderer* r : {static_cast<Renderer*>(&every), static_cast<Renderer*>(&skipping)}) {
        ASSERT_EQ(r->createTexture(sprite(5, 7, 255)), 1);
        ASSERT_EQ(r->createTexture(sprite(4, 4, 200)), 2);
    }
    Scene scene;
    scene.bannerPixels = std::make_shared<const platform::Image>(sprite(5, 7, 255));
    for (const Step& step : steps) {
        step.change(scene);
        if (step.destroySheet) {
            every.destroyTexture(scene.sheetTexture);
            skipping.destroyTexture(scene.sheetTexture);
        } else if (scene.sheet == Sheet::Drawn || scene.sheet == Sheet::DestroyedMidFrame) {
            scene.sheetTexture = every.createTexture(sprite(3, 3, 255));
            ASSERT_EQ(skipping.createTexture(sprite(3, 3, 255)), scene.sheetTexture);
        }
        if (step.spoil) skipping.invalidate();
        const std::uint64_t drawn = skipping.framesDrawn(), inPart = skipping.framesDrawnInPart();
        drawScene(every, scene);
        drawScene(skipping, scene);
        const Drawn how = skipping.framesDrawn() == drawn         ? Drawn::Not
                          : skipping.framesDrawnInPart() > inPart ? Drawn::InPart
                                                                  : Drawn::Whole;
        EXPECT_EQ(how, step.drawn) << step.what;
        EXPECT_EQ(differingPixels(direct.pixels(), behind.pixels()), 0) << step.what;
    }
}

}  // namespace

namespace {

TEST(RedrawOnChangeTest, TextsLeftOutOfAFrameAreDrawnWhereTheyGoInTheNext) {
    struct Surface {
        Surface() {
            surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_XRGB8888);
            sdl = SDL_CreateSoftwareRenderer(surface);
        }
        SDL_Surface* surface;
        SDL_Renderer* sdl;
    };
    Surface direct, behind;
    platform::SdlRenderer every(direct.sdl, direct.surface);
    // Texts made on a worker, as in a window: a frame asking for a new one goes without it.
    auto late = std::make_unique<platform::SdlRenderer>(behind.sdl, behind.surface, platform::Making::OnWorker);
    platform::SdlRenderer& lateTexts = *late;
    RedrawOnChange skipping(std::move(late));
    platform::Image sprite;
    sprite.width = sprite.height = 2;
    sprite.rgba.assign(16, 180);
    for (Renderer* r : {static_cast<Renderer*>(&every), static_cast<Renderer*>(&skipping)}) {
        ASSERT_EQ(r->createTexture(sprite), 1);
        ASSERT_EQ(r->createTexture(sprite), 2);
    }
    Scene scene;
    scene.spin = 33;  // no upright picture reaches the score's band
    for (const char* score : {"SCORE 10", "SCORE 20"}) {
        scene.score = score;
        drawScene(every, scene);
        drawScene(skipping, scene);
        ASSERT_TRUE(lateTexts.leftOut()) << score;
        lateTexts.waitForTexts();
        skipping.redrawTexts();
        const std::uint64_t inPart = skipping.framesDrawnInPart();
        drawScene(skipping, scene);
        EXPECT_EQ(skipping.framesDrawnInPart(), inPart + 1) << score;
        std::vector<std::uint8_t> a(kW * kH * 4), b(kW * kH * 4);
        ASSERT_EQ(SDL_RenderReadPixels(direct.sdl, nullptr, SDL_PIXELFORMAT_RGBA32, a.data(), kW * 4), 0);
        ASSERT_EQ(SDL_RenderReadPixels(behind.sdl, nullptr, SDL_PIXELFORMAT_RGBA32, b.data(), kW * 4), 0);
        EXPECT_EQ(differingPixels(a, b), 0) << score;
    }
}

}  // namespace
