#pragma once
// The calls the game makes on the ad glue carried by "Main Camera". The glue component
// implements this interface; callers find it on "Main Camera" at the time of each call and
// skip the call while there is none.
namespace game {

class AdGlue {
public:
    virtual ~AdGlue() = default;
    virtual void hideBanner() = 0;
    virtual void showBanner() = 0;
    virtual void destroyInterstitial() = 0;
    // Asks for an interstitial (the continue offer declined or run out). Nothing is relied on.
    virtual void showInterstitial() = 0;
    // The continue offer's interstitial: readyToPlay reads false from this call on and true
    // again once the interstitial has closed, or once it is known that none can be served.
    virtual void showContinueInterstitial() = 0;
    // readyToPlay: true unless the continue's interstitial has been asked for and not closed.
    virtual bool isReadyToPlay() const = 0;
};

}  // namespace game
