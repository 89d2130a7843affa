#include "apps/orbel-example/ExampleGame.h"

#include <chrono>
#include <memory>
#include <ostream>
#include <thread>
#include <utility>

#include "ads/facade/Events.h"
#include "ads/facade/OrbelAds.h"
#include "ads/facade/Providers.h"
#include "ads/vocabulary/AdServerConfig.h"
#include "engine/Engine.h"
#include "engine/input/Input.h"
#include "engine/scene/Component.h"
#include "engine/scene/Scene.h"
#include "platform/files/Paths.h"
#include "platform/http/Http.h"

namespace example {
namespace {

// The game's glue: owns the facade on its host object, which runs every routine of the
// framework, and turns the framework's events into the game's own state.
class ExampleAds : public engine::Component {
public:
    ExampleAds(orbel::OrbelAds::Options options, std::ostream& out) : options_(std::move(options)), out_(&out) {}
    std::unique_ptr<engine::Component> clone() const override {
        return std::make_unique<ExampleAds>(options_, *out_);
    }

    void start() override {
        // The providers this game links: house ads, drawn in this scene, and the ad network
        // over the SDK the game hands in (here the desktop's simulated one).
        orbel::ModuleFactory modules =
            orbel::ModuleFactory::withHouseAds(std::make_shared<orbel::OrbelHouseAdViews>(engine()));
        const orbel::NetworkSdk sdk = orbel::NetworkSdk::simulated("adsdk/fill-all.json", engine());
        modules.add("AdMob", [sdk](const orbel::ModuleContext& context) -> std::unique_ptr<orbel::iAdModule> {
            return std::make_unique<orbel::AdMobAdModule>(context.handlers, context.host, context.device, sdk);
        });
        try {
            ads_ = std::make_unique<orbel::OrbelAds>(*this, std::move(modules), options_);
        } catch (const std::exception& error) {
            // A configuration error: the game plays on without ads.
            *out_ << "no ads: " << error.what() << "\n";
            failed = true;
            return;
        }
        // Every event is raised on the main thread, during a frame.
        ads_->OnBannerLoaded.add([this] {
            *out_ << "OnBannerLoaded\n";
            bannerUp = true;
        });
        ads_->OnBannerShown.add([this] { *out_ << "OnBannerShown\n"; });
        ads_->OnBannerFailedToLoad.add([this] {
            *out_ << "OnBannerFailedToLoad\n";
            failed = true;
        });
        // Returns at once; the banner comes when the framework has chosen its provider.
        ads_->ShowBanner();
    }

    bool bannerUp = false;
    bool failed = false;

private:
    orbel::OrbelAds::Options options_;
    std::ostream* out_;
    std::unique_ptr<orbel::OrbelAds> ads_;
};

}  // namespace

int runExample(const ExampleOptions& options, std::ostream& out) {
    platform::setAssetPath(options.assets);
    platform::setPersistentDataPath(options.data);
    std::filesystem::create_directories(options.data);

    std::unique_ptr<platform::HttpClient> http = platform::makeCurlHttpClient();
    engine::Engine engine({nullptr, http.get()}, options.data / "prefs.json", 1);
    engine.loadAssets(options.assets);
    engine.input().setScreen(engine::screenOfSize(1080, 1920));  // a phone's screen, upright

    orbel::OrbelAds::Options adOptions;
    adOptions.server = orbel::AdServerConfig::forServer(options.adServer);
    ExampleAds* glue = nullptr;
    engine.addScene([&](engine::Engine&, engine::Scene& scene) {
        glue = &scene.create("Main Camera").add<ExampleAds>(adOptions, out);
    });
    engine.loadScene(0);

    const double frameSeconds = 1.0 / options.fps;
    for (std::uint64_t frame = 0; frame < options.frames; ++frame) {
        engine.frame(frameSeconds, {});
        if (glue != nullptr && (glue->bannerUp || glue->failed)) break;
        std::this_thread::sleep_for(std::chrono::duration<double>(frameSeconds));
    }
    return glue != nullptr && glue->bannerUp ? 0 : 1;
}

}  // namespace example
