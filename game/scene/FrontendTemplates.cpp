/*
 * Builds panels as templates, from which live copies are spawned. makePanelRoot gives a layer with
 * a shade, makeBox puts a titled box on it, and the other makers fill that box. Listeners receive
 * the live control and climb from it to the panel's component, or reach the engine through its
 * scene. The pause panel is spawned once and then switched on and off, while options panels are
 * spawned on demand. addPausePanel looks the options template up by name, so that template must be
 * made first.
 */
#include "game/scene/FrontendTemplates.h"

#include <string>

#include "engine/input/Button.h"
#include "engine/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Element.h"
#include "engine/ui/Focusable.h"
#include "engine/ui/HitTesting.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layer.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TemplateParts.h"
#include "engine/ui/Text.h"
#include "game/combat/AutoFireToggle.h"
#include "game/frontend/ButtonAction.h"
#include "game/frontend/Continue.h"
#include "game/frontend/MasterVolume.h"
#include "game/frontend/OptionToggle.h"
#include "game/frontend/OptionsMenu.h"
#include "game/frontend/PanelParts.h"
#include "game/frontend/CrawlerVolume.h"
#include "game/frontend/UiLook.h"
#include "game/playfield/SceneVocabulary.h"

namespace game {
namespace {

using engine::Color;
using engine::Engine;
using engine::Object;
using engine::Vec2;
using ui::addText;
using ui::makeElement;

constexpr Vec2 top{0.5f, 1};
constexpr Vec2 centre{0.5f, 0.5f};

// A layer with the HUD's scaling: the reference screen's geometric mean of width and height.
Object& makePanelRoot(Engine& engine, const std::string& name, int order) {
    // Made in the template store, not in the scene; what appears on screen is a spawned copy.
    Object& root = engine.templates().make(name);
    root.add<ui::Layer>().sortOrder = order;
    look::scaleToReferenceScreen(root);
    root.add<ui::HitTesting>();
    // Dims the playfield and takes every tap that misses the panel's controls, so none
    // reaches the game or the title's buttons beneath.
    Object& shade = makeElement(engine, name + "Shade", root, centre, centre, {0, 0}, {8000, 8000});
    shade.add<ui::Image>().color = look::shade;
    shade.add<ui::Button>();
    return root;
}

// The box's centre lies 80 units above the screen's. Contents hang from its top edge, so a
// negative y is the distance down from there: in the 760 high pause box the last button, centred
// at -610 and 110 high, ends at -665 and leaves 95 units below it.
Object& makeBox(Engine& engine, const std::string& name, Object& root, float height, const std::string& title) {
    Object& box = makeElement(engine, name, root, centre, centre, {0, 80}, {880, height});
    box.add<ui::Image>().color = look::panel;
    addText(makeElement(engine, name + "Title", box, top, centre, {0, -100}, {800, 120}), title, 92, look::gold);
    return box;
}

// A button with a label, pressed by `action` in scripted runs, with its part in key and pad
// navigation.
ui::Button& makeButton(Engine& engine, const std::string& name, Object& parent, const std::string& action,
                       Vec2 position, Vec2 size, Color colour, const std::string& label, float labelSize,
                       ui::Focusable::Role role = ui::Focusable::Role::Plain) {
    Object& o = makeElement(engine, name, parent, top, centre, position, size);
    o.add<ui::Image>().color = colour;
    o.add<ButtonAction>(action);
    o.add<ui::Focusable>(role);
    addText(makeElement(engine, name + "Label", o, centre, centre, {0, 0}, size), label, labelSize, {1, 1, 1, 1});
    return o.add<ui::Button>();
}

// A caption over a number, in one half of the continue box (x: its centre's offset).
void makeFigure(Engine& engine, Object& box, float x, const std::string& caption, const std::string& name,
                std::string_view tag, Color colour) {
    // At x = -200 and 200 the 400 wide figures span -400 to 0 and 0 to 400, within the box's half
    // width of 440.
    addText(makeElement(engine, name + "Caption", box, top, centre, {x, -230}, {400, 50}), caption, 36, look::caption);
    Object& number = makeElement(engine, name, box, top, centre, {x, -295}, {400, 84});
    number.setTag(std::string(tag));
    addText(number, "0", 70, colour);
}

void makeVolumeSlider(Engine& engine, Object& box) {
    addText(makeElement(engine, "VolumeCaption", box, top, centre, {0, -230}, {720, 56}), "VOLUME", 44, look::caption);
    // Shared by the slider and its track, so that both cover the same length.
    const float width = 680;
    Object& o = makeElement(engine, "VolumeSlider", box, top, centre, {0, -320}, {width, 80});
    auto& slider = o.add<ui::Slider>();
    o.add<ui::Focusable>();
    // These name two of the children made below; rename them together.
    slider.fill = "VolumeFill";
    slider.handle = "VolumeHandle";
    // Stores the value first, so that the crawler's sounds take the new one.
    slider.addListener([](Object& self, float) {
        // Both components sit on the panel root, above the slider. Climbing from self reaches
        // those of the spawned copy, not the template's.
        if (auto* volume = componentAbove<MasterVolume>(self)) volume->storeIfMoved();
        if (auto* noise = componentAbove<CrawlerVolume>(self)) noise->applyVolume();
    });
    const Vec2 left{0, 0.5f};
    makeElement(engine, "VolumeTrack", o, left, left, {0, 0}, {width, 16}).add<ui::Image>().color = look::quiet;
    // Starts with no width and is pivoted at its left end, so added width extends it to the right;
    // the handle is pivoted at its centre instead.
    makeElement(engine, "VolumeFill", o, left, left, {0, 0}, {0, 16}).add<ui::Image>().color = look::gold;
    makeElement(engine, "VolumeHandle", o, left, centre, {0, 0}, {60, 60}).add<ui::Image>().color = {1, 1, 1, 1};
}

void makeAutoFireToggle(Engine& engine, Object& box) {
    Object& caption = makeElement(engine, "AutoFireCaption", box, top, centre, {-90, -470}, {500, 60});
    addText(caption, "AUTO-FIRE", 44, look::caption);
    Object& o = makeElement(engine, "AutoFireToggle", box, top, centre, {250, -470}, {96, 96});
    o.add<ui::Image>().color = look::quiet;
    o.add<ButtonAction>("autofire");
    o.add<ui::Focusable>();
    auto& toggle = o.add<OptionToggle>();
    // Must match the name of the check mark made below.
    toggle.graphic = "AutoFireCheck";
    // On as made: a first run fires whenever a finger is down.
    toggle.ui::Toggle::setIsOn(true, false);
    // Added after the initial setIsOn, so that call can't run it and store the default over an
    // earlier choice. AutoFireToggle is looked up when the listener runs, so it may be added
    // afterwards.
    toggle.addListener([](Object& self, bool) {
        if (auto* store = self.get<AutoFireToggle>()) store->storeState();
    });
    o.add<AutoFireToggle>();
    makeElement(engine, "AutoFireCheck", o, centre, centre, {0, 0}, {60, 60}).add<ui::Image>().color = look::gold;
}

// Spawns a copy of the panel unless a live menu exists; one marked removed but still listed does
// not block a new one.
void openOptions(const Object& panel, Object& button) {
    engine::Scene& scene = *button.scene();
    for (Object* o : scene.objects()) {
        if (o->get<OptionsMenu>() != nullptr && !o->removed()) return;  // already open
    }
    scene.spawn(panel);
}

// Shows or hides the pause panel; refuses a pause where no game is being played.
bool showPausePanel(const engine::ObjectRef& pausePanel, bool pausing) {
    Object* panel = pausePanel.get();
    if (panel == nullptr) return false;
    engine::Scene& scene = *panel->scene();
    // Tested for a pause but not for a resume, so a panel once shown can be hidden whatever the
    // scene holds by then.
    if (pausing && (scene.find(names::TitleClone) != nullptr || scene.find(names::MasterMind) == nullptr)) return false;
    panel->setActive(pausing);
    return true;
}

void openOptionsOverPause(const Object& options, Object& button) {
    engine::Scene& scene = *button.scene();
    for (Object* o : scene.objects()) {
        if (o->get<OptionsMenu>() != nullptr && !o->removed()) return;
    }
    // The template's own order, 60, would put the options beneath the pause panel's 200. The 201
    // is set on the spawned copy alone, so options opened from the title keep 60.
    scene.spawn(options).get<ui::Layer>()->sortOrder = pauseLayerOrder + 1;
}

}  // namespace

void addPausePanel(Engine& engine) {
    // Null if makeOptionsPanelTemplate has not run yet; the OPTIONS button then does nothing.
    const Object* options = engine.templates().find("OptionsPanel");
    Object& panel = makePanelRoot(engine, "PausePanel", pauseLayerOrder);
    Object& box = makeBox(engine, "PauseBox", panel, 760, "PAUSED");
    makeButton(engine, "Resume", box, "resumeGame", {0, -280}, {560, 130}, look::accept, "RESUME", 56,
               ui::Focusable::Role::DefaultAndBack)
        .addListener([](Object& self) { self.scene()->engine().resume(); });
    makeButton(engine, "PauseOptions", box, "pauseOptions", {0, -450}, {560, 110}, look::quiet, "OPTIONS", 48)
        .addListener([options](Object& self) {
            if (options != nullptr) openOptionsOverPause(*options, self);
        });
    // Quitting loads the running scene's own index again instead of a separate title scene.
    makeButton(engine, "QuitToTitle", box, "quitToTitle", {0, -610}, {560, 110}, look::quiet, "QUIT TO TITLE", 48)
        .addListener([](Object& self) { self.scene()->engine().loadScene(self.scene()->engine().sceneIndex()); });
    Object& live = engine.scene().spawn(panel);
    live.setActive(false);
    // The handler outlives this call and may run after the panel is gone, so it holds an
    // ObjectRef, whose null showPausePanel answers with a refusal.
    engine.setPauseHandler([ref = engine::ObjectRef(&live)](bool pausing) { return showPausePanel(ref, pausing); });
}

const Object& makeContinuePanelTemplate(Engine& engine) {
    Object& panel = makePanelRoot(engine, "ContinuePanel", continueLayerOrder);
    panel.setTag(std::string(tags::Buttons));
    // Sits on the root, where both buttons' listeners find it by climbing; if they find none, a
    // tap does nothing.
    panel.add<Continue>();
    Object& box = makeBox(engine, "ContinueBox", panel, 1040, "CONTINUE?");
    makeFigure(engine, box, -200, "SCORE", "ContinueScore", tags::ShowScore, {1, 1, 1, 1});
    makeFigure(engine, box, 200, "HIGH SCORE", "ContinueHighScore", tags::ShowHighScore, look::gold);
    Object& countdown = makeElement(engine, "Countdown", box, top, centre, {0, -505}, {400, 240});
    countdown.setTag(std::string(tags::Countdown));
    addText(countdown, "15", 220, {1, 1, 1, 1});
    makeButton(engine, std::string(names::Coin), box, "accept", {0, -745}, {640, 140}, look::accept, "CONTINUE", 60,
               ui::Focusable::Role::Default)
        .addListener([](Object& self) {
            if (auto* offer = componentAbove<Continue>(self)) offer->accept();
        });
    makeButton(engine, "NoThanks", box, "decline", {0, -915}, {460, 100}, look::quiet, "NO THANKS", 44)
        .addListener([](Object& self) {
            if (auto* offer = componentAbove<Continue>(self)) offer->decline();
        });
    return panel;
}

const Object& makeOptionsPanelTemplate(Engine& engine) {
    Object& panel = makePanelRoot(engine, "OptionsPanel", optionsLayerOrder);
    panel.add<OptionsMenu>();
    // Must stay on the same object as OptionsMenu, because optionsState reads it from there. The
    // slider name is the one given in makeVolumeSlider.
    panel.add<MasterVolume>().sliderName = "VolumeSlider";
    panel.add<CrawlerVolume>();
    Object& box = makeBox(engine, "OptionsBox", panel, 960, "OPTIONS");
    makeVolumeSlider(engine, box);
    makeAutoFireToggle(engine, box);
    makeButton(engine, "Resume", box, "resume", {0, -660}, {560, 130}, look::accept, "RESUME", 56,
               ui::Focusable::Role::Default)
        .addListener([](Object& self) {
            if (auto* menu = componentAbove<OptionsMenu>(self)) menu->resume();
        });
    makeButton(engine, "Back", box, "back", {0, -840}, {400, 100}, look::quiet, "BACK", 44,
               ui::Focusable::Role::Back)
        .addListener([](Object& self) {
            if (auto* menu = componentAbove<OptionsMenu>(self)) menu->back();
        });
    return panel;
}

// Also creates the options template that addPausePanel looks up, so call this first.
void addOptionsButton(Engine& engine, Object& buttonPanel) {
    const Object& options = makeOptionsPanelTemplate(engine);
    Object& o = engine.templates().make("OptionsButton", &buttonPanel);
    // Relative to the button panel: 3.5 units below its origin.
    o.transform().setLocalPosition({0, -3.5f, 0});
    // The capture refers to the template object, not to the local name, so it stays valid after
    // this function returns as long as the template itself exists.
    engine::addTextButton(o, "[ OPTIONS ]", 1.2f, "options", {10, 2.4f},
                          [&options](Object& self) { openOptions(options, self); });
}

}  // namespace game
