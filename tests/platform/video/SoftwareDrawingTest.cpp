// SDL's software renderer: the shortcuts SdlRenderer takes (kept scaled copies of pictures
// drawn past the output's edge, made at once or on a worker; opaque fills and copies without
// blending; uploads left to the draw that needs them) leave the same pixels as SDL's own
// drawing of the same calls, in the formats a window or a screenshot uses; translucent fills
// blended into the output by SurfaceFill cover the same pixels, each channel within a level.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/video/SdlRenderer.h"

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

using Making = platform::ScaledCopies::Making;

// A picture whose every pixel differs from its neighbours, opaque or with varied alpha.
std::shared_ptr<const platform::Image> picture(int w, int h, bool opaque, int seed = 0) {
    auto image = std::make_shared<platform::Image>();
    image->width = w;
    image->height = h;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            image->rgba.push_back(static_cast<std::uint8_t>(x * 37 + y * 11 + seed));
            image->rgba.push_back(static_cast<std::uint8_t>(x * 5 + y * 53 + seed));
            image->rgba.push_back(static_cast<std::uint8_t>(x * 91 + y * 7));
            image->rgba.push_back(opaque ? 255 : static_cast<std::uint8_t>((x + y) * 29));
        }
    }
    return image;
}

// A software renderer over a surface of `format`, whose pixels the test reads, making its
// scaled copies as asked.
struct Target {
    explicit Target(Uint32 format, Making making = Making::AtOnce) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, format);
        sdl = SDL_CreateSoftwareRenderer(surface);
        renderer = std::make_unique<platform::SdlRenderer>(sdl, surface, making);  // owns both
    }
    // Or over a hidden window of SDL's dummy video driver, as the game's window draws: a
    // renderer made for a window holds its calls until a flush, and draws into the window's
    // surface (XRGB8888).
    struct OnWindow {};
    explicit Target(OnWindow) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        EXPECT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window.reset(SDL_CreateWindow("fills", 0, 0, kWidth, kHeight, SDL_WINDOW_HIDDEN));
        sdl = SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_SOFTWARE);
        surface = SDL_GetWindowSurface(window.get());  // the window's
        renderer = std::make_unique<platform::SdlRenderer>(sdl, nullptr, Making::OnWorker);
    }
    // As a screenshot reads them (the unused byte of a 24-bit format is no pixel's).
    std::vector<std::uint8_t> pixels() const {
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kWidth) * kHeight * 4);
        EXPECT_EQ(SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), kWidth * 4), 0);
        return rgba;
    }
    // A background that blending shows through.
    void backdrop() {
        renderer->clear({0.2f, 0.4f, 0.6f, 1});
        renderer->fillRect(0, 0, kWidth / 2.0f, static_cast<float>(kHeight), {0.9f, 0.1f, 0.3f, 0.5f});
    }

    std::unique_ptr<SDL_Window, decltype(&SDL_DestroyWindow)> window{nullptr, SDL_DestroyWindow};  // after the renderer
    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<platform::SdlRenderer> renderer;
};

struct DrawCase {
    const char* what;
    float x, y, w, h;  // destination, top left
    bool opaque;
    platform::Tint tint;
    std::optional<platform::PixelRect> clip;
    int srcX = 0, srcY = 0, srcW = 0, srcH = 0;
};

platform::Quad quadOf(const DrawCase& c, platform::TextureId id) {
    platform::Quad q;
    q.texture = id;
    q.centerX = c.x + c.w * 0.5f;
    q.centerY = c.y + c.h * 0.5f;
    q.width = c.w;
    q.height = c.h;
    q.tint = c.tint;
    q.srcX = c.srcX, q.srcY = c.srcY, q.srcW = c.srcW, q.srcH = c.srcH;
    return q;
}

// The pixel format of the target, and how its copies are made.
using Param = std::tuple<Uint32, Making>;

class SoftwareDrawingTest : public ::testing::TestWithParam<Param> {
protected:
    static void SetUpTestSuite() { SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0"); }
    Uint32 format() const { return std::get<0>(GetParam()); }
    Making making() const { return std::get<1>(GetParam()); }
    bool onWorker() const { return making() == Making::OnWorker; }
    // A target that draws as SDL does (its quads carry no pixels) and one that keeps copies.
    Target sdlTarget() const { return Target(format()); }
    Target keptTarget() const { return Target(format(), making()); }
};

TEST_P(SoftwareDrawingTest, PicturesPastTheEdgeLeaveTheSamePixelsAsSdlDrawsThemFrameAfterFrame) {
    const DrawCase cases[] = {
        {"three times the output, centred", -64, -48, 192, 144, true, {}, std::nullopt},
        {"translucent picture past the left edge", -20.6f, 5.3f, 70.2f, 30.7f, false, {}, std::nullopt},
        {"past the bottom right, tinted", 30, 20, 57, 41, true, {0.5f, 0.8f, 1, 1}, std::nullopt},
        {"past the top, half transparent", 7, -13, 45, 33, true, {1, 1, 1, 0.5f}, std::nullopt},
        {"inside a clip", -40, -30, 150, 120, false, {}, platform::PixelRect{10, 8, 30, 20}},
        {"a source part, past the right", 40, 2, 50, 44, false, {}, std::nullopt, 3, 2, 9, 7},
        {"wholly outside", 70, 0, 40, 40, true, {}, std::nullopt},
        {"scaled inside the output", 3, 4, 50, 30, false, {}, std::nullopt},
        // Destinations past the whole-copy size: only the rows that show are kept.
        {"big, only its rows kept", -700.4f, -500.7f, 1500, 1600, true, {}, std::nullopt},
        {"big, translucent and tinted in a clip", -900, -10, 1800, 1300, false, {0.7f, 1, 0.6f, 0.8f},
         platform::PixelRect{5, 5, 40, 30}},
    };
    for (const DrawCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto image = picture(23, 17, c.opaque);
        Target sdl = sdlTarget(), kept = keptTarget();
        const platform::TextureId sdlId = sdl.renderer->createTexture(*image);
        const platform::TextureId keptId = kept.renderer->createSharedTexture(image);  // uploaded if a draw needs it
        // Three frames; on a worker, the first only starts the copy, and once the worker is
        // done the next frame shows it.
        for (int frame = 0; frame < 3; ++frame) {
            sdl.backdrop();
            kept.backdrop();
            for (Target* t : {&sdl, &kept}) t->renderer->setClip(c.clip);
            sdl.renderer->draw(quadOf(c, sdlId));  // no pixels at hand: SDL draws it its own way
            platform::Quad q = quadOf(c, keptId);
            q.pixels = image;
            kept.renderer->draw(q);
            for (Target* t : {&sdl, &kept}) t->renderer->setClip(std::nullopt);
            if (frame == 0 && onWorker()) {
                kept.renderer->waitForCopies();
                continue;
            }
            ASSERT_EQ(sdl.pixels(), kept.pixels()) << "frame " << frame;
            EXPECT_FALSE(kept.renderer->waitingForCopies());
        }
    }
}

// Made at once, nothing is ever left out.
TEST(SoftwareDrawingOnAWorker, AFrameThatLeavesOutACopyBeingMadeSaysSo) {
    const auto image = picture(23, 17, true);
    const DrawCase wide{"past the edges", -64, -48, 192, 144, true, {}, std::nullopt};
    Target kept(SDL_PIXELFORMAT_RGB888, Making::OnWorker);
    const platform::TextureId id = kept.renderer->createSharedTexture(image);
    platform::Quad q = quadOf(wide, id);
    q.pixels = image;
    kept.renderer->clear({0, 0, 0, 1});
    kept.renderer->draw(q);
    EXPECT_TRUE(kept.renderer->waitingForCopies()) << "its copy cannot be done before the draw returns";
    kept.renderer->waitForCopies();
    kept.renderer->clear({0, 0, 0, 1});
    kept.renderer->draw(q);
    EXPECT_FALSE(kept.renderer->waitingForCopies());
}

// One step of a picture's way across the screen: its top left and tint alpha.
struct Step {
    float x, y;
    float alpha = 1;
};

struct MoveCase {
    const char* what;
    int pictureW, pictureH;
    float w, h;  // destination size
    bool opaque;
    std::optional<platform::PixelRect> clip;
    std::vector<Step> steps;
    std::uint64_t copies;  // copies made in all
};

// The first step may wait for the worker; every later one is drawn at once from a copy
// already kept, with SDL's pixels.
TEST_P(SoftwareDrawingTest, PicturesMovingOverRowsAndColumnsTheyHoldAreDrawnFromTheCopiesKept) {
    const MoveCase cases[] = {
        {"a small sheet of frames shown one row at a time through a clip (a banner)", 28, 16, 112, 48, true,
         platform::PixelRect{0, 10, 64, 12}, {{-20, 10}, {-20, -2}, {-20, -14}, {-20, -26}, {-20, 10}}, 1},
        {"a small translucent sheet moving up and down past the edge", 23, 17, 90, 80, false, std::nullopt,
         {{-10, -20}, {-10, -5}, {-10, 0}, {-13, -30}}, 1},
        {"a big sheet sliding sideways", 23, 17, 1500, 1600, true, std::nullopt,
         {{-700, -500}, {-690, -500}, {-650.5f, -500}, {-600, -500}}, 1},
        {"a big sheet waiting beside the screen, then sliding in", 23, 17, 1500, 1600, true,
         platform::PixelRect{0, 4, 64, 40}, {{64, -500}, {60, -500}, {30, -500}, {-10, -500}}, 1},
        {"a big sheet fading in: its copy at part alpha serves until the opaque one is made", 23, 17, 1500, 1600,
         true, std::nullopt, {{-700, -500, 0.5f}, {-700, -500, 1}, {-700, -500, 1}}, 2},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto image = picture(c.pictureW, c.pictureH, c.opaque);
        Target sdl = sdlTarget(), kept = keptTarget();
        const platform::TextureId sdlId = sdl.renderer->createTexture(*image);
        const platform::TextureId keptId = kept.renderer->createSharedTexture(image);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            const DrawCase d{"", step.x, step.y, c.w, c.h, c.opaque, {1, 1, 1, step.alpha}, c.clip};
            auto frame = [&] {
                sdl.backdrop();
                kept.backdrop();
                for (Target* t : {&sdl, &kept}) t->renderer->setClip(c.clip);
                sdl.renderer->draw(quadOf(d, sdlId));
                platform::Quad q = quadOf(d, keptId);
                q.pixels = image;
                kept.renderer->draw(q);
                for (Target* t : {&sdl, &kept}) t->renderer->setClip(std::nullopt);
            };
            frame();
            if (i == 0) {
                kept.renderer->waitForCopies();
                frame();
            }
            ASSERT_EQ(sdl.pixels(), kept.pixels()) << "step " << i;
        }
        EXPECT_EQ(kept.renderer->scaledCopiesMade(), c.copies);
    }
}

// A whole copy (a small destination) outlives frames without it, a copy of a big one's rows
// goes with the first; either goes with its texture. The texture's owner handing other
// pixels later shows which copy is drawn.
TEST_P(SoftwareDrawingTest, AKeptCopyLastsWhileItIsDrawnOrIsSmallAndGoesWithItsTexture) {
    struct LifeCase {
        const char* what;
        DrawCase draw;
        std::uint64_t framesWithout;
        bool kept;
    };
    const DrawCase small{"", -8, -8, 80, 64, true, {}, std::nullopt};
    const DrawCase big{"", -700, -800, 1500, 1600, true, {}, std::nullopt};
    constexpr std::uint64_t idle = platform::ScaledCopies::kIdleFrames;
    const LifeCase cases[] = {
        {"small, kept whole, a few frames without it", small, 3, true},
        {"small, the most frames a whole copy is kept without it", small, idle, true},
        {"small, a frame more", small, idle + 1, false},
        {"big, its rows kept, a frame without it", big, 1, false},
    };
    for (const LifeCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto first = picture(16, 16, true);
        const auto second = picture(16, 16, true, 100);
        Target kept = keptTarget(), fresh = keptTarget();
        const platform::TextureId keptId = kept.renderer->createSharedTexture(first);
        const platform::TextureId freshId = fresh.renderer->createSharedTexture(first);
        // A frame that draws the picture or not; on a worker, the frame after the copy is done.
        auto frame = [&](Target& t, platform::TextureId id, std::shared_ptr<const platform::Image> pixels,
                         bool draw) {
            auto once = [&] {
                t.renderer->clear({0, 0, 0, 1});
                if (!draw) return;
                platform::Quad q = quadOf(c.draw, id);
                q.pixels = pixels;
                t.renderer->draw(q);
            };
            once();
            if (t.renderer->waitingForCopies()) {
                t.renderer->waitForCopies();
                once();
            }
            return t.pixels();
        };
        const std::vector<std::uint8_t> ofFirst = frame(fresh, freshId, first, true);
        const std::vector<std::uint8_t> ofSecond =
            frame(fresh, fresh.renderer->createSharedTexture(second), second, true);
        ASSERT_NE(ofFirst, ofSecond);

        EXPECT_EQ(frame(kept, keptId, first, true), ofFirst);
        EXPECT_EQ(frame(kept, keptId, second, true), ofFirst) << "drawn the frame before: the copy is reused";
        for (std::uint64_t i = 0; i < c.framesWithout; ++i) frame(kept, keptId, nullptr, false);
        EXPECT_EQ(frame(kept, keptId, second, true), c.kept ? ofFirst : ofSecond) << "after frames without it";
        kept.renderer->destroyTexture(keptId);
        const platform::TextureId again = kept.renderer->createSharedTexture(second);
        EXPECT_EQ(frame(kept, again, second, true), ofSecond) << "no copy outlives its texture";
    }
}

// The worker holds the pixels it reads: the picture's owner, its texture and the renderer
// may all go while a copy is being made (the sanitizer build checks the memory).
TEST_P(SoftwareDrawingTest, APictureGoneWhileItsCopyIsBeingMadeIsSafe) {
    const DrawCase big{"big", -900, -900, 2000, 2000, true, {}, std::nullopt};
    for (bool rendererToo : {false, true}) {
        SCOPED_TRACE(rendererToo ? "renderer destroyed too" : "texture destroyed");
        Target kept = keptTarget();
        auto image = picture(300, 300, true);
        const platform::TextureId id = kept.renderer->createSharedTexture(image);
        platform::Quad q = quadOf(big, id);
        q.pixels = image;
        kept.renderer->clear({0, 0, 0, 1});
        kept.renderer->draw(q);
        q.pixels.reset();
        image.reset();  // the worker's share is the last
        if (rendererToo) {
            kept.renderer.reset();
            continue;
        }
        kept.renderer->destroyTexture(id);
        kept.renderer->clear({0, 0, 0, 1});
        kept.renderer->present();
        kept.renderer->waitForCopies();
        kept.renderer->clear({0, 0, 0, 1});
        EXPECT_FALSE(kept.renderer->waitingForCopies());
    }
}

TEST_P(SoftwareDrawingTest, AnOpaqueFillLeavesTheSamePixelsAsABlendedOne) {
    Target ours = keptTarget(), blended = sdlTarget();
    ours.backdrop();
    blended.backdrop();
    ours.renderer->fillRect(5.5f, 3.2f, 40.7f, 30.1f, {0.3f, 0.7f, 0.1f, 1});
    SDL_SetRenderDrawColor(blended.sdl, 77, 179, 26, 255);
    const SDL_FRect rect{5.5f, 3.2f, 40.7f, 30.1f};
    SDL_RenderFillRectF(blended.sdl, &rect);  // the renderer's blend mode is BLEND
    EXPECT_EQ(ours.pixels(), blended.pixels());
}

// Every pixel of the output set through its format: channels that differ from pixel to pixel,
// so that the rounding of each blend shows, and in a format with alpha a varied alpha.
void gradient(const Target& t) {
    SDL_RenderFlush(t.sdl);
    for (int y = 0; y < kHeight; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(t.surface->pixels) + y * t.surface->pitch);
        for (int x = 0; x < kWidth; ++x) {
            row[x] = SDL_MapRGBA(t.surface->format, static_cast<Uint8>(x * 4 + y), static_cast<Uint8>(y * 5 + x * 3),
                                 static_cast<Uint8>(x * 7 + y * 11), static_cast<Uint8>(x * 3 + y * 2));
        }
    }
}

struct FillCase {
    const char* what;
    SDL_FRect rect;
    std::optional<platform::PixelRect> clip;
};

// A surface of a pixel format, or a window.
struct FillOutput {
    const char* name;
    Uint32 format;
    bool window;
    bool blendedHere;  // by SurfaceFill, else by SDL
    friend void PrintTo(const FillOutput& o, std::ostream* os) { *os << o.name; }
};

class SoftwareFillTest : public ::testing::TestWithParam<FillOutput> {
protected:
    Target target() const {
        return GetParam().window ? Target(Target::OnWindow{}) : Target(GetParam().format);
    }
};

// A translucent fill leaves SDL's pixels: the same ones covered (a white fill over black
// comes out exactly as SDL's, whatever the rounding) and every channel within one level of
// SDL's over pixels that differ from one another. XRGB8888 and ARGB8888 (window surfaces)
// are blended by SurfaceFill, after the calls held before it; other formats are SDL's to fill.
TEST_P(SoftwareFillTest, ATranslucentFillCoversSdlsPixelsWithinALevel) {
    const FillCase cases[] = {
        {"the whole output", {0, 0, kWidth, kHeight}, std::nullopt},
        {"fractional edges", {5.7f, 3.2f, 40.6f, 30.9f}, std::nullopt},
        {"fractional, past the top left", {-3.6f, -2.4f, 20.3f, 15.8f}, std::nullopt},
        {"past the bottom right", {50.5f, 40.5f, 30, 30}, std::nullopt},
        {"far past every edge", {-1e6f, -1e6f, 2e6f, 2e6f}, std::nullopt},
        {"under a clip", {2, 2, 60, 44}, platform::PixelRect{10, 8, 30, 20}},
        {"under a clip partly off the output", {1.5f, 20.5f, 50, 40}, platform::PixelRect{-5, 30, 30, 40}},
        {"under an empty clip", {0, 0, kWidth, kHeight}, platform::PixelRect{10, 10, 0, 5}},
        {"thinner than a pixel", {20.9f, 4.5f, 0.4f, 0}, std::nullopt},
        {"of negative size", {30.2f, 10.8f, -5, -3.5f}, std::nullopt},
        {"wholly past the right", {70, 0, 10, 10}, std::nullopt},
        {"wholly past the left", {-20.5f, 5, 10, 10}, std::nullopt},
    };
    for (const FillCase& c : cases) {
        for (Uint8 alpha : {1, 128, 254}) {
            SCOPED_TRACE(std::string(c.what) + ", alpha " + std::to_string(alpha));
            Target ours = target(), sdl = target();
            // The renderer's fill, and SDL's own of the same rectangle, colour and clip.
            auto fill = [&](SDL_Color colour) {
                ours.renderer->setClip(c.clip);
                const platform::Tint tint{colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, colour.a / 255.0f};
                ours.renderer->fillRect(c.rect.x, c.rect.y, c.rect.w, c.rect.h, tint);
                ours.renderer->setClip(std::nullopt);
                if (c.clip) {
                    const SDL_Rect clip{c.clip->x, c.clip->y, c.clip->w, c.clip->h};
                    SDL_RenderSetClipRect(sdl.sdl, &clip);
                }
                SDL_SetRenderDrawColor(sdl.sdl, colour.r, colour.g, colour.b, colour.a);
                SDL_RenderFillRectF(sdl.sdl, &c.rect);
                SDL_RenderSetClipRect(sdl.sdl, nullptr);
            };
            // Cleared (a call SDL holds until the fill draws it first), then white over black.
            for (Target* t : {&ours, &sdl}) t->renderer->clear({0, 0, 0, 1});
            fill({255, 255, 255, alpha});
            ASSERT_EQ(ours.pixels(), sdl.pixels()) << "the pixels covered";

            for (Target* t : {&ours, &sdl}) gradient(*t);
            fill({230, 77, 153, alpha});
            const std::vector<std::uint8_t> mine = ours.pixels(), theirs = sdl.pixels();
            for (std::size_t i = 0; i < mine.size(); ++i) {
                ASSERT_LE(std::abs(mine[i] - theirs[i]), 1) << "pixel " << i / 4 % kWidth << "," << i / 4 / kWidth
                                                            << " channel " << i % 4;
            }
        }
    }
    Target probe = target();
    probe.renderer->fillRect(0, 0, kWidth, kHeight, {1, 1, 1, 0.5f});
    EXPECT_EQ(probe.renderer->surfaceFills(), GetParam().blendedHere ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Outputs, SoftwareFillTest,
                         ::testing::Values(FillOutput{"XRGB8888", SDL_PIXELFORMAT_XRGB8888, false, true},
                                           FillOutput{"ARGB8888", SDL_PIXELFORMAT_ARGB8888, false, true},
                                           FillOutput{"Window", 0, true, true},
                                           FillOutput{"RGBA32", SDL_PIXELFORMAT_RGBA32, false, false}),
                         [](const ::testing::TestParamInfo<FillOutput>& p) { return std::string(p.param.name); });

// A window renders texts on a worker: a frame that asks for new ones goes without them and
// says so, and once they are rendered the next frame is the picture drawing them at once gives.
TEST(SoftwareTexts, TextsRenderedOnAWorkerComeInALaterFrameWithTheSamePixels) {
    Target onWorker(SDL_PIXELFORMAT_RGB888, Making::OnWorker), atOnce(SDL_PIXELFORMAT_RGB888);
    const char* texts[] = {"ONE", "TWO", "SIX", "TEN", "NIL"};
    auto frame = [&](Target& t) {
        t.renderer->clear({0, 0, 0, 1});
        for (int i = 0; i < 5; ++i) {
            t.renderer->drawText(texts[i], 2, 5 + 9.0f * i, 8 + i, {1, 0.5f, 1, 0.8f}, platform::TextAlign::Left);
        }
    };
    frame(atOnce);
    EXPECT_FALSE(atOnce.renderer->leftOut());
    Target blank(SDL_PIXELFORMAT_RGB888);
    blank.renderer->clear({0, 0, 0, 1});

    frame(onWorker);
    EXPECT_TRUE(onWorker.renderer->leftOut());
    EXPECT_EQ(onWorker.pixels(), blank.pixels()) << "no text is rendered in the frame that asks for it";
    onWorker.renderer->waitForTexts();
    for (int f = 0; f < 2; ++f) {
        frame(onWorker);
        EXPECT_FALSE(onWorker.renderer->leftOut()) << "frame " << f + 2;
        EXPECT_EQ(onWorker.pixels(), atOnce.pixels()) << "frame " << f + 2;
    }
}

// A label whose string changes while its new text is being rendered keeps showing the one
// it showed at that place in the frame before; a text at another place has no stand-in.
TEST(SoftwareTexts, ATextChangingInPlaceShowsTheLastOneUntilTheNewOneIsRendered) {
    Target onWorker(SDL_PIXELFORMAT_RGB888, Making::OnWorker);
    auto frame = [](Target& t, const char* text, float x) {
        t.renderer->clear({0, 0, 0, 1});
        t.renderer->drawText(text, x, 20, 12, {1, 1, 1, 1}, platform::TextAlign::Center);
    };
    auto drawnAtOnce = [&](const char* text, float x) {
        Target atOnce(SDL_PIXELFORMAT_RGB888);
        if (text != nullptr) frame(atOnce, text, x);
        else atOnce.renderer->clear({0, 0, 0, 1});
        return atOnce.pixels();
    };
    frame(onWorker, "120", 30);
    onWorker.renderer->waitForTexts();
    frame(onWorker, "120", 30);
    EXPECT_EQ(onWorker.pixels(), drawnAtOnce("120", 30));

    struct Change {
        const char* text;
        float x;
        const char* shows;  // null: nothing
    };
    const Change changes[] = {
        {"130", 30, "120"},  // new at the same place: the last one stands in
        {"140", 30, "120"},  // newer still, 130 not taken yet: the stand-in stays
        {"150", 10, nullptr},  // elsewhere: no stand-in
    };
    for (const Change& step : changes) {
        frame(onWorker, step.text, step.x);
        EXPECT_TRUE(onWorker.renderer->leftOut()) << step.text;
        EXPECT_EQ(onWorker.pixels(), drawnAtOnce(step.shows, 30)) << step.text;
    }
    onWorker.renderer->waitForTexts();
    frame(onWorker, "150", 10);
    EXPECT_FALSE(onWorker.renderer->leftOut());
    EXPECT_EQ(onWorker.pixels(), drawnAtOnce("150", 10));
}

// A renderer destroyed while its worker renders texts drops them, whether none, some or all
// of them were taken (run under ASan too).
TEST(SoftwareTexts, ARendererDestroyedWhileTextsAreRenderedFreesThem) {
    enum class Before { Nothing, AnotherFrame, Waiting };
    for (Before before : {Before::Nothing, Before::AnotherFrame, Before::Waiting}) {
        Target onWorker(SDL_PIXELFORMAT_ARGB8888, Making::OnWorker);
        auto frame = [&] {
            onWorker.renderer->clear({0, 0, 0, 1});
            for (int i = 0; i < 40; ++i) {
                onWorker.renderer->drawText("text " + std::to_string(i), 2, 20, 10.0f + i, {1, 1, 1, 1},
                                            platform::TextAlign::Left);
            }
        };
        frame();
        if (before == Before::AnotherFrame) frame();
        if (before == Before::Waiting) onWorker.renderer->waitForTexts();
    }
}

// The formats of a screenshot's surface and of X11 windows at 24 and 32 bits; copies made
// at once (screenshots) and on a worker (a window).
INSTANTIATE_TEST_SUITE_P(Formats, SoftwareDrawingTest,
                         ::testing::Combine(::testing::Values(SDL_PIXELFORMAT_RGBA32, SDL_PIXELFORMAT_RGB888,
                                                              SDL_PIXELFORMAT_ARGB8888),
                                            ::testing::Values(Making::AtOnce, Making::OnWorker)),
                         [](const ::testing::TestParamInfo<Param>& p) {
                             std::string name = SDL_GetPixelFormatName(std::get<0>(p.param));
                             name = name.substr(name.rfind('_') + 1);
                             return name + (std::get<1>(p.param) == Making::OnWorker ? "_OnWorker" : "_AtOnce");
                         });

}  // namespace
