/*
 * Builds the panel's reporter from the services on the main camera. Each call that finds them
 * makes a new one and so advances the day's count.
 */
#include "game/frontend/ships/AnalyticsSalesReporter.h"

#include "game/playfield/SceneVocabulary.h"

namespace game {

std::shared_ptr<SalesReporter> AnalyticsSalesReporter::forScene(engine::Engine& engine) {
    engine::Object* camera = engine.scene().find(names::MainCamera);
    ReportServices* services = camera != nullptr ? camera->get<ReportServices>() : nullptr;
    if (services == nullptr) return nullptr;
    return std::make_shared<AnalyticsSalesReporter>(services->makeReport());
}

}  // namespace game
