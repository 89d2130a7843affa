/*
 * Polls the keyboard and the touches each frame and, while open, rewrites a fixed set of text
 * lines from a fresh snapshot of the ad facts. The layer is built once and then switched active or
 * inactive, so the references taken while building serve every later opening. Buttons call the
 * public control methods, which look the facade up anew. A pending cache-clear confirmation is
 * shared between them: the slot controls and every change of the open state cancel it.
 */
#include "game/inspector/AdInspector.h"

#include <algorithm>
#include <utility>

#include "ads/facade/OrbelAds.h"
#include "engine/Engine.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dispatcher.h"
#include "engine/ui/Element.h"
#include "engine/ui/HitTesting.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layer.h"
#include "engine/ui/Scaler.h"
#include "engine/ui/Text.h"
#include "engine/ui/TouchBlocker.h"
#include "game/adglue/AdGlueComponent.h"
#include "game/inspector/InspectorFacts.h"
#include "game/inspector/InspectorLines.h"
#include "platform/Log.h"

namespace game {
namespace {

using orbel::OrbelDatabaseIds::AdSource;
using orbel::OrbelDatabaseIds::AdType;

// The layer is laid out in units of a 540-unit-wide screen (twice as many pixels at 1080).
constexpr float kReferenceWidth = 540;
constexpr float kMargin = 8;
constexpr float kLineHeight = 15;
constexpr float kFontSize = 10.5f;
// A line is 540 - 2 * 8 = 524 units wide, which gives 86 characters about 6.1 units each at font
// size 10.5; change the font size and this limit together.
constexpr std::size_t kMaxChars = 86;
constexpr float kButtonHeight = 26;
constexpr float kButtonFont = 11;

const engine::Color kShade{0.02f, 0.03f, 0.06f, 0.88f};
const engine::Color kTextColour{0.85f, 1.0f, 0.85f, 1};
const engine::Color kButtonColour{0.18f, 0.32f, 0.55f, 1};

engine::Object& makeElement(engine::Scene& scene, const std::string& name, engine::Object& parent, engine::Vec2 anchor,
                            engine::Vec2 pivot, engine::Vec2 position, engine::Vec2 size) {
    engine::Object& o = scene.create(name, &parent);
    auto& rect = o.add<ui::Element>();
    rect.anchor = anchor;
    rect.pivot = pivot;
    rect.anchoredPosition = position;
    rect.size = size;
    return o;
}

ui::Text& addText(engine::Object& o, std::string text, float size, ui::Text::Align align) {
    auto& t = o.add<ui::Text>();
    t.text = std::move(text);
    t.fontSize = size;
    t.color = kTextColour;
    t.align = align;
    return t;
}

// Used for labels, object names and log lines; any type without its own case is called a banner.
const char* slotName(AdType type) {
    switch (type) {
        case AdType::Interstitial: return "Interstitial";
        case AdType::Reward: return "Rewarded";
        default: return "Banner";
    }
}

}  // namespace

// Null when this object carries no glue component or the glue holds no ads object, so callers need
// one test for both. The pointer is borrowed from the glue and not kept between calls.
orbel::OrbelAds* AdInspector::facade() const {
    const AdGlueComponent* glue = object().get<AdGlueComponent>();
    return glue != nullptr ? glue->ads.get() : nullptr;
}

nlohmann::json AdInspector::facts() const {
    const orbel::OrbelAds* ads = facade();
    return ads != nullptr ? inspectorFacts(*ads) : nlohmann::json();
}

bool AdInspector::threeFingerTap() {
    const int count = engine().input().touchCount();
    const bool tapped = count >= 3 && lastTouchCount_ < 3;
    lastTouchCount_ = count;
    if (!tapped) return false;
    const double now = engine().time().realSecondsExact();
    taps_ = {taps_[1], taps_[2], now};
    if (now - taps_[0] > kTapWindowSeconds) return false;
    // Forgetting the three taps makes a fourth quick one start a new series instead of toggling
    // again.
    taps_ = {-1e9, -1e9, -1e9};
    return true;
}

void AdInspector::update() {
    const bool toggle = engine().input().keyPressed("F2");
    // The tap test stands first because || would otherwise skip its touch bookkeeping on a frame
    // with F2. Both gestures in one frame still toggle once.
    if (threeFingerTap() || toggle) setOpen(!open_);
    if (!open_) return;
    if (engine().time().realSecondsExact() - refreshedAt_ >= kRefreshSeconds) refresh();
}

void AdInspector::setOpen(bool open) {
    if (open == open_) return;
    open_ = open;
    clearPending_ = false;
    if (open && !layer_) build();
    if (engine::Object* layer = layer_.get()) layer->setActive(open);
    refreshedAt_ = -1e9;
    if (open) refresh();
    platform::Log::info("ads.inspector", open ? "AdInspector: opened" : "AdInspector: closed");
}

void AdInspector::build() {
    engine::Scene& scene = this->scene();
    engine::Object& layer = scene.create("AdInspector", &object());
    layer.add<ui::Layer>().sortOrder = kLayerOrder;
    layer.add<ui::HitTesting>();
    layer.add<ui::TouchBlocker>();  // while open every tap is the inspector's
    auto& scaler = layer.add<ui::Scaler>();
    scaler.mode = ui::ScaleMode::ScaleWithScreenSize;
    scaler.referenceResolution = {kReferenceWidth, 960};
    // Matching the width alone keeps the screen 540 units wide on every shape, while its height in
    // units varies; refresh() resizes the shade for that reason.
    scaler.matchWidthOrHeight = 0;
    if (ui::Dispatcher::find(scene) == nullptr) scene.create("EventSystem").add<ui::Dispatcher>();

    engine::Object& shade = makeElement(scene, "InspectorShade", layer, {0, 0}, {0, 0}, {0, 0}, {kReferenceWidth, 960});
    shade.add<ui::Image>().color = kShade;
    shade_ = shade.ref();

    lines_.clear();
    for (int i = 0; i < kLines; ++i) {
        // Lines hang from the top edge, 15 units apart: the first starts 8 units down and the last
        // of 44 ends at 668. The controls take the lowest 130 units, so a height of 960 leaves 162
        // between them.
        engine::Object& line = makeElement(scene, "InspectorLine", layer, {0, 1}, {0, 1},
                                           {kMargin, -kMargin - kLineHeight * static_cast<float>(i)},
                                           {kReferenceWidth - 2 * kMargin, kLineHeight});
        addText(line, "", kFontSize, ui::Text::Align::Left);
        lines_.push_back(line.ref());
    }
    buildControls(layer);
    scene.start(layer);
    layer_ = layer.ref();
}

void AdInspector::buildControls(engine::Object& layer) {
    engine::Scene& scene = this->scene();
    const float columnWidth = (kReferenceWidth - 2 * kMargin) / 5;
    // Places a button on a grid of five columns, each (540 - 16) / 5 = 104.8 units wide, with rows
    // 32 units apart counted from the bottom. Column 1 with span 1 starts at 8 + 104.8 + 2 = 114.8
    // and is 100.8 wide, which leaves 4 units between neighbours.
    auto button = [&](const std::string& name, const std::string& label, int row, int column, int span,
                      std::function<void()> action) -> engine::Object& {
        const float x = kMargin + columnWidth * static_cast<float>(column) + 2;
        const float y = kMargin + (kButtonHeight + 6) * static_cast<float>(row);
        engine::Object& o = makeElement(scene, name, layer, {0, 0}, {0, 0}, {x, y},
                                        {columnWidth * static_cast<float>(span) - 4, kButtonHeight});
        o.add<ui::Image>().color = kButtonColour;
        engine::Object& text = makeElement(scene, name + "Label", o, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0},
                                           {columnWidth * static_cast<float>(span) - 8, kButtonHeight});
        addText(text, label, kButtonFont, ui::Text::Align::Center).color = {1, 1, 1, 1};
        // The listener keeps its own copy of the action, which holds a bare `this`; the layer is a
        // child of this component's own object.
        o.add<ui::Button>().addListener([act = std::move(action)](engine::Object&) { act(); });
        return o;
    };
    const AdType slots[] = {AdType::Reward, AdType::Interstitial, AdType::Banner};  // bottom row up
    for (int row = 0; row < 3; ++row) {
        const AdType type = slots[row];
        const std::string prefix = std::string("Inspector") + slotName(type);
        engine::Object& title = makeElement(scene, prefix + "Title", layer, {0, 0}, {0, 0},
                                            {kMargin, kMargin + (kButtonHeight + 6) * static_cast<float>(row + 1)},
                                            {columnWidth, kButtonHeight});
        addText(title, slotName(type), kButtonFont, ui::Text::Align::Left);
        const int r = row + 1;
        button(prefix + "House", "HOUSE", r, 1, 1, [this, type] { forceNext(type, AdSource::OrbelAds); });
        button(prefix + "Network", "NETWORK", r, 2, 1, [this, type] { forceNext(type, AdSource::AdMob); });
        button(prefix + "Show", "SHOW", r, 3, 1, [this, type] { showNow(type); });
        button(prefix + "Reload", "RELOAD", r, 4, 1, [this, type] { reload(type); });
    }
    engine::Object& clear = button("InspectorClearCaches", "CLEAR CACHES", 0, 0, 3, [this] { clearCaches(); });
    // The label is the button's first child, and refresh() writes the confirmation wording through
    // this reference; a child added ahead of it would be taken instead.
    clearLabel_ = clear.children().front()->ref();
    button("InspectorClose", "CLOSE (F2)", 0, 3, 2, [this] { setOpen(false); });
}

void AdInspector::refresh() {
    refreshedAt_ = engine().time().realSecondsExact();
    if (engine::Object* layer = layer_.get()) {
        // The shade covers the whole screen, whatever its shape.
        const ui::Rect& units = layer->get<ui::Layer>()->rect();
        if (engine::Object* shade = shade_.get()) shade->get<ui::Element>()->size = {units.w, units.h};
    }
    const std::vector<std::string> text = inspectorLines(facts(), kMaxChars, lines_.size());
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        // Lines beyond the new text are blanked, or the end of a longer earlier snapshot would
        // stay on screen.
        if (engine::Object* line = lines_[i].get()) line->get<ui::Text>()->text = i < text.size() ? text[i] : "";
    }
    if (engine::Object* label = clearLabel_.get()) {
        label->get<ui::Text>()->text = clearPending_ ? "CONFIRM: CLEAR ALL CACHES" : "CLEAR CACHES";
    }
}

void AdInspector::forceNext(AdType type, AdSource source) {
    clearPending_ = false;
    if (orbel::OrbelAds* ads = facade()) ads->ForceNextShow(type, source);
    platform::Log::info("ads.inspector", std::string("AdInspector: next ") + slotName(type) + " forced to " +
                        orbel::OrbelDatabaseIds::memberName(source));
    refresh();
}

// Refreshes straight after the request, so its effect on the slot can be read without waiting for
// the quarter-second timer.
void AdInspector::showNow(AdType type) {
    clearPending_ = false;
    orbel::OrbelAds* ads = facade();
    if (ads == nullptr) return;
    if (type == AdType::Banner) ads->ShowBanner();
    if (type == AdType::Interstitial) ads->ShowInterstitial();
    if (type == AdType::Reward) ads->ShowRewardVideo();
    refresh();
}

void AdInspector::reload(AdType type) {
    clearPending_ = false;
    orbel::OrbelAds* ads = facade();
    if (ads == nullptr) return;
    // A new serving decision: the slot lets go of its provider, then asks again.
    if (type == AdType::Banner) ads->DestroyBanner();
    if (type == AdType::Interstitial) ads->HideInterstitial();
    if (type == AdType::Reward) ads->HideRewardVideo();
    // showNow() also refreshes, so the text is rewritten once, after both steps.
    showNow(type);
}

void AdInspector::clearCaches() {
    // Because the other controls drop the flag, CLEAR, SHOW, CLEAR only asks again; two clear
    // calls with nothing between them are needed.
    if (!clearPending_) {
        clearPending_ = true;
        refresh();
        return;
    }
    clearPending_ = false;
    if (orbel::OrbelAds* ads = facade()) ads->ClearCacheFiles();
    refresh();
}

}  // namespace game
