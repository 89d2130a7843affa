// Sprite assets are capped like decoded images: an oversized one is refused before its
// pixels are allocated, and the rest of the folder still loads.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/render/SpriteLibrary.h"
#include "platform/video/Image.h"
#include "platform/Log.h"

namespace fs = std::filesystem;

namespace {

std::string spriteText(int rows, std::size_t longRow) {
    std::string text = "g = #00ff00\n---\n" + std::string(longRow, 'g') + "\n";
    for (int i = 1; i < rows; ++i) text += "g\n";
    return text;
}

struct SizeCase {
    int rows;
    std::size_t longestRow;
    bool accepted;
};

TEST(SpriteLibrary, SpritesOverTheImageCapAreRefused) {
    const int side = platform::kMaxImageSide;
    const SizeCase cases[] = {
        {side, static_cast<std::size_t>(side), true},
        {side + 1, 1, false},
        {1, static_cast<std::size_t>(side) + 1, false},
    };
    for (const SizeCase& c : cases) {
        std::string error;
        std::optional<engine::Sprite> sprite = engine::SpriteLibrary::parse("s", spriteText(c.rows, c.longestRow), error);
        EXPECT_EQ(sprite.has_value(), c.accepted) << c.rows << " rows, longest " << c.longestRow;
        if (!c.accepted) {
            EXPECT_NE(error.find("larger than 4096 x 4096 pixels"), std::string::npos) << error;
        }
    }
}

TEST(SpriteLibrary, HugeSpriteFileIsSkippedWithALogLineAndTheOthersLoad) {
    fs::path dir = fs::temp_directory_path() / ("skx-sprites-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // 20000 rows, one of them 200000 wide: 240 KB of text for 15 GiB of pixels.
    std::ofstream(dir / "huge.txt") << spriteText(20000, 200000);
    std::ofstream(dir / "small.txt") << spriteText(2, 2);
    // Bigger than any sprite within the cap can be: not even read.
    std::ofstream(dir / "vast.txt").close();
    fs::resize_file(dir / "vast.txt", 40u << 20);

    platform::LogCapture log;
    engine::SpriteLibrary library;
    library.loadFolder(dir);
    EXPECT_EQ(library.get("huge"), nullptr);
    EXPECT_EQ(library.get("vast"), nullptr);
    ASSERT_NE(library.get("small"), nullptr);
    EXPECT_EQ(library.get("small")->image.height, 2);
    EXPECT_TRUE(log.contains("huge.txt skipped: line 3: the sprite is larger than 4096 x 4096 pixels"));
    EXPECT_TRUE(log.contains("vast.txt: the file holds"));
    fs::remove_all(dir);
}

}  // namespace
