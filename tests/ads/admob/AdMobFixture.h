#pragma once
// The network provider in a real engine, headless: both settings assets and a scripted SDK
// behaviour file in a temporary asset folder, the real event router reporting through a
// recording HTTP client (no traffic), and a facade that records the events it receives.
// Frames are 1/8 s of real time, so times add up exactly.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include <nlohmann/json.hpp>

#include "ads/admob/AdMobAdModule.h"
#include "ads/admob/AdMobBridge.h"
#include "ads/core/OrbelAdHandlers.h"
#include "platform/files/Paths.h"
#include "platform/adsdk/SimulatedAdSdk.h"
#include "platform/adsdk/TestAdArt.h"
#include "tests/ads/core/HandlerRows.h"

using namespace orbel;

namespace admobtest {

using adcoretest::Host;
using adcoretest::RecordingFacade;
using adcoretest::RecordingHttpClient;
using adcoretest::TempFolder;
using nlohmann::json;
using OrbelDatabaseIds::Device;
using platform::adsdk::AdKind;
using platform::adsdk::SimulatedAdSdk;

inline json unitIds() {
    return {{"AndroidBanner", "and-banner"}, {"AndroidInt", "and-int"}, {"AndroidReward", "and-reward"},
            {"iOSBanner", "ios-banner"},     {"iOSInt", "ios-int"},     {"iOSReward", "ios-reward"}};
}

class AdMobRig {
public:
    static constexpr double kFrame = 0.125;

    // `admob`: the AdMob settings asset (nothing: none). The module's SDK is the simulated
    // one with the behaviour written here, unless behaviourFile names another first.
    explicit AdMobRig(const json& behaviour, std::optional<json> admob = unitIds())
        : previousAssets_(platform::assetPath()) {
        platform::setAssetPath(assets_.path());
        std::filesystem::create_directories(assets_.path() / "settings");
        write("settings/OrbelAdSettings.json", adcoretest::SettingsAssetRig::complete("http://127.0.0.1:9/"));
        write("behaviour.json", behaviour);
        if (admob) {
            write("settings/OrbelAdSettings.AdMob.json", *admob);
        }
        handlers = std::make_unique<OrbelAdHandlers>(facade, host, Device::Google);
    }
    ~AdMobRig() { platform::setAssetPath(previousAssets_); }

    void write(const std::string& name, const json& content) { std::ofstream(assets_.path() / name) << content.dump(); }
    void writeText(const std::string& name, const std::string& text) { std::ofstream(assets_.path() / name) << text; }

    // The SDK the module is handed: the simulated one over behaviourFile ("": none at all).
    NetworkSdk networkSdk() { return behaviourFile.empty() ? NetworkSdk{} : NetworkSdk::simulated(behaviourFile, engine); }
    std::unique_ptr<AdMobAdModule> makeModule(Device device = Device::Google) {
        return std::make_unique<AdMobAdModule>(*handlers, host, device, networkSdk());
    }
    // A module that has started and whose SDK has initialised and preloaded.
    AdMobAdModule& started(Device device = Device::Google) {
        module = makeModule(device);
        frames(4);
        return *module;
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame(kFrame, {});
    }
    void seconds(double s) { frames(static_cast<int>(s / kFrame + 0.5)); }

    AdMobBridge& bridge() { return *module->bridgeModule(); }
    SimulatedAdSdk& sdk() { return *static_cast<SimulatedAdSdk*>(bridge().sdk()); }
    std::size_t loads(AdKind kind) { return sdk().loadsMade(kind); }

    // The facade's events from now on.
    void forget() { facade.seen.clear(); }
    int count(const std::string& event) const {
        return static_cast<int>(std::count(facade.seen.begin(), facade.seen.end(), event));
    }

private:
    TempFolder assets_;
    std::filesystem::path previousAssets_;

public:
    RecordingHttpClient http;
    std::string behaviourFile = "behaviour.json";  // relative to the rig's assets
    engine::Engine engine{{nullptr, &http}, {}, 1};
    Host& host = engine.scene().create("host").add<Host>();
    RecordingFacade facade;
    std::unique_ptr<OrbelAdHandlers> handlers;
    std::unique_ptr<AdMobAdModule> module;
};

}  // namespace admobtest
