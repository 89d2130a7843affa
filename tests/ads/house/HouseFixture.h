#pragma once
// What the house-ad module tests share: a data folder and settings asset in temporary
// folders, the reference ad server started in-process on an ephemeral port with a catalogue
// the test may change between starts, the device stand-in's installed apps, and a module
// with the real event router, a recording facade and the recording views.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ads/house/OrbelAdModule.h"
#include "ads/house/RecordingHouseAdViews.h"
#include "ads/storage/FileManager.h"
#include "apps/orbel-ad-server/AdServer.h"
#include "platform/files/Paths.h"
#include "platform/device/DesktopDeviceFile.h"
#include "tests/ads/core/CoreFixture.h"
#include "tests/ads/core/HandlerRows.h"

using namespace orbel;

namespace housetest {

using namespace adcoretest;
namespace fs = std::filesystem;
using Kind = RecordingHouseAdViews::Kind;

// The persistent data folder, pointed at a temporary folder while alive.
class DataFolderRig {
public:
    DataFolderRig() : previous_(platform::persistentDataPath()) { platform::setPersistentDataPath(folder_.path()); }
    ~DataFolderRig() { platform::setPersistentDataPath(previous_); }

    const fs::path& path() const { return folder_.path(); }
    fs::path cacheFile(const std::string& name) const { return folder_.path() / "OrbelAds" / name; }
    bool exists(const std::string& name) const { return fs::exists(cacheFile(name)); }
    // Changes on every atomic rewrite of the file (a new file is renamed over it).
    ino_t inode(const std::string& name) const {
        struct stat info {};
        return ::stat(cacheFile(name).c_str(), &info) == 0 ? info.st_ino : 0;
    }
    std::string bytes(const std::string& name) const {
        std::ifstream in(cacheFile(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    template <class T>
    T load(const std::string& name) const {
        return std::get<T>(*FileManager::LoadObjectAt(cacheFile(name)));
    }
    void writeRaw(const std::string& name, const std::string& content) const {
        fs::create_directories(folder_.path() / "OrbelAds");
        std::ofstream(cacheFile(name), std::ios::binary) << content;
    }
    // The device stand-in's answer: these package ids are installed.
    void installApps(const std::vector<std::string>& packageIds) const {
        std::ofstream(platform::device::DesktopDeviceFile::pathIn(folder_.path()))
            << nlohmann::json{{"installedApps", packageIds}}.dump();
    }

private:
    TempFolder folder_;
    fs::path previous_;
};

// A copy of the sample catalogue that the test may change, and the reference server on it.
class ReferenceServerRig {
public:
    ReferenceServerRig() {
        const fs::path sample = adserver::AdServer::defaultCatalogFolder();
        std::ifstream in(sample / "catalog.json");
        catalog = nlohmann::json::parse(in);
        fs::create_directory_symlink(sample / "images", folder_.path() / "images");
    }

    // Writes the catalogue and (re)starts the server on it, on a new port.
    void start() {
        if (server) server->stop();
        std::ofstream(folder_.path() / "catalog.json") << catalog.dump(2);
        server = std::make_unique<adserver::AdServer>(folder_.path(), db_.path() / "reports.sqlite", 7);
        server->start(0);
    }
    std::string base() const { return server->baseUrl(); }

    // Requests the server has seen whose path starts with `prefix`.
    std::size_t requestsTo(const std::string& prefix) const {
        std::size_t n = 0;
        for (const adserver::ReceivedRequest& request : server->requests()) n += request.path.rfind(prefix, 0) == 0;
        return n;
    }
    std::vector<std::string> pathsSeen() const {
        std::vector<std::string> paths;
        for (const adserver::ReceivedRequest& request : server->requests()) paths.push_back(request.path);
        return paths;
    }
    nlohmann::json& house(const char* list, const std::string& id) {
        for (nlohmann::json& ad : catalog[list]) {
            if (ad["id"] == id) return ad;
        }
        throw std::runtime_error("no house ad " + id);
    }
    nlohmann::json& app(const std::string& adId) {
        for (nlohmann::json& entry : catalog["apps"]) {
            if (entry["adId"] == adId) return entry;
        }
        throw std::runtime_error("no app " + adId);
    }

    nlohmann::json catalog;
    std::unique_ptr<adserver::AdServer> server;

private:
    TempFolder folder_;
    TempFolder db_;
};

// One module start: settings asset pointing at `server`, the real event router over a
// recording facade, the recording views, and the module. Destroyed before its engine.
class ModuleRig {
public:
    explicit ModuleRig(const std::string& server, platform::HttpClient* client = nullptr,
                       OrbelDatabaseIds::Device device = OrbelDatabaseIds::Device::Google)
        : rig(client) {
        settings.write(asset(server));
        handlers = std::make_unique<OrbelAdHandlers>(facade, rig.host, device);
        views = std::make_shared<RecordingHouseAdViews>(rig.host);
        module = std::make_unique<OrbelAdModule>(rig.host, *handlers, device, server, views);
    }
    ~ModuleRig() { module.reset(); }

    // The game's own app ids, so that the reference server leaves out its own app and ads.
    static nlohmann::json asset(const std::string& server) {
        return {{"AndroidAppId", "skitterax-android"}, {"iOSAppId", "skitterax-ios"},
                {"AmazonAppId", "skitterax-amazon"},   {"TargetServer", server},
                {"DevServer", server}};
    }

    // Runs frames until every routine has ended (start-up, reports).
    void settle() { ASSERT_TRUE(rig.pumpUntilIdle()) << "routines still running"; }
    bool pumpUntil(const std::function<bool()>& done) { return rig.pumpUntil(done); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) rig.engine.frame(1.0 / 60.0, {});
    }

    std::vector<std::string> bannerIds() const { return ids(module->catalogue.banners); }
    std::vector<std::string> interstitialIds() const { return ids(module->catalogue.interstitials); }
    static std::vector<std::string> ids(const std::optional<OrbelAdModule::AdList>& list) {
        std::vector<std::string> out;
        if (list) {
            for (const auto& record : *list) out.push_back(record->Ad_Id.value_or("<null>"));
        }
        return out;
    }
    OrbelAdModule::AdRecord banner(const std::string& id) const {
        for (const auto& record : module->catalogue.banners.value_or(OrbelAdModule::AdList{})) {
            if (record->Ad_Id == id) return record;
        }
        return nullptr;
    }

    SettingsAssetRig settings;
    EngineRig rig;
    RecordingFacade facade;
    std::unique_ptr<OrbelAdHandlers> handlers;
    std::shared_ptr<RecordingHouseAdViews> views;
    std::unique_ptr<OrbelAdModule> module;
};

inline std::vector<std::string> appIds(const std::vector<OrbelApps>& apps) {
    std::vector<std::string> out;
    for (const OrbelApps& app : apps) out.push_back(app.adId.value_or("<null>"));
    return out;
}

}  // namespace housetest
