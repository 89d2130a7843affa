/*
 * Runs the game scene in-process for the ship-select tests and drives it through its buttons or
 * through touch input. The constructor points the platform's data and asset paths at a temporary
 * folder and at the source assets, and the destructor puts the earlier paths back. Preferences and
 * the device file are written to that folder first; open() then starts an engine on them and runs
 * it until the title is up. The helpers that look into the scene need that engine, so they are for
 * use after open().
 */
#include "tests/game/frontend/ships/ShipSelectFixture.h"

#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "engine/input/Button.h"
#include "engine/ui/Button.h"
#include "engine/ui/Element.h"
#include "engine/render/SpriteLibrary.h"
#include "game/playfield/GamePrefs.h"
#include "platform/system/AppInfo.h"
#include "platform/files/Paths.h"
#include "platform/device/DesktopDeviceFile.h"

namespace skxtest {

namespace fs = std::filesystem;

// The process id and the test's name keep test processes running side by side out of each other's
// folders. GoogleTest has a current test only while one runs, so a fixture cannot be made outside
// a test. The earlier paths are read in the initialiser list, before the body replaces them.
ShipSelectFixture::ShipSelectFixture()
    : dir_(fs::temp_directory_path() / ("skx-ships-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name())),
      previousData_(platform::persistentDataPath()),
      previousAssets_(platform::assetPath()) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    platform::setPersistentDataPath(dir_);
    platform::setAssetPath(SKX_SOURCE_ASSETS);
}

ShipSelectFixture::~ShipSelectFixture() {
    // The engine goes first because it writes its preferences as it is destroyed, and that has to
    // happen before the folder is deleted.
    engine_.reset();
    platform::setPersistentDataPath(previousData_);
    platform::setAssetPath(previousAssets_);
    fs::remove_all(dir_);
}

// An argument of nullopt writes nothing for its key.
void ShipSelectFixture::storePrefs(std::optional<int> highScore, std::optional<int> ship) {
    engine_.reset();  // a running engine would write its own values over these when it goes
    engine::Preferences stored(dir_ / "prefs.json");
    if (highScore) stored.setInt("HighScore", *highScore);
    if (ship) stored.setInt("Ship", *ship);
    ASSERT_TRUE(stored.flush());
}

void ShipSelectFixture::installApps(const std::vector<std::string>& packages) {
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before anyone reads it. An empty list still writes the file, with an empty array, which
    // differs from having no file.
    std::ofstream(platform::device::DesktopDeviceFile::pathIn(dir_)) << nlohmann::json{{"installedApps", packages}}.dump();
}

void ShipSelectFixture::open() {
    engine_ = std::make_unique<engine::Engine>(engine::EngineServices{}, dir_ / "prefs.json", 3);
    // The screen size is set before the scene loads, so its first frame is already laid out for
    // it.
    setScreen(1080, 1920);
    // One-pixel ship sprites, so the templates can tell the ships apart without the art.
    for (int i = 0; i < game::shipCount; ++i) {
        std::string error;
        auto sprite = engine::SpriteLibrary::parse("ship-" + std::to_string(i), "a = #ffffff\n---\na\n", error);
        ASSERT_TRUE(sprite) << error;
        engine_->sprites().add(std::move(*sprite));
    }
    // addScene returns the index to load, so nothing here relies on a fixed scene number.
    const int game = engine_->addScene([](engine::Engine& e, engine::Scene& s) { game::buildGameScene(e, s, {}); });
    engine_->loadScene(game);
    frames(3);  // the giver first, then the title loop shows its panel
}

void ShipSelectFixture::setScreen(int width, int height) {
    engine::ScreenInfo screen;
    screen.width = width;
    screen.height = height;
    screen.orientation = width > height ? engine::Orientation::LandscapeLeft : engine::Orientation::Portrait;
    engine_->input().setScreen(screen);
}

void ShipSelectFixture::frames(int n) {
    for (int i = 0; i < n; ++i) engine_->frame(1.0 / 144.0, {});
}

// Returns at the first match, so the loop does not go on over objects that the press may have
// added or removed. True means that an active button was found, not that it did anything: a UI
// button that is not interactable is still clicked and still gives true.
bool ShipSelectFixture::press(const std::string& name) {
    for (engine::Object* o : scene().objects()) {
        if (!o->activeInHierarchy() || o->removed()) continue;
        if (auto* b = o->get<engine::Button>(); b != nullptr && b->action == name) {
            b->press();
            return true;
        }
        if (auto* b = o->get<ui::Button>(); b != nullptr && o->name() == name) {
            b->click();
            return true;
        }
    }
    return false;
}

void ShipSelectFixture::tap(const std::string& element) {
    engine::Object* o = scene().find(element);
    ASSERT_NE(o, nullptr) << element;
    // The rectangle is measured once, so both phases hit the same point even if the first frame
    // moves the element.
    const ui::Rect& r = o->get<ui::Element>()->pixelRect();
    const engine::Vec2 centre{r.x + r.w / 2, r.y + r.h / 2};
    for (engine::TouchPhase phase : {engine::TouchPhase::Began, engine::TouchPhase::Ended}) {
        engine::InputSnapshot input;
        input.touches.push_back({0, phase, centre});
        engine_->frame(1.0 / 144.0, std::move(input));
    }
}

void ShipSelectFixture::openShipSelect() {
    ASSERT_TRUE(press("shipSelect"));
    frames(1);
    ASSERT_NE(ships(), nullptr);
}

// An object marked as removed counts as gone. The returned pointer is good only while the view
// lives, so ask again after frames or presses that may close it.
game::ColorButtonController* ShipSelectFixture::ships() {
    engine::Object* o = scene().findWithTag("shipSelector");
    return o != nullptr && !o->removed() ? o->get<game::ColorButtonController>() : nullptr;
}

game::NewSales* ShipSelectFixture::panel() {
    engine::Object* o = scene().findWithTag("Sales");
    return o != nullptr && !o->removed() ? o->get<game::NewSales>() : nullptr;
}

game::GameController* ShipSelectFixture::controller() {
    engine::Object* o = scene().find("MasterMind");
    return o != nullptr && !o->removed() ? o->get<game::GameController>() : nullptr;
}

int ShipSelectFixture::countTag(const std::string& tag) {
    int n = 0;
    for (engine::Object* o : scene().findAllWithTag(tag)) n += o->removed() ? 0 : 1;
    return n;
}

bool ShipSelectFixture::interactable(int ship) {
    engine::Object* o = scene().find("B" + std::to_string(ship));
    return o != nullptr && o->get<ui::Button>()->interactable;
}

// Reads the running engine's preferences, not the file, so a selection shows up without a flush.
std::optional<int> ShipSelectFixture::storedShip() { return game::storedShip(engine_->prefs()); }

std::string ShipSelectFixture::ownPackage() { return platform::packageId(); }

}  // namespace skxtest
