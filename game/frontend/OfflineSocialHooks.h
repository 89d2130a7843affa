#pragma once
// Achievement and leaderboard hooks on "Main Camera". This build reports to no platform
// service, so both hooks do nothing; the identifier table is read when the hooks start,
// so a missing or broken table shows in the log.
#include <optional>

#include "engine/scene/Component.h"
#include "game/frontend/AchievementIds.h"
#include "game/playfield/SocialHooks.h"

namespace game {

class OfflineSocialHooks : public engine::ComponentOf<OfflineSocialHooks>, public SocialHooks {
public:
    std::optional<AchievementIds> identifiers;  // from the settings asset "GPS"; nothing when unusable

    void start() override { identifiers = AchievementIds::load(); }
    void unlockAchievement(int /*x*/) override {}
    void submitHighScore() override {}
};

}  // namespace game
