/*
 * Each view asked for becomes a shared record that is kept in a list, and calls on that record are
 * turned into the view's events without anything being drawn. make fills the record, stores it and
 * returns a handle to the same record, so a hide or destroy through the handle shows at once in
 * what the recorder does next. With autoStart on, a routine on the host starts the view a frame
 * later; otherwise the caller does it. The methods that act on a view report to onChange first and
 * raise the event second.
 */
#include "ads/house/RecordingHouseAdViews.h"

#include <utility>

#include "engine/scene/Component.h"
#include "engine/Engine.h"

namespace orbel {

namespace {

using View = RecordingHouseAdViews::View;

// The handle the module holds. The view's state is shared with the recorder, so a test can
// act on a view after the module has let go of it.
class RecordedViewHandle : public HouseAdView {
public:
    // The recorder is held by plain pointer and must outlive the handle, because SetActive and
    // Destroy read its onChange.
    RecordedViewHandle(RecordingHouseAdViews& owner, RecordingHouseAdViews::ViewRef view)
        : owner_(&owner), view_(std::move(view)) {}

    bool exists() const override { return !view_->destroyed; }
    // Hiding only changes the flag: start, tap, close and fail do not look at it, so a hidden view
    // still raises its events.
    void SetActive(bool active) override {
        view_->active = active;
        if (owner_->onChange) owner_->onChange(name() + (active ? " shown again" : " hidden"));
    }
    // The record stays in the recorder's list, so count and last still find it. Letting go of the
    // handle without this call leaves the record undestroyed.
    void Destroy() override {
        view_->destroyed = true;
        if (owner_->onChange) owner_->onChange(name() + " destroyed");
    }

private:
    std::string name() const {
        return std::string(view_->kind == RecordingHouseAdViews::Kind::Banner ? "banner " : "interstitial ") +
               view_->adId().value_or("");
    }
    RecordingHouseAdViews* owner_;
    RecordingHouseAdViews::ViewRef view_;
};

// Callbacks are copied before they run: the module may destroy the view from inside one.
template <class Callback, class... Args>
void raise(const Callback& callback, Args&&... args) {
    if (!callback) return;
    const Callback copy = callback;
    copy(std::forward<Args>(args)...);
}

// The view is taken by value, so the routine's own share keeps the record alive over the wait. If
// it is destroyed meanwhile, start finds the flag and raises nothing.
engine::Task<void> startNextFrame(RecordingHouseAdViews* views, RecordingHouseAdViews::ViewRef view) {
    co_await engine::nextFrame();
    views->start(*view);
}

}  // namespace

RecordingHouseAdViews::RecordingHouseAdViews(engine::Component& HOST, bool autoStart)
    : host_(&HOST), autoStart_(autoStart) {}

std::unique_ptr<HouseAdView> RecordingHouseAdViews::CreateBanner(std::shared_ptr<const OrbelLocalAd> bannerAd,
                                                                 HouseBannerEvents events) {
    return make(Kind::Banner, std::move(bannerAd), std::move(events), {});
}

std::unique_ptr<HouseAdView> RecordingHouseAdViews::CreateInterstitial(
    std::shared_ptr<const OrbelLocalAd> interstitialAd, HouseInterstitialEvents events) {
    return make(Kind::Interstitial, std::move(interstitialAd), {}, std::move(events));
}

std::unique_ptr<HouseAdView> RecordingHouseAdViews::make(Kind kind, std::shared_ptr<const OrbelLocalAd> ad,
                                                         HouseBannerEvents banner,
                                                         HouseInterstitialEvents interstitial) {
    auto view = std::make_shared<View>();
    view->kind = kind;
    // The ad must not be null: adId reads through it for the reported lines and for the events.
    view->ad = std::move(ad);
    view->banner = std::move(banner);
    view->interstitial = std::move(interstitial);
    view->createdFrame = host_->engine().time().frameCount();
    // Stored before the report, so an onChange that calls last while hearing "made" already finds
    // this view.
    views_.push_back(view);
    note(*view, "made");
    // The real views start before their first frame, never inside their creator's call.
    if (autoStart_) host_->engine().startRoutine(*host_, startNextFrame(this, view));
    return std::make_unique<RecordedViewHandle>(*this, view);
}

std::size_t RecordingHouseAdViews::count(Kind kind) const {
    std::size_t n = 0;
    // Destroyed views count too, since records are not removed from the list.
    for (const ViewRef& view : views_) n += view->kind == kind ? 1 : 0;
    return n;
}

RecordingHouseAdViews::ViewRef RecordingHouseAdViews::last(Kind kind) const {
    for (auto it = views_.rbegin(); it != views_.rend(); ++it) {
        if ((*it)->kind == kind) return *it;
    }
    return nullptr;
}

void RecordingHouseAdViews::start(View& view) {
    // The started flag lets a caller start a view by hand while the routine is still waiting; the
    // later call then does nothing.
    if (view.destroyed || view.started) return;
    view.started = true;
    note(view, "built");
    if (view.kind == Kind::Banner) {
        raise(view.banner.OnBannerLoaded, view.adId());
    } else {
        raise(view.interstitial.OnIntShown, view.adId());
    }
}

void RecordingHouseAdViews::tap(View& view) {
    if (view.destroyed) return;
    note(view, "tapped");
    if (view.kind == Kind::Banner) {
        raise(view.banner.OnBannerClicked, view.adId());
    } else {
        raise(view.interstitial.OnIntClicked, view.adId());
    }
}

void RecordingHouseAdViews::close(View& view) {
    // A banner has no close event, so closing one does nothing. Closing an interstitial does not
    // destroy it: that is left to whoever holds the handle.
    if (view.destroyed || view.kind != Kind::Interstitial) return;
    note(view, "closed by the player");
    raise(view.interstitial.OnIntClosed, view.adId());
}

void RecordingHouseAdViews::fail(View& view, const std::string& message) {
    if (view.destroyed) return;
    note(view, "failed: " + message);
    if (view.kind == Kind::Banner) {
        raise(view.banner.OnBannerFailed, view.adId(), message);
    } else {
        raise(view.interstitial.OnIntFailed, view.adId(), message);
    }
}

// An ad without an id leaves its place empty, so the line reads "banner  made" with two spaces.
void RecordingHouseAdViews::note(const View& view, const std::string& what) const {
    if (!onChange) return;
    onChange(std::string(view.kind == Kind::Banner ? "banner " : "interstitial ") + view.adId().value_or("") + " " +
             what);
}

}  // namespace orbel
