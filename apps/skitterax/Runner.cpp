#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iostream>
#include <map>
#include <tuple>
#include <thread>

#include "apps/skitterax/AppOptions.h"
#include "apps/skitterax/DemoScene.h"
#include "apps/skitterax/FramePacing.h"
#include "apps/skitterax/FrameTimes.h"
#include "apps/skitterax/InputScript.h"
#include "engine/input/Button.h"
#include "engine/Engine.h"
#include "engine/input/MouseTouches.h"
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
void setUpScenes(engine::Engine& engine, const AppOptions& options, AnalyticsService& analytics, bool ads) {
#ifdef SKX_HAVE_GAME
    if (!options.demo) {
        game::GameConfig config;
        config.ads = ads;
        config.adServer = orbel::AdServerConfig::forServer(options.adServer);
        config.adSdk = orbel::NetworkSdk::simulated(options.adBehaviour, engine);
        config.analytics = &analytics.file;
        config.localClock = &analytics.clock;
        game::registerScenes(engine, config);
        engine.loadScene(options.scene == "game" ? game::gameSceneIndex : game::splashSceneIndex);
        return;
    }
#endif
    (void)analytics;
    engine.addScene(buildDemoScene);
    engine.loadScene(0);
    (void)options;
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

// Paces the window loop to a number of frames a second: waits until the next frame is
// due. A frame that comes late starts the next period from now, so a stall is not made up
// with a burst of frames.
class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    explicit FramePacer(int framesPerSecond)
        : period_(framesPerSecond > 0 ? std::chrono::duration_cast<Clock::duration>(
                                            std::chrono::duration<double>(1.0 / framesPerSecond))
                                      : Clock::duration::zero()) {}

    void wait() {
        if (period_ == Clock::duration::zero()) return;
        next_ += period_;
        const Clock::time_point now = Clock::now();
        if (next_ < now) {
            next_ = now;
        } else {
            std::this_thread::sleep_until(next_);
        }
    }

private:
    Clock::duration period_;
    Clock::time_point next_ = Clock::now();
};

// Where a headless run is in its input script: the script frame due next, and whether an
// await holds it there.
struct ScriptWalk {
    std::uint64_t frame = 1;
    bool holding = false;

    // After a game frame: stay at an await whose condition is not met yet, else move on.
    // Returns the await met in this frame, if any.
    const InputScript::Await* advance(const InputScript& script, engine::Engine& engine) {
        const InputScript::Await* await = script.await(frame);
        holding = await != nullptr && !await->met(engine.observableState());
        if (holding) return nullptr;
        ++frame;
        return await;
    }
};

// A headless run with ads goes as fast as it can, except while requests are in flight: then
// each frame takes its real duration, so answers arrive at the game time they would on a
// device instead of thousands of frames late.
class NetworkPacer {
public:
    using Clock = std::chrono::steady_clock;

    explicit NetworkPacer(double frameSeconds)
        : period_(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(frameSeconds))) {}

    void wait(bool networkBusy) {
        if (networkBusy) std::this_thread::sleep_until(last_ + period_);
        last_ = Clock::now();
    }

private:
    Clock::duration period_;
    Clock::time_point last_ = Clock::now();
};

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

}  // namespace

int runHeadless(const AppOptions& options) {
    setUpPaths(options);
    std::optional<InputScript> script;
    if (!options.inputScript.empty()) {
        std::string error;
        script = InputScript::read(options.inputScript, error);
        if (!script) {
            std::cerr << "skitterax: " << error << "\n";
            return 2;
        }
    }
    std::ofstream dump;
    if (!options.dumpFile.empty()) {
        dump.open(options.dumpFile, std::ios::trunc);
        if (!dump) {
            std::cerr << "skitterax: cannot write " << options.dumpFile << "\n";
            return 2;
        }
    }
    std::unique_ptr<platform::HttpClient> http = platform::makeCurlHttpClient();
    AnalyticsService analytics;  // outlives the engine, whose scenes report through it
    engine::Engine engine({nullptr, http.get()}, platform::persistentDataPath() / "prefs.json", options.seed);
    engine.fileWrites().start();  // saves are written and synced off the frame thread
    const float dpi = options.dpi > 0 ? options.dpi : 96.0f;
    int screenW = options.width;
    int screenH = options.height;
    engine.input().setScreen(engine::screenOfSize(screenW, screenH, dpi));
    engine.loadAssets(platform::assetPath());
    setUpScenes(engine, options, analytics, options.ads);
    // One software renderer per screen size the run takes screenshots at, kept to the end
    // so textures made for one are never looked up in another.
    std::map<std::pair<int, int>, std::unique_ptr<platform::Renderer>> renderers;

    FrameTimes times(options.frameTimesFile);
    if (times.failed()) {
        std::cerr << "skitterax: cannot write " << options.frameTimesFile << "\n";
        return 2;
    }
    const double frameSeconds = 1.0 / options.fps;
    ScriptWalk walk;
    NetworkPacer pacer(frameSeconds);
    for (std::uint64_t frame = 1; frame <= options.frames; ++frame) {
        engine::InputSnapshot input;
        if (script) {
            if (walk.holding) {
                input = script->held();
            } else {
                if (auto size = script->screen(walk.frame)) {
                    std::tie(screenW, screenH) = *size;
                    engine.input().setScreen(engine::screenOfSize(screenW, screenH, dpi));
                }
                input = script->snapshot(walk.frame);
                for (const std::string& call : script->calls(walk.frame)) {
                    if (!pressButton(engine.scene(), call)) {
                        platform::Log::warning("game", "frame " + std::to_string(frame) + ": no active button \"" + call + "\"");
                    }
                }
            }
        }
        if (times.wanted()) times.begin();
        engine.frame(frameSeconds, std::move(input));
        if (times.wanted()) times.end(frame, engine.observableState());
        const InputScript::Await* met = script ? walk.advance(*script, engine) : nullptr;
        if (dump && (frame % options.dumpEvery == 0 || frame == options.frames || met != nullptr)) {
            nlohmann::json line = dumpFrame(engine);
            if (script) line["scriptFrame"] = walk.frame;
            if (met != nullptr) line["awaited"] = met->describe();
            dump << line.dump() << "\n";
        }
        for (const auto& [shotFrame, path] : options.screenshots) {
            if (shotFrame != frame) continue;
            if (screenW <= 0 || screenH <= 0) {
                std::cerr << "skitterax: no screenshot of frame " << frame << ": the screen is " << screenW << " x "
                          << screenH << "\n";
                return 1;
            }
            auto& renderer = renderers[{screenW, screenH}];
            if (!renderer) renderer = platform::makeSoftwareRenderer(screenW, screenH);
            engine.render(*renderer);
            if (!renderer->screenshot(path)) return 1;
        }
        if (options.ads) pacer.wait(http->inFlight() > 0);
    }
    if (walk.holding) {
        std::cerr << "skitterax: the run ended with the input script held at frame " << walk.frame << " awaiting "
                  << script->await(walk.frame)->describe() << "\n";
        return 3;
    }
    return 0;
}

int runWindow(const AppOptions& options) {
    setUpPaths(options);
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
    auto windowDpi = [&] { return options.dpi > 0 ? options.dpi : window->dpi(); };
    engine.input().setScreen(engine::screenOfSize(window->width(), window->height(), windowDpi()));
    engine.loadAssets(platform::assetPath());
    setUpScenes(engine, options, analytics, true);
    engine::MouseTouches mouse;

    FrameTimes times(options.frameTimesFile);
    if (times.failed()) {
        std::cerr << "skitterax: cannot write " << options.frameTimesFile << "\n";
        return 2;
    }
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    int pacedRate = -1;
    FramePacer pacer(0);
    for (;;) {
        // The target may change with the scene; the pacer follows it.
        if (int rate = pacingRate(window->vsync(), window->refreshRate(), engine.targetFrameRate()); rate != pacedRate) {
            pacedRate = rate;
            pacer = FramePacer(rate);
        }
        platform::WindowEvents events = window->pollEvents();
        if (events.quit) {
            rememberPlacement(engine.prefs(), window->placement());
            break;
        }
        engine.input().setScreen(engine::screenOfSize(window->width(), window->height(), windowDpi()));
        auto now = Clock::now();
        double seconds = std::chrono::duration<double>(now - last).count();
        last = now;
        if (times.wanted()) times.begin();
        engine.frame(seconds, mouse.snapshot(events, window->height()));
        engine.render(window->renderer());
        window->renderer().present();
        if (times.wanted()) times.end(engine.time().frameCount(), engine.observableState());
        pacer.wait();
    }
    return 0;
}

}  // namespace app
