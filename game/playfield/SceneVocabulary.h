#pragma once
// The names by which the game's scripts find one another at run time: tags, object names,
// preference keys, the colour-scheme mapping and the achievement identifiers the
// controller passes to its hooks. Every game component looks names up through here.
#include <string_view>

namespace game {

namespace tags {
inline constexpr std::string_view Head = "Head";
inline constexpr std::string_view Tail = "Tail";
inline constexpr std::string_view Wall = "Wall";
inline constexpr std::string_view Shot = "Shot";
inline constexpr std::string_view Player = "Player";
inline constexpr std::string_view Evil = "evil";
inline constexpr std::string_view Buttons = "buttons";
inline constexpr std::string_view Lives = "lives";
inline constexpr std::string_view DasGame = "dasGame";
inline constexpr std::string_view Machine = "Machine";
inline constexpr std::string_view ShipSelector = "shipSelector";
inline constexpr std::string_view Sales = "Sales";
inline constexpr std::string_view Set = "set";
inline constexpr std::string_view AddWall = "addWall";
inline constexpr std::string_view Countdown = "timmer";
inline constexpr std::string_view ShowScore = "showS";
inline constexpr std::string_view ShowHighScore = "showHS";
}  // namespace tags

namespace names {
inline constexpr std::string_view MainCamera = "Main Camera";
inline constexpr std::string_view MasterMind = "MasterMind";
inline constexpr std::string_view Ship = "Ship";
inline constexpr std::string_view ShipClone = "Ship(Clone)";
inline constexpr std::string_view Giver = "Giver";
inline constexpr std::string_view GiverClone = "Giver(Clone)";
inline constexpr std::string_view TheMachine = "TheMachine";
inline constexpr std::string_view TheMachineClone = "TheMachine(Clone)";
inline constexpr std::string_view TheFasterMachine = "TheFasterMachine";
inline constexpr std::string_view TheFasterMachineClone = "TheFasterMachine(Clone)";
inline constexpr std::string_view Title = "Title";
inline constexpr std::string_view TitleClone = "Title(Clone)";
inline constexpr std::string_view RoboNuke = "RoboNuke";  // a RoboNuke's name contains this
inline constexpr std::string_view PlayerScore = "PlayerScore";
inline constexpr std::string_view PlayerHScore = "PlayerHScore";
inline constexpr std::string_view Life1 = "Life1";
inline constexpr std::string_view Life2 = "Life2";
inline constexpr std::string_view Coin = "Coin";
}  // namespace names

namespace prefkeys {
inline constexpr const char* Volume = "volume";        // float 0..1, master volume factor
inline constexpr const char* Ship = "Ship";            // int 0..10, selected ship
inline constexpr const char* HighScore = "HighScore";  // int >= 0, best score
inline constexpr const char* AutoFire = "AutoFire";    // int, 0 taps, otherwise auto-fire
inline constexpr const char* GameCount = "GameCount";  // int, interstitial pacing
inline constexpr const char* Session = "Session";      // int, usage analytics
inline constexpr const char* Date = "Date";            // int, usage analytics: day of the month
inline constexpr const char* SessionDate = "SessionDate";  // int, usage analytics: YYYYMMDD
}  // namespace prefkeys

// Number of selectable ships (indices 0 .. shipCount - 1).
inline constexpr int shipCount = 11;

// Colour scheme index of a wave counter: its remainder mod 4, kept in 0..3 for any value.
constexpr int colourScheme(int waveCounter) { return ((waveCounter % 4) + 4) % 4; }

// Sprite or colour slot of a scheme index: 1 -> 0, 2 -> 1, 3 -> 2, 0 -> 3.
constexpr int schemeSlot(int scheme) { return (colourScheme(scheme) + 3) % 4; }

// Achievement identifiers passed to SocialHooks::unlockAchievement: positions in the platform's
// identifier table (eleven achievements; the leaderboard is separate).
namespace achievements {
inline constexpr int WorldOfColour = 6;          // reached the fourth wave
inline constexpr int DisruptTheDistributor = 7;  // more than fifty disruptors in one game
inline constexpr int Deforester = 8;             // a thousand hedges destroyed
}  // namespace achievements

}  // namespace game
