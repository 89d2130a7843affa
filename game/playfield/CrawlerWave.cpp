/*
 * Polls the child list once per frame, so an emptied container goes at its next update.
 */
#include "game/playfield/CrawlerWave.h"

#include "engine/scene/Scene.h"

namespace game {

void CrawlerWave::update() {
    if (object().children().empty()) scene().remove(object());
}

const std::vector<engine::Object*>& CrawlerWave::segments() const { return object().children(); }

}  // namespace game
