#pragma once
// The promotion panel (tag "Sales") for a sibling game whose ship is locked: the game's
// title ("GameTitle"), icon ("Icon"), the unlock sentence ("Pitch"), and buttons that open
// its store page and trailer, each press reported to analytics. At most one exists; while
// it is open the ship selection does not change.
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/ObjectRef.h"
#include "game/frontend/ships/SalesReporter.h"
#include "game/frontend/ships/SiblingGames.h"

namespace ui {
class Texture;
}

namespace game {

class NewSales : public engine::ComponentOf<NewSales> {
public:
    using ReporterFactory = std::function<std::shared_ptr<SalesReporter>()>;
    using LinkOpener = std::function<bool(const std::string& url)>;

    int gameState = 0;
    std::array<std::shared_ptr<ui::Texture>, siblingCount> gameIcon{};
    engine::ObjectRef icon;  // "Icon", found when created
    std::string gameName;
    engine::ObjectRef gameTitle;  // "GameTitle"
    engine::ObjectRef pitch;      // "Pitch"
    // Made on the first store or trailer press of this panel (a reporter counts the day's
    // sessions when it is made); a factory that gives null leaves the presses unreported.
    std::shared_ptr<SalesReporter> analytics;
    ReporterFactory makeReporter;
    std::array<std::string, siblingCount> webLink{};
    std::array<std::string, siblingCount> youtubeLink{};
    std::array<std::string, siblingCount> titles{};
    // Opens a link in the browser or store (the platform's opener by default); false when it
    // refused or failed, which it logs.
    LinkOpener openLink;

    void start() override;

    void setState(int newState);
    // Closes the panel; the ship-select view repeats its sibling test first.
    void closePanel();
    void openTrailer();
    void openStore();

private:
    void findParts();
    void reportAndOpen(const char* key, const std::array<std::string, siblingCount>& links);
};

}  // namespace game
