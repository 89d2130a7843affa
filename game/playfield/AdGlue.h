#pragma once
// The calls the game makes on the ad glue carried by "Main Camera". The glue component
// implements this interface; the controller finds it on "Main Camera" at the time of each
// call and skips the call while there is none. Nothing they return is relied on.
namespace game {

class AdGlue {
public:
    virtual ~AdGlue() = default;
    virtual void hideBanner() = 0;
    virtual void showBanner() = 0;
    virtual void DestroyInterstital() = 0;
};

}  // namespace game
