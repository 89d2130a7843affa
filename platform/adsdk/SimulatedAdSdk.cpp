/*
 * Runs the simulated ad network on one queue: answers to loads and initialisation and the ads' own
 * events become entries with a due time, and poll() calls those that have come due. The ads add
 * their events through post() and leave the screen through clearShowing(), while draw() records
 * the screen size that tap() and touchAreas() measure against. The full-screen ad on screen is
 * owned here, but banners are only watched through weak pointers, so their users must keep them
 * alive.
 */
#include "platform/adsdk/SimulatedAdSdk.h"

#include <algorithm>

#include "platform/Log.h"
#include "platform/adsdk/SimulatedAds.h"
#include "platform/adsdk/TestAdArt.h"

namespace platform::adsdk {
namespace {

const AdError kNoUnitId{1, "Invalid request: the ad unit id is empty."};

}  // namespace

SimulatedAdSdk::SimulatedAdSdk(AdBehaviour behaviour, TimeSource clock)
    : behaviour_(std::move(behaviour)), clock_(std::move(clock)), gameThread_(std::this_thread::get_id()) {}

SimulatedAdSdk::~SimulatedAdSdk() = default;

// Callers drop the call when this is false, because the queue and the load counters are used
// without a lock.
bool SimulatedAdSdk::onGameThread(const char* call) const {
    if (std::this_thread::get_id() == gameThread_) return true;
    Log::error("adsdk", std::string("simulated ad SDK: ") + call + " called off the game thread; ignored");
    return false;
}

// The frame number is stored beside the due time, so even a delay of 0 waits for a later frame.
// The running order number settles ties between entries due at the same moment.
void SimulatedAdSdk::post(double delay, std::function<void()> deliver) {
    const SdkTime t = clock_();
    queue_.push_back({t.seconds + delay, t.frame, nextOrder_++, std::move(deliver)});
}

void SimulatedAdSdk::setEventsOnGameThread(bool on) {
    // Events are always queued for the game thread's poll; there is nothing to switch.
    if (!on) Log::warning("adsdk", "simulated ad SDK: events are always delivered on the game thread");
}

void SimulatedAdSdk::initialize(std::function<void()> completed) {
    if (!onGameThread("initialize") || !completed) return;
    post(behaviour_.initLatency, std::move(completed));
}

std::shared_ptr<BannerView> SimulatedAdSdk::createBanner(const std::string& unitId, AdSize size, AdPosition) {
    if (!onGameThread("createBanner")) return nullptr;
    auto banner = std::make_shared<SimulatedBanner>(*this, unitId, size);
    // Views that are gone are swept out here, so the list does not grow with every banner ever
    // made.
    std::erase_if(banners_, [](const std::weak_ptr<SimulatedBanner>& b) { return b.expired(); });
    banners_.push_back(banner);
    return banner;
}

template <class Ad>
void SimulatedAdSdk::load(AdKind kind, const std::string& unitId, LoadCallback<Ad> completed) {
    if (!completed) return;
    const AdKindBehaviour& behaviour = behaviour_.of(kind);
    // An empty unit id is answered before nextLoadIndex() is reached, so it does not use up an
    // entry of the scripted answers.
    if (unitId.empty()) {
        post(0, [completed] { completed(nullptr, kNoUnitId); });
        return;
    }
    using Simulated = std::conditional_t<std::is_same_v<Ad, InterstitialAd>, SimulatedInterstitial, SimulatedRewarded>;
    switch (behaviour.answer(nextLoadIndex(kind))) {
        case LoadAnswer::Fill:
            // The ad object is made when the answer is delivered, not when the load is asked for.
            post(behaviour.latency,
                 [this, unitId, completed] { completed(std::make_shared<Simulated>(*this, unitId), std::nullopt); });
            break;
        case LoadAnswer::NoFill: post(behaviour.latency, [completed] { completed(nullptr, kNoFill); }); break;
        case LoadAnswer::Error:
            post(behaviour.latency, [completed, error = behaviour.error] { completed(nullptr, error); });
            break;
        case LoadAnswer::Never: break;  // the answer never comes
    }
}

void SimulatedAdSdk::loadInterstitial(const std::string& unitId, const AdRequest&,
                                      LoadCallback<InterstitialAd> completed) {
    if (onGameThread("loadInterstitial")) load<InterstitialAd>(AdKind::Interstitial, unitId, std::move(completed));
}

void SimulatedAdSdk::loadRewarded(const std::string& unitId, const AdRequest&, LoadCallback<RewardedAd> completed) {
    if (onGameThread("loadRewarded")) load<RewardedAd>(AdKind::Rewarded, unitId, std::move(completed));
}

// Takes out what is due before calling anything, so that whatever the callbacks queue
// waits for a later frame and a delivered entry can never be delivered again.
void SimulatedAdSdk::poll() {
    if (!onGameThread("poll")) return;
    const SdkTime t = clock_();
    due_.clear();
    std::size_t kept = 0;
    for (Pending& pending : queue_) {
        // An entry queued in frame 7 and due at 10.2 s goes out in the first poll from frame 8 on
        // whose clock reads 10.2 or more.
        if (pending.frame < t.frame && pending.due <= t.seconds) {
            due_.push_back(std::move(pending));
        } else {
            // Kept entries slide down over the gaps in their old order. Until there is a gap, the
            // target is the entry itself, and moving a callback onto itself could lose it, hence
            // the address check.
            if (&queue_[kept] != &pending) queue_[kept] = std::move(pending);
            ++kept;
        }
    }
    queue_.erase(queue_.begin() + static_cast<std::ptrdiff_t>(kept), queue_.end());
    // One slow frame can make several entries due together. They run by due time, so one due at
    // 10.2 goes before one due at 10.5 that was queued earlier.
    std::sort(due_.begin(), due_.end(),
              [](const Pending& a, const Pending& b) { return a.due != b.due ? a.due < b.due : a.order < b.order; });
    for (Pending& pending : due_) pending.deliver();
    due_.clear();
}

// The comparison lets an ad that is not on screen be destroyed without removing another one that
// is.
void SimulatedAdSdk::clearShowing(const SimulatedFullScreenAd* ad) {
    if (showing_.get() == ad) showing_.reset();
}

SimulatedBanner* SimulatedAdSdk::bannerOnScreen() const {
    // Searches from the newest banner back, so the latest visible one wins. The raw pointer stays
    // valid only while somebody else owns the view, so use it at once and do not store it.
    for (auto it = banners_.rbegin(); it != banners_.rend(); ++it) {
        if (auto banner = it->lock(); banner && banner->visible()) return banner.get();
    }
    return nullptr;
}

void SimulatedAdSdk::draw(Renderer& renderer) {
    lastWidth_ = renderer.width();
    lastHeight_ = renderer.height();
    const SimulatedBanner* banner = visibleBanner();
    const TestAdLayout layout = TestAdLayout::of(lastWidth_, lastHeight_, banner ? banner->size() : AdSize::Banner());
    if (banner != nullptr) drawTestBanner(renderer, layout, *banner);
    // Drawn after the banner so that it covers it.
    if (showing_) drawTestFullScreen(renderer, layout, *showing_, behaviour_.rewarded.duration);
}

AdSdk::TouchAreas SimulatedAdSdk::touchAreas() const {
    TouchAreas areas;
    areas.fullScreen = showing_ != nullptr;
    if (const SimulatedBanner* banner = bannerOnScreen()) {
        areas.banner = TestAdLayout::of(lastWidth_, lastHeight_, banner->size()).banner;
    }
    return areas;
}

bool SimulatedAdSdk::tap(float x, float y) {
    if (!onGameThread("tap")) return false;
    SimulatedBanner* banner = bannerOnScreen();
    // Uses the size of the last draw, so a tap is tested against what the user saw.
    const TestAdLayout layout = TestAdLayout::of(lastWidth_, lastHeight_, banner ? banner->size() : AdSize::Banner());
    if (showing_) {
        if (layout.closeButton.contains(x, y)) {
            showing_->tapClose();
        } else {
            showing_->tapAd();
        }
        return true;  // a full-screen ad takes every tap
    }
    if (banner != nullptr && layout.banner.contains(x, y)) {
        banner->click();
        return true;
    }
    return false;
}

}  // namespace platform::adsdk
