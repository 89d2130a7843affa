#include "apps/orbel-adview/AdViewRun.h"

#include <chrono>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <thread>
#include <tuple>

#include "ads/facade/Providers.h"
#include "apps/skitterax/InputScript.h"
#include "engine/Engine.h"
#include "engine/input/MouseTouches.h"
#include "engine/scene/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiSystem.h"
#include "platform/files/Files.h"
#include "platform/system/Links.h"
#include "platform/Log.h"
#include "platform/files/Paths.h"
#include "platform/video/Window.h"
#ifdef SKX_HAVE_GAME
#include "game/scene/Scenes.h"
#endif

namespace adview {
namespace {

// The scene the view is shown in: the game's title screen, or an empty one.
bool setUpScene(engine::Engine& engine, const AdViewOptions& options, std::ostream& err) {
    if (options.overTitle) {
#ifdef SKX_HAVE_GAME
        game::registerScenes(engine, game::GameConfig{});
        engine.loadScene(game::gameSceneIndex);
        (void)err;
        return true;
#else
        err << "orbel-adview: --over-title needs the game, which this build does not have\n";
        return false;
#endif
    }
    engine.addScene([](engine::Engine&, engine::Scene&) {});
    engine.loadScene(0);
    return true;
}

// Prints what the view raises and the links it would open, each with the number of the
// frame being run (scripted taps come just before the engine's frame of that number).
class EventLines {
public:
    explicit EventLines(std::ostream& out) : out_(out) {}
    orbel::HouseAdEvent line(const char* event) {
        return [this, event](const orbel::NullableText& id) { print(std::string(event) + " " + id.value_or("(no id)")); };
    }
    void print(const std::string& what) { out_ << "frame " << frame << ": " << what << std::endl; }

    std::uint64_t frame = 0;

private:
    std::ostream& out_;
};

std::unique_ptr<orbel::HouseAdView> makeView(engine::Engine& engine, const AdViewOptions& options, EventLines& lines) {
    const bool openLinks = options.openLinks;
    orbel::OrbelHouseAdViews views(engine, [&lines, openLinks](const std::string& url) {
        lines.print("OpenLink " + url + (openLinks ? "" : " (not opened)"));
        return openLinks ? platform::openLink(url) : true;
    });
    if (options.kind == ViewKind::Banner) {
        orbel::HouseBannerEvents events;
        events.OnBannerLoaded = lines.line("OnBannerLoaded");
        events.OnBannerClicked = lines.line("OnBannerClicked");
        return views.CreateBanner(options.ad, std::move(events));
    }
    orbel::HouseInterstitialEvents events;
    events.OnIntShown = lines.line("OnIntShown");
    events.OnIntClicked = lines.line("OnIntClicked");
    events.OnIntClosed = lines.line("OnIntClosed");
    return views.CreateInterstitial(options.ad, std::move(events));
}

// Taps the UI button on the first active object named NAME (an input script's "call").
bool pressButton(engine::Scene& scene, const std::string& name) {
    for (engine::Object* o : scene.objects()) {
        if (!o->activeInHierarchy() || o->removed() || o->name() != name) continue;
        if (auto* button = o->get<ui::Button>()) {
            button->click();
            return true;
        }
    }
    return false;
}

}  // namespace

int runHeadless(const AdViewOptions& options, std::ostream& out, std::ostream& err) {
    std::optional<app::InputScript> script;
    if (!options.inputScript.empty()) {
        std::string error;
        script = app::InputScript::read(options.inputScript, error);
        if (!script) {
            err << "orbel-adview: " << error << "\n";
            return 2;
        }
    }
    std::ofstream dump;
    if (!options.dumpFile.empty()) {
        dump.open(options.dumpFile, std::ios::trunc);
        if (!dump) {
            err << "orbel-adview: cannot write " << options.dumpFile << "\n";
            return 2;
        }
    }
    engine::Engine engine({}, {}, 1);
    int screenW = options.width;
    int screenH = options.height;
    engine.input().setScreen(engine::screenOfSize(screenW, screenH, options.dpi));
    engine.loadAssets(platform::assetPath());
    if (!setUpScene(engine, options, err)) return 2;
    EventLines lines(out);
    std::unique_ptr<orbel::HouseAdView> view = makeView(engine, options, lines);
    // One software renderer per screen size, kept to the end (textures belong to one).
    std::map<std::pair<int, int>, std::unique_ptr<platform::Renderer>> renderers;

    const double frameSeconds = 1.0 / options.fps;
    for (std::uint64_t frame = 1; frame <= options.frames; ++frame) {
        lines.frame = frame;
        if (script) {
            if (auto size = script->screen(frame)) {
                std::tie(screenW, screenH) = *size;
                engine.input().setScreen(engine::screenOfSize(screenW, screenH, options.dpi));
            }
            for (const std::string& call : script->calls(frame)) {
                if (!pressButton(engine.scene(), call)) {
                    platform::Log::warning("adview", "frame " + std::to_string(frame) + ": no active button \"" + call + "\"");
                }
            }
        }
        engine.frame(frameSeconds, script ? script->snapshot(frame) : engine::InputSnapshot{});
        if (dump) {
            dump << nlohmann::json{{"frame", engine.time().frameCount()},
                                   {"realtime", engine.time().realtime()},
                                   {"viewExists", view->exists()},
                                   {"ui", engine.ui().describe()}}
                        .dump()
                 << "\n";
        }
        for (const auto& [shotFrame, path] : options.screenshots) {
            if (shotFrame != frame) continue;
            if (screenW <= 0 || screenH <= 0) {
                err << "orbel-adview: no screenshot of frame " << frame << ": the screen is " << screenW << " x "
                    << screenH << "\n";
                return 1;
            }
            auto& renderer = renderers[{screenW, screenH}];
            if (!renderer) renderer = platform::makeSoftwareRenderer(screenW, screenH);
            engine.render(*renderer);
            if (!renderer->screenshot(path)) return 1;
        }
    }
    return 0;
}

int runWindow(const AdViewOptions& options, std::ostream& out, std::ostream& err) {
    std::unique_ptr<platform::Window> window;
    try {
        window = std::make_unique<platform::Window>("orbel-adview", options.width, options.height);
    } catch (const std::exception& e) {
        err << "orbel-adview: " << e.what() << "\n";
        return 1;
    }
    engine::Engine engine({}, {}, 1);
    engine.input().setScreen(engine::screenOfSize(window->width(), window->height(), options.dpi));
    engine.loadAssets(platform::assetPath());
    if (!setUpScene(engine, options, err)) return 2;
    EventLines lines(out);
    std::unique_ptr<orbel::HouseAdView> view = makeView(engine, options, lines);
    engine::MouseTouches mouse;

    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    for (;;) {
        platform::WindowEvents events = window->pollEvents();
        if (events.quit) break;
        // Resizing the window is how a rotation is tried out here.
        engine.input().setScreen(engine::screenOfSize(window->width(), window->height(), options.dpi));
        auto now = Clock::now();
        lines.frame = engine.time().frameCount() + 1;
        engine.frame(std::chrono::duration<double>(now - last).count(), mouse.snapshot(events, window->height()));
        last = now;
        engine.render(window->renderer());
        window->renderer().present();
        std::this_thread::sleep_until(now + std::chrono::milliseconds(16));
    }
    return 0;
}

}  // namespace adview
