/*
 * Runs one house ad view inside a small engine and prints what happens to it. Both entry points go
 * through the same steps: open the shared loop, build the engine with its screen and assets, set
 * up a scene, create the view, then let the loop run it and supply the exit code. The view's event
 * callbacks and its link handler write through one EventLines, whose frame number the loop client
 * updates before each frame. The windowed run differs in creating a window first and taking the
 * screen size from it.
 */
#include "apps/orbel-adview/AdViewRun.h"

#include <ostream>

#include "ads/facade/Providers.h"
#include "apps/common/AppLoop.h"
#include "engine/Engine.h"
#include "engine/scene/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiSystem.h"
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
        // The caller turns this false into exit code 2, so a build without the game refuses the
        // option instead of showing an empty scene.
        err << "orbel-adview: --over-title needs the game, which this build does not have\n";
        return false;
#endif
    }
    // The scene needs no content, but one has to be registered for loadScene(0) to have an index
    // to load.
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
        // The callback keeps this and the bare event pointer, so the EventLines must outlive the
        // view and the name must outlive the callback; makeView passes string literals. An ad
        // without an id prints as "(no id)".
        return [this, event](const orbel::NullableText& id) { print(std::string(event) + " " + id.value_or("(no id)")); };
    }
    // std::endl flushes every line, so output sent to a file or pipe keeps up with the run.
    void print(const std::string& what) { out_ << "frame " << frame << ": " << what << std::endl; }

    // Stays 0 until the first beforeFrame, so anything raised while the view is being created is
    // printed as frame 0.
    std::uint64_t frame = 0;

private:
    std::ostream& out_;
};

std::unique_ptr<orbel::HouseAdView> makeView(engine::Engine& engine, const AdViewOptions& options, EventLines& lines) {
    const bool openLinks = options.openLinks;
    orbel::OrbelHouseAdViews views(engine, [&lines, openLinks](const std::string& url) {
        lines.print("OpenLink " + url + (openLinks ? "" : " (not opened)"));
        // When links are not opened the handler still answers true, so the view carries on as if
        // the link had opened.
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
        // An object with the right name but no button does not end the search; a later one of the
        // same name can still take the tap.
        if (!o->activeInHierarchy() || o->removed() || o->name() != name) continue;
        if (auto* button = o->get<ui::Button>()) {
            button->click();
            return true;
        }
    }
    return false;
}

// orbel-adview's side of the shared loop: the frame its event lines carry and its dump line.
class AdViewLoopClient : public app::LoopClient {
public:
    AdViewLoopClient(EventLines& lines, const orbel::HouseAdView& view) : lines_(lines), view_(view) {}

    void beforeFrame(engine::Engine&, std::uint64_t frame) override { lines_.frame = frame; }
    nlohmann::json dumpLine(engine::Engine& engine) override {
        return {{"frame", engine.time().frameCount()},
                {"realtime", engine.time().realtime()},
                {"viewExists", view_.exists()},
                {"ui", engine.ui().describe()}};
    }

private:
    EventLines& lines_;
    const orbel::HouseAdView& view_;
};

}  // namespace

int runHeadless(const AdViewOptions& options, std::ostream& out, std::ostream& err) {
    app::AppLoop loop("orbel-adview", options, pressButton, err);
    if (!loop.open()) return 2;
    engine::Engine engine({}, {}, 1);
    engine.input().setScreen(engine::screenOfSize(options.width, options.height, options.dpi));
    engine.loadAssets(platform::assetPath());
    if (!setUpScene(engine, options, err)) return 2;
    // Declared before the view because the view's callbacks refer to it; locals are destroyed in
    // reverse order, so the view goes first.
    EventLines lines(out);
    std::unique_ptr<orbel::HouseAdView> view = makeView(engine, options, lines);
    AdViewLoopClient client(lines, *view);
    return loop.runHeadless(engine, client);
}

int runWindow(const AdViewOptions& options, std::ostream& out, std::ostream& err) {
    app::AppLoop loop("orbel-adview", options, pressButton, err);
    if (!loop.open()) return 2;
    std::unique_ptr<platform::Window> window;
    try {
        window = std::make_unique<platform::Window>("orbel-adview", options.width, options.height);
    } catch (const std::exception& e) {
        err << "orbel-adview: " << e.what() << "\n";
        return 1;
    }
    engine::Engine engine({}, {}, 1);
    // Uses the size the window reports, not the one requested, so the layout follows the window
    // that was really made.
    engine.input().setScreen(engine::screenOfSize(window->width(), window->height(), options.dpi));
    engine.loadAssets(platform::assetPath());
    if (!setUpScene(engine, options, err)) return 2;
    EventLines lines(out);
    std::unique_ptr<orbel::HouseAdView> view = makeView(engine, options, lines);
    AdViewLoopClient client(lines, *view);
    return loop.runWindow(engine, *window, client, options.dpi);
}

}  // namespace adview
