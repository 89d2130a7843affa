#include <SDL.h>

#include <algorithm>
#include <iostream>

#include "apps/common/AdServerAddress.h"
#include "apps/common/AppLoop.h"
#include "apps/skitterax/AppOptions.h"
#include "apps/skitterax/DemoScene.h"
#include "engine/input/Button.h"
#include "engine/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiSystem.h"
#include "platform/files/Files.h"
#include "platform/http/HttpLimits.h"
#include "platform/video/Image.h"
#include "platform/Log.h"
#include "platform/files/Paths.h"
#include "platform/video/Window.h"
#include "platform/system/Analytics.h"
#include "platform/system/LocalClock.h"
#ifdef SKX_HAVE_GAME
#include "ads/facade/Providers.h"
#include "ads/vocabulary/AdServerConfig.h"
#include "game/frontend/ButtonAction.h"
#include "game/scene/Scenes.h"
#endif

namespace app {
namespace {

void setUpPaths(const AppOptions& options) {
    platform::setPersistentDataPath(options.dataDir.empty() ? platform::defaultPersistentDataPath()
                                                            : std::filesystem::path(options.dataDir));
    if (!options.assetDir.empty()) platform::setAssetPath(options.assetDir);
    std::error_code ec;
    std::filesystem::create_directories(platform::persistentDataPath(), ec);
    platform::removeDeadTemporaries(platform::persistentDataPath());
}

// The desktop's analytics service: events appended to a file in the data folder.
struct AnalyticsService {
    platform::SystemLocalClock clock;
    platform::FileAnalytics file{platform::persistentDataPath() / platform::FileAnalytics::fileName, clock};
};

// `ads`: whether the game scene runs the ad framework (the window always does; a headless
// run only when asked, since ads make a run depend on network timing).
void setUpScenes(engine::Engine& engine, const AppOptions& options, const std::string& adServer,
                 AnalyticsService& analytics, bool ads) {
#ifdef SKX_HAVE_GAME
    if (!options.demo) {
        game::GameConfig config;
        config.ads = ads;
        config.adServer = orbel::AdServerConfig::forServer(adServer);
        config.adSdk = orbel::NetworkSdk::simulated(options.adBehaviour, engine);
        config.analytics = &analytics.file;
        config.localClock = &analytics.clock;
        game::registerScenes(engine, config);
        engine.loadScene(options.scene == "game" ? game::gameSceneIndex : game::splashSceneIndex);
        return;
    }
#endif
    (void)analytics;
    (void)adServer;
    engine.addScene(buildDemoScene);
    engine.loadScene(0);
}

// Presses the first active button whose action is `name` (a world button, then a UI button
// or toggle of the game's panels), or else the first active UI button on an object of that
// name; false when there is none.
bool pressButton(engine::Scene& scene, const std::string& name) {
    for (engine::Object* o : scene.objects()) {
        if (!o->activeInHierarchy() || o->removed()) continue;
        for (const auto& c : o->components()) {
            auto* button = dynamic_cast<engine::Button*>(c.get());
            if (button != nullptr && button->action == name) {
                button->press();
                return true;
            }
        }
    }
#ifdef SKX_HAVE_GAME
    if (game::pressAction(scene, name)) return true;
#endif
    for (engine::Object* o : scene.objects()) {
        if (!o->activeInHierarchy() || o->removed() || o->name() != name) continue;
        if (auto* button = o->get<ui::Button>(); button != nullptr && button->enabled()) {
            button->click();
            return true;
        }
    }
    return false;
}

nlohmann::json dumpFrame(engine::Engine& engine) {
    nlohmann::json objects = nlohmann::json::array();
    for (const engine::Object* o : engine.scene().objects()) {
        engine::Vec3 p = o->position();
        objects.push_back({{"id", o->sequence()},
                           {"name", o->name()},
                           {"tag", o->tag()},
                           {"active", o->activeInHierarchy()},
                           {"pos", {p.x, p.y, p.z}},
                           {"parent", o->parent() != nullptr ? nlohmann::json(o->parent()->sequence()) : nlohmann::json()}});
    }
    return {{"frame", engine.time().frameCount()},
            {"time", engine.time().time()},
            {"objects", objects},
            {"state", engine.observableState()},
            {"ui", engine.ui().describe()}};
}

// The window's size, place and full-screen choice as the last session left them.
constexpr const char* windowWidthKey = "WindowWidth";
constexpr const char* windowHeightKey = "WindowHeight";
constexpr const char* windowXKey = "WindowX";
constexpr const char* windowYKey = "WindowY";
constexpr const char* fullScreenKey = "FullScreen";

platform::WindowPlacement rememberedPlacement(const engine::Preferences& prefs, const AppOptions& options) {
    platform::WindowPlacement p{options.width, options.height, {}, {}, prefs.getInt(fullScreenKey, 0) != 0};
    if (!options.sizeGiven && prefs.hasKey(windowWidthKey) && prefs.hasKey(windowHeightKey)) {
        p.width = std::clamp(prefs.getInt(windowWidthKey), 64, 8192);
        p.height = std::clamp(prefs.getInt(windowHeightKey), 64, 8192);
        if (prefs.hasKey(windowXKey) && prefs.hasKey(windowYKey)) {
            p.x = prefs.getInt(windowXKey);
            p.y = prefs.getInt(windowYKey);
        }
    }
    return p;
}

void rememberPlacement(engine::Preferences& prefs, const platform::WindowPlacement& p) {
    prefs.setInt(windowWidthKey, p.width);
    prefs.setInt(windowHeightKey, p.height);
    if (p.x && p.y) {
        prefs.setInt(windowXKey, *p.x);
        prefs.setInt(windowYKey, *p.y);
    }
    prefs.setInt(fullScreenKey, p.fullScreen ? 1 : 0);
}

// The title bar's icon: the one the desktop entry shows too.
void showIcon(platform::Window& window) {
    std::string error;
    const std::filesystem::path file = platform::assetPath() / "icons" / "skitterax.png";
    std::optional<std::string> bytes = platform::readTextFile(file, platform::kImageLimits.maxBodyBytes, error);
    if (!bytes) return platform::Log::warning("game", "no window icon: " + error);
    std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size());
    if (std::optional<platform::Image> icon = platform::decodeImage(data, file.string())) window.setIcon(*icon);
}

// The game's side of the shared loop: the dump line and, in the window, where it stood.
class GameLoopClient : public LoopClient {
public:
    explicit GameLoopClient(engine::Preferences& prefs) : prefs_(prefs) {}

    nlohmann::json dumpLine(engine::Engine& engine) override { return dumpFrame(engine); }
    void closing(platform::Window& window) override { rememberPlacement(prefs_, window.placement()); }

private:
    engine::Preferences& prefs_;
};

// The server of --ad-server, by the one address rule; false (said on standard error) when refused.
bool checkAdServer(const AppOptions& options, std::string& server) {
    if (options.adServer.empty()) return true;
    std::string error;
    std::optional<std::string> address = adServerAddress(options.adServer, error);
    if (!address) {
        std::cerr << "skitterax: " << error << "\n";
        return false;
    }
    server = *address;
    return true;
}

}  // namespace

int runHeadless(const AppOptions& options) {
    std::string server;
    if (!checkAdServer(options, server)) return 2;
    setUpPaths(options);
    AppLoop loop("skitterax", options, pressButton);
    if (!loop.open()) return 2;
    std::unique_ptr<platform::HttpClient> http = platform::makeCurlHttpClient();
    AnalyticsService analytics;  // outlives the engine, whose scenes report through it
    engine::Engine engine({nullptr, http.get()}, platform::persistentDataPath() / "prefs.json", options.seed);
    engine.fileWrites().start();  // saves are written and synced off the frame thread
    const float dpi = options.dpi > 0 ? options.dpi : 96.0f;
    engine.input().setScreen(engine::screenOfSize(options.width, options.height, dpi));
    engine.loadAssets(platform::assetPath());
    setUpScenes(engine, options, server, analytics, options.ads);
    GameLoopClient client(engine.prefs());
    return loop.runHeadless(engine, client, http.get());
}

int runWindow(const AppOptions& options) {
    std::string server;
    if (!checkAdServer(options, server)) return 2;
    setUpPaths(options);
    AppLoop loop("skitterax", options, pressButton);
    if (!loop.open()) return 2;
    SDL_SetHint(SDL_HINT_APP_NAME, "Skitterax");
    std::unique_ptr<platform::Audio> audio = platform::makeMixerAudio();
    std::unique_ptr<platform::HttpClient> http = platform::makeCurlHttpClient();
    AnalyticsService analytics;  // outlives the engine, whose scenes report through it
    // Made before the window, which opens where the preferences say the last one stood. The
    // engine outlives the window: its last preference flush comes after the window closed.
    engine::Engine engine({audio.get(), http.get()}, platform::persistentDataPath() / "prefs.json", options.seed);
    engine.fileWrites().start();  // saves are written and synced off the frame thread
    std::unique_ptr<platform::Window> window;
    try {
        const platform::RendererChoice renderer = options.renderer == "gl"         ? platform::RendererChoice::Gl
                                                  : options.renderer == "software" ? platform::RendererChoice::Software
                                                                                   : platform::RendererChoice::Auto;
        window = std::make_unique<platform::Window>("Skitterax", rememberedPlacement(engine.prefs(), options), renderer);
    } catch (const std::exception& e) {
        std::cerr << "skitterax: " << e.what() << "\n";
        return 1;
    }
    showIcon(*window);
    const float dpi = options.dpi > 0 ? options.dpi : window->dpi();
    engine.input().setScreen(engine::screenOfSize(window->width(), window->height(), dpi));
    engine.loadAssets(platform::assetPath());
    setUpScenes(engine, options, server, analytics, true);
    GameLoopClient client(engine.prefs());
    return loop.runWindow(engine, *window, client, options.dpi);
}

}  // namespace app
