#pragma once
// The facade's side of the event router for a run without the game: every one of the 26
// events is printed when raised, and HideBanner hides the module's banner as the manager
// would.
#include <functional>
#include <string>

#include "ads/facade/Events.h"

class EventPrinter : public orbel::OrbelAdEvents {
public:
    using Print = std::function<void(const std::string& line)>;

    explicit EventPrinter(Print print);

    // What HideBanner does (the module's HideBannerAd once the module exists).
    std::function<void()> hideBanner;
    void HideBanner() override;

private:
    Print print_;
};
