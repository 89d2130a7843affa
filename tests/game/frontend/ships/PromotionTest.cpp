// The sibling-game promotion panel and the promotion screen: what opens them, what they
// block, what their buttons report and open.
#include <gtest/gtest.h>

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/frontend/Report.h"
#include "game/frontend/ships/PromotionScreen.h"
#include "game/playfield/AdGlue.h"
#include "platform/system/Analytics.h"
#include "platform/system/AppInfo.h"
#include "platform/Log.h"
#include "tests/game/frontend/ships/ShipSelectFixture.h"

namespace {

using skxtest::RecordingSalesReporter;
using skxtest::ShipSelectFixture;
using Event = RecordingSalesReporter::Event;

// Every test starts on the ship-select view with ship 1 selected and no sibling game installed, so
// ships 6 to 10 are locked. The high score of 20000 is enough for ship 2 but not for ships 3 to 5.
class Promotion : public ::testing::Test, public ShipSelectFixture {
protected:
    void SetUp() override {
        // The preferences and the device file are written before open(), which starts the engine
        // that reads them.
        storePrefs(20000, 1);
        installApps({ownPackage()});
        open();
        openShipSelect();
    }
    // Points the open panel's analytics and link opening at recorders.
    void recordPanel() {
        // The callbacks sit on the panel itself, so this has to be called after the press that
        // opens a panel, and again for each new one.
        ASSERT_NE(panel(), nullptr);
        // The same recorder is handed out each time so that events gather in one place;
        // reportersMade tells how often the panel asked for one.
        panel()->makeReporter = [this] {
            ++reportersMade;
            return reporter;
        };
        // Returning true tells the panel that the link was opened, while the address is only noted
        // and nothing is launched.
        panel()->openLink = [this](const std::string& url) {
            opened.push_back(url);
            return true;
        };
    }
    std::string text(const char* name) { return scene().find(name)->get<ui::Text>()->text; }

    std::shared_ptr<RecordingSalesReporter> reporter = std::make_shared<RecordingSalesReporter>();
    int reportersMade = 0;
    std::vector<std::string> opened;
};

TEST_F(Promotion, ALockedSiblingShipOpensItsGamesPanelAndKeepsTheSelection) {
    ASSERT_TRUE(press("B8"));
    ASSERT_NE(panel(), nullptr);
    // Sibling ships start at button 6, so the game's index is the ship number minus 6: B8 gives 2.
    EXPECT_EQ(panel()->gameState, 2);
    EXPECT_EQ(panel()->gameName, "Tumblerock");
    EXPECT_EQ(text("GameTitle"), "Tumblerock");
    EXPECT_EQ(text("Pitch"), "Download and Install Tumblerock to unlock ship");
    EXPECT_NE(scene().find("Icon")->get<ui::Image>()->texture, nullptr) << "the game's icon from assets/ui";
    EXPECT_EQ(ships()->selectedShip, 1);
    EXPECT_EQ(storedShip(), 1);
    EXPECT_EQ(panel()->object().parent(), &ships()->object()) << "the panel belongs to the view";
}

TEST_F(Promotion, WhileThePanelIsOpenNoPressChangesTheShipOrOpensAnother) {
    ASSERT_TRUE(press("B6"));
    game::NewSales* first = panel();
    ASSERT_NE(first, nullptr);
    // The list mixes both kinds of ship: B0 and B2 are unlocked and would be selected, while B9
    // and B10 are locked and would open panels of their own.
    for (const char* ship : {"B0", "B2", "B9", "B10"}) {
        SCOPED_TRACE(ship);
        // The result is ignored, since press() only tells whether a button was found; the checks
        // below tell whether it had an effect.
        press(ship);
        frames(1);
        EXPECT_EQ(ships()->selectedShip, 1);
        EXPECT_EQ(storedShip(), 1);
        EXPECT_EQ(countTag("Sales"), 1);
        EXPECT_EQ(panel(), first);
        EXPECT_EQ(panel()->gameState, 0);
    }
    ASSERT_TRUE(press("ClosePanel"));
    frames(1);
    EXPECT_EQ(panel(), nullptr);
    ASSERT_TRUE(press("B0"));
    EXPECT_EQ(ships()->selectedShip, 0) << "ships change again once the panel is closed";
}

TEST_F(Promotion, ThePanelTakesTheTapsMeantForTheViewBelow) {
    ASSERT_TRUE(press("B6"));
    for (const char* below : {"B0", "B3", "Back"}) {
        // A tap goes through touch input at the button's place on the screen, so the panel lying
        // over it can take it. press() calls the button directly and would not show this.
        tap(below);
        EXPECT_EQ(ships()->selectedShip, 1) << below;
        EXPECT_NE(ships(), nullptr) << below;
    }
    tap("ClosePanel");
    // The tap only asks for the panel to close; one more frame is run before it is expected to be
    // gone.
    frames(1);
    EXPECT_EQ(panel(), nullptr);
    tap("B0");
    EXPECT_EQ(ships()->selectedShip, 0) << "a tap selects once the panel is gone";
}

TEST_F(Promotion, InstallingTheGameUnlocksItsShipWhenThePanelCloses) {
    ASSERT_TRUE(press("B7"));
    // The device file changes under a running game. siblingUnlocked[1] is ship 7, and it keeps its
    // old value until closing the panel makes the view look again.
    installApps({ownPackage(), "com.orbel.cobaltkites"});
    EXPECT_FALSE(ships()->siblingUnlocked[1]) << "not before the panel closes";
    ASSERT_TRUE(press("ClosePanel"));
    frames(1);
    EXPECT_TRUE(ships()->siblingUnlocked[1]);
    // The same press that opened the panel before now selects the ship, and no panel appears.
    ASSERT_TRUE(press("B7"));
    EXPECT_EQ(ships()->selectedShip, 7);
    EXPECT_EQ(panel(), nullptr);
}

TEST_F(Promotion, StoreAndTrailerAreReportedThenOpenedAndOneReporterServesThePanel) {
    ASSERT_TRUE(press("B9"));
    // The recorders must be in place before the first button press, because that press is what
    // makes the reporter.
    recordPanel();
    ASSERT_TRUE(press("Store"));
    ASSERT_TRUE(press("Trailer"));
    EXPECT_EQ(reportersMade, 1) << "made on the first press, kept for the panel";
    EXPECT_EQ(reporter->events,
              (std::vector<Event>{{"Sales", "Store Click", "Voltwisp"}, {"Sales", "Trailer Click", "Voltwisp"}}));
    EXPECT_EQ(opened, (std::vector<std::string>{"https://store.example.com/apps/com.orbel.voltwisp",
                                                "https://video.example.org/watch/voltwisp-trailer"}));
    // A second panel makes a reporter of its own (each reporter counts a session).
    ASSERT_TRUE(press("ClosePanel"));
    frames(1);
    ASSERT_TRUE(press("B9"));
    recordPanel();
    ASSERT_TRUE(press("Store"));
    // The count runs on across both panels, so 2 means one reporter for each.
    EXPECT_EQ(reportersMade, 2);
}

TEST_F(Promotion, InTheGameScenePressesReachTheAnalyticsServiceOfMainCamera) {
    platform::RecordingAnalytics analytics;
    game::ReportServices* services = scene().find("Main Camera")->get<game::ReportServices>();
    ASSERT_NE(services, nullptr);
    // makeReporter is left alone here, so the press goes through the scene's own services; only
    // the link opener is replaced.
    services->analytics = &analytics;
    ASSERT_TRUE(press("B9"));
    panel()->openLink = [this](const std::string& url) {
        opened.push_back(url);
        return true;
    };
    ASSERT_TRUE(press("Store"));
    ASSERT_EQ(analytics.events.size(), 2u) << "the reporter's day count, then the press";
    EXPECT_EQ(analytics.events[1].name, "Sales " + platform::applicationVersion());
    EXPECT_EQ(analytics.events[1].parameters, (platform::Analytics::Parameters{{"Store Click", "Voltwisp"}}));
    // The recorder is a local that dies at the end of this test, while the fixture's engine lives
    // on until its destructor, so the pointer must not stay behind in the scene.
    services->analytics = nullptr;
}

TEST_F(Promotion, ALinkTheOpenerRefusesIsLoggedAndNothingElseHappens) {
    ASSERT_TRUE(press("B10"));
    // Index 4 belongs to ship 10. openLink is not replaced in this test, because the refusal has
    // to come from the opener the panel normally uses.
    panel()->youtubeLink[4] = "file:///etc/passwd";  // the platform's opener refuses local files
    // The capture is set up before the press so that the message is logged while it is listening.
    platform::LogCapture log;
    ASSERT_TRUE(press("Trailer"));
    frames(2);
    EXPECT_TRUE(log.contains("Trailer Click link of \"Glimmerfen\" not opened"));
    EXPECT_NE(panel(), nullptr);
    EXPECT_EQ(ships()->selectedShip, 1);
}

TEST_F(Promotion, BackWithThePanelOpenTakesThePanelAwayWithTheView) {
    ASSERT_TRUE(press("B6"));
    // Back is pressed directly, since a tap on it would be taken by the panel above.
    ASSERT_TRUE(press("Back"));
    frames(1);
    EXPECT_EQ(countTag("Sales"), 0);
    EXPECT_EQ(countTag("shipSelector"), 0);
    EXPECT_EQ(countTag("dasGame"), 1);
}

// Being a component as well as an AdGlue lets it sit on Main Camera, where the promotion screen's
// ad calls reach it. The calls are kept in order, so a test can check their sequence too.
class RecordingGlue : public engine::ComponentOf<RecordingGlue>, public game::AdGlue {
public:
    void hideBanner() override { calls.push_back("hideBanner"); }
    void showBanner() override { calls.push_back("showBanner"); }
    void destroyInterstitial() override { calls.push_back("destroyInterstitial"); }
    void showInterstitial() override { calls.push_back("showInterstitial"); }
    void showContinueInterstitial() override { calls.push_back("showContinueInterstitial"); }
    bool isReadyToPlay() const override { return true; }
    std::vector<std::string> calls;
};

TEST_F(Promotion, ThePromotionScreenPausesTheAdsAndOpensItsTwoLinks) {
    // The glue has to be there before MoreGames is pressed, because the ads are paused as the
    // screen opens.
    auto& glue = scene().find("Main Camera")->add<RecordingGlue>();
    // A count other than zero, so that the reset to 0 checked below is a visible change.
    engine().prefs().setInt("GameCount", 5);
    ASSERT_TRUE(press("MoreGames"));
    ASSERT_TRUE(press("MoreGames")) << "pressed again: still one screen";
    engine::Object* screen = scene().find("PromotionScreen(Clone)");
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(engine().prefs().intValue("GameCount"), 0);
    // The list must match in full after two presses, so the second press may not pause the ads
    // again.
    EXPECT_EQ(glue.calls, (std::vector<std::string>{"hideBanner", "destroyInterstitial"}));
    auto* promotion = screen->get<game::PromotionScreen>();
    promotion->openLink = [this](const std::string& url) {
        opened.push_back(url);
        return true;
    };
    ASSERT_TRUE(press("Edition"));
    ASSERT_TRUE(press("Sibling"));
    EXPECT_EQ(opened, (std::vector<std::string>{"https://store.example.com/apps/com.orbel.skitterax.deluxe",
                                                "https://store.example.com/apps/com.orbel.zapbloom"}));
    ASSERT_TRUE(press("GoBack"));
    frames(1);
    EXPECT_EQ(glue.calls.back(), "showBanner");
    EXPECT_EQ(scene().find("PromotionScreen(Clone)"), nullptr);
    EXPECT_NE(ships(), nullptr) << "back on the ship-select view";
}

}  // namespace
