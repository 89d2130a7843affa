#include "apps/adlab/LabRun.h"

#include <chrono>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <thread>

#include "apps/adlab/LabAssets.h"
#include "apps/common/AdServerAddress.h"
#include "apps/common/AppLoop.h"
#include "apps/adlab/LabScene.h"
#include "apps/adlab/LabScript.h"
#include "engine/Engine.h"
#include "engine/ui/Button.h"
#include "platform/files/Files.h"
#include "platform/Log.h"
#include "platform/files/Paths.h"
#include "platform/video/Window.h"
#include "platform/adsdk/AdBehaviour.h"

namespace adlab {
namespace {

namespace fs = std::filesystem;

// Where the run keeps its files and how it sees the assets; nothing on a refused setting.
std::optional<LabAssets> setUp(const LabOptions& options) {
    const fs::path data = options.dataDir.empty() ? platform::defaultPersistentDataPath() / "adlab"
                                                  : fs::path(options.dataDir);
    platform::setPersistentDataPath(data);
    std::error_code ec;
    fs::create_directories(data, ec);
    platform::removeDeadTemporaries(data);
    const fs::path shipped = options.assetDir.empty() ? platform::assetPath() : fs::path(options.assetDir);
    std::string error;
    const std::optional<std::string> server = app::adServerAddress(options.adServer, error);
    if (!server) {
        std::cerr << "adlab: " << error << "\n";
        return std::nullopt;
    }
    std::optional<LabAssets> assets = LabAssets::make(shipped, data / "lab-assets", *server, error);
    if (!assets) {
        std::cerr << "adlab: " << error << "\n";
        return std::nullopt;
    }
    platform::setAssetPath(assets->folder());
    return assets;
}

// A relative behaviour file: beside the script when there is one of that name, else in the
// assets.
std::string behaviourPath(const std::string& file, const fs::path& scriptFolder) {
    const fs::path path = file;
    if (path.is_absolute()) return file;
    std::error_code ec;
    if (!scriptFolder.empty() && fs::exists(scriptFolder / path, ec)) return fs::absolute(scriptFolder / path).string();
    return (platform::assetPath() / path).string();
}

// Every behaviour file the script names must load before the run starts.
bool checkBehaviours(const LabScript& script, std::uint64_t frames) {
    for (std::uint64_t frame = 1; frame <= frames; ++frame) {
        for (const LabStep& step : script.steps(frame)) {
            if (step.kind != LabStep::Kind::Behaviour) continue;
            const fs::path file = step.text;
            try {
                platform::adsdk::AdBehaviour::load(file);
            } catch (const std::invalid_argument& e) {
                std::cerr << "adlab: frame " << frame << ": behaviour file refused: " << e.what() << "\n";
                return false;
            }
        }
    }
    return true;
}

class Printer {
public:
    explicit Printer(const std::string& file) {
        if (!file.empty()) out_.open(file, std::ios::trunc);
    }
    bool ok(const std::string& file) const { return file.empty() || out_.good(); }
    // How many times the facade event of that name has been printed.
    std::size_t count(const std::string& event) const {
        const auto it = events_.find(event);
        return it != events_.end() ? it->second : 0;
    }
    void operator()(const nlohmann::json& line) {
        if (const auto e = line.find("event"); e != line.end() && e->is_string()) ++events_[e->get<std::string>()];
        const std::string text = line.dump();
        std::cout << text << "\n";
        if (out_.is_open()) out_ << text << "\n" << std::flush;
    }

private:
    std::ofstream out_;
    std::map<std::string, std::size_t> events_;
};

// The first active, interactable UI button on an object of that name: the bench's own
// buttons and those of the ads on screen (a house interstitial's "CloseAd").
ui::Button* findButton(engine::Scene& scene, const std::string& name) {
    for (engine::Object* o : scene.objects()) {
        if (!o->activeInHierarchy() || o->removed() || o->name() != name) continue;
        if (auto* button = o->get<ui::Button>(); button != nullptr && button->interactable) return button;
    }
    return nullptr;
}

platform::HttpLimits limitsOf(const LabOptions& options) {
    platform::HttpLimits limits = platform::kAnswerLimits;
    if (options.requestSeconds > 0) {
        limits.totalSeconds = options.requestSeconds;
        limits.stallSeconds = options.requestSeconds / 2;
    }
    return limits;
}

bool logOnlyLink(const std::string& url) {
    platform::Log::info("adlab", "adlab: a headless run opens no link (" + url + ")");
    return true;
}

nlohmann::json with(nlohmann::json line, const nlohmann::json& more) {
    line.update(more);
    return line;
}

// Runs a script step other than an await; a behaviour change restarts the scene so that
// the network module is made again with the new behaviour file.
void runStep(engine::Engine& engine, const LabAssets& assets, const LabStep& step, std::uint64_t scriptFrame,
             Printer& print) {
    const nlohmann::json at = {{"frame", engine.time().frameCount()}, {"step", scriptFrame}};
    switch (step.kind) {
        case LabStep::Kind::Press: {
            ui::Button* button = findButton(engine.scene(), step.text);
            // Printed before the press, so that what the press causes follows it.
            print(with(at, {{"press", step.text}, {"pressed", button != nullptr}}));
            if (button != nullptr) button->click();
            break;
        }
        case LabStep::Kind::Screen:
            engine.input().setScreen(engine::screenOfSize(step.screen.first, step.screen.second));
            print(with(at, {{"screen", {step.screen.first, step.screen.second}}}));
            break;
        case LabStep::Kind::Behaviour: {
            assets.setBehaviourFile(step.text);
            print(with(at, {{"behaviour", step.text}, {"restart", true}}));
            engine.loadScene(0);
            break;
        }
        case LabStep::Kind::Await:
            break;
    }
}

// Walks the script: the steps of each script frame in order; an await holds the walk (the
// engine's frames go on) until its event has been printed or its wall-clock time is up.
class ScriptWalk {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr double kAwaitSeconds = 20;

    ScriptWalk(const LabScript& script, std::uint64_t frames) : script_(script), frames_(frames) {}

    bool done() const { return frame_ >= frames_ && !waiting_; }
    bool waiting() const { return waiting_.has_value(); }

    // Runs what is due before the next engine frame.
    void step(engine::Engine& engine, const LabAssets& assets, Printer& print) {
        if (waiting_ && !awaited(engine, print)) return;
        if (!waiting_ && next_ == 0) ++frame_;
        const std::vector<LabStep>& steps = script_.steps(frame_);
        for (; next_ < steps.size(); ++next_) {
            const LabStep& s = steps[next_];
            if (s.kind == LabStep::Kind::Await) {
                waiting_ = Await{s.text, seenBefore(s.text), Clock::now() + seconds(kAwaitSeconds)};
                ++next_;
                return;
            }
            runStep(engine, assets, s, frame_, print);
        }
        next_ = 0;
    }

private:
    struct Await {
        std::string event;
        std::size_t seen;
        Clock::time_point deadline;
    };
    static Clock::duration seconds(double s) {
        return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
    }
    // True (and the await printed and ended) once its event came or its time ran out.
    bool awaited(engine::Engine& engine, Printer& print) {
        const bool came = print.count(waiting_->event) > waiting_->seen;
        if (!came && Clock::now() < waiting_->deadline) return false;
        print({{"frame", engine.time().frameCount()}, {"step", frame_}, {"await", waiting_->event}, {"timedOut", !came}});
        baseline_[waiting_->event] = print.count(waiting_->event);
        waiting_.reset();
        return true;
    }

    // An await waits for an event printed after the previous await of that event ended.
    std::size_t seenBefore(const std::string& event) const {
        const auto it = baseline_.find(event);
        return it != baseline_.end() ? it->second : 0;
    }

    const LabScript& script_;
    std::uint64_t frames_;
    std::map<std::string, std::size_t> baseline_;
    std::uint64_t frame_ = 0;
    std::size_t next_ = 0;
    std::optional<Await> waiting_;
};

// The bench's engine on the curl client behind the report printer, with the test scene loaded.
class Bench {
public:
    Bench(const LabOptions& options, const LabAssets& assets, Printer& print, orbel::OrbelLocalAd::LinkOpener opener,
          int width, int height)
        : curl_(platform::makeCurlHttpClient()),
          http_(*curl_, [this] { return engine.time().frameCount(); },
                [&print](nlohmann::json line) { print(line); }),
          engine({nullptr, &http_}, platform::persistentDataPath() / "prefs.json", options.seed) {
        engine.input().setScreen(engine::screenOfSize(width, height));
        engine.loadAssets(platform::assetPath());
        LabConfig config{[&print](nlohmann::json line) { print(line); }, std::move(opener), limitsOf(options),
                         assets.behaviourFile()};
        engine.addScene([config](engine::Engine& e, engine::Scene& scene) { buildLabScene(e, scene, config); });
        engine.loadScene(0);
    }

    const platform::HttpClient& network() const { return *curl_; }

private:
    std::unique_ptr<platform::HttpClient> curl_;
    ReportTap http_;

public:
    engine::Engine engine;
};

// The bench's side of the shared loop: its script walked after each frame. Unpaced, a
// frame waiting on the network naps a quarter of a frame, so frames need not race ahead.
class LabLoopClient : public app::LoopClient {
public:
    LabLoopClient(const LabScript& script, const LabOptions& options, const LabAssets& assets, Printer& print)
        : walk_(script, options.frames), options_(options), assets_(assets), print_(print) {}

    void afterFrame(engine::Engine& engine, std::uint64_t) override {
        walk_.step(engine, assets_, print_);
        if (options_.pace == app::Pace::Off && walk_.waiting()) {
            std::this_thread::sleep_for(std::chrono::duration<double>(0.25 / options_.fps));
        }
    }
    bool done(std::uint64_t, const app::RunOptions&) const override { return walk_.done(); }

private:
    ScriptWalk walk_;
    const LabOptions& options_;
    const LabAssets& assets_;
    Printer& print_;
};

}  // namespace

int runHeadless(const LabOptions& options) {
    std::optional<LabAssets> assets = setUp(options);
    if (!assets) return 2;
    LabScript script;
    if (!options.script.empty()) {
        std::string error;
        std::optional<std::string> text = platform::readTextFile(options.script, LabScript::kMaxFileBytes, error);
        std::optional<LabScript> parsed = text ? LabScript::parse(*text, error) : std::nullopt;
        if (!parsed) {
            std::cerr << "adlab: " << options.script << ": " << error << "\n";
            return 2;
        }
        const fs::path folder = fs::path(options.script).parent_path();
        parsed->resolveBehaviours([&](const std::string& file) { return behaviourPath(file, folder); });
        script = std::move(*parsed);
    }
    if (!checkBehaviours(script, options.frames)) return 2;
    Printer print(options.eventsFile);
    if (!print.ok(options.eventsFile)) {
        std::cerr << "adlab: cannot write " << options.eventsFile << "\n";
        return 2;
    }
    app::AppLoop loop("adlab", options);
    if (!loop.open()) return 2;
    Bench bench(options, *assets, print, logOnlyLink, options.width, options.height);
    LabLoopClient client(script, options, *assets, print);
    return loop.runHeadless(bench.engine, client, &bench.network());
}

int runWindow(const LabOptions& options) {
    std::optional<LabAssets> assets = setUp(options);
    if (!assets) return 2;
    app::AppLoop loop("adlab", options);
    if (!loop.open()) return 2;
    std::unique_ptr<platform::Window> window;
    try {
        window = std::make_unique<platform::Window>("adlab", options.width, options.height);
    } catch (const std::exception& e) {
        std::cerr << "adlab: " << e.what() << "\n";
        return 1;
    }
    Printer print(options.eventsFile);
    Bench bench(options, *assets, print, {}, window->width(), window->height());
    LabScript none;
    LabLoopClient client(none, options, *assets, print);
    return loop.runWindow(bench.engine, *window, client, 96);
}

}  // namespace adlab
