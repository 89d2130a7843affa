#pragma once
// The achievement and leaderboard hooks the controller calls on "Main Camera" (OfflineSocialHooks
// implements them); a call is skipped while "Main Camera" carries none.
namespace game {

class SocialHooks {
public:
    virtual ~SocialHooks() = default;
    // `x`: achievement identifier (see achievements in SceneVocabulary.h).
    virtual void unlockAchievement(int x) = 0;
    virtual void submitHighScore() = 0;
};

}  // namespace game
