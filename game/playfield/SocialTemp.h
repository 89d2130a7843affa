#pragma once
// Achievement and leaderboard hooks on "Main Camera". This build reports to no platform
// service, so both hooks do nothing; the controller calls them at the points where an
// achievement is earned or a high score is to be submitted.
#include "engine/Component.h"

namespace game {

class SocialTemp : public engine::ComponentOf<SocialTemp> {
public:
    // `x`: achievement identifier (see achievements in SceneVocabulary.h).
    void Achivements(int x);
    void SubHighScore();
};

}  // namespace game
