// Behaviour files: what is refused (and that the message names the field), defaults, and
// the sample files shipped under assets/adsdk.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/adsdk/AdBehaviour.h"

using namespace platform::adsdk;

namespace {

// The message has to name the file as well as the field, given as a dotted path from the top of
// the JSON.
TEST(AdBehaviourTest, BadFilesAreRefusedNamingTheField) {
    struct Case {
        const char* text;
        const char* named;  // must appear in the message
    };
    // List positions count from zero, so "maybe" after "fill" is reported as loads[1]. Fields are
    // checked per ad type: "duration" is read for rewarded ads, where -3 is refused for its sign,
    // but is an unknown field for interstitials.
    const Case cases[] = {
        {"{\"banner\": {\"latency\": 1}", "not valid JSON"},
        {"[1, 2]", "JSON object"},
        {"{\"video\": {}}", "\"video\" is not an ad type"},
        {"{\"initLatency\": -1}", "\"initLatency\" must not be negative"},
        {"{\"interstitial\": {\"latency\": -0.5}}", "\"interstitial.latency\" must not be negative"},
        {"{\"rewarded\": {\"duration\": -3}}", "\"rewarded.duration\" must not be negative"},
        {"{\"banner\": {\"userDelay\": \"soon\"}}", "\"banner.userDelay\" must be a number"},
        {"{\"banner\": {\"user\": \"watch\"}}", "\"banner.user\" must be one of \"ignore\", \"click\""},
        {"{\"rewarded\": {\"loads\": [\"fill\", \"maybe\"]}}", "\"rewarded.loads[1]\""},
        {"{\"interstitial\": {\"loads\": []}}", "\"interstitial.loads\" must be a non-empty list"},
        {"{\"banner\": {\"paid\": {\"value\": -5, \"currency\": \"USD\"}}}", "\"banner.paid.value\""},
        {"{\"interstitial\": {\"error\": {\"code\": \"x\"}}}", "\"interstitial.error.code\""},
        {"{\"interstitial\": {\"duration\": 4}}", "\"interstitial.duration\" is not a known field"},
        {"{\"banner\": {\"showError\": null}}", "\"banner.showError\" is not a known field"},
        {"{\"rewarded\": {\"reward\": {\"type\": \"coins\", \"amount\": -1}}}", "\"rewarded.reward.amount\""},
        {"{\"banner\": 3}", "\"banner\" must be an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            AdBehaviour::parse(c.text, "test.json");
            // Reached only if parse returned. ADD_FAILURE does not throw, so the remaining cases
            // still run; an exception of another type would leave the loop and fail the test.
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find("test.json"), std::string::npos) << message;
            EXPECT_NE(message.find(c.named), std::string::npos) << message;
        }
    }
}

TEST(AdBehaviourTest, MissingKeysKeepTheDefaultsAndLoadsRepeatTheLastAnswer) {
    // Only "rewarded" is given, so the banner and interstitial checks below see pure defaults.
    const AdBehaviour b = AdBehaviour::parse(R"({"rewarded": {"loads": ["no-fill", "error", "fill"],
        "error": {"code": 2, "message": "Network error."}, "paid": null, "user": "close", "userDelay": 0}})",
                                             "test.json");
    EXPECT_EQ(b.banner.user, UserAction::Ignore);
    EXPECT_EQ(b.interstitial.user, UserAction::Close);
    // With no "loads" list even a late load is filled.
    EXPECT_EQ(b.interstitial.answer(7), LoadAnswer::Fill);
    ASSERT_TRUE(b.interstitial.paid.has_value());
    EXPECT_EQ(b.interstitial.paid->currencyCode, "USD");
    // The argument is the zero-based number of the load. The list has three entries, so load 2
    // takes the last one and load 50 repeats it.
    EXPECT_EQ(b.rewarded.answer(0), LoadAnswer::NoFill);
    EXPECT_EQ(b.rewarded.answer(1), LoadAnswer::Error);
    EXPECT_EQ(b.rewarded.answer(2), LoadAnswer::Fill);
    EXPECT_EQ(b.rewarded.answer(50), LoadAnswer::Fill);
    EXPECT_EQ(b.rewarded.error.toString(), "Code 2: Network error.");
    // An explicit null switches the paid event off, whereas leaving the key out keeps the default
    // value seen on the interstitial above.
    EXPECT_FALSE(b.rewarded.paid.has_value());
    // Zero is a valid delay; the check for negative numbers must not catch it.
    EXPECT_EQ(b.rewarded.userDelay, 0);
}

TEST(AdBehaviourTest, SampleFilesAreValid) {
    const std::filesystem::path folder = std::filesystem::path(SKX_SOURCE_ASSETS) / "adsdk";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        SCOPED_TRACE(entry.path().string());
        EXPECT_NO_THROW(AdBehaviour::load(entry.path()));
        ++files;
    }
    // Without this an empty folder would pass, as the loop would check nothing.
    EXPECT_GT(files, 0);
}

// A FIFO with no writer must not wait for one, an endless device must not fill memory, and a
// file nesting far deeper than any behaviour must not overflow the stack.
TEST(AdBehaviourTest, AnUnreadableFileIsRefusedNamingIt) {
    // The process id keeps parallel runs apart, and the removal below clears what an earlier run
    // may have left, since mkfifo fails if the name exists.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("skx-behaviour-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // Opening a FIFO for reading normally blocks until a writer appears, so the file type has to
    // be checked before the open.
    ASSERT_EQ(::mkfifo((dir / "fifo.json").c_str(), 0644), 0);
    // Reached through a link, so the check has to look at the target: the device never reports an
    // end of file.
    std::filesystem::create_symlink("/dev/zero", dir / "zero.json");
    // The brackets are balanced, so the JSON is well formed and only its depth can be the reason
    // to refuse it.
    std::ofstream(dir / "deep.json") << "{\"banner\": " << std::string(30000, '[') << std::string(30000, ']') << "}";
    const std::pair<std::filesystem::path, const char*> cases[] = {
        {"/nonexistent/behaviour.json", "no such file"},
        {dir / "fifo.json", "not a regular file"},
        {dir / "zero.json", "not a regular file"},
        {dir / "deep.json", "nested deeper than"},
    };
    for (const auto& [file, why] : cases) {
        try {
            AdBehaviour::load(file);
            ADD_FAILURE() << file << " accepted";
        } catch (const std::invalid_argument& e) {
            // The full path has to be in the message, together with the reason from the table.
            EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(why), std::string::npos) << e.what();
        }
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
