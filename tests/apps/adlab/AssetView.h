#pragma once
// The shipped assets seen through a temporary folder: every entry links to the shipped one
// except "settings", whose manager settings asset is rewritten by the test (the ad server,
// the connectivity probes); the AdMob settings asset is copied as it ships.
#include <filesystem>
#include <fstream>
#include <functional>

#include <nlohmann/json.hpp>

#include "tests/ads/core/CoreFixture.h"

using namespace orbel;

namespace labtest {

class AssetView {
public:
    explicit AssetView(const std::function<void(nlohmann::json& settings)>& edit) {
        namespace fs = std::filesystem;
        const fs::path shipped = SKX_SOURCE_ASSETS;
        for (const fs::directory_entry& entry : fs::directory_iterator(shipped)) {
            if (entry.path().filename() != "settings") {
                fs::create_directory_symlink(entry.path(), folder_.path() / entry.path().filename());
            }
        }
        fs::create_directories(folder_.path() / "settings");
        fs::copy_file(shipped / "settings" / "OrbelAdSettings.AdMob.json",
                      folder_.path() / "settings" / "OrbelAdSettings.AdMob.json");
        std::ifstream in(shipped / "settings" / "OrbelAdSettings.json");
        nlohmann::json settings = nlohmann::json::parse(in);
        edit(settings);
        std::ofstream(folder_.path() / "settings" / "OrbelAdSettings.json") << settings.dump(2);
    }
    std::string path() const { return folder_.path().string(); }

private:
    adcoretest::TempFolder folder_;
};

}  // namespace labtest
