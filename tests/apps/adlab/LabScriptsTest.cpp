// The bench's scripted runs against real servers on 127.0.0.1: each script in
// tests/fixtures/adlab runs through the bench's headless runner, and what one ad slot went
// through (its events and its reports, but not the preloads a provider makes at any time)
// must be the sequence in the script's expected file.
#include "tests/ads/manager/ManagerFixture.h"

#include <filesystem>
#include <fstream>

#include "apps/adlab/LabRun.h"
#include "apps/adlab/LabScript.h"
#include "platform/files/Files.h"
#include "platform/Log.h"
#include "tests/apps/adlab/AssetView.h"

using namespace orbel;

using namespace managertest;

namespace {

namespace fs = std::filesystem;

const fs::path kFixtures = SKX_FIXTURES "/adlab";

struct LabRunResult {
    int exitCode = -1;
    std::vector<nlohmann::json> lines;
    int lookingForReward = 0;
};

LabRunResult runScript(const std::string& name, const std::string& server, const std::vector<std::string>& probes,
                       std::uint64_t frames, double requestSeconds = 0) {
    const fs::path previousAssets = platform::assetPath();
    const fs::path previousData = platform::persistentDataPath();
    // The bench's --ad-server sets the server; the probes are the settings asset's.
    labtest::AssetView assets([&](nlohmann::json& settings) { settings["ConnectivityProbes"] = probes; });
    TempFolder data;
    adlab::LabOptions options;
    options.headless = true;
    options.frames = frames;
    options.script = (kFixtures / (name + ".script.json")).string();
    options.eventsFile = (data.path() / "events.jsonl").string();
    options.adServer = server;
    options.dataDir = (data.path() / "data").string();
    options.assetDir = assets.path();
    options.requestSeconds = requestSeconds;
    LabRunResult result;
    {
        platform::LogCapture log;
        result.exitCode = adlab::runHeadless(options);
        result.lookingForReward = log.count("Looking for Reward");
    }
    std::ifstream in(options.eventsFile);
    for (std::string line; std::getline(in, line);) result.lines.push_back(nlohmann::json::parse(line));
    platform::setAssetPath(previousAssets);
    platform::setPersistentDataPath(previousData);
    return result;
}

// The slot's trace: its events ("OnInterstitialShown") and reports ("report SOURCE/ACTION"),
// leaving out loads, which a provider makes ahead of any request, and awaits that timed out
// ("timed out EVENT"), which fail the comparison.
std::vector<std::string> traceOf(const LabRunResult& run, const std::string& slot, int adType) {
    std::vector<std::string> trace;
    for (const nlohmann::json& line : run.lines) {
        if (line.contains("event")) {
            const std::string event = line["event"];
            if (event.rfind("On" + slot, 0) == 0 && event.find("Loaded") == std::string::npos) trace.push_back(event);
        } else if (line.contains("report")) {
            const nlohmann::json& r = line["report"];
            if (r["AD_TYPE"] == std::to_string(adType) && r["AD_ACTION"] != "6") {
                trace.push_back("report " + r["AD_SOURCE"].get<std::string>() + "/" + r["AD_ACTION"].get<std::string>());
            }
        } else if (line.contains("await") && line["timedOut"] == true) {
            trace.push_back("timed out " + line["await"].get<std::string>());
        }
    }
    return trace;
}

std::vector<std::string> expected(const std::string& name) {
    std::ifstream in(kFixtures / (name + ".expected.json"));
    return nlohmann::json::parse(in).get<std::vector<std::string>>();
}

struct ScriptCase {
    const char* name;
    const char* slot;
    int adType;
    std::uint64_t frames;
};

TEST(LabScripts, RunsAgainstTheReferenceServerGiveTheExpectedSequences) {
    const ScriptCase cases[] = {
        {"house-interstitial", "Interstitial", 1, 60},
        {"network-interstitial", "Interstitial", 1, 10},
        {"reward", "Reward", 2, 10},
    };
    ReferenceServerRig server;
    server.start();
    for (const ScriptCase& c : cases) {
        SCOPED_TRACE(c.name);
        const LabRunResult run = runScript(c.name, server.base(), {server.base()}, c.frames);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(traceOf(run, c.slot, c.adType), expected(c.name));
        if (std::string(c.slot) == "Reward") {
            EXPECT_EQ(run.lookingForReward, 1);
        }
    }
}

TEST(LabScripts, AFirstStartOfflineClosesEachFullScreenAdAloneAndShowsNothing) {
    const std::string dead = deadBase();
    const LabRunResult run = runScript("first-start-offline", dead, {dead + "probe"}, 130);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(traceOf(run, "Interstitial", 1), expected("first-start-offline.interstitial"));
    EXPECT_EQ(traceOf(run, "Reward", 2), expected("first-start-offline.reward"));
    EXPECT_EQ(traceOf(run, "Banner", 0), std::vector<std::string>{});
}

TEST(LabScripts, AServerThatHangsEndsTheInterstitialInOneClose) {
    ScriptedAdServer web;
    const std::string list = "<Ads><Ad><Priority>1</Priority><Type>OrbelAds</Type></Ad></Ads>";
    for (int type = 0; type < 3; ++type) web.set("GetAds:" + std::to_string(type), list);
    web.set("ServeAds:1", Reply{200, "", Reply::Shape::Hang});
    // 240 frames at 60 a second: well past the one-second show limit of the request.
    const LabRunResult run = runScript("server-hangs", web.base(), {web.site()}, 240, 1.0);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(traceOf(run, "Interstitial", 1), expected("server-hangs"));
}

}  // namespace

namespace {

TEST(LabScripts, MalformedScriptsAreRefusedNamingTheStepAndField) {
    const std::pair<const char*, const char*> cases[] = {
        {R"({"frame": 1})", "not a JSON array"},
        {R"([{"frame": 0, "press": "ShowBanner"}])", "step 0: \"frame\""},
        {R"([{"frame": 1, "press": "ShowBanner"}, {"frame": 2, "tap": [1, 2]}])", "step 1: unknown field \"tap\""},
        {R"([{"frame": 1, "screen": [0, 960]}])", "\"screen\""},
        {R"([{"frame": 1, "press": ""}])", "\"press\" must be a non-empty string"},
        {R"([{"frame": 1, "press": "ShowBanner", "await": "OnBannerLoaded"}])", "exactly one"},
        // Where: the line and column a refused step starts at (texts with brackets and commas
        // in them do not move it), and where a text stops being JSON.
        {"[{\"frame\": 1, \"press\": \"a, [b\\\" {\"},\n\n  {\"frame\": 2, \"tap\": 1}]",
         "line 3, column 3: script step 1: unknown field \"tap\""},
        {"[{\"frame\": 1,\n  \"press\": }]", "not valid JSON: line 2, column 12"},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        std::string error;
        EXPECT_FALSE(adlab::LabScript::parse(text, error));
        EXPECT_NE(error.find(message), std::string::npos) << error;
    }
}

TEST(LabScripts, ABehaviourFileWithANegativeLatencyStopsTheRunBeforeItStarts) {
    TempFolder folder;
    std::ofstream(folder.path() / "slow.json") << R"({"interstitial": {"latency": -1}})";
    std::ofstream(folder.path() / "script.json") << R"([{"frame": 1, "behaviour": "slow.json"}])";
    adlab::LabOptions options;
    options.headless = true;
    options.script = (folder.path() / "script.json").string();
    options.eventsFile = (folder.path() / "events.jsonl").string();
    options.adServer = deadBase();
    options.dataDir = (folder.path() / "data").string();
    const fs::path previousAssets = platform::assetPath();
    const fs::path previousData = platform::persistentDataPath();
    testing::internal::CaptureStderr();
    EXPECT_EQ(adlab::runHeadless(options), 2);
    const std::string err = testing::internal::GetCapturedStderr();
    platform::setAssetPath(previousAssets);
    platform::setPersistentDataPath(previousData);
    EXPECT_NE(err.find("latency"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(options.eventsFile));
}

}  // namespace
