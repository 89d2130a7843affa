/*
 * Runs the promotion screen: opening it resets the stored game count, hides the banner and drops
 * the interstitial, and goBack shows the banner again before removing the screen.
 */
#include "game/frontend/ships/sales.h"

#include "engine/storage/Preferences.h"
#include "engine/scene/Scene.h"
#include "game/playfield/AdGlue.h"
#include "game/playfield/SceneVocabulary.h"
#include "platform/system/Links.h"
#include "platform/Log.h"

namespace game {

void sales::start() {
    prefs().setInt(prefkeys::GameCount, 0);
    if (AdGlue* glue = adGlue()) {
        glue->hideBanner();
        glue->DestroyInterstital();
    }
}

void sales::goBack() {
    if (AdGlue* glue = adGlue()) glue->showBanner();
    scene().remove(object());
}

void sales::open(const std::string& link) {
    // A callback set in openLink replaces the platform call entirely, and its result decides
    // whether the failure is logged.
    const bool opened = openLink ? openLink(link) : platform::openLink(link);
    if (!opened) platform::Log::warning("game", "promotion screen: link \"" + link + "\" not opened");
}

AdGlue* sales::adGlue() const {
    engine::Object* camera = scene().find(names::MainCamera);
    return camera != nullptr ? camera->get<AdGlue>() : nullptr;
}

}  // namespace game
