// Which element a tap belongs to, and what the game's input still sees.
#include <functional>

#include <gtest/gtest.h>

#include "engine/input/Button.h"
#include "engine/ui/Button.h"
#include "engine/ui/ClipMask.h"
#include "engine/ui/Dispatcher.h"
#include "engine/ui/HitTesting.h"
#include "engine/ui/Image.h"
#include "engine/ui/TouchBlocker.h"
#include "tests/engine/ui/UiFixture.h"

using engine::InputSnapshot;
using engine::TouchPhase;
using engine::Vec2;

namespace {

// Records how many touches the game's scripts see each frame.
class GameInput : public engine::ComponentOf<GameInput> {
public:
    void update() override {
        seen.push_back(input().touchCount());
        if (input().touchCount() > 0) phases.push_back(input().getTouch(0).phase);
    }
    std::vector<int> seen;
    std::vector<TouchPhase> phases;
};

class DispatcherTest : public ::testing::Test, public skxtest::UiFixture {
protected:
    DispatcherTest() {
        screen(1000, 1000);
        scene.create("EventSystem").add<ui::Dispatcher>();
        game = &scene.create("Game").add<GameInput>();
        frames(1);
        game->seen.clear();
    }

    ui::Button& button(engine::Object& o, const std::string& label) {
        o.add<ui::Image>();
        auto& b = o.add<ui::Button>();
        b.addListener([this, label](engine::Object&) { clicks.push_back(label); });
        return b;
    }

    // A world button of 2 x 2 units; with no camera the screen's centre is the world's origin
    // and a unit is 100 pixels, so one at the origin covers pixels 400 to 600 both ways.
    engine::Button& worldButton(const std::string& name, engine::Vec3 at, const std::string& label) {
        engine::Object& o = scene.create(name);
        o.setPosition(at);
        auto& b = o.add<engine::Button>();
        b.size = {2, 2};
        b.onClick = [this, label](engine::Object&) { clicks.push_back(label); };
        return b;
    }

    void touch(TouchPhase phase, Vec2 at) {
        InputSnapshot s;
        s.touches.push_back({0, phase, at});
        engine.frame(1.0 / 60, s);
    }
    void tap(Vec2 at) {
        touch(TouchPhase::Began, at);
        touch(TouchPhase::Ended, at);
    }

    GameInput* game = nullptr;
    std::vector<std::string> clicks;
};

TEST_F(DispatcherTest, TheTopmostElementUnderATapTakesIt) {
    engine::Object& banner = layer("BannerElements", 99);
    engine::Object& interstitial = layer("InterstitialElements", 100);
    button(element("Banner", banner, {0.5f, 0}, {0, 50}, {700, 100}), "banner");
    engine::Object& bar = element("DecisionBanner", interstitial, {0.5f, 0}, {0, 50}, {700, 100});
    button(bar, "bar");
    button(element("OpenLink", bar, {0.5f, 0.5f}, {-175, 0}, {233, 66}), "open");
    engine::Object& close = element("CloseAd", bar, {0.5f, 0.5f}, {175, 0}, {233, 66});
    button(close, "close");
    engine::Object& icon = element("CloseIcon", close, {0.5f, 0.5f}, {0, 0}, {59, 59});
    icon.add<ui::Image>();
    // A later sibling on top of an earlier one.
    engine::Object& lower = element("Lower", banner, {0.5f, 0.5f}, {0, 0}, {200, 200});
    button(lower, "lower");
    button(element("Upper", banner, {0.5f, 0.5f}, {50, 0}, {200, 200}), "upper");
    // Two layers of one sort order: the later one is drawn, and tapped, on top.
    button(element("Corner", interstitial, {1, 1}, {-50, -50}, {100, 100}), "corner");
    engine::Object& twin = layer("Twin", 100);
    button(element("TwinCorner", twin, {1, 1}, {-50, -50}, {100, 100}), "twin");

    struct Case {
        const char* what;
        Vec2 at;
        const char* want;
    } cases[] = {
        {"higher sort order wins over the banner below", {500, 90}, "bar"},
        {"child button over its parent", {325, 50}, "open"},
        {"an icon counts as its button", {675, 50}, "close"},
        {"later sibling over earlier", {500, 500}, "upper"},
        {"only the earlier sibling here", {420, 500}, "lower"},
        {"equal sort orders: the later layer", {950, 950}, "twin"},
    };
    for (const Case& c : cases) {
        clicks.clear();
        tap(c.at);
        ASSERT_EQ(clicks.size(), 1u) << c.what;
        EXPECT_EQ(clicks[0], c.want) << c.what;
    }
    (void)icon;
}

TEST_F(DispatcherTest, ATakenTouchNeverReachesTheGameAndOneOutsideReachesItAsBefore) {
    engine::Object& l = layer("L", 0);
    button(element("B", l, {0.5f, 0.5f}, {0, 0}, {100, 100}), "b");
    touch(TouchPhase::Began, {500, 500});
    touch(TouchPhase::Moved, {520, 500});
    touch(TouchPhase::Ended, {520, 500});
    EXPECT_EQ(game->seen, (std::vector<int>{0, 0, 0})) << "every phase of a touch that began on the button";
    EXPECT_EQ(clicks.size(), 1u);
    game->seen.clear();
    clicks.clear();
    touch(TouchPhase::Began, {100, 100});
    touch(TouchPhase::Ended, {100, 100});
    EXPECT_EQ(game->seen, (std::vector<int>{1, 1}));
    EXPECT_TRUE(clicks.empty());
}

TEST_F(DispatcherTest, ATapIsOnlyATapWhenItBeginsAndEndsOnTheElement) {
    engine::Object& l = layer("L", 0);
    button(element("B", l, {0.5f, 0.5f}, {0, 0}, {100, 100}), "b");
    touch(TouchPhase::Began, {500, 500});
    touch(TouchPhase::Ended, {900, 900});
    EXPECT_TRUE(clicks.empty()) << "released elsewhere";
    touch(TouchPhase::Began, {900, 900});
    touch(TouchPhase::Ended, {500, 500});
    EXPECT_TRUE(clicks.empty()) << "dragged onto the button from the game";
    touch(TouchPhase::Began, {500, 500});
    touch(TouchPhase::Canceled, {500, 500});
    EXPECT_TRUE(clicks.empty()) << "cancelled";
}

TEST_F(DispatcherTest, ElementsThatTakeNoTapsLetThemThrough) {
    engine::Object& plain = layer("Plain", 5);
    element("Strip", plain, {0.5f, 0.5f}, {0, 0}, {1000, 1000}).add<ui::Image>();  // an image without a button
    engine::Object& untested = layer("NoHitTesting", 6, false);
    button(element("B", untested, {0.5f, 0.5f}, {0, 0}, {100, 100}), "b");
    touch(TouchPhase::Began, {500, 500});
    touch(TouchPhase::Ended, {500, 500});
    EXPECT_EQ(game->seen, (std::vector<int>{1, 1}));
    EXPECT_TRUE(clicks.empty());
}

TEST_F(DispatcherTest, ANonInteractableButtonCoversWhatIsBelowButDoesNothing) {
    engine::Object& l = layer("L", 0);
    button(element("Below", l, {0.5f, 0.5f}, {0, 0}, {300, 300}), "below");
    ui::Button& coin = button(element("Coin", l, {0.5f, 0.5f}, {0, 0}, {100, 100}), "coin");
    coin.interactable = false;
    tap({500, 500});
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(game->seen, (std::vector<int>{0, 0}));
}

// A full-screen ad's layer: its buttons take their taps, every other touch goes nowhere,
// neither to a layer below nor to the game, while the layer is up.
TEST_F(DispatcherTest, ABlockerOnALayerMakesItTakeEveryTouch) {
    engine::Object& title = layer("Title", 30);
    button(element("Start", title, {0.5f, 0.5f}, {0, -300}, {300, 100}), "start");
    engine::Object& ad = layer("InterstitialElements", 100);
    ad.add<ui::TouchBlocker>();
    element("Background", ad, {0.5f, 0.5f}, {0, 0}, {1000, 1000}).add<ui::Image>();
    button(element("Banner", ad, {0.5f, 1}, {0, -50}, {700, 100}), "banner");
    engine::Object& above = layer("Above", 200);
    button(element("Corner", above, {1, 1}, {-50, -50}, {100, 100}), "above");

    struct Case {
        const char* what;
        Vec2 at;
        std::vector<std::string> clicks;
    } cases[] = {
        {"the ad's own button", {500, 950}, {"banner"}},
        {"the picture below it", {500, 500}, {}},
        {"over the title's button", {500, 200}, {}},
        {"the screen's corner", {0, 0}, {}},
        {"a higher layer still takes its own", {950, 950}, {"above"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clicks.clear();
        game->seen.clear();
        touch(TouchPhase::Began, c.at);
        touch(TouchPhase::Moved, {c.at.x + 30, c.at.y});
        touch(TouchPhase::Ended, {c.at.x + 30, c.at.y});
        EXPECT_EQ(game->seen, (std::vector<int>{0, 0, 0}));
        EXPECT_EQ(clicks, c.clicks);
    }

    // Gone (removed, or its blocker off): touches reach the title and the game again.
    ad.setActive(false);
    clicks.clear();
    tap({500, 200});
    EXPECT_EQ(clicks, (std::vector<std::string>{"start"}));
    game->seen.clear();
    tap({500, 500});
    EXPECT_EQ(game->seen, (std::vector<int>{1, 1}));
}

// The player is dragging the ship when the interstitial comes up: the drag ends for the game
// as cancelled, and the rest of that touch is the ad's.
TEST_F(DispatcherTest, AGameTouchDownWhenAModalLayerComesUpIsCancelledForTheGame) {
    touch(TouchPhase::Began, {500, 500});
    engine::Object& ad = layer("InterstitialElements", 100);
    ad.add<ui::TouchBlocker>();
    touch(TouchPhase::Moved, {520, 500});
    touch(TouchPhase::Moved, {540, 500});
    touch(TouchPhase::Ended, {540, 500});
    EXPECT_EQ(game->seen, (std::vector<int>{1, 1, 0, 0}));
    EXPECT_EQ(game->phases, (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Canceled}));

    // A non-modal layer over a drag leaves it to the game.
    scene.remove(ad);
    engine::Object& hud = layer("Hud", 10);
    game->seen.clear();
    game->phases.clear();
    touch(TouchPhase::Began, {100, 100});
    button(element("B", hud, {0.5f, 0.5f}, {0, 0}, {1000, 1000}), "b");
    touch(TouchPhase::Moved, {120, 100});
    touch(TouchPhase::Ended, {120, 100});
    EXPECT_EQ(game->phases, (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Moved, TouchPhase::Ended}));
    EXPECT_TRUE(clicks.empty());
}

TEST_F(DispatcherTest, ABlockerOnAnElementCoversOnlyItsRectangle) {
    engine::Object& l = layer("L", 0);
    button(element("Below", l, {0.5f, 0.5f}, {0, 0}, {300, 300}), "below");
    engine::Object& cover = element("Cover", l, {0.5f, 0.5f}, {0, 0}, {100, 100});
    cover.add<ui::TouchBlocker>();
    tap({500, 500});
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(game->seen, (std::vector<int>{0, 0}));
    tap({620, 500});
    EXPECT_EQ(clicks, (std::vector<std::string>{"below"}));
    game->seen.clear();
    tap({900, 900});
    EXPECT_EQ(game->seen, (std::vector<int>{1, 1}));
}

TEST_F(DispatcherTest, AClipMaskClipsTaps) {
    engine::Object& l = layer("L", 0);
    engine::Object& window = element("Window", l, {0.5f, 0.5f}, {0, 0}, {100, 100});
    window.add<ui::ClipMask>();
    button(element("Sheet", window, {0.5f, 0.5f}, {0, 0}, {400, 400}), "sheet");
    tap({650, 500});
    EXPECT_TRUE(clicks.empty()) << "outside the window the sheet is not there";
    tap({520, 500});
    EXPECT_EQ(clicks, (std::vector<std::string>{"sheet"}));
}

TEST_F(DispatcherTest, WithoutADispatcherNoTouchIsTaken) {
    scene.remove(*scene.find("EventSystem"));
    frames(1);
    game->seen.clear();
    engine::Object& l = layer("L", 0);
    button(element("B", l, {0.5f, 0.5f}, {0, 0}, {100, 100}), "b");
    tap({500, 500});
    EXPECT_EQ(game->seen, (std::vector<int>{1, 1}));
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(ui::Dispatcher::find(scene), nullptr);
}

TEST_F(DispatcherTest, AButtonShowsItsPressedAndDisabledColours) {
    engine::Object& l = layer("L", 0);
    ui::Button& b = button(element("B", l, {0.5f, 0.5f}, {0, 0}, {100, 100}), "b");
    EXPECT_EQ(b.stateColor(), b.normalColor);
    touch(TouchPhase::Began, {500, 500});
    EXPECT_EQ(b.stateColor(), b.pressedColor);
    touch(TouchPhase::Ended, {500, 500});
    EXPECT_EQ(b.stateColor(), b.normalColor);
    b.interactable = false;
    EXPECT_EQ(b.stateColor(), b.disabledColor);
}

// The playfield, a world button on it, the HUD over that, an ad's banner over the HUD and a
// modal panel's shade over everything meet in one order: each tap has exactly one owner, the
// topmost, and only a tap that no layer takes reaches the game.
TEST_F(DispatcherTest, EveryTapHasOneOwnerFromTheModalShadeDownToThePlayfield) {
    worldButton("StartButton", {0, 0, 0}, "world");
    struct Step {
        const char* what;
        std::function<void()> addOnTop;
        std::vector<std::string> clicks;
        std::vector<int> gameSees;
    };
    const Step steps[] = {
        {"the world button alone", [] {}, {"world"}, {1, 1}},
        {"a HUD button over it",
         [&] { button(element("Pause", layer("Hud", 10), {0.5f, 0.5f}, {0, 0}, {100, 100}), "hud"); },
         {"hud"}, {0, 0}},
        {"an ad's banner over the HUD",
         [&] { button(element("Banner", layer("BannerElements", 99), {0.5f, 0.5f}, {0, 0}, {700, 100}), "ad"); },
         {"ad"}, {0, 0}},
        {"a modal panel's shade over all",
         [&] {
             engine::Object& panel = layer("ContinuePanel", 200);
             panel.add<ui::TouchBlocker>();
             button(element("Accept", panel, {0.5f, 0.5f}, {0, 300}, {200, 100}), "panel");
         },
         {}, {0, 0}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.addOnTop();
        clicks.clear();
        game->seen.clear();
        tap({500, 500});
        EXPECT_EQ(clicks, step.clicks);
        EXPECT_EQ(game->seen, step.gameSees);
    }
    clicks.clear();
    tap({500, 800});
    EXPECT_EQ(clicks, (std::vector<std::string>{"panel"})) << "the panel's own button, on the shade";
}

// Among world buttons the nearest to the camera is on top, whatever their creation order
// (equal depth: the newer), as they are drawn; one that is not interactable is not there
// for taps.
TEST_F(DispatcherTest, AmongWorldButtonsTheNearestTakesTheTap) {
    engine::Button& near = worldButton("Near", {0.5f, 0, -1}, "near");  // pixels 450-650
    worldButton("Twin", {1, 0, -1}, "twin");                           // 500-700
    worldButton("Far", {0, 0, 5}, "far");                              // 400-600, the newest
    struct Case {
        const char* what;
        Vec2 at;
        bool nearInteractable;
        std::vector<std::string> clicks;
    } cases[] = {
        {"nearer over newer", {470, 500}, true, {"near"}},
        {"equal depth: the newer", {560, 500}, true, {"twin"}},
        {"only the far one here", {420, 500}, true, {"far"}},
        {"a non-interactable button lets the tap through", {470, 500}, false, {"far"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        near.interactable = c.nearInteractable;
        clicks.clear();
        tap(c.at);
        EXPECT_EQ(clicks, c.clicks);
    }
}

// A world button's tap begins and ends on it with nothing over it at either end, on any
// finger; the touch is the game's too, and a modal layer coming up cancels it for both.
TEST_F(DispatcherTest, AWorldButtonIsTappedOnlyWhenNothingTookTheTouch) {
    worldButton("StartButton", {0, 0, 0}, "world");
    auto frame = [this](std::vector<engine::Touch> touches) {
        InputSnapshot s;
        s.touches = std::move(touches);
        engine.frame(1.0 / 60, s);
    };
    touch(TouchPhase::Began, {500, 500});
    touch(TouchPhase::Ended, {900, 900});
    EXPECT_TRUE(clicks.empty()) << "released off the button";
    touch(TouchPhase::Began, {900, 900});
    touch(TouchPhase::Ended, {500, 500});
    EXPECT_TRUE(clicks.empty()) << "dragged onto it";

    // The second finger taps the button while the first drags the ship.
    game->seen.clear();
    frame({{0, TouchPhase::Began, {100, 100}}});
    frame({{0, TouchPhase::Moved, {120, 100}}, {1, TouchPhase::Began, {500, 500}}});
    frame({{0, TouchPhase::Moved, {140, 100}}, {1, TouchPhase::Ended, {500, 500}}});
    frame({{0, TouchPhase::Ended, {140, 100}}});
    EXPECT_EQ(clicks, (std::vector<std::string>{"world"}));
    EXPECT_EQ(game->seen, (std::vector<int>{1, 2, 2, 1}));

    clicks.clear();
    game->phases.clear();
    touch(TouchPhase::Began, {500, 500});
    engine::Object& ad = layer("InterstitialElements", 100);
    ad.add<ui::TouchBlocker>();
    touch(TouchPhase::Stationary, {500, 500});
    touch(TouchPhase::Ended, {500, 500});
    EXPECT_TRUE(clicks.empty()) << "the ad came up meanwhile";
    EXPECT_EQ(game->phases, (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Canceled}));
    scene.remove(ad);

    // A HUD button that came up over it while the finger was down takes the release.
    touch(TouchPhase::Began, {500, 500});
    button(element("Pause", layer("Hud", 10), {0.5f, 0.5f}, {0, 0}, {100, 100}), "hud");
    touch(TouchPhase::Ended, {500, 500});
    EXPECT_TRUE(clicks.empty());
}

// A paused game presses no world button; after the resume it does.
TEST_F(DispatcherTest, APausedGamePressesNoWorldButton) {
    worldButton("StartButton", {0, 0, 0}, "world");
    engine.setPauseHandler([](bool) { return true; });
    engine.requestPause();
    tap({500, 500});
    EXPECT_TRUE(clicks.empty());
    engine.resume();
    tap({500, 500});
    EXPECT_EQ(clicks, (std::vector<std::string>{"world"}));
}

}  // namespace
