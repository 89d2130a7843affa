#pragma once
// The game scene as the app builds it (whatever scenes the app registers before it), run headless in-process on a 1080 × 1920 screen with
// its preferences and device file in a temporary folder, and presses by action name as the
// headless runner's input script makes them.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "game/frontend/ships/ColorButtonController.h"
#include "game/frontend/ships/NewSales.h"
#include "game/frontend/ships/SalesReporter.h"
#include "game/playfield/GameController.h"
#include "game/scene/GameScene.h"
#include "game/scene/Scenes.h"

namespace skxtest {

// Records every analytics event the panel sends.
class RecordingSalesReporter : public game::SalesReporter {
public:
    struct Event {
        std::string tag, key, value;
        friend bool operator==(const Event&, const Event&) = default;
    };
    void report(const std::string& AnalyticTag, const std::string& DataTag, const std::string& Data) override {
        events.push_back({AnalyticTag, DataTag, Data});
    }
    std::vector<Event> events;
};

class ShipSelectFixture {
public:
    ShipSelectFixture();
    ~ShipSelectFixture();

    // Writes what the next open() finds stored.
    void storePrefs(std::optional<int> highScore, std::optional<int> ship);
    // The device file: these packages installed (none written: the stand-in's defaults).
    void installApps(const std::vector<std::string>& packages);
    // The game scene, run until the title panel is up.
    void open();
    // A folder of the test's own, for assets it writes.
    const std::filesystem::path& folder() const { return dir_; }
    void frames(int n);
    // The screen from the next frame on (1080 × 1920 unless changed).
    void setScreen(int width, int height);
    // Presses the button with this action (a world button) or object name (a UI button), as
    // the input script's "call" does; false when there is no active one.
    bool press(const std::string& name);
    // A finger down and up at the centre of the UI element of that name, over two frames.
    void tap(const std::string& element);
    // Title screen → ship selection, settled.
    void openShipSelect();

    engine::Scene& scene() { return engine_->scene(); }
    engine::Engine& engine() { return *engine_; }
    game::ColorButtonController* ships();
    game::NewSales* panel();
    game::GameController* controller();
    int countTag(const std::string& tag);
    bool interactable(int ship);
    std::optional<int> storedShip();

    static std::string ownPackage();

private:
    std::filesystem::path dir_;
    std::filesystem::path previousData_;
    std::filesystem::path previousAssets_;
    std::unique_ptr<engine::Engine> engine_;
};

}  // namespace skxtest
