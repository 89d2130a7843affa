#pragma once
// The promotion screen: store links to another edition of this game and to one sibling
// game. While it is up the ad glue hides its banner and interstitial; it restarts the glue's
// interstitial pacing when it opens.
#include <functional>
#include <string>

#include "engine/scene/Component.h"

namespace game {

class AdGlue;

class PromotionScreen : public engine::ComponentOf<PromotionScreen> {
public:
    std::string editionLink;
    std::string siblingLink;
    std::function<bool(const std::string& url)> openLink;  // the platform's opener by default

    void start() override;
    // Closes the screen and brings the banner back.
    void goBack();
    void openEdition() { open(editionLink); }
    void openSibling() { open(siblingLink); }

private:
    void open(const std::string& link);
    AdGlue* adGlue() const;
};

}  // namespace game
