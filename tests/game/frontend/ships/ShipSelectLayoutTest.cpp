// Where the ship-select view's buttons land on phones, tablets and a landscape window: all
// of them on the screen, none over another, at the same proportions.
#include <gtest/gtest.h>

#include "engine/ui/Element.h"
#include "game/frontend/ships/ScreenFit.h"
#include "tests/game/frontend/ships/ShipSelectFixture.h"

namespace {

using skxtest::ShipSelectFixture;

TEST(ScreenFitFactor, TheSmallerRatioKeepsTheReferenceInView) {
    struct Case {
        int w, h;
        float factor;
    } cases[] = {{1080, 1920, 1}, {540, 960, 0.5f}, {1080, 2340, 1}, {1920, 1080, 0.5625f}, {1536, 2048, 1.0666667f},
                 {0, 1920, 1},    {1080, 0, 1}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(game::ScreenFit::factorFor(c.w, c.h, {1080, 1920}), c.factor) << c.w << " x " << c.h;
    }
    EXPECT_FLOAT_EQ(game::ScreenFit::factorFor(1080, 1920, {0, 0}), 1);
}

class ShipSelectLayout : public ::testing::Test, public ShipSelectFixture {};

TEST_F(ShipSelectLayout, EveryButtonIsOnScreenAndApartFromTheOthers) {
    open();
    openShipSelect();
    std::vector<std::string> names{"Back", "MoreGames", "Ship"};
    for (int b = 0; b < game::shipCount; ++b) names.push_back("B" + std::to_string(b));
    for (auto [w, h] : {std::pair{540, 960}, {1080, 2340}, {1536, 2048}, {1920, 1080}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        setScreen(w, h);
        frames(1);
        std::vector<ui::Rect> rects;
        for (const std::string& name : names) {
            const ui::Rect r = scene().find(name)->get<ui::Element>()->pixelRect();
            EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= static_cast<float>(w) && r.y + r.h <= static_cast<float>(h))
                << name;
            for (std::size_t i = 0; i < rects.size(); ++i) {
                const ui::Rect overlap = ui::intersect(r, rects[i]);
                EXPECT_TRUE(overlap.w <= 0 || overlap.h <= 0) << name << " over " << names[i];
            }
            rects.push_back(r);
        }
    }
}

// The title's banner stays up on ship select: on phone and tablet screens the bottom buttons
// keep clear of the strip a banner takes, 50 of 360 points across tall.
TEST_F(ShipSelectLayout, TheBottomButtonsClearTheBanner) {
    open();
    openShipSelect();
    for (auto [w, h] : {std::pair{540, 960}, {1080, 2340}, {1080, 1920}, {1536, 2048}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        setScreen(w, h);
        frames(1);
        const float bannerTop = static_cast<float>(w) * 50 / 360;  // pixels count from the bottom
        for (const char* name : {"Back", "MoreGames"}) {
            EXPECT_GT(scene().find(name)->get<ui::Element>()->pixelRect().y, bannerTop) << name;
        }
    }
}

}  // namespace
