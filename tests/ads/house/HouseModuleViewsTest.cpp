// The house-ad module with the real views against the reference server: a shown banner and
// interstitial are OrbelBanner / OrbelInterstitials objects in the scene, and taps on them
// reach the module's event router and open the ad's link.
#include <gtest/gtest.h>

#include "ads/house/OrbelBanner.h"
#include "ads/house/OrbelHouseAdViews.h"
#include "ads/house/OrbelInterstitials.h"
#include "engine/ui/Element.h"
#include "engine/ui/UiSystem.h"
#include "tests/ads/house/HouseFixture.h"

using namespace orbel;

using namespace housetest;

namespace {

// Owns the framework's handlers and house-ad module for its scene and hosts their routines,
// as the game's ad glue on "Main Camera" does: they go when the scene goes.
class SceneFramework : public engine::Component {
public:
    std::unique_ptr<engine::Component> clone() const override { return std::make_unique<SceneFramework>(); }
    ~SceneFramework() override { module.reset(); }

    std::unique_ptr<OrbelAdHandlers> handlers;
    std::unique_ptr<OrbelAdModule> module;
};

class HouseModuleViews : public ::testing::Test {
protected:
    HouseModuleViews() {
        web.start();
        settings.write(ModuleRig::asset(web.base()));
        handlers = std::make_unique<OrbelAdHandlers>(facade, rig.host, OrbelDatabaseIds::Device::Google);
        views = std::make_shared<OrbelHouseAdViews>(rig.engine, [this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        module = std::make_unique<OrbelAdModule>(rig.host, *handlers, OrbelDatabaseIds::Device::Google, web.base(), views);
        EXPECT_TRUE(rig.pumpUntilIdle());
    }
    ~HouseModuleViews() override { module.reset(); }

    engine::Object* live(const std::string& name) {
        for (engine::Object* o : rig.engine.scene().objects()) {
            if (o->name() == name && !o->removed()) return o;
        }
        return nullptr;
    }
    void tap(const std::string& name) {
        const ui::Rect& r = live(name)->get<ui::Element>()->pixelRect();
        for (auto phase : {engine::TouchPhase::Began, engine::TouchPhase::Ended}) {
            engine::InputSnapshot s;
            s.touches.push_back({0, phase, {r.x + r.w / 2, r.y + r.h / 2}});
            rig.engine.frame(1.0 / 60, s);
        }
    }
    bool seen(const std::string& event) {
        return std::find(facade.seen.begin(), facade.seen.end(), event) != facade.seen.end();
    }

    DataFolderRig data;
    ReferenceServerRig web;
    SettingsAssetRig settings;
    EngineRig rig;
    RecordingFacade facade;
    std::unique_ptr<OrbelAdHandlers> handlers;
    std::shared_ptr<OrbelHouseAdViews> views;
    std::unique_ptr<OrbelAdModule> module;
    std::vector<std::string> opened;
};

TEST_F(HouseModuleViews, ShownBannerIsARealViewWhoseTapLeavesTheApp) {
    module->ShowBannerAd();
    ASSERT_TRUE(rig.pumpUntil([&] { return seen("OnBannerLoaded"); }));
    engine::Object* view = live("BannerAd");
    ASSERT_NE(view, nullptr);
    const OrbelBanner& banner = *view->get<OrbelBanner>();
    EXPECT_EQ(banner.animatedFrames, 16);  // the catalogue's 2800 × 400 sheet of 700 × 100 frames

    tap("Banner");
    ASSERT_TRUE(rig.pumpUntil([&] { return seen("OnBannerLeavingApp"); }));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], *banner.bannerAd->Ad_Link);

    module->HideBannerAd();
    EXPECT_FALSE(view->activeSelf());
    module->ShowBannerAd();
    EXPECT_TRUE(view->activeSelf());
    module->DestroyBannerAd();
    rig.engine.frame(1.0 / 60, {});
    EXPECT_EQ(live("BannerAd"), nullptr);
    EXPECT_TRUE(rig.pumpUntilIdle());  // its routines ended with it; the reports arrive
}

TEST_F(HouseModuleViews, ShownInterstitialClosesThroughItsRedButton) {
    module->ShowInterstitialAd();
    ASSERT_TRUE(rig.pumpUntil([&] { return seen("OnInterstitialShown"); }));
    ASSERT_NE(live("InterstitialAd"), nullptr);
    tap("OpenLink");
    tap("CloseAd");
    ASSERT_TRUE(rig.pumpUntil([&] { return seen("OnInterstitialClosed"); }));
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_TRUE(seen("OnInterstitialClicked"));
    EXPECT_FALSE(module->shownInterstitial);
    EXPECT_EQ(live("InterstitialAd"), nullptr);  // destroyed by the module
    EXPECT_TRUE(rig.pumpUntilIdle());
}

// Leaving or reloading the scene while a house interstitial is up takes the view, its UI
// layer, its routines and the dispatcher with it; nothing is raised from the old scene, and
// the new scene's framework shows and closes an interstitial as before.
TEST_F(HouseModuleViews, ASceneLeftUnderAShownInterstitialLeavesNothingBehind) {
    module.reset();
    SceneFramework* owner = nullptr;
    const int gameScene = rig.engine.addScene([&](engine::Engine&, engine::Scene& scene) {
        owner = &scene.create("Main Camera").add<SceneFramework>();
        owner->handlers = std::make_unique<OrbelAdHandlers>(facade, *owner, OrbelDatabaseIds::Device::Google);
        owner->module = std::make_unique<OrbelAdModule>(*owner, *owner->handlers, OrbelDatabaseIds::Device::Google,
                                                        web.base(), views);
    });
    const int emptyScene = rig.engine.addScene([](engine::Engine&, engine::Scene&) {});
    auto load = [&](int index) {
        rig.engine.loadScene(index);
        rig.engine.frame(1.0 / 60, {});
    };
    auto showInterstitial = [&] {
        facade.seen.clear();
        owner->module->ShowInterstitialAd();
        ASSERT_TRUE(rig.pumpUntil([&] { return seen("OnInterstitialShown"); }));
        ASSERT_NE(live("InterstitialElements"), nullptr);
    };
    const std::vector<std::string> leftovers{"InterstitialAd", "InterstitialElements", "Background", "SlideShowAd",
                                             "EventSystem"};
    auto expectNothingLeft = [&](const char* what) {
        SCOPED_TRACE(what);
        for (const std::string& name : leftovers) EXPECT_EQ(live(name), nullptr) << name;
        EXPECT_EQ(rig.engine.ui().describe()["layers"].size(), 0u);
        EXPECT_TRUE(facade.seen.empty());
    };

    load(gameScene);
    ASSERT_TRUE(rig.pumpUntilIdle());
    showInterstitial();
    facade.seen.clear();
    load(gameScene);  // reloaded mid-show
    expectNothingLeft("reloaded");
    rig.engine.frame(1.0 / 60, {});

    ASSERT_TRUE(rig.pumpUntilIdle());
    showInterstitial();
    tap("CloseAd");
    ASSERT_TRUE(rig.pumpUntil([&] { return seen("OnInterstitialClosed"); }));
    ASSERT_TRUE(rig.pumpUntilIdle());

    showInterstitial();
    facade.seen.clear();
    load(emptyScene);  // left mid-show
    expectNothingLeft("left");
    for (int i = 0; i < 10; ++i) rig.engine.frame(1.0 / 60, {});
    EXPECT_TRUE(facade.seen.empty());
}

}  // namespace
