/*
 * Takes the ads down while the promotion screen starts, restores the banner on the way back, and
 * opens the two store links.
 */
#include "game/frontend/ships/PromotionScreen.h"

#include "engine/storage/Preferences.h"
#include "engine/scene/Scene.h"
#include "game/playfield/AdGlue.h"
#include "game/playfield/SceneVocabulary.h"
#include "platform/system/Links.h"
#include "platform/Log.h"

namespace game {

void PromotionScreen::start() {
    prefs().setInt(prefkeys::GameCount, 0);
    if (AdGlue* glue = adGlue()) {
        glue->hideBanner();
        glue->destroyInterstitial();
    }
}

void PromotionScreen::goBack() {
    if (AdGlue* glue = adGlue()) glue->showBanner();
    scene().remove(object());
}

void PromotionScreen::open(const std::string& link) {
    const bool opened = openLink ? openLink(link) : platform::openLink(link);
    if (!opened) platform::Log::warning("game", "promotion screen: link \"" + link + "\" not opened");
}

// Looked up afresh on each use and null when the camera or its glue is absent; callers then skip
// the ad steps and carry on.
AdGlue* PromotionScreen::adGlue() const {
    engine::Object* camera = scene().find(names::MainCamera);
    return camera != nullptr ? camera->get<AdGlue>() : nullptr;
}

}  // namespace game
