/*
 * Sets up a self-contained world for one test: an engine, the ad views made on it, and a data
 * folder that the process-wide persistent path points at while the fixture lives. Time passes when
 * a test calls frames, touch or tap, which step the engine; screen and setWifi only change what
 * later frames and views read. The views' callbacks and the link opener write into one shared log,
 * so a test can check the order of events across both. Objects are reached by name, and a name
 * that is not in the scene throws.
 */
#pragma once
// What the house-ad view tests share: an engine on a chosen screen stepped by a fixed frame
// duration (so the real-time clock advances by exactly that much per frame), house-ad
// records with real PNG bytes, the real views made through the module's seam with their
// events recorded, a recording link opener, taps at element centres, and the device
// stand-in's Wi-Fi answer in a temporary data folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "ads/house/OrbelHouseAdViews.h"
#include "ads/vocabulary/OrbelLocalAd.h"
#include "engine/Engine.h"
#include "engine/scene/Object.h"
#include "engine/ui/Element.h"
#include "engine/ui/Selectable.h"
#include "platform/video/Image.h"
#include "platform/files/Paths.h"
#include "platform/device/DesktopDeviceFile.h"

using namespace orbel;

namespace viewtest {

namespace fs = std::filesystem;

inline constexpr double kFrame = 1.0 / 60.0;

class TempFolder {
public:
    TempFolder() {
        // The process id keeps apart test programs running at the same time; the serial keeps
        // apart the folders of one program, as when a test holds a second fixture.
        static int serial = 0;
        path_ = fs::temp_directory_path() / ("skx-views-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        fs::create_directories(path_);
    }
    ~TempFolder() {
        // With an error_code a failed removal is not thrown; an exception leaving a destructor
        // would end the program.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// PNG file bytes of a W × H picture of one colour (encoded once per size and colour).
inline std::vector<std::uint8_t> pngBytes(int w, int h, std::uint8_t red = 200) {
    static TempFolder folder;
    static std::map<std::tuple<int, int, int>, std::vector<std::uint8_t>> made;
    // A new key gets an empty entry here, so empty bytes mean the picture still has to be encoded.
    auto& bytes = made[{w, h, red}];
    if (!bytes.empty()) return bytes;
    platform::Image image;
    image.width = w;
    image.height = h;
    // Widening w first does the product in size_t, not int. All four bytes of a pixel start at 255
    // and the loop then sets the first, so the default pixel is 200, 255, 255 with full alpha.
    image.rgba.assign(static_cast<std::size_t>(w) * h * 4, 255);
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) image.rgba[i] = red;
    const fs::path file = folder.path() / "picture.png";
    EXPECT_TRUE(platform::savePng(image, file.c_str()));
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return bytes;
}

// The default wifi is an empty text, which is a different value from std::nullopt; tests pass
// both.
inline std::shared_ptr<OrbelLocalAd> record(int width, int height, float delay, NullableBytes banner,
                                            NullableBytes sheet, NullableText wifi = std::string()) {
    return std::make_shared<OrbelLocalAd>(std::string("ad-1"), std::string("https://example.test/ad-1"), 1, 1, width,
                                          height, delay, std::move(banner), std::move(sheet), std::move(wifi));
}

struct ViewFixture {
    ViewFixture() {
        // Saved because fixtures can nest: an inner one hands the path back to the outer one, not
        // to the program's default.
        previousData_ = platform::persistentDataPath();
        platform::setPersistentDataPath(data_.path());
        setWifi(true);
        views = std::make_unique<OrbelHouseAdViews>(engine, [this](const std::string& url) {
            opened.push_back(url);
            log.push_back("link " + url);
            return true;
        });
    }
    // Runs before the members are destroyed, so the path has left the folder by the time data_
    // deletes it.
    ~ViewFixture() { platform::setPersistentDataPath(previousData_); }

    void setWifi(bool on) const {
        // The temporary stream closes at the end of the statement, so the file is complete on
        // return; opening it discards the earlier answer.
        std::ofstream(platform::device::DesktopDeviceFile::pathIn(data_.path()))
            << (on ? R"({"wifi": true})" : R"({"wifi": false})");
    }

    void screen(int w, int h, float dpi) {
        engine::ScreenInfo s;
        s.width = w;
        s.height = h;
        s.dpi = dpi;
        engine.input().setScreen(s);
    }
    void frames(int n, double seconds = kFrame) {
        for (int i = 0; i < n; ++i) engine.frame(seconds, {});
    }
    void touch(engine::TouchPhase phase, engine::Vec2 at) {
        engine::InputSnapshot s;
        s.touches.push_back({0, phase, at});
        engine.frame(kFrame, s);
    }
    // Takes two engine frames, one for each phase.
    void tap(engine::Vec2 at) {
        touch(engine::TouchPhase::Began, at);
        touch(engine::TouchPhase::Ended, at);
    }
    // The first object named NAME not yet removed, active or not.
    engine::Object& find(const std::string& name) {
        for (engine::Object* o : engine.scene().objects()) {
            if (o->name() == name && !o->removed()) return *o;
        }
        throw std::runtime_error("no object " + name);
    }
    ui::Element& element(const std::string& name) { return *find(name).get<ui::Element>(); }
    // Reads the rectangle of the last layout, so after a change of screen a frame must run first.
    engine::Vec2 centre(const std::string& name) {
        const ui::Rect& r = element(name).pixelRect();
        return {r.x + r.w / 2, r.y + r.h / 2};
    }

    // The callbacks capture this, so the fixture must outlive the view.
    std::unique_ptr<HouseAdView> banner(std::shared_ptr<const OrbelLocalAd> ad) {
        HouseBannerEvents events;
        events.OnBannerLoaded = [this](const NullableText& id) { log.push_back("loaded " + id.value_or("")); };
        events.OnBannerClicked = [this](const NullableText& id) { log.push_back("clicked " + id.value_or("")); };
        return views->CreateBanner(std::move(ad), std::move(events));
    }
    std::unique_ptr<HouseAdView> interstitial(std::shared_ptr<const OrbelLocalAd> ad) {
        HouseInterstitialEvents events;
        events.OnIntShown = [this](const NullableText& id) { log.push_back("shown " + id.value_or("")); };
        events.OnIntClicked = [this](const NullableText& id) { log.push_back("clicked " + id.value_or("")); };
        events.OnIntClosed = [this](const NullableText& id) { log.push_back("closed " + id.value_or("")); };
        return views->CreateInterstitial(std::move(ad), std::move(events));
    }

    // Declared before views so that it is destroyed after them, as they are built on this engine.
    engine::Engine engine{{}, {}, 42};
    std::unique_ptr<OrbelHouseAdViews> views;
    std::vector<std::string> opened;
    std::vector<std::string> log;

private:
    TempFolder data_;
    fs::path previousData_;
};

// Counts the touches the game's scripts see each frame.
class GameInput : public engine::ComponentOf<GameInput> {
public:
    // Sums over frames: one tap that reaches the game adds 2.
    void update() override { seen += input().touchCount(); }
    int seen = 0;
};

}  // namespace viewtest
