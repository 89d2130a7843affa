// The ad glue on "Main Camera": the interstitial at every second start, the continue's
// interstitial and readyToPlay, the crawler waves' sound, and a game without a facade.
#include "tests/ads/manager/ManagerFixture.h"

#include "engine/audio/AudioSource.h"
#include "game/adglue/AdGlueComponent.h"
#include "platform/Log.h"

using namespace orbel;

using namespace managertest;

namespace {

using Names = std::vector<std::string>;

// One game start: settings, recording modules, "Main Camera" with the glue, and a crawler
// wave ("Machine") with a sound source on a child.
class GlueRig {
public:
    // Builds a start in the order the glue needs: the settings are on disk and the preferences are
    // stored before the component exists, and the wave is in the scene before the first frame
    // starts the glue. An absent count or volume leaves its key unset, which is a case of its own
    // and differs from storing 0.
    explicit GlueRig(const nlohmann::json& asset, std::optional<int> gameCount = std::nullopt,
                     std::optional<float> volume = std::nullopt) {
        settings.write(asset);
        std::ofstream(platform::assetPath() / "settings" / "OrbelAdSettings.AdMob.json") << "{}";
        if (gameCount) rig.engine.prefs().setInt("GameCount", *gameCount);
        if (volume) rig.engine.prefs().setFloat("volume", *volume);
        engine::Object& machine = rig.engine.scene().create("TheMachine(Clone)");
        machine.setTag("Machine");
        sound = &rig.engine.scene().create("segment", &machine).add<engine::AudioSource>("crawl", 0.5f);
        glue = &rig.engine.scene().create("Main Camera").add<game::AdGlueComponent>(
            [this](engine::Component&) { return recordingFactory(world); }, OrbelAds::Options{"", kTestLimits, {}});
        rig.engine.frame(1.0 / 60.0, {});  // starts the glue
    }
    ~GlueRig() {
        // Members are destroyed in reverse order, so world goes before rig, whose engine owns the
        // glue. Dropping the ads here makes sure that the modules recording into world are gone
        // while it still exists.
        if (glue) glue->ads.reset();
    }
    // Needs a started facade; with a null ads pointer this must not be called.
    OrbelAdManager& manager() { return *glue->ads->ads; }
    bool pumpUntil(const std::function<bool()>& done) { return rig.pumpUntil(done); }

    DataFolderRig data;
    SettingsAssetRig settings;
    EngineRig rig;
    ModuleWorld world;
    // Points into the scene that rig owns, as glue does, and is valid as long as that object
    // lives.
    engine::AudioSource* sound = nullptr;
    game::AdGlueComponent* glue = nullptr;
};

TEST(AdGlueComponent, InterstitialAtEverySecondStart) {
    ScriptedAdServer web;
    for (int type = 0; type < 3; ++type) web.set("ServeAds:" + std::to_string(type), "<Served_Ad>AdMob</Served_Ad>");
    struct Case {
        const char* name;
        std::optional<int> stored;
        bool interstitialAsked;
        int afterwards;
    };
    const Case cases[] = {
        {"first start", std::nullopt, false, 1},
        {"second start: shown", 1, true, -1},
        {"third start", -1, false, 1},
        {"any other value", 7, false, 1},
    };
    // Only a stored 1 brings the interstitial, and it turns the count to −1; a missing key, −1 or
    // 7 gives 1. Starts therefore alternate 1, −1, 1, −1. Each case gets a fresh rig with the
    // count stored beforehand, so none depends on the one before it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GlueRig start(ManagerRig::asset(web.base()), c.stored);
        // Read right after the constructor's single frame, while the server's answer is still
        // being waited for.
        EXPECT_EQ(start.manager().selectingInterstitial(), c.interstitialAsked);
        EXPECT_TRUE(start.manager().selectingBanner());
        ASSERT_TRUE(start.pumpUntil([&] { return !start.manager().selectingBanner(); }));
        // Where no interstitial was asked for there is nothing to wait for, and the finished
        // banner selection marks the end of the start.
        if (c.interstitialAsked) {
            ASSERT_TRUE(start.pumpUntil([&] { return !start.manager().selectingInterstitial(); }));
        }
        EXPECT_EQ(start.rig.engine.prefs().getInt("GameCount"), c.afterwards);
        EXPECT_EQ(countOf(start.world.calls, "AdMob.ShowInterstitialAd"), c.interstitialAsked ? 1 : 0);
    }
}

TEST(AdGlueComponent, ContinueOfflineWithoutHouseAdsIsGrantedAfterTheProbes) {
    const std::string dead = deadBase();
    // Both the ad server and the two house ad addresses are dead, so every source has to fail
    // before the player may go on.
    nlohmann::json asset = ManagerRig::asset(dead, {dead + "a", dead + "b"});
    asset["AndroidEnabled"] = false;
    platform::LogCapture quiet;
    GlueRig start(asset);
    start.glue->showContinueInterstitial();
    // Not granted at once: the answer turns to true in a later frame, when the probes have failed,
    // and no module has been called by then.
    EXPECT_FALSE(start.glue->isReadyToPlay());
    ASSERT_TRUE(start.pumpUntil([&] { return start.glue->isReadyToPlay(); }));
    EXPECT_TRUE(start.world.calls.empty());
}

TEST(AdGlueComponent, WavesAreSilentWhileTheInterstitialIsUp) {
    ScriptedAdServer web;
    web.set("ServeAds:1", "<Served_Ad>AdMob</Served_Ad>");
    for (std::optional<float> volume : {std::optional<float>(0.8f), std::optional<float>()}) {
        SCOPED_TRACE(volume ? "volume 0.8" : "no volume");
        GlueRig start(ManagerRig::asset(web.base()), std::nullopt, volume);
        // Keeps the interstitial up until the test closes it, which gives time to look at the
        // muted state.
        start.world.fullScreen = ModuleWorld::FullScreen::ShowThenWait;
        start.glue->showContinueInterstitial();
        // Both conditions matter: the module must be in the map before it is looked up by name
        // below, and the volume shows that the interstitial is really up.
        ASSERT_TRUE(start.pumpUntil([&] { return start.world.made.count("AdMob") != 0 && start.sound->volume == 0.0f; }));
        EXPECT_FALSE(start.glue->isReadyToPlay());
        // The first start stored 1, and the continue's interstitial turns it to −1. By the table
        // of starts above, the next start then shows none, so the player does not get two in a
        // row.
        EXPECT_EQ(start.rig.engine.prefs().getInt("GameCount"), -1);
        start.world.made["AdMob"]->closeInterstitial();
        // No frame runs between the close and this check, so the close itself must release the
        // game.
        EXPECT_TRUE(start.glue->isReadyToPlay());
        // The source's own 0.5 is multiplied by the stored volume, 0.5 × 0.8 = 0.4; without a
        // stored volume it returns to 0.5.
        EXPECT_FLOAT_EQ(start.sound->volume, volume ? 0.4f : 0.5f);
    }
}

// On a wave's segment: the loudest its sound was at any of its callbacks (a segment plays
// its sound from its fixed step).
class VolumeProbe : public engine::ComponentOf<VolumeProbe> {
public:
    void fixedUpdate() override { listen(); }
    void update() override { listen(); }
    void listen() {
        ++callbacks;
        // Keeps the maximum and not the last value, so a sound that was audible for one callback
        // and muted later in the same frame is still caught.
        if (const auto* source = object().get<engine::AudioSource>()) loudest = std::max(loudest, source->volume);
    }
    int callbacks = 0;
    float loudest = 0;
};

TEST(AdGlueComponent, AWaveSpawnedUnderTheInterstitialStartsSilentAndGetsItsSoundBack) {
    ScriptedAdServer web;
    web.set("ServeAds:1", "<Served_Ad>AdMob</Served_Ad>");
    const std::pair<const char*, std::function<void(GlueRig&)>> ends[] = {
        {"closed", [](GlueRig& start) { start.world.made["AdMob"]->closeInterstitial(); }},
        {"hidden by a game start", [](GlueRig& start) { start.glue->gameStarting(); }},
    };
    for (const auto& [name, end] : ends) {
        SCOPED_TRACE(name);
        GlueRig start(ManagerRig::asset(web.base()), std::nullopt, 0.8f);
        engine::Engine& e = start.rig.engine;
        // The wave is a template, outside the running scene, and each spawn copies it together
        // with its source and probe.
        engine::Object& wave = e.templates().make("TheMachine");
        wave.setTag("Machine");
        engine::Object& segment = e.templates().make("Segment", &wave);
        segment.add<engine::AudioSource>("crawl", 0.5f);
        segment.add<VolumeProbe>();

        start.world.fullScreen = ModuleWorld::FullScreen::ShowThenWait;
        start.glue->showContinueInterstitial();
        ASSERT_TRUE(start.pumpUntil([&] { return start.sound->volume == 0.0f; }));
        engine::Object& spawned = e.scene().spawn(wave);
        // Taken from the spawned copy, since the template's own probe does not run.
        auto* probe = spawned.children().front()->get<VolumeProbe>();
        // Frames of 1/60 s: some with a fixed step, some without.
        for (int i = 0; i < 6; ++i) e.frame(1.0 / 60.0, {});
        // Six frames bring one update() each, so a count above 6 proves that a fixed step was
        // heard as well. Without it, the silence checked next would say nothing about the moment
        // the sound is played.
        EXPECT_GT(probe->callbacks, 6);
        EXPECT_EQ(probe->loudest, 0.0f);
        EXPECT_EQ(spawned.children().front()->get<engine::AudioSource>()->volume, 0.0f);

        end(start);
        // One frame is allowed for the sound to come back. The spawned source has been silent
        // since its birth, so its 0.5 must have been kept somewhere for 0.5 × 0.8 to come out.
        e.frame(1.0 / 60.0, {});
        EXPECT_FLOAT_EQ(spawned.children().front()->get<engine::AudioSource>()->volume, 0.4f);
        EXPECT_FLOAT_EQ(start.sound->volume, 0.4f);
    }
}

TEST(AdGlueComponent, AGameStartedUnderAShownInterstitialGetsTheWavesSoundBack) {
    ScriptedAdServer web;
    web.set("ServeAds:1", "<Served_Ad>AdMob</Served_Ad>");
    // gameStarting, and the controller's own calls through the glue's interface.
    const std::pair<const char*, std::function<void(game::AdGlueComponent&)>> starts[] = {
        {"GameStarting", [](game::AdGlueComponent& glue) { glue.gameStarting(); }},
        {"controller", [](game::AdGlue& glue) {
             // The parameter is the base interface, so these calls take the same route as the
             // controller's, without gameStarting().
             glue.hideBanner();
             glue.destroyInterstitial();
         }},
    };
    for (const auto& [name, startGame] : starts) {
        SCOPED_TRACE(name);
        GlueRig start(ManagerRig::asset(web.base()), 1);
        // The stored 1 has already made the first frame ask for the interstitial. Setting the mode
        // here is still in time, because the selection goes on in the frames pumped below.
        start.world.fullScreen = ModuleWorld::FullScreen::ShowThenWait;
        ASSERT_TRUE(start.pumpUntil([&] { return start.sound->volume == 0.0f; }));
        startGame(*start.glue);
        // Nobody closes the interstitial in this test; starting the game must release the wait and
        // the sound by itself, within the call.
        EXPECT_TRUE(start.glue->isReadyToPlay());
        EXPECT_FLOAT_EQ(start.sound->volume, 0.5f);
    }
}

TEST(AdGlueComponent, GameStartingDestroysTheBannerBeforeTheInterstitialCleanUp) {
    ScriptedAdServer web;
    web.set("ServeAds:0", "<Served_Ad>AdMob</Served_Ad>");
    GlueRig start(ManagerRig::asset(web.base()));
    // The banner has to be up first, or there would be nothing to destroy.
    ASSERT_TRUE(start.pumpUntil([&] { return start.manager().currentShownBanner() == "AdMob"; }));
    start.world.calls.clear();
    start.glue->gameStarting();
    // The record was emptied just before, so this list is everything gameStarting() asked of the
    // modules: with no interstitial up, its clean-up adds no call.
    EXPECT_EQ(start.world.calls, (Names{"AdMob.DestroyBannerAd"}));
    EXPECT_EQ(start.manager().currentShownBanner(), "");
}

TEST(AdGlueComponent, WithoutAFacadeTheGameRunsWithoutAdsAndAContinueIsGrantedAtOnce) {
    // Created before the rig, because the message is logged during the rig's first frame.
    platform::LogCapture log;
    nlohmann::json asset = ManagerRig::asset(deadBase());
    asset.erase("AndroidAppId");
    GlueRig start(asset);
    EXPECT_EQ(start.glue->ads, nullptr);
    EXPECT_EQ(log.count("AddsTemp: the ad framework could not start"), 1);
    // The error's text names a menu this build has not; the line after it names the field here.
    const std::vector<platform::LogCapture::Line> lines = log.lines();
    const auto error = std::find_if(lines.begin(), lines.end(), [](const auto& line) {
        return line.text.find("AddsTemp: the ad framework could not start") != std::string::npos;
    });
    ASSERT_NE(error, lines.end());
    // Checked before the next line is read, as the error could be the last one logged.
    ASSERT_NE(error + 1, lines.end());
    EXPECT_EQ((error + 1)->text,
              "Here that is AndroidAppId in " + (platform::assetPath() / "settings" / "OrbelAdSettings.json").string());
    start.glue->showContinueInterstitial();
    // No frame is pumped in between: without ads there are no probes to wait for, unlike the
    // offline case above.
    EXPECT_TRUE(start.glue->isReadyToPlay());
    // These calls come with a null ads pointer and must simply do nothing.
    start.glue->gameStarting();
    start.glue->gameOver();
    start.glue->showInterstitial();
    EXPECT_TRUE(start.world.calls.empty());
    // The count is left alone too, so a start without ads does not use up a turn in the
    // alternation.
    EXPECT_FALSE(start.rig.engine.prefs().hasKey("GameCount"));
}

}  // namespace
