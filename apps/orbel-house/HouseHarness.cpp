/*
 * Drives the house-ad module for a run of headless frames and turns what happens around it into
 * text lines. The run prepares a scratch folder, starts or names a server, writes settings that
 * point at it, and only then builds the engine, router, views and module, each relying on the ones
 * before. Events, HTTP traffic, view changes and main-thread log lines meet in one print function
 * that adds the frame number. Scripted calls go through a table from action name to closure, and
 * the module's final state is printed before it is destroyed.
 */
#include "apps/orbel-house/HouseHarness.h"

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <thread>

#include <nlohmann/json.hpp>

#include "ads/facade/Events.h"
#include "ads/facade/Inspection.h"
#include "ads/facade/Providers.h"
#include "apps/common/AppLoop.h"
#include "apps/orbel-ad-server/AdServer.h"
#include "apps/orbel-house/EventPrinter.h"
#include "apps/orbel-house/PrintingHttpClient.h"
#include "engine/scene/Component.h"
#include "engine/Engine.h"
#include "engine/scene/Object.h"
#include "engine/storage/Settings.h"
#include "platform/Log.h"
#include "platform/files/Paths.h"

namespace {

namespace fs = std::filesystem;
using Kind = orbel::RecordingHouseAdViews::Kind;

// An empty component whose object in the scene serves as the host handed to the views, the event
// router and the module.
struct Host : engine::ComponentOf<Host> {};

// Owns a uniquely named folder for its own lifetime, so leaving the scope removes it, whether by
// return or by exception.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "orbel-house-XXXXXX").string();
        // mkdtemp overwrites the six X characters in place, which is why the pattern is a mutable
        // string and becomes the path only after the call succeeds.
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot make a temporary folder in " + fs::temp_directory_path().string());
        }
        path_ = pattern;
    }
    ~TempFolder() {
        // The error_code overload keeps the destructor from throwing, which would end the program
        // if it happened while another exception is unwinding. A folder that cannot be removed is
        // left behind.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// The shipped settings asset with both server addresses pointed at `server`, in `folder`.
void writeSettings(const fs::path& folder, const std::string& server) {
    // Must run before the asset path moves to the scratch folder, because the starting values come
    // from the asset path in force now. If no settings load, the file holds just the two
    // addresses.
    nlohmann::json asset = engine::Settings::load("OrbelAdSettings").value_or(nlohmann::json::object());
    asset["TargetServer"] = server;
    asset["DevServer"] = server;
    fs::create_directories(folder / "settings");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before anything reads it.
    std::ofstream(folder / "settings" / "OrbelAdSettings.json") << asset.dump(2);
}

// Keeps two cases apart: no record prints none, while a record without an id prints a pair of
// empty quotes.
std::string describe(const orbel::OrbelAdModule::AdRecord& record) {
    if (!record) return "none";
    return "\"" + record->Ad_Id.value_or("") + "\"";
}

// A list that was never set prints "none", whereas an empty one prints a count of 0. Images that
// are absent count as 0 bytes.
void printList(std::ostream& out, const char* name, const std::optional<orbel::OrbelAdModule::AdList>& list) {
    if (!list) {
        out << name << ": none\n";
        return;
    }
    out << name << ": " << list->size() << "\n";
    for (const auto& ad : *list) {
        out << "  " << ad->Ad_Id.value_or("") << " version " << ad->Ad_Version << " priority " << ad->Ad_Priority
            << " " << ad->Ad_Width << "x" << ad->Ad_Height << " still " << (ad->Ad_Banner ? ad->Ad_Banner->size() : 0)
            << " B sheet " << (ad->Ad_Animated ? ad->Ad_Animated->size() : 0) << " B link " << ad->Ad_Link.value_or("")
            << "\n";
    }
}

void printState(std::ostream& out, const orbel::OrbelAdModule& module) {
    out << "installedApps: \"" << module.installedApps << "\"\n";
    if (module.localApps) {
        out << "localApps: " << module.localApps->size() << "\n";
        for (const orbel::OrbelApps& app : *module.localApps) {
            out << "  " << app.adId.value_or("") << " " << app.appId.value_or("") << " icon version "
                << app.iconVersion << " " << (app.appIcon ? app.appIcon->size() : 0) << " B"
                << (app.isInstalled ? " installed" : "") << "\n";
        }
    } else {
        out << "localApps: none\n";
    }
    printList(out, "localBanners", module.catalogue.banners);
    printList(out, "localInterstitials", module.catalogue.interstitials);
    out << "next banner: " << describe(module.currentOrbelBanner)
        << ", next interstitial: " << describe(module.currentOrbelInterstitial) << "\n";
}

// Runs the --call actions after the frame they name.
class CallsClient : public app::LoopClient {
public:
    // The calls and actions are kept by reference, so both must outlive the client; the print
    // function is owned.
    CallsClient(const std::vector<std::pair<std::uint64_t, std::string>>& calls,
                const std::map<std::string, std::function<void()>>& actions, std::function<void(const std::string&)> print)
        : calls_(calls), actions_(actions), print_(std::move(print)) {}

    void afterFrame(engine::Engine& engine, std::uint64_t) override {
        // The whole list is scanned after each frame, so calls may be given in any frame order,
        // and several for one frame run in the order given. A call for a frame the run doesn't
        // reach has no effect.
        for (const auto& [frame, action] : calls_) {
            if (frame != engine.time().frameCount()) continue;
            print_("call " + action);
            // at() throws for a name missing from the table, so names must be checked against
            // harnessActions() beforehand, as main does.
            actions_.at(action)();
        }
    }

private:
    const std::vector<std::pair<std::uint64_t, std::string>>& calls_;
    const std::map<std::string, std::function<void()>>& actions_;
    std::function<void(const std::string&)> print_;
};

}  // namespace

// The names accepted on the command line. Each needs an entry of the same spelling in the actions
// table of runHarnessOrThrow; a name added only here would pass the check and then throw when its
// frame comes.
const std::vector<std::string>& harnessActions() {
    static const std::vector<std::string> actions = {
        "ShowBannerAd",   "HideBannerAd",    "DestroyBannerAd",   "ShowInterstitialAd", "HideInterstitial",
        "ShowRewardVideo", "HideRewardVideo", "tapBanner",         "tapInterstitial",    "closeInterstitial",
        "failBanner",     "failInterstitial",
    };
    return actions;
}

namespace {

// runHarness, throwing what it reports as one line.
int runHarnessOrThrow(const HarnessOptions& options, std::ostream& out) {
    // Declared first so that it is destroyed last, after the server and the engine whose files lie
    // inside it.
    TempFolder scratch;
    const fs::path data = options.dataDir.empty() ? scratch.path() / "data" : fs::path(options.dataDir);
    std::error_code ec;
    fs::create_directories(data, ec);
    // Both tests are needed for a clear message: the error code reports a failed creation, and the
    // second catches a path that exists but is not a folder.
    if (ec || !fs::is_directory(data)) {
        throw std::runtime_error("the data folder " + data.string() + " cannot be used: " +
                                 (ec ? ec.message() : std::string("it is not a folder")));
    }
    platform::setPersistentDataPath(data);

    std::unique_ptr<adserver::AdServer> reference;
    std::string server = options.adServer;
    if (server.empty()) {
        const fs::path catalog = options.catalog.empty() ? adserver::AdServer::defaultCatalogFolder() : options.catalog;
        try {
            reference = std::make_unique<adserver::AdServer>(catalog, scratch.path() / "reports.sqlite", options.seed);
            reference->start(0);
        } catch (const std::exception& error) {
            throw std::runtime_error("the reference server cannot start on the catalogue " + catalog.string() + ": " +
                                     error.what());
        }
        // The address is read after start() and replaces the empty option, so the settings file
        // and the module get the same value.
        server = reference->baseUrl();
    }
    writeSettings(scratch.path() / "assets", server);
    platform::setAssetPath(scratch.path() / "assets");
    out << "server " << server << ", data folder " << platform::persistentDataPath().string() << "\n";

    // Stays null until the engine exists. The print function captures the pointer by reference, so
    // earlier lines say frame 0 and later ones follow the engine's counter.
    engine::Engine* running = nullptr;
    auto print = [&](const std::string& line) {
        out << "frame " << (running ? running->time().frameCount() : 0) << ": " << line << "\n";
    };
    // The in-process server logs from its own threads; only the module's lines are wanted.
    const std::thread::id mainThread = std::this_thread::get_id();
    // The sink captures locals of this function by reference, so it has to be cleared before they
    // go; both returns below do so.
    platform::Log::setSink([&](platform::LogLevel level, std::string_view line) {
        if (std::this_thread::get_id() != mainThread) return;
        std::string text(line);
        // Keeps one log message on one output line: a message of "a", a line break and "b" is
        // printed as "a|b".
        for (char& c : text) {
            if (c == '\n') c = '|';
        }
        print(std::string("log ") + platform::logLevelName(level) + ": " + text);
    });

    auto http = std::make_unique<PrintingHttpClient>(platform::makeCurlHttpClient(), print);
    // The engine gets no audio and a raw pointer to the HTTP client, which is declared earlier and
    // so outlives it. Preferences live in the scratch folder, so they start fresh even when the
    // data folder is reused.
    engine::Engine engine({nullptr, http.get()}, scratch.path() / "prefs.json", options.seed);
    running = &engine;
    Host& host = engine.scene().create("OrbelAds Host").add<Host>();
    EventPrinter events(print);
    auto views = std::make_shared<orbel::RecordingHouseAdViews>(host);
    views->onChange = [&](const std::string& what) { print("view " + what); };

    std::unique_ptr<orbel::OrbelAdHandlers> handlers;
    std::unique_ptr<orbel::OrbelAdModule> module;
    try {
        handlers = std::make_unique<orbel::OrbelAdHandlers>(events, host, options.device);
        module = std::make_unique<orbel::OrbelAdModule>(host, *handlers, options.device, server, views);
    } catch (const std::exception& error) {
        print(std::string("the module cannot start: ") + error.what());
        // Some errors also yield a line about a setting; it is printed as a second line only when
        // it isn't empty.
        if (const std::string line = orbel::settingLineOf(error); !line.empty()) print(line);
        platform::Log::setSink({});
        return 1;
    }
    platform::HttpClient& network = *http;
    // The event printer has to exist before the router and the module, so its banner action can be
    // filled in only now.
    events.hideBanner = [&] { module->HideBannerAd(); };

    // The tap, close and fail actions look up the newest view of their kind when they run. With no
    // such view they do nothing beyond the "call" line already printed.
    const std::map<std::string, std::function<void()>> actions = {
        {"ShowBannerAd", [&] { module->ShowBannerAd(); }},
        {"HideBannerAd", [&] { module->HideBannerAd(); }},
        {"DestroyBannerAd", [&] { module->DestroyBannerAd(); }},
        {"ShowInterstitialAd", [&] { module->ShowInterstitialAd(); }},
        {"HideInterstitial", [&] { module->HideInterstitial(); }},
        {"ShowRewardVideo", [&] { module->ShowRewardVideo(); }},
        {"HideRewardVideo", [&] { module->HideRewardVideo(); }},
        {"tapBanner", [&] { if (auto v = views->last(Kind::Banner)) views->tap(*v); }},
        {"tapInterstitial", [&] { if (auto v = views->last(Kind::Interstitial)) views->tap(*v); }},
        {"closeInterstitial", [&] { if (auto v = views->last(Kind::Interstitial)) views->close(*v); }},
        {"failBanner", [&] { if (auto v = views->last(Kind::Banner)) views->fail(*v, "failed by the harness"); }},
        {"failInterstitial",
         [&] { if (auto v = views->last(Kind::Interstitial)) views->fail(*v, "failed by the harness"); }},
    };

    CallsClient client(options.calls, actions, print);
    app::AppLoop loop("orbel-house", options);
    if (loop.open()) loop.runHeadless(engine, client, &network);
    print("end");
    printState(out, *module);
    // Destroyed while the sink is still set, so log lines from its teardown on this thread are
    // printed too, and after printState, which reads its fields.
    module.reset();
    platform::Log::setSink({});
    return 0;
}

}  // namespace

int runHarness(const HarnessOptions& options, std::ostream& out, std::ostream& err) {
    // Whatever fails below is reported as one line and ends the run with 1; the temporary
    // folder goes with the unwinding.
    try {
        return runHarnessOrThrow(options, out);
    } catch (const std::exception& error) {
        err << "orbel-house: " << error.what() << "\n";
        // The sink may still refer to locals of the call that just ended, so it must not remain
        // for later log lines.
        platform::Log::setSink({});
        return 1;
    }
}
