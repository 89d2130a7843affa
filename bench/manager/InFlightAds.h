#pragma once
// What the ad-framework benchmarks share: an HTTP client that fails the set-up's GetAds at
// once and never finishes anything else (no network, reports stay in flight), and asset and
// data folders in a temporary folder with a settings asset pointing at 127.0.0.1.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/http/Http.h"
#include "platform/files/Paths.h"

namespace benchads {

namespace fs = std::filesystem;

// Fails GetAds at the next poll; keeps every other request in flight for ever.
class InFlightHttpClient : public platform::HttpClient {
public:
    platform::RequestId start(platform::HttpRequest request) override {
        const platform::RequestId id = ++last_;
        if (request.url.find("GetAds") != std::string::npos) failing_.push_back(id);
        ++inFlight_;
        return id;
    }
    void poll() override {
        for (platform::RequestId id : failing_) done_[id] = {false, 0, "", "Couldn't connect to server", {}};
        failing_.clear();
    }
    bool finished(platform::RequestId id) const override { return done_.count(id) != 0; }
    std::optional<platform::HttpResponse> take(platform::RequestId id) override {
        auto it = done_.find(id);
        if (it == done_.end()) return std::nullopt;
        platform::HttpResponse response = it->second;
        done_.erase(it);
        --inFlight_;
        return response;
    }
    void cancel(platform::RequestId id) override {
        if (done_.erase(id) == 0) std::erase(failing_, id);
        --inFlight_;
    }
    std::size_t inFlight() const override { return inFlight_; }

private:
    platform::RequestId last_ = 0;
    std::size_t inFlight_ = 0;
    std::vector<platform::RequestId> failing_;
    std::map<platform::RequestId, platform::HttpResponse> done_;
};

// Asset and data folders in a temporary folder, for as long as it lives.
class Folders {
public:
    explicit Folders(const std::string& name) {
        std::string pattern = (fs::temp_directory_path() / (name + "-XXXXXX")).string();
        root_ = mkdtemp(pattern.data());
        fs::create_directories(root_ / "assets" / "settings");
        std::ofstream(root_ / "assets" / "settings" / "OrbelAdSettings.json")
            << R"({"AndroidAppId": "bench-android", "TargetServer": "http://127.0.0.1:9/",
                  "DevServer": "http://127.0.0.1:9/", "ConnectivityProbes": ["http://127.0.0.1:9/"]})";
        platform::setAssetPath(root_ / "assets");
        platform::setPersistentDataPath(root_ / "data");
    }
    ~Folders() {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

private:
    fs::path root_;
};

}  // namespace benchads
