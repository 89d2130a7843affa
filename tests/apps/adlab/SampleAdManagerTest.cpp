// The ad test scene's driver: the toggles force a provider and colour the background, and
// each toggle button is interactable exactly while its provider's module exists.
#include "tests/ads/manager/ManagerFixture.h"

#include "apps/adlab/SampleAdManager.h"
#include "engine/input/Button.h"
#include "engine/render/SpriteRenderer.h"

using namespace orbel;

using namespace managertest;

namespace {

class AdLab : public ::testing::Test {
protected:
    void SetUp() override {
        settings.write(ManagerRig::asset(deadBase()));
        std::ofstream(platform::assetPath() / "settings" / "OrbelAdSettings.AdMob.json") << "{}";
        engine::Object& camera = rig.engine.scene().create("Main Camera");
        camera.add<engine::Camera>().backgroundColor = kDefault;
        for (const char* name : {"OrbelAds Toggle", "AdMob Toggle", "AppLovin Toggle"}) {
            rig.engine.scene().create(name).add<engine::Button>().interactable = false;
        }
        lab = &camera.add<SampleAdManager>([this](engine::Component&) { return recordingFactory(world); },
                                           OrbelAds::Options{"", kTestLimits, {}});
        rig.engine.frame(1.0 / 60.0, {});
    }
    void TearDown() override { lab->ads.reset(); }
    engine::Color background() { return rig.engine.scene().find("Main Camera")->get<engine::Camera>()->backgroundColor; }
    bool interactable(const char* name) { return rig.engine.scene().find(name)->get<engine::Button>()->interactable; }

    static constexpr engine::Color kDefault{0.1f, 0.2f, 0.3f, 1};
    DataFolderRig data;
    SettingsAssetRig settings;
    EngineRig rig;
    ModuleWorld world;
    SampleAdManager* lab = nullptr;
};

TEST_F(AdLab, ToggleAdMobTwiceForcesThenLifts) {
    lab->ToggleAdMobAds();
    EXPECT_EQ(lab->ads->ads->forceSource, AdSource::AdMob);
    EXPECT_EQ(background(), (engine::Color{1, 0, 0, 1}));
    lab->ToggleAdMobAds();
    EXPECT_EQ(lab->ads->ads->forceSource, AdSource::none);
    EXPECT_EQ(background(), kDefault);
    lab->ToggleOrbelAds();
    lab->ToggleAppLovinAds();
    EXPECT_EQ(lab->ads->ads->forceSource, AdSource::AppLovin);
    EXPECT_EQ(background(), (engine::Color{1, 0.5f, 0, 1}));
}

TEST_F(AdLab, ToggleButtonsFollowTheProvidersWithAModule) {
    EXPECT_FALSE(interactable("OrbelAds Toggle"));
    ASSERT_TRUE(rig.pumpUntil([&] { return lab->ads->ads->adsReady; }));
    rig.engine.frame(1.0 / 60.0, {});
    EXPECT_TRUE(interactable("OrbelAds Toggle"));
    EXPECT_TRUE(interactable("AdMob Toggle"));
    EXPECT_FALSE(interactable("AppLovin Toggle"));
}

}  // namespace
