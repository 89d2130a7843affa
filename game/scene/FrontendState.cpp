/*
 * Writes front-end facts into the JSON state dump, looking the objects up afresh at each dump, so
 * no pointer is held between dumps. Panels are found by their component and camera parts by the
 * camera's name; an absent panel becomes JSON null. The two registering functions are separate, so
 * a scene can add just the writer it needs.
 */
#include "game/scene/FrontendState.h"

#include "engine/Engine.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/frontend/Continue.h"
#include "game/frontend/Intro.h"
#include "game/frontend/MasterVolume.h"
#include "game/frontend/OptionsMenu.h"
#include "game/playfield/AdGlue.h"
#include "game/playfield/GamePrefs.h"
#include "game/playfield/SceneVocabulary.h"

namespace game {
namespace {

// Skips objects marked removed but still listed, so a panel being closed counts as gone. With
// several matches the first in scene order wins.
template <class T>
T* firstLive(engine::Scene& scene) {
    for (engine::Object* o : scene.objects()) {
        if (o->removed()) continue;
        if (T* t = o->get<T>()) return t;
    }
    return nullptr;
}

nlohmann::json continueState(engine::Scene& scene) {
    Continue* offer = firstLive<Continue>(scene);
    if (offer == nullptr) return nullptr;
    const auto* countdown = offer->countdownText.get<ui::Text>();
    // Without a Coin or its button, coinInteractable reads false; a missing countdown text reads
    // as an empty string.
    engine::Object* coin = ui::findDescendant(offer->object(), names::Coin);
    const auto* button = coin != nullptr ? coin->get<ui::Button>() : nullptr;
    return {{"continuing", offer->continuing},
            {"GameTime", offer->openSeconds},
            {"countdown", countdown != nullptr ? countdown->text : ""},
            {"coinInteractable", button != nullptr && button->interactable}};
}

nlohmann::json optionsState(engine::Engine& engine) {
    OptionsMenu* menu = firstLive<OptionsMenu>(engine.scene());
    if (menu == nullptr) return nullptr;
    nlohmann::json options = nlohmann::json::object();
    // Without a MasterVolume the volume and slider keys are left out; with one but no slider
    // component, slider is null.
    if (const auto* volume = menu->object().get<MasterVolume>()) {
        options["volume"] = volume->volume;
        const auto* slider = volume->slider.get<ui::Slider>();
        options["slider"] = slider != nullptr ? nlohmann::json(slider->value()) : nlohmann::json();
    }
    // Looked up by the name that makeAutoFireToggle gives it, so the two must change together.
    engine::Object* toggle = ui::findDescendant(menu->object(), "AutoFireToggle");
    const auto* autoFire = toggle != nullptr ? toggle->get<ui::Toggle>() : nullptr;
    options["autoFire"] = autoFire != nullptr ? nlohmann::json(autoFire->isOn()) : nlohmann::json();
    return options;
}

void writeFrontend(engine::Engine& engine, nlohmann::json& state) {
    engine::Scene& scene = engine.scene();
    engine::Object* camera = scene.find(names::MainCamera);
    const AdGlue* glue = camera != nullptr ? camera->get<AdGlue>() : nullptr;
    const engine::Camera* cam = camera != nullptr ? camera->get<engine::Camera>() : nullptr;
    // An empty optional is written as null, which stays distinct from a stored volume of 0.
    std::optional<float> volume = storedVolume(engine.prefs());
    state["frontend"] = {{"continue", continueState(scene)},
                         {"options", optionsState(engine)},
                         {"readyToPlay", glue != nullptr ? nlohmann::json(glue->isReadyToPlay()) : nlohmann::json()},
                         {"storedVolume", volume ? nlohmann::json(*volume) : nlohmann::json()},
                         {"cameraHalfHeight", cam != nullptr ? nlohmann::json(cam->orthographicSize) : nlohmann::json()}};
}

void writeSplash(engine::Engine& engine, nlohmann::json& state) {
    const Intro* intro = firstLive<Intro>(engine.scene());
    // Null when no live Intro is in the scene.
    state["splash"] = intro != nullptr ? nlohmann::json{{"timer", intro->timer}, {"seconds", intro->seconds}}
                                       : nlohmann::json();
}

}  // namespace

void addFrontendStateWriters(engine::Engine& engine) { engine.addStateWriter(writeFrontend); }

void addSplashStateWriters(engine::Engine& engine) { engine.addStateWriter(writeSplash); }

}  // namespace game
