#pragma once
// The ad inspector on "Main Camera": an overlay on its own top UI layer that shows what
// each ad slot is doing and why (InspectorFacts), with controls that go through the facade
// like any caller's request. F2 opens and closes it, in the window and in an input script
// ("keys": ["F2"]), and so do three quick taps with three fingers.
//
// Closed, it costs a key test a frame and nothing else: the layer is built at the first
// open and stays inactive (no layout, no taps, no drawing) while closed. Open, it refreshes
// its text four times a second of real time and takes every tap (a modal layer).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ads/vocabulary/DatabaseIds.h"
#include "engine/scene/Component.h"
#include "engine/scene/ObjectRef.h"

namespace orbel {
class OrbelAds;
}

namespace ui {
class Text;
}

namespace game {

class AdInspector : public engine::ComponentOf<AdInspector> {
public:
    static constexpr int kLayerOrder = 2000;  // above every layer, the network's ad touches included
    static constexpr int kLines = 44;
    static constexpr double kRefreshSeconds = 0.25;
    static constexpr double kTapWindowSeconds = 1.0;  // three three-finger taps within this

    void update() override;

    bool isOpen() const { return open_; }
    void setOpen(bool open);
    // The facts the overlay shows, taken now (null without a facade).
    nlohmann::json facts() const;

    // --- Controls (the overlay's buttons call these) ---
    void forceNext(orbel::OrbelDatabaseIds::AdType type, orbel::OrbelDatabaseIds::AdSource source);
    void showNow(orbel::OrbelDatabaseIds::AdType type);
    void reload(orbel::OrbelDatabaseIds::AdType type);
    // The first call asks for a confirmation (the button's label says so); the second clears.
    void clearCaches();
    bool clearPending() const { return clearPending_; }

private:
    orbel::OrbelAds* facade() const;
    void build();
    void buildControls(engine::Object& layer);
    void refresh();
    bool threeFingerTap();

    bool open_ = false;
    bool clearPending_ = false;
    double refreshedAt_ = -1e9;
    std::array<double, 3> taps_{-1e9, -1e9, -1e9};
    int lastTouchCount_ = 0;
    engine::ObjectRef layer_;
    engine::ObjectRef shade_;
    engine::ObjectRef clearLabel_;
    std::vector<engine::ObjectRef> lines_;
};

}  // namespace game
