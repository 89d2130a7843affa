// Random source, settings assets, sprites, sound synthesis, form encoding, images, links,
// mouse buttons as touches.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/input/MouseTouches.h"
#include "engine/Random.h"
#include "engine/storage/Settings.h"
#include "engine/audio/SoundLibrary.h"
#include "engine/render/SpriteLibrary.h"
#include "engine/ui/Resources.h"
#include "platform/audio/Audio.h"
#include "platform/video/Image.h"
#include "platform/system/Links.h"
#include "platform/Log.h"
#include "platform/files/Paths.h"
#include "platform/video/Window.h"

namespace fs = std::filesystem;

namespace {

// Both generators share a seed, so b is needed just for the comparison and the range checks go on
// with a alone. Because the seed is fixed, the draws are the same in every run, and reaching both
// ends is not a matter of luck.
TEST(Random, SameSeedSameSequenceAndBothEndsReached) {
    engine::Random a(7), b(7);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(a.next(), b.next());
    bool low = false, high = false;
    for (int i = 0; i < 2000; ++i) {
        int v = a.range(0, 1);
        ASSERT_TRUE(v == 0 || v == 1);
        low |= v == 0;
        high |= v == 1;
        float f = a.range(-11.82f, 11.82f);
        ASSERT_GE(f, -11.82f);
        ASSERT_LE(f, 11.82f);
    }
    EXPECT_TRUE(low && high);
    // With equal ends the range holds a single value, which must come back as it is.
    EXPECT_EQ(a.range(5, 5), 5);
}

// Gives each test its own asset root. The asset path is shared by the whole process, so SetUp
// keeps the old one and TearDown puts it back; otherwise later tests would look for assets in a
// deleted folder.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = platform::assetPath();
        // The process id keeps test processes that run side by side out of each other's folder.
        root_ = fs::temp_directory_path() / ("skx-settings-" + std::to_string(::getpid()));
        fs::create_directories(root_ / "settings");
        platform::setAssetPath(root_);
    }
    void TearDown() override {
        platform::setAssetPath(saved_);
        fs::remove_all(root_);
    }
    fs::path saved_, root_;
};

TEST_F(SettingsTest, LoadsByNameAndTreatsBrokenJsonAsAbsent) {
    // The stream is a temporary that closes at the end of the statement, so the text is in the
    // file before load reads it.
    std::ofstream(root_ / "settings" / "Good.json") << R"({"a": 1})";
    std::ofstream(root_ / "settings" / "Broken.json") << R"({"a": )";
    platform::LogCapture log;
    auto good = engine::Settings::load("Good");
    ASSERT_TRUE(good);
    EXPECT_EQ((*good)["a"], 1);
    EXPECT_FALSE(engine::Settings::load("Missing"));
    EXPECT_FALSE(engine::Settings::load("Broken"));
    EXPECT_TRUE(log.contains("\"Broken\" is not valid JSON"));
    // The path resolves to the same Good.json that loaded above, so the refusal comes from the
    // name and not from a missing or broken file.
    EXPECT_FALSE(engine::Settings::load("../settings/Good")) << "names cannot leave the folder";
}

// In place of an asset: a FIFO with no writer (a plain read waits for ever), an endless device
// (a plain read fills memory), or JSON nesting deeper than anything walks safely.
TEST_F(SettingsTest, AssetsThatAreNoRegularFileOrNestTooDeepAreRefusedAtOnce) {
    for (const char* folder : {"settings", "sprites", "sounds", "ui"}) fs::create_directories(root_ / folder);
    for (const fs::path& fifo : {root_ / "settings" / "Fifo.json", root_ / "sprites" / "fifo.txt",
                                 root_ / "sounds" / "fifo.json", root_ / "ui" / "fifo.png"}) {
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    }
    for (const fs::path& zero : {root_ / "settings" / "Zero.json", root_ / "sprites" / "zero.txt",
                                 root_ / "sounds" / "zero.json", root_ / "ui" / "zero.png"}) {
        // The link has an ordinary asset name; only following it shows that a device lies behind
        // it.
        fs::create_symlink("/dev/zero", zero);
    }
    // The brackets balance, so the text is valid JSON and its depth is what gets it refused.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    std::ofstream(root_ / "settings" / "Deep.json") << deep;
    // 13 + 30000 + 30000 + 1 = 60014 bytes, below 65536, so the size cap does not refuse the file
    // before its depth is looked at.
    std::ofstream(root_ / "sounds" / "deep.json")
        << R"({"segments": )" << std::string(30000, '[') << std::string(30000, ']') << "}";  // within the 64 KiB cap

    platform::LogCapture log;
    for (const char* name : {"Fifo", "Zero", "Deep"}) EXPECT_FALSE(engine::Settings::load(name)) << name;
    // Fifo and Zero give one line each. Deep is a regular file and is refused for its nesting
    // instead.
    EXPECT_EQ(log.count("not a regular file"), 2);
    EXPECT_TRUE(log.contains("\"Deep\" is nested deeper than 64 levels"));

    engine::SpriteLibrary sprites;
    sprites.loadFolder(root_ / "sprites");
    EXPECT_EQ(sprites.size(), 0u);
    // Declared before the library that is given a reference to it, so it is destroyed after it.
    std::unique_ptr<platform::Audio> audio = platform::makeSilentAudio();
    engine::SoundLibrary sounds(*audio);
    sounds.loadFolder(root_ / "sounds");
    // Id 0 means that no sound has this name.
    for (const char* name : {"fifo", "zero", "deep"}) EXPECT_EQ(sounds.get(name), 0) << name;
    ui::Resources ui(root_ / "ui");
    EXPECT_EQ(ui.texture("fifo"), nullptr);
    EXPECT_EQ(ui.texture("zero"), nullptr);
    // The log has been collecting since before the settings were loaded: 2 settings + 2 sprites +
    // 2 sounds = 6. The two UI textures add no such line.
    EXPECT_EQ(log.count("not a regular file"), 6) << "two sprites and two sounds, logged by name";
    EXPECT_TRUE(log.contains("deep.json skipped: nested deeper than 64 levels"));
}

// A headless run plays sounds for hours: the silent twin counts them and keeps only the last few.
TEST(SilentAudio, CountsEveryPlayAndKeepsTheLastOnesInOrder) {
    std::unique_ptr<platform::Audio> audio = platform::makeSilentAudio();
    const platform::SoundId a = audio->load("a", {});
    const platform::SoundId b = audio->load("b", {});
    // More than three times what is kept, so the early plays must have been dropped by the end.
    const std::size_t total = 3 * platform::Audio::kRecentPlays + 7;
    // The volume rises with i, so it tells which play an entry came from, where the name alone
    // repeats every three plays.
    for (std::size_t i = 0; i < total; ++i) audio->play(i % 3 == 0 ? a : b, static_cast<float>(i) / total);
    audio->play(99, 1);  // no such sound: not a play
    EXPECT_EQ(audio->playCount(), total);
    const std::vector<platform::Audio::Play> recent = audio->recentPlays();
    ASSERT_EQ(recent.size(), platform::Audio::kRecentPlays);
    for (std::size_t k = 0; k < recent.size(); ++k) {
        // Maps a kept entry back to the play that made it. If 10 were kept, total would be 37 and
        // recent[0] would be play 27.
        const std::size_t i = total - recent.size() + k;
        EXPECT_EQ(recent[k].name, i % 3 == 0 ? "a" : "b") << k;
        EXPECT_FLOAT_EQ(recent[k].volume, static_cast<float>(i) / total) << k;
    }
}

TEST(SpriteLibrary, ParsesPixelArtAndRejectsUnknownColours) {
    std::string error;
    // The header gives the pixels per unit and the palette, and the rows after "---" are the
    // picture, one character per pixel.
    auto sprite = engine::SpriteLibrary::parse("s", "ppu 4\ng = #00ff00\nR = #ff000080\n---\n.g\nRg\n", error);
    ASSERT_TRUE(sprite) << error;
    EXPECT_EQ(sprite->image.width, 2);
    EXPECT_EQ(sprite->image.height, 2);
    // 2 pixels at 4 pixels per unit make 0.5 units.
    EXPECT_FLOAT_EQ(sprite->worldSize().x, 0.5f);
    EXPECT_EQ(sprite->image.rgba[3], 0) << "'.' is transparent";
    // Byte 8 starts the third pixel, the R that opens the second row, so rows are stored in the
    // order they are written. Its alpha comes from the last two digits of the colour.
    EXPECT_EQ(sprite->image.rgba[8 + 3], 0x80);
    EXPECT_FALSE(engine::SpriteLibrary::parse("bad", "---\nxz\n", error));
    EXPECT_NE(error.find("'x'"), std::string::npos);
}

TEST(SoundLibrary, SynthesisesClipsAndRejectsBadDescriptions) {
    std::string error;
    auto pcm = engine::SoundLibrary::synthesize(
        nlohmann::json::parse(R"({"segments":[{"wave":"square","from":440,"seconds":0.1}]})"), error);
    ASSERT_TRUE(pcm) << error;
    // 0.1 seconds at 22050 samples per second.
    EXPECT_EQ(pcm->samples.size(), 2205u);
    EXPECT_FALSE(engine::SoundLibrary::synthesize(nlohmann::json::parse(R"({"segments":[{"seconds":60}]})"), error));
}

TEST(Image, UndecodableBytesGiveNothingAndALogLine) {
    platform::LogCapture log;
    // The first four bytes are those of a real PNG signature, so a look at the start alone would
    // take this for a picture.
    std::vector<std::uint8_t> junk{0x89, 'P', 'N', 'G', 1, 2, 3};
    EXPECT_FALSE(platform::decodeImage(junk, "test junk"));
    EXPECT_TRUE(log.contains("test junk"));
}

TEST(Image, PngRoundTrip) {
    platform::Image img;
    img.width = 3;
    img.height = 2;
    // 3 x 2 pixels of 4 bytes. The second row is nearly transparent with small colour values,
    // which would come back changed if colours were multiplied by alpha on the way.
    img.rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    fs::path file = fs::temp_directory_path() / ("skx-img-" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(platform::savePng(img, file.c_str()));
    std::ifstream in(file, std::ios::binary);
    // The empty braces make the end-of-stream iterator, and reading through the stream buffer
    // skips no whitespace bytes.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    auto back = platform::decodeImage(bytes, "roundtrip");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->rgba, img.rgba);
    fs::remove(file);
}

TEST(Links, PassedAsOneArgumentAndOptionsRefused) {
    fs::path dir = fs::temp_directory_path() / ("skx-link-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::path out = dir / "args";
    fs::path script = dir / "opener.sh";
    // The script writes its argument count and its first argument on a line each, which the test
    // reads back below. The stream has to be closed before the script is started, since Linux can
    // refuse to run a file that is still open for writing.
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > " << out.string() << "\n";
    fs::permissions(script, fs::perms::owner_all);
    platform::setLinkOpener(script.string());
    platform::LogCapture log;
    EXPECT_FALSE(platform::openLink("--version"));
    EXPECT_TRUE(log.contains("refused"));
    // A shell would split this at the space, the semicolon and the ampersand and run the part in
    // $(). It arrives whole only if no shell reads it.
    std::string url = "https://example.org/a b;$(touch x)&c=1";
    ASSERT_TRUE(platform::openLink(url));
    // The opener runs as its own process, so the test waits for its file, at most 200 x 10 ms = 2
    // seconds. The shell creates the file before printf fills it, hence the short extra sleep once
    // it exists.
    for (int i = 0; i < 200 && !fs::exists(out); ++i) ::usleep(10000);
    ::usleep(20000);
    std::ifstream in(out);
    std::string count, arg;
    std::getline(in, count);
    std::getline(in, arg);
    EXPECT_EQ(count, "1");
    EXPECT_EQ(arg, url);
    // The opener is a process-wide setting; left alone, it would name a script that the next line
    // deletes.
    platform::setLinkOpener("xdg-open");
    fs::remove_all(dir);
}

// One step of the table below: what the window reports for the mouse and which touch phases must
// come of it.
struct MouseFrame {
    bool leftDown;
    bool leftClicked;
    float x;
    std::vector<engine::TouchPhase> phases;  // touch 0's phase this frame (empty: no touch)
};

TEST(MouseTouches, ButtonStateBecomesTouchPhasesAndShortClicksSpanTwoFrames) {
    using P = engine::TouchPhase;
    // The rows are consecutive frames and their order matters: holding still is Stationary and a
    // new x is Moved only in relation to the row before.
    const MouseFrame frames[] = {
        {false, false, 10, {}},
        {true, false, 10, {P::Began}},
        {true, false, 10, {P::Stationary}},
        {true, false, 40, {P::Moved}},
        {false, false, 40, {P::Ended}},
        {false, false, 40, {}},
        {false, true, 70, {P::Began}},  // pressed and released within one frame
        {false, false, 90, {P::Ended}},
        {false, false, 90, {}},
    };
    // One object serves all frames because it carries state between them. The click at x 70 gives
    // Began, and its Ended has to wait for the next frame, although the button is reported up in
    // both.
    engine::MouseTouches mouse;
    for (std::size_t i = 0; i < std::size(frames); ++i) {
        platform::WindowEvents events;
        events.leftDown = frames[i].leftDown;
        events.leftClicked = frames[i].leftClicked;
        events.mouseX = frames[i].x;
        events.mouseY = 100;
        // The window is 500 high, so a mouse 100 below its top ends up at 500 - 100 = 400.
        engine::InputSnapshot snap = mouse.snapshot(events, 500);
        std::vector<P> phases;
        for (const engine::Touch& t : snap.touches) {
            EXPECT_EQ(t.fingerId, 0);
            EXPECT_EQ(t.position.y, 400) << "origin flipped to the bottom left";
            phases.push_back(t.phase);
        }
        EXPECT_EQ(phases, frames[i].phases) << "frame " << i;
    }
}

TEST(MouseTouches, TouchScreenFingersAreTouchesWithTheirOwnIdsAndTheMouseWaits) {
    engine::MouseTouches mouse;
    platform::WindowEvents events;
    events.leftDown = true;  // what the mouse says meanwhile is not a third finger
    events.fingers = {{0, platform::FingerPhase::Moved, 10, 100}, {1, platform::FingerPhase::Began, 30, 400}};
    events.keys = {"Left"};
    events.padButtons = {"A"};
    events.stickX = -0.5f;
    events.focusLost = true;
    engine::InputSnapshot snap = mouse.snapshot(events, 500);
    ASSERT_EQ(snap.touches.size(), 2u);
    EXPECT_EQ(snap.touches[1].fingerId, 1);
    EXPECT_EQ(snap.touches[1].phase, engine::TouchPhase::Began);
    EXPECT_EQ(snap.touches[1].position.y, 100) << "origin flipped to the bottom left";
    EXPECT_EQ(snap.keys, std::vector<std::string>{"Left"});
    EXPECT_EQ(snap.pad.buttons, std::vector<std::string>{"A"});
    EXPECT_EQ(snap.pad.stick.x, -0.5f);
    EXPECT_TRUE(snap.focusLost);

    // The mouse button is still down, yet the touch starts with Began and not Stationary: while
    // fingers were present the mouse did not count as pressed.
    events.fingers.clear();
    snap = mouse.snapshot(events, 500);
    ASSERT_EQ(snap.touches.size(), 1u) << "with no finger down the mouse is finger 0 again";
    EXPECT_EQ(snap.touches[0].phase, engine::TouchPhase::Began);
}

TEST(Input, AHeldKeyIsPressedOnceAndSteeringCombinesKeysPadAndStick) {
    engine::Input input;
    struct Frame {
        std::vector<std::string> keys;
        engine::PadState pad;
        bool pressed;  // "Left" went down this frame
        engine::Vec2 steering;
    };
    // Rows run in order on one Input. Left counts as pressed again in the last row because the
    // three rows before it left it up. The stick values fit a dead zone of 0.25 per axis with the
    // rest stretched to full range: (0.625 - 0.25) / 0.75 = 0.5.
    const Frame frames[] = {
        {{"Left"}, {}, true, {-1, 0}},
        {{"Left", "W"}, {}, false, {-1, 1}},
        {{}, {{"DPadRight"}, {0, 0}}, false, {1, 0}},
        {{}, {{}, {0.2f, -0.25f}}, false, {0, 0}},  // inside the dead zone
        {{}, {{}, {-1, 0.625f}}, false, {-1, 0.5f}},
        {{"Left"}, {{}, {-1, 0}}, true, {-1, 0}},  // keys and stick together go no faster
    };
    for (std::size_t i = 0; i < std::size(frames); ++i) {
        input.setSnapshot({{}, frames[i].keys, false, frames[i].pad, false});
        EXPECT_EQ(input.keyPressed("Left"), frames[i].pressed) << "frame " << i;
        // A pad button counts as a key here, but the stick does not: the two rows that move
        // nothing else expect false.
        EXPECT_EQ(input.anyKeyDown(), frames[i].pressed || i == 1 || i == 2) << "W, then DPadRight, went down: frame " << i;
        EXPECT_FLOAT_EQ(input.steering().x, frames[i].steering.x) << "frame " << i;
        EXPECT_FLOAT_EQ(input.steering().y, frames[i].steering.y) << "frame " << i;
    }
}

}  // namespace
