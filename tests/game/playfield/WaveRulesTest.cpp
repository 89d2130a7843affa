// The numeric rules: what each wave brings, where the RoboNuke goes, which row a head drops to.
#include <gtest/gtest.h>

#include <vector>

#include "game/playfield/WaveTable.h"

namespace {

using game::WavePieces;

// Rows sit where the result changes: the first extra head comes in wave 2, the RoboNuke in wave 3,
// and further heads in waves 4, 7 and 8. Wave 40 checks that the list stays at four heads.
TEST(WaveRules, WaveTableGivesRoboNukeAndExtraHeadsByWave) {
    struct Row {
        int x;
        bool roboNuke;
        std::vector<engine::Vec2> heads;
    };
    const std::vector<Row> rows{
        {0, false, {}},
        {1, false, {}},
        {2, false, {{-3, 21.5f}}},
        {3, true, {{-3, 21.5f}}},
        {4, true, {{-3, 21.5f}, {-6, 21.5f}}},
        {5, true, {{-3, 21.5f}, {-6, 21.5f}}},
        {7, true, {{-3, 21.5f}, {-6, 21.5f}, {-3, 22.5f}}},
        {8, true, {{-3, 21.5f}, {-6, 21.5f}, {-3, 22.5f}, {0, 22.5f}}},
        {40, true, {{-3, 21.5f}, {-6, 21.5f}, {-3, 22.5f}, {0, 22.5f}}},
    };
    for (const Row& row : rows) {
        WavePieces pieces = game::wavePieces(row.x);
        EXPECT_EQ(pieces.roboNuke, row.roboNuke) << "wave " << row.x;
        // Fatal, because the loop below indexes both lists by the same i.
        ASSERT_EQ(pieces.extraHeads.size(), row.heads.size()) << "wave " << row.x;
        for (std::size_t i = 0; i < row.heads.size(); ++i) {
            EXPECT_EQ(pieces.extraHeads[i].x, row.heads[i].x) << "wave " << row.x << " head " << i;
            EXPECT_EQ(pieces.extraHeads[i].y, row.heads[i].y) << "wave " << row.x << " head " << i;
        }
    }
}

TEST(WaveRules, RoboNukeGoesToTheDensestColumnInRange) {
    struct Row {
        const char* what;
        std::vector<float> xs;
        float column;
    };
    // A column counts the hedges less than 0.5 away. In the third row 2 has 1.7 and 2.3 beside it
    // and counts three, while 2.3 is 0.6 from 1.7 and counts two, so 2 wins. In the fifth row 3
    // and 3.5 count one each, like 8, and the tie goes to the largest x. With nothing in range the
    // answer is 0.
    const std::vector<Row> rows{
        {"no hedges", {}, 0},
        {"all outside the range", {-11, -10.6f, 10.7f, 11.5f}, 0},
        {"densest column wins", {-4, 2, 2.3f, 1.7f, 7}, 2},
        {"equal counts: the larger x", {-5, -5.2f, 6, 6.1f}, 6.1f},
        {"strictly within 0.5: 3 and 3.5 are apart", {3, 3.5f, 8}, 8},
        {"a dense column outside the range does not count", {11, 11, 11, 0.5f}, 0.5f},
        {"range ends are included", {-10.5f, -10.5f, 4}, -10.5f},
    };
    for (const Row& row : rows) EXPECT_FLOAT_EQ(game::roboNukeColumn(row.xs), row.column) << row.what;
}

TEST(WaveRules, RoboNukeKeepsOneHeadPerWaveUpToItsSize) {
    struct Row {
        int children;
        int x;
        int removed;
    };
    // Four children lose one in wave 3 and none from wave 4 on. The count is not simply children
    // minus wave: six children lose two in wave 4, but six in wave 3 and four in wave 2 lose none.
    for (Row row : std::vector<Row>{{4, 3, 1}, {4, 4, 0}, {4, 5, 0}, {4, 8, 0}, {4, 2, 0}, {6, 4, 2}, {6, 3, 0}}) {
        EXPECT_EQ(game::roboNukeTrim(row.children, row.x), row.removed) << row.children << " children, wave " << row.x;
    }
}

TEST(WaveRules, DropTargetIsTheNextRowDownOrUpInTheBottomZone) {
    struct Row {
        float y;
        bool bottom;
        float target;
    };
    // A step is one unit either way: 3.5 falls to 2.5, and with the bottom flag set -16.5 rises to
    // -15.5.
    const std::vector<Row> rows{
        {3.5f, false, 2.5f},    {1.5f, false, 0.5f},  {0.5f, false, -0.5f},  {-0.5f, false, -1.5f},
        {-11.5f, false, -12.5f}, {21.5f, false, 20.5f}, {-16.5f, true, -15.5f}, {-17.5f, true, -16.5f},
        {10.5f, false, 9.5f},
    };
    for (const Row& row : rows) {
        EXPECT_FLOAT_EQ(game::dropTarget(row.y, row.bottom), row.target) << row.y << (row.bottom ? " rising" : "");
    }
}

}  // namespace
