// SDL's software renderer: the shortcuts SdlRenderer takes (kept scaled copies of pictures
// drawn past the output's edge, opaque fills and copies without blending) leave the same
// pixels as SDL's own drawing of the same calls, in the formats a window or a screenshot uses.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <optional>
#include <vector>

#include "platform/video/SdlRenderer.h"

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

// A picture whose every pixel differs from its neighbours, opaque or with varied alpha.
platform::Image picture(int w, int h, bool opaque, int seed = 0) {
    platform::Image image;
    image.width = w;
    image.height = h;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            image.rgba.push_back(static_cast<std::uint8_t>(x * 37 + y * 11 + seed));
            image.rgba.push_back(static_cast<std::uint8_t>(x * 5 + y * 53 + seed));
            image.rgba.push_back(static_cast<std::uint8_t>(x * 91 + y * 7));
            image.rgba.push_back(opaque ? 255 : static_cast<std::uint8_t>((x + y) * 29));
        }
    }
    return image;
}

// A software renderer over a surface of `format`, whose pixels the test reads.
struct Target {
    explicit Target(Uint32 format) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, format);
        sdl = SDL_CreateSoftwareRenderer(surface);
        renderer = std::make_unique<platform::SdlRenderer>(sdl, surface);  // owns both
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

class SoftwareDrawingTest : public ::testing::TestWithParam<Uint32> {
protected:
    static void SetUpTestSuite() { SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0"); }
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
    };
    for (const DrawCase& c : cases) {
        SCOPED_TRACE(c.what);
        const platform::Image image = picture(23, 17, c.opaque);
        Target sdl(GetParam()), kept(GetParam());
        const platform::TextureId sdlId = sdl.renderer->createTexture(image);
        const platform::TextureId keptId = kept.renderer->createTexture(image);
        // Three frames, the second and third from the kept copy.
        for (int frame = 0; frame < 3; ++frame) {
            sdl.backdrop();
            kept.backdrop();
            for (Target* t : {&sdl, &kept}) t->renderer->setClip(c.clip);
            sdl.renderer->draw(quadOf(c, sdlId));  // no pixels at hand: SDL draws it its own way
            platform::Quad q = quadOf(c, keptId);
            q.pixels = &image;
            kept.renderer->draw(q);
            for (Target* t : {&sdl, &kept}) t->renderer->setClip(std::nullopt);
            ASSERT_EQ(sdl.pixels(), kept.pixels()) << "frame " << frame;
        }
    }
}

TEST_P(SoftwareDrawingTest, AKeptCopyLastsWhileItIsDrawnAndGoesWithAFrameWithoutItOrWithItsTexture) {
    const platform::Image first = picture(16, 16, true);
    const platform::Image second = picture(16, 16, true, 100);  // what the texture's owner holds later
    const DrawCase wide{"past the edges", -8, -8, 80, 64, true, {}, std::nullopt};
    Target kept(GetParam()), fresh(GetParam());
    const platform::TextureId keptId = kept.renderer->createTexture(first);
    const platform::TextureId freshId = fresh.renderer->createTexture(first);
    auto frame = [&](Target& t, platform::TextureId id, const platform::Image* pixels, bool draw) {
        t.renderer->clear({0, 0, 0, 1});
        if (!draw) return t.pixels();
        platform::Quad q = quadOf(wide, id);
        q.pixels = pixels;
        t.renderer->draw(q);
        return t.pixels();
    };
    const std::vector<std::uint8_t> ofFirst = frame(fresh, freshId, &first, true);
    const std::vector<std::uint8_t> ofSecond = frame(fresh, fresh.renderer->createTexture(second), &second, true);
    ASSERT_NE(ofFirst, ofSecond);

    EXPECT_EQ(frame(kept, keptId, &first, true), ofFirst);
    EXPECT_EQ(frame(kept, keptId, &second, true), ofFirst) << "drawn the frame before: the copy is reused";
    frame(kept, keptId, nullptr, false);
    EXPECT_EQ(frame(kept, keptId, &second, true), ofSecond) << "a frame without it: made again";
    kept.renderer->destroyTexture(keptId);
    const platform::TextureId again = kept.renderer->createTexture(first);
    EXPECT_EQ(frame(kept, again, &first, true), ofFirst) << "no copy outlives its texture";
}

TEST_P(SoftwareDrawingTest, AnOpaqueFillLeavesTheSamePixelsAsABlendedOne) {
    Target ours(GetParam()), blended(GetParam());
    ours.backdrop();
    blended.backdrop();
    ours.renderer->fillRect(5.5f, 3.2f, 40.7f, 30.1f, {0.3f, 0.7f, 0.1f, 1});
    SDL_SetRenderDrawColor(blended.sdl, 77, 179, 26, 255);
    const SDL_FRect rect{5.5f, 3.2f, 40.7f, 30.1f};
    SDL_RenderFillRectF(blended.sdl, &rect);  // the renderer's blend mode is BLEND
    EXPECT_EQ(ours.pixels(), blended.pixels());
}

// The formats of a screenshot's surface and of X11 windows at 24 and 32 bits.
INSTANTIATE_TEST_SUITE_P(Formats, SoftwareDrawingTest,
                         ::testing::Values(SDL_PIXELFORMAT_RGBA32, SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888));

}  // namespace
