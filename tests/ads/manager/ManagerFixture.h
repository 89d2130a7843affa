#pragma once
// What the manager tests share: a data folder and the settings assets in temporary folders,
// a scripted ad server on 127.0.0.1 whose every answer the test sets (status, body, a
// trickle or a hang), recording provider modules made through the module factory, and a
// facade over the real event router and manager on an engine with the real HTTP client.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "ads/facade/OrbelAds.h"
#include "ads/manager/ModuleFactory.h"
#include "engine/scene/Component.h"
#include "engine/Engine.h"
#include "engine/time/Routine.h"
#include "platform/files/Paths.h"
#include "tests/ads/core/CoreFixture.h"
#include "tests/ads/core/HandlerRows.h"
#include "tests/ads/house/HouseFixture.h"

using namespace orbel;

namespace managertest {

using namespace adcoretest;
using housetest::DataFolderRig;
using housetest::ReferenceServerRig;
using OrbelDatabaseIds::AdSource;
using OrbelDatabaseIds::AdType;
using OrbelDatabaseIds::Device;

// Short limits, so that a hung or trickling answer ends in a second.
inline const platform::HttpLimits kTestLimits{1.0, 0.5, platform::kAnswerLimits.maxBodyBytes};

// One answer of the scripted server.
struct Reply {
    enum class Shape { Plain, Trickle, Hang };
    int status = 200;
    std::string body = "ok";
    Shape shape = Shape::Plain;
};

// Answers each request by its key: "GetAds:0".."GetAds:2", "ServeAds:0".."ServeAds:2",
// "probe" (GET /), "site" (GET /site, the connectivity probes); reports are always taken.
class ScriptedAdServer {
    // First, so that it outlives the server's threads.
    std::atomic<bool> stopping_{false};

public:
    ScriptedAdServer() {
        web.server.Post("/AppAds/GetAds.php", [this](const httplib::Request& q, httplib::Response& r) {
            answer("GetAds:" + q.get_param_value("Ad_Type"), r);
        });
        web.server.Post("/AppAds/ServeAds.php", [this](const httplib::Request& q, httplib::Response& r) {
            answer("ServeAds:" + q.get_param_value("Ad_Type"), r);
        });
        web.server.Post("/AppAds/Report.php",
                        [](const httplib::Request&, httplib::Response& r) { r.set_content("OK", "text/plain"); });
        web.server.Get("/", [this](const httplib::Request&, httplib::Response& r) { answer("probe", r); });
        web.server.Get("/site", [this](const httplib::Request&, httplib::Response& r) { answer("site", r); });
        web.start();
    }
    ~ScriptedAdServer() { stopping_ = true; }

    void set(const std::string& key, Reply reply) {
        std::lock_guard<std::mutex> lock(mutex_);
        replies_[key] = std::move(reply);
    }
    void set(const std::string& key, const std::string& body) { set(key, Reply{200, body}); }

    std::string base() const { return web.base(); }
    std::string site() const { return web.base() + "site"; }
    // Requests of `key` that have reached the server, answered or not.
    int arrivals(const std::string& key) const {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = arrivals_.find(key);
        return it == arrivals_.end() ? 0 : it->second;
    }
    std::size_t requestsTo(const std::string& path) const {
        std::size_t n = 0;
        for (const Received& r : web.received()) n += r.path == path;
        return n;
    }
    // The reports' "AD_SOURCE:AD_TYPE/AD_ACTION".
    std::vector<std::string> reports() const {
        std::vector<std::string> out;
        for (const Received& r : web.received()) {
            if (r.path != "/AppAds/Report.php") continue;
            auto field = [&](const char* name) { return r.params.find(name)->second; };
            out.push_back(field("AD_SOURCE") + ":" + field("AD_TYPE") + "/" + field("AD_ACTION"));
        }
        return out;
    }

    LocalServer web;

private:
    void answer(const std::string& key, httplib::Response& response) {
        // Unset: the probes answer, every other request is not found.
        Reply reply = key == "probe" || key == "site" ? Reply{} : Reply{404, "no answer set"};
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++arrivals_[key];
            if (auto it = replies_.find(key); it != replies_.end()) reply = it->second;
        }
        if (reply.shape == Reply::Shape::Hang) {
            // Well past every test limit, then the worker is freed for other connections.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
            while (!stopping_ && std::chrono::steady_clock::now() < until) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            response.status = 500;
            return;
        }
        response.status = reply.status;
        if (reply.shape == Reply::Shape::Trickle) {
            response.set_chunked_content_provider("text/xml", [this](std::size_t, httplib::DataSink& sink) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                return !stopping_ && sink.write("<", 1);
            });
            return;
        }
        response.set_content(reply.body, "text/xml");
    }

    mutable std::mutex mutex_;
    std::map<std::string, Reply> replies_;
    std::map<std::string, int> arrivals_;
};

// What the recording modules do and what happened to them.
struct ModuleWorld {
    enum class FullScreen {
        ShowThenWait,   // reports shown; the test closes it (closeInterstitial)
        ShowAndClose,   // reports shown and closed at once
        Never,          // answers nothing: a hung provider
    };
    FullScreen fullScreen = FullScreen::ShowAndClose;
    // Above 0: a module fetches what it shows first, as the house-ad module does: two frames
    // after it is made (its app list) a fetch starts that takes this many real seconds, and
    // a full-screen show waits for it.
    double fetchSeconds = 0;
    std::vector<std::string> failing;  // providers whose construction throws
    std::vector<std::string> calls;    // "AdMob.ShowBannerAd", in order
    std::map<std::string, class RecordingModule*> made;
};

class RecordingModule : public iAdModule {
public:
    RecordingModule(std::string name, const ModuleContext& context, ModuleWorld& world)
        : device(context.device), serverLoc(context.serverLoc), name_(std::move(name)), handlers_(context.handlers),
          world_(world), host_(context.host) {
        source_ = *OrbelDatabaseIds::parseMember<AdSource>(name_);
        if (world_.fetchSeconds > 0) host_.engine().startRoutine(host_, fetch(world_.fetchSeconds));
    }
    void ShowBannerAd() override {
        note("ShowBannerAd");
        handlers_.OnBannerShown(source_, std::nullopt);
    }
    void HideBannerAd() override { note("HideBannerAd"); }
    void DestroyBannerAd() override { note("DestroyBannerAd"); }
    void ShowInterstitialAd() override {
        note("ShowInterstitialAd");
        showFullScreen(&OrbelAdHandlers::OnInterstitialShown, &OrbelAdHandlers::OnInterstitialClosed);
    }
    void HideInterstitial() override { note("HideInterstitial"); }
    void ShowRewardVideo() override {
        note("ShowRewardVideo");
        showFullScreen(&OrbelAdHandlers::OnRewardShown, &OrbelAdHandlers::OnRewardClosed);
    }
    void HideRewardVideo() override { note("HideRewardVideo"); }

    // The player closes the interstitial (or the provider reports a close late).
    void closeInterstitial() { handlers_.OnInterstitialClosed(source_, std::nullopt); }
    void showInterstitial() { handlers_.OnInterstitialShown(source_, std::nullopt); }

    const Device device;
    const std::string serverLoc;

private:
    using Handler = void (OrbelAdHandlers::*)(AdSource, OrbelAdHandlers::Id);
    void note(const char* what) { world_.calls.push_back(name_ + "." + what); }
    void showFullScreen(Handler shown, Handler closed) {
        if (world_.fullScreen == ModuleWorld::FullScreen::Never) return;
        if (!fetched_) {
            host_.engine().startRoutine(host_, showWhenFetched(shown, closed));
            return;
        }
        (handlers_.*shown)(source_, std::nullopt);
        if (world_.fullScreen == ModuleWorld::FullScreen::ShowAndClose) (handlers_.*closed)(source_, std::nullopt);
    }
    engine::Task<void> fetch(double seconds) {
        co_await engine::nextFrame();
        co_await engine::nextFrame();
        co_await engine::waitRealSeconds(seconds);
        fetched_ = true;
    }
    engine::Task<void> showWhenFetched(Handler shown, Handler closed) {
        while (!fetched_) co_await engine::nextFrame();
        showFullScreen(shown, closed);
    }

    std::string name_;
    AdSource source_;
    OrbelAdHandlers& handlers_;
    ModuleWorld& world_;
    engine::Component& host_;
    bool fetched_ = world_.fetchSeconds <= 0;
};

inline ModuleFactory recordingFactory(ModuleWorld& world) {
    ModuleFactory factory;
    for (const char* name : {"OrbelAds", "AdMob"}) {
        factory.add(name, [&world, provider = std::string(name)](const ModuleContext& context) {
            if (std::find(world.failing.begin(), world.failing.end(), provider) != world.failing.end()) {
                throw std::invalid_argument(provider + " ERROR 01: no unit id");
            }
            auto module = std::make_unique<RecordingModule>(provider, context, world);
            world.made[provider] = module.get();
            return module;
        });
    }
    return factory;
}

// The facade's events as they reach the game, in order.
inline void recordEvents(OrbelAds& facade, std::vector<std::string>& seen) {
    const std::pair<const char*, AdEvent<> OrbelAdEvents::*> events[] = {
        {"OnBannerShown", &OrbelAdEvents::OnBannerShown},
        {"OnBannerClosed", &OrbelAdEvents::OnBannerClosed},
        {"OnInterstitialShown", &OrbelAdEvents::OnInterstitialShown},
        {"OnInterstitialClosed", &OrbelAdEvents::OnInterstitialClosed},
        {"OnRewardShown", &OrbelAdEvents::OnRewardShown},
        {"OnRewardClosed", &OrbelAdEvents::OnRewardClosed},
    };
    for (const auto& [name, event] : events) {
        (facade.*event).add([&seen, name = std::string(name)] { seen.push_back(name); });
    }
}

inline int countOf(const std::vector<std::string>& list, const std::string& item) {
    return static_cast<int>(std::count(list.begin(), list.end(), item));
}

// One start of the framework: settings assets, recording modules, the facade.
class ManagerRig {
    // The data folder, unless the caller shares one across starts.
    std::unique_ptr<DataFolderRig> ownData_;

public:
    explicit ManagerRig(DataFolderRig* sharedData = nullptr)
        : ownData_(sharedData ? nullptr : std::make_unique<DataFolderRig>()),
          data(sharedData ? *sharedData : *ownData_) {}

    // A complete asset for `server`, with the connectivity probes at `probes`.
    static nlohmann::json asset(const std::string& server, std::vector<std::string> probes = {}) {
        nlohmann::json json = SettingsAssetRig::complete(server);
        json["ConnectivityProbes"] = probes;
        return json;
    }

    // Writes the assets (and the AdMob settings unless `adMob` is null) and makes the facade.
    void start(const nlohmann::json& frameworkAsset, std::optional<nlohmann::json> adMob = nlohmann::json::object()) {
        settings.write(frameworkAsset);
        const auto adMobFile = platform::assetPath() / "settings" / "OrbelAdSettings.AdMob.json";
        if (adMob) {
            std::ofstream(adMobFile) << adMob->dump();
        } else {
            std::filesystem::remove(adMobFile);
        }
        facade = std::make_unique<OrbelAds>(rig.host, modules ? modules() : recordingFactory(world),
                                            OrbelAds::Options{installer, limits, server});
        recordEvents(*facade, events);
    }
    ~ManagerRig() { facade.reset(); }

    OrbelAdManager& manager() { return *facade->ads; }
    RecordingModule* module(const std::string& name) {
        auto it = world.made.find(name);
        return it == world.made.end() ? nullptr : it->second;
    }
    void ready() { ASSERT_TRUE(rig.pumpUntil([&] { return manager().adsReady; })) << "set-up did not end"; }
    bool pumpUntil(const std::function<bool()>& done) { return rig.pumpUntil(done); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) rig.engine.frame(1.0 / 60.0, {});
    }
    // Runs until the slot's chooser has ended.
    void chosen(bool (OrbelAdManager::*selecting)() const) {
        ASSERT_TRUE(rig.pumpUntil([&] { return !(manager().*selecting)(); })) << "chooser did not end";
    }

    DataFolderRig& data;
    SettingsAssetRig settings;
    EngineRig rig;
    ModuleWorld world;
    std::string installer;
    platform::HttpLimits limits = kTestLimits;
    AdServerConfig server;  // the app's override of the asset's server and probes
    std::function<ModuleFactory()> modules;  // unset: the recording modules
    std::vector<std::string> events;
    std::unique_ptr<OrbelAds> facade;
};

}  // namespace managertest
