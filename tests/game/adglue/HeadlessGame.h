#pragma once
// App starts of the whole game through the headless runner, one data folder for all of them,
// with the shipped assets seen through a view whose ad settings point at one server (and
// its connectivity probes). Each start gives the runner's exit code and its dump.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "apps/skitterax/AppOptions.h"
#include "platform/files/Files.h"
#include "platform/Log.h"
#include "platform/files/Paths.h"
#include "tests/ads/core/CoreFixture.h"
#include "tests/apps/adlab/AssetView.h"

using namespace orbel;

namespace adgluetest {

struct GameRun {
    int exitCode = -1;
    std::vector<nlohmann::json> lines;  // the dump, a line per dumped frame

    // The dumped lines of the frames where an await was met, in order.
    std::vector<nlohmann::json> awaited() const {
        std::vector<nlohmann::json> met;
        for (const nlohmann::json& line : lines) {
            if (line.contains("awaited")) met.push_back(line);
        }
        return met;
    }
};

class HeadlessGame {
public:
    HeadlessGame(const std::string& server, const std::vector<std::string>& probes)
        : assets_([&](nlohmann::json& settings) {
              settings["TargetServer"] = server;
              settings["DevServer"] = server;
              settings["ConnectivityProbes"] = probes;
          }) {}

    // The assets' folder: its "settings" holds copies the test may rewrite.
    std::filesystem::path assets() const { return assets_.path(); }

    // One app start with the ads on; `options` gives the scene, frames, script and the like.
    GameRun start(app::AppOptions options) {
        const std::filesystem::path previousAssets = platform::assetPath();
        const std::filesystem::path previousData = platform::persistentDataPath();
        options.headless = true;
        options.ads = true;
        options.assetDir = assets_.path();
        options.dataDir = (data_.path() / "data").string();
        options.dumpFile = (data_.path() / "run.jsonl").string();
        GameRun run;
        {
            platform::LogCapture quiet;
            run.exitCode = app::runHeadless(options);
        }
        platform::setAssetPath(previousAssets);
        platform::setPersistentDataPath(previousData);
        std::string error;
        std::istringstream dump(platform::readTextFile(options.dumpFile, std::size_t{1} << 30, error).value_or(""));
        for (std::string line; std::getline(dump, line);) run.lines.push_back(nlohmann::json::parse(line));
        return run;
    }

private:
    labtest::AssetView assets_;
    adcoretest::TempFolder data_;
};

}  // namespace adgluetest
