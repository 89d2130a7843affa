// orbel-adview headless: an interstitial from the reference catalogue rotated by the input
// script's screen entry (read back from the dump), closed by a scripted tap, and a banner
// from a record file with no images.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ads/storage/FileManager.h"
#include "apps/orbel-adview/AdViewRun.h"

using namespace orbel;

namespace fs = std::filesystem;

namespace {

class AdViewRunTest : public ::testing::Test {
protected:
    AdViewRunTest() : folder_(fs::temp_directory_path() / ("skx-adview-" + std::to_string(::getpid()))) {
        fs::create_directories(folder_);
    }
    ~AdViewRunTest() override {
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    fs::path file(const std::string& name, const std::string& content = {}) const {
        if (!content.empty()) std::ofstream(folder_ / name) << content;
        return folder_ / name;
    }
    // The dumped element NAME of each frame, by frame number (1-based).
    static std::vector<nlohmann::json> elementPerFrame(const fs::path& dump, const std::string& name) {
        std::vector<nlohmann::json> out{nlohmann::json()};
        std::ifstream in(dump);
        for (std::string line; std::getline(in, line);) {
            nlohmann::json frame = nlohmann::json::parse(line);
            nlohmann::json found;
            for (const auto& e : frame["ui"]["elements"]) {
                if (e["name"] == name) found = e;
            }
            out.push_back(found);
        }
        return out;
    }

    fs::path folder_;
};

TEST_F(AdViewRunTest, InterstitialRotatedByTheScriptReLaysInTheFrameOfTheChange) {
    adview::AdViewOptions options;
    options.kind = adview::ViewKind::Interstitial;
    options.ad = adview::adFromCatalogue(fs::path(SKX_SOURCE_ASSETS) / "adserver", options.kind, "");
    options.frames = 40;
    options.inputScript = file("script.json", R"([{"frame": 20, "screen": [1920, 1080]}, {"frame": 30, "call": "CloseAd"}])");
    options.dumpFile = file("run.jsonl");
    std::ostringstream out, err;
    ASSERT_EQ(adview::runHeadless(options, out, err), 0) << err.str();

    EXPECT_EQ(out.str(), "frame 1: OnIntShown interstitial-skitterax\nframe 30: OnIntClosed interstitial-skitterax\n");
    std::vector<nlohmann::json> window = elementPerFrame(options.dumpFile, "Ad");
    ASSERT_EQ(window.size(), 41u);
    EXPECT_EQ(window[19]["size"], nlohmann::json::array({672.0, 1008.0}));
    EXPECT_EQ(window[20]["size"], nlohmann::json::array({315.0, 472.0}));
    EXPECT_EQ(window[40]["size"], nlohmann::json::array({315.0, 472.0}));
    std::vector<nlohmann::json> background = elementPerFrame(options.dumpFile, "Background");
    EXPECT_EQ(background[19]["size"], nlohmann::json::array({1400.0, 1244.0}));
    EXPECT_EQ(background[20]["size"], nlohmann::json::array({2488.0, 700.0}));
}

TEST_F(AdViewRunTest, BannerFromARecordFileWithoutImagesStillShowsAndTakesTaps) {
    std::vector<OrbelLocalAd> ads{OrbelLocalAd(std::string("b-1"), std::string("https://example.test/b-1"), 1, 1, 700,
                                               100, 0.2f, std::nullopt, std::vector<std::uint8_t>{}, std::nullopt)};
    const fs::path records = file("localBannerAds.dat");
    FileManager::SaveObjectAt(ads, records);

    adview::AdViewOptions options;
    options.ad = adview::adFromRecordFile(records, "b-1");
    options.width = 1080;
    options.height = 1920;
    options.dpi = 160;
    options.frames = 12;
    // A tap on the banner (bottom centre) and one above it that the banner does not take.
    options.inputScript = file("taps.json", R"([
        {"frame": 5, "touches": [{"id": 0, "phase": "began", "x": 540, "y": 40}]},
        {"frame": 6, "touches": [{"id": 0, "phase": "ended", "x": 540, "y": 40}]},
        {"frame": 8, "touches": [{"id": 0, "phase": "began", "x": 540, "y": 900}]},
        {"frame": 9, "touches": [{"id": 0, "phase": "ended", "x": 540, "y": 900}]}])");
    options.screenshots.emplace_back(10, file("banner.png").string());
    std::ostringstream out, err;
    ASSERT_EQ(adview::runHeadless(options, out, err), 0) << err.str();
    EXPECT_EQ(out.str(),
              "frame 1: OnBannerLoaded b-1\n"
              "frame 6: OnBannerClicked b-1\n"
              "frame 6: OpenLink https://example.test/b-1 (not opened)\n");
    EXPECT_TRUE(fs::exists(file("banner.png")));
    EXPECT_THROW(adview::adFromRecordFile(records, "other"), std::runtime_error);
}

}  // namespace
