#include "game/playfield/SocialTemp.h"

namespace game {

void SocialTemp::Achivements(int /*x*/) {}

void SocialTemp::SubHighScore() {}

}  // namespace game
