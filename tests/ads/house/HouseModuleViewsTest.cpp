// The house-ad module with the real views against the reference server: a shown banner and
// interstitial are OrbelBanner / OrbelInterstitials objects in the scene, and taps on them
// reach the module's event router and open the ad's link.
#include <gtest/gtest.h>

#include "ads/house/OrbelBanner.h"
#include "ads/house/OrbelHouseAdViews.h"
#include "ads/house/OrbelInterstitials.h"
#include "engine/ui/Element.h"
#include "tests/ads/house/HouseFixture.h"

using namespace housetest;

namespace {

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

}  // namespace
