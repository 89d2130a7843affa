/*
 * Shows one sibling game in the promotion panel and handles its link and close buttons. setState()
 * picks the game after the spawn, and later presses reuse the index and title it kept. A link
 * press is reported before the link is opened, so the report does not depend on the opening
 * succeeding.
 */
#include "game/frontend/ships/NewSales.h"

#include "engine/scene/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/frontend/ships/ColorButtonController.h"
#include "game/playfield/SceneVocabulary.h"
#include "platform/system/Links.h"
#include "platform/Log.h"

namespace game {
namespace {

// Guards the per-game arrays, whose valid indexes are 0 to siblingCount − 1.
bool inRange(int index) { return index >= 0 && index < siblingCount; }

}  // namespace

void NewSales::start() { findParts(); }

void NewSales::findParts() {
    icon = engine::ObjectRef(ui::findDescendant(object(), "Icon"));
    gameTitle = engine::ObjectRef(ui::findDescendant(object(), "GameTitle"));
    pitch = engine::ObjectRef(ui::findDescendant(object(), "Pitch"));
}

void NewSales::setState(int newState) {
    if (!icon) findParts();  // called right after the spawn, which has started the panel
    gameState = newState;
    // An index outside the arrays gives an empty title and no icon instead of a bad read.
    gameName = inRange(gameState) ? titles[static_cast<std::size_t>(gameState)] : std::string();
    if (auto* image = icon.get<ui::Image>()) {
        image->texture = inRange(gameState) ? gameIcon[static_cast<std::size_t>(gameState)] : nullptr;
        image->setEnabled(image->texture != nullptr);  // no icon: no blank square
    }
    if (auto* text = gameTitle.get<ui::Text>()) text->text = gameName;
    if (auto* text = pitch.get<ui::Text>()) text->text = "Download and Install " + gameName + " to unlock ship";
}

void NewSales::closePanel() {
    if (engine::Object* selector = scene().findWithTag(tags::ShipSelector)) {
        if (auto* ships = selector->get<ColorButtonController>()) ships->enable();
    }
    scene().remove(object());
}

void NewSales::openTrailer() { reportAndOpen("Trailer Click", youtubeLink); }

void NewSales::openStore() { reportAndOpen("Store Click", webLink); }

void NewSales::reportAndOpen(const char* key, const std::array<std::string, siblingCount>& links) {
    // The reporter is kept for later presses; if the factory gave null, the next press asks it
    // again.
    if (!analytics && makeReporter) analytics = makeReporter();
    if (analytics) analytics->report("Sales", key, gameName);
    // Checked after the report, so an out-of-range state still sends the event, with an empty
    // name, but opens nothing.
    if (!inRange(gameState)) return;
    const std::string& link = links[static_cast<std::size_t>(gameState)];
    const bool opened = openLink ? openLink(link) : platform::openLink(link);
    if (!opened) platform::Log::warning("game", "promotion panel: " + std::string(key) + " link of \"" + gameName + "\" not opened");
}

}  // namespace game
