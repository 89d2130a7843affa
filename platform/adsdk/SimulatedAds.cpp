/*
 * Plays out the life of the test ads: each load, show, click or close changes a little state and
 * queues the events that follow through the SDK's post(). Every queued step checks the state again
 * when it runs, because the ad may have been closed, hidden or destroyed while it waited. A banner
 * goes from load to loaded, then to impression and payment, and can be clicked repeatedly. A
 * full-screen ad is shown once, and its whole script is queued at that moment.
 */
#include "platform/adsdk/SimulatedAds.h"

#include "platform/adsdk/SimulatedAdSdk.h"

namespace platform::adsdk {
namespace {

// How long the ad's page stays open after a click, and how long after a click the
// scripted user closes a full-screen ad.
constexpr double kPageSeconds = 1.0;
constexpr double kCloseAfterClickSeconds = 0.5;

const AdError kAlreadyShown{1, "The ad has already been shown."};
const AdError kAnotherShowing{1, "Another full-screen ad is showing."};

}  // namespace

// --- Banner ---

SimulatedBanner::SimulatedBanner(SimulatedAdSdk& sdk, std::string unitId, AdSize size)
    : sdk_(sdk), unitId_(std::move(unitId)), size_(size) {}

// The queued step holds a shared pointer, so the view outlives its wait even if its user lets go
// of it. destroyed_ is read at delivery, which silences steps queued before destroy(). The view
// must be owned by a shared_ptr, or shared_from_this() throws.
void SimulatedBanner::later(double delay, void (SimulatedBanner::*event)()) {
    sdk_.post(delay, [self = shared_from_this(), event] {
        if (!self->destroyed_) ((*self).*event)();
    });
}

void SimulatedBanner::load(const AdRequest&) {
    if (destroyed_ || !sdk_.onGameThread("BannerView::load")) return;
    const AdKindBehaviour& behaviour = sdk_.behaviour().banner;
    switch (behaviour.answer(sdk_.nextLoadIndex(AdKind::Banner))) {
        case LoadAnswer::Fill: later(behaviour.latency, &SimulatedBanner::answerLoad); break;
        case LoadAnswer::NoFill:
            loadError_ = kNoFill;
            later(behaviour.latency, &SimulatedBanner::failLoad);
            break;
        case LoadAnswer::Error:
            loadError_ = behaviour.error;
            later(behaviour.latency, &SimulatedBanner::failLoad);
            break;
        case LoadAnswer::Never: break;
    }
}

void SimulatedBanner::answerLoad() {
    // A view reports its first fill only; a later one sends no events and schedules no second
    // scripted click.
    if (loaded_) return;
    loaded_ = true;
    if (events_.loaded) events_.loaded();
    later(0, &SimulatedBanner::reportOnScreen);
    // With a latency of 0.5 and a userDelay of 1, the click comes about 1.5 s after the load call
    // and its page closes about 1 s after that.
    if (sdk_.behaviour().banner.user == UserAction::Click)
        later(sdk_.behaviour().banner.userDelay, &SimulatedBanner::clickNow);
}

void SimulatedBanner::failLoad() {
    if (events_.failedToLoad) events_.failedToLoad(loadError_);
}

void SimulatedBanner::reportOnScreen() {
    if (events_.impression) events_.impression();
    const std::optional<AdValue>& paid = sdk_.behaviour().banner.paid;
    if (paid && events_.paid) events_.paid(*paid);
}

void SimulatedBanner::click() {
    if (visible() && !pageOpen_) later(0, &SimulatedBanner::clickNow);
}

void SimulatedBanner::clickNow() {
    // Checked again although click() has checked: two taps in one frame queue two clicks, and the
    // second must find the page open. The view may also have been hidden since.
    if (!visible() || pageOpen_) return;
    pageOpen_ = true;
    if (events_.clicked) events_.clicked();
    if (events_.opened) events_.opened();
    later(kPageSeconds, &SimulatedBanner::pageClosed);
}

void SimulatedBanner::pageClosed() {
    pageOpen_ = false;
    if (events_.closed) events_.closed();
}

void SimulatedBanner::show() {
    if (sdk_.onGameThread("BannerView::show")) hidden_ = false;
}

void SimulatedBanner::hide() {
    if (sdk_.onGameThread("BannerView::hide")) hidden_ = true;
}

void SimulatedBanner::destroy() {
    if (sdk_.onGameThread("BannerView::destroy")) destroyed_ = true;
}

// --- Interstitial and rewarded ---

SimulatedFullScreenAd::SimulatedFullScreenAd(SimulatedAdSdk& sdk, AdKind kind, std::string unitId)
    : sdk_(sdk), kind_(kind), unitId_(std::move(unitId)) {}

void SimulatedFullScreenAd::later(double delay, void (SimulatedFullScreenAd::*event)()) {
    sdk_.post(delay, [self = shared_from_this(), event] {
        if (!self->destroyed_) ((*self).*event)();
    });
}

// Counts from the accepted show call, not from the opened event, which arrives at least a frame
// later.
double SimulatedFullScreenAd::shownFor() const { return state_ == State::Showing ? sdk_.now().seconds - openedAt_ : 0; }

// Takes the ad off the screen without a closed event, since steps already queued find destroyed_
// set and do nothing. clearShowing() may release a reference to this ad, so it comes last.
void SimulatedFullScreenAd::destroy() {
    if (!sdk_.onGameThread("destroy")) return;
    destroyed_ = true;
    sdk_.clearShowing(this);
}

void SimulatedFullScreenAd::showWith(RewardedAd::RewardCallback earned) {
    if (destroyed_ || !sdk_.onGameThread("show")) return;
    const AdKindBehaviour& behaviour = sdk_.behaviour().of(kind_);
    if (state_ != State::Ready || sdk_.fullScreen() != nullptr || behaviour.showError) {
        // An ad already used reports that first, then a scripted error, and only then another ad
        // in the way. A second show of an ad still on screen fails without disturbing it, because
        // only a Ready ad is moved to Closed.
        showError_ = state_ != State::Ready ? kAlreadyShown
                     : behaviour.showError  ? *behaviour.showError
                                            : kAnotherShowing;
        if (state_ == State::Ready) state_ = State::Closed;  // a failed show uses the ad up
        later(0, &SimulatedFullScreenAd::failShow);
        return;
    }
    earned_ = std::move(earned);
    state_ = State::Showing;
    openedAt_ = sdk_.now().seconds;
    // Set at once rather than with the opened event, so a second ad shown in the same frame is
    // already refused. It also keeps the ad alive on screen if its user drops it.
    sdk_.setShowing(shared_from_this());
    // Queued in the order they must arrive: opened, impression, paid. The script below is queued
    // after them, so a userDelay of 0 still closes the ad after these events.
    later(0, &SimulatedFullScreenAd::open);
    later(0, &SimulatedFullScreenAd::impression);
    if (behaviour.paid) later(0, &SimulatedFullScreenAd::paid);

    const bool rewarded = kind_ == AdKind::Rewarded;
    // Queued whatever the scripted user does. If the ad closes first, say at 1 s of a 5 s video,
    // earn() finds it no longer showing and gives nothing.
    if (rewarded) later(behaviour.duration, &SimulatedFullScreenAd::earn);
    switch (behaviour.user) {
        case UserAction::Close: later(behaviour.userDelay, &SimulatedFullScreenAd::close); break;
        case UserAction::Click:
            later(behaviour.userDelay, &SimulatedFullScreenAd::clicked);
            // With a duration of 5 and a userDelay of 1, a rewarded ad is clicked at 1 s, earns at
            // 5 and closes at 5.5; an interstitial is clicked at 1 s and closes at 1.5.
            later(
                rewarded ? behaviour.duration + kCloseAfterClickSeconds : behaviour.userDelay + kCloseAfterClickSeconds,
                &SimulatedFullScreenAd::close);
            break;
        // The close is queued after earn(), so with a userDelay of 0 the reward still comes before
        // the closed event.
        case UserAction::Watch: later(behaviour.duration + behaviour.userDelay, &SimulatedFullScreenAd::close); break;
        case UserAction::Ignore:
        case UserAction::Stay: break;
    }
}

void SimulatedFullScreenAd::failShow() {
    if (events_.failedToShow) events_.failedToShow(showError_);
}

void SimulatedFullScreenAd::open() {
    if (state_ == State::Showing && events_.opened) events_.opened();
}

void SimulatedFullScreenAd::impression() {
    if (state_ == State::Showing && events_.impression) events_.impression();
}

void SimulatedFullScreenAd::paid() {
    const std::optional<AdValue>& value = sdk_.behaviour().of(kind_).paid;
    if (state_ == State::Showing && value && events_.paid) events_.paid(*value);
}

void SimulatedFullScreenAd::clicked() {
    if (state_ == State::Showing && events_.clicked) events_.clicked();
}

void SimulatedFullScreenAd::earn() {
    if (state_ != State::Showing || rewardGiven_) return;
    rewardGiven_ = true;
    if (earned_) earned_(sdk_.behaviour().rewarded.reward);
}

// The one way an ad leaves the screen with an event: whoever asks first (the scripted user
// or a tap), the closed event is sent once.
void SimulatedFullScreenAd::close() {
    if (state_ != State::Showing) return;
    // State and screen are cleared before the event, so a closed handler can show the next ad
    // straight away. The queued step that runs this still holds the ad, so events_ remains valid
    // after clearShowing().
    state_ = State::Closed;
    sdk_.clearShowing(this);
    if (events_.closed) events_.closed();
}

void SimulatedFullScreenAd::tapClose() {
    // Several taps, or a tap and the scripted close, may each queue a close; the later ones find
    // the ad Closed. On a rewarded ad, closing before the end forfeits the reward.
    if (state_ == State::Showing) later(0, &SimulatedFullScreenAd::close);
}

void SimulatedFullScreenAd::tapAd() {
    if (state_ == State::Showing) later(0, &SimulatedFullScreenAd::clicked);
}

}  // namespace platform::adsdk
