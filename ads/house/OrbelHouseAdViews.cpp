/*
 * Builds the scene objects that show house ads and returns each one behind a small handle that can
 * query, toggle or remove it. Pictures decoded ahead sit in pictures_ until the Create method for
 * the same ad record takes them out and passes them to the new view. The ad, link opener and
 * callbacks are set on the component right after it is added, which works because the view does
 * not start inside the call.
 */
#include "ads/house/OrbelHouseAdViews.h"

#include <utility>

#include "ads/house/OrbelBanner.h"
#include "ads/house/OrbelInterstitials.h"
#include "engine/Engine.h"
#include "engine/scene/Object.h"
#include "engine/scene/ObjectRef.h"
#include "engine/scene/Scene.h"

namespace orbel {

namespace {

// One view's scene object. A view removed with its scene, or by Destroy, reads as gone.
class SceneHouseAdView : public HouseAdView {
public:
    explicit SceneHouseAdView(engine::ObjectRef object) : object_(std::move(object)) {}

    bool exists() const override {
        engine::Object* o = object_.get();
        return o != nullptr && !o->removed();
    }
    void SetActive(bool active) override {
        if (exists()) object_.get()->setActive(active);
    }
    // A second call, or one after the scene has already dropped the object, does nothing.
    void Destroy() override {
        if (!exists()) return;
        engine::Object& o = *object_.get();
        o.scene()->remove(o);
    }

private:
    engine::ObjectRef object_;
};

}  // namespace

OrbelHouseAdViews::OrbelHouseAdViews(engine::Engine& HOST_ENGINE, OrbelLocalAd::LinkOpener LINK_OPENER)
    : engine_(&HOST_ENGINE), linkOpener_(std::move(LINK_OPENER)) {}

std::unique_ptr<HouseAdView> OrbelHouseAdViews::CreateBanner(std::shared_ptr<const OrbelLocalAd> bannerAd,
                                                             HouseBannerEvents events) {
    engine::Object& o = engine_->scene().create("New Game Object");
    auto& view = o.add<OrbelBanner>();
    // The take must come before the move on the next line, which leaves bannerAd empty and would
    // leave nothing to look the pictures up by.
    view.preparedTextures = pictures_.take(bannerAd);
    view.bannerAd = std::move(bannerAd);
    view.linkOpener = linkOpener_;
    view.OnBannerClicked.Subscribe(std::move(events.OnBannerClicked));
    view.OnBannerLoaded.Subscribe(std::move(events.OnBannerLoaded));
    return std::make_unique<SceneHouseAdView>(o.ref());
}

std::unique_ptr<HouseAdView> OrbelHouseAdViews::CreateInterstitial(std::shared_ptr<const OrbelLocalAd> interstitialAd,
                                                                   HouseInterstitialEvents events) {
    engine::Object& o = engine_->scene().create("New Game Object");
    auto& view = o.add<OrbelInterstitials>();
    view.OnIntClicked.Subscribe(std::move(events.OnIntClicked));
    view.OnIntShown.Subscribe(std::move(events.OnIntShown));
    view.OnIntClosed.Subscribe(std::move(events.OnIntClosed));
    // Same order as in CreateBanner: the record is still needed here as the key, so it is moved
    // into the view afterwards.
    view.preparedTextures = pictures_.take(interstitialAd);
    view.interstitialAd = std::move(interstitialAd);
    view.linkOpener = linkOpener_;
    return std::make_unique<SceneHouseAdView>(o.ref());
}

void OrbelHouseAdViews::Prepare(const std::shared_ptr<const OrbelLocalAd>& chosenAd) { pictures_.prepare(chosenAd); }

}  // namespace orbel
