// Which links the opener may see, and that the opener is started once per accepted link
// and reaped when it exits.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/system/Links.h"
#include "platform/Log.h"

namespace fs = std::filesystem;

namespace {

struct LinkCase {
    const char* url;
    const char* refusal;  // part of the reason, or "" when the link is opened
};

TEST(Links, OnlyWebAndStoreAddressesAreOpened) {
    const LinkCase cases[] = {
        {"https://play.google.com/store/apps/details?id=com.orbel.zapbloom", ""},
        {"http://127.0.0.1:8080/ad?x=1", ""},
        {"HTTPS://apps.apple.com/app/zapbloom/id1000000001", ""},
        {"market://details?id=com.orbel.zapbloom", ""},
        {"amzn://apps/android?p=com.orbel.zapbloom", ""},
        {"itms-apps://apps.apple.com/app/id1000000001", ""},
        {"file:///etc/passwd", "scheme \"file\""},
        {"javascript:alert(1)", "scheme \"javascript\""},
        {"smb://host/share/x.desktop", "scheme \"smb\""},
        {"data:text/html,<b>x</b>", "scheme \"data\""},
        {"/bin/sh", "not an absolute address"},
        {"example.org/page", "not an absolute address"},
        {"--help", "not an absolute address"},
        {"", "not an absolute address"},
        {"https:/etc/passwd", "names no host"},
        {"https:///etc/passwd", "names no host"},
        {"https://", "names no host"},
        {"https://example.org/\nsecond line", "control characters"},
    };
    for (const LinkCase& c : cases) {
        std::string why = platform::linkRefusal(c.url);
        if (*c.refusal == '\0') {
            EXPECT_EQ(why, "") << c.url;
        } else {
            EXPECT_NE(why.find(c.refusal), std::string::npos) << c.url << " gave: " << why;
        }
    }
}

class RecordingOpener : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("skx-links-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        fs::path script = dir_ / "opener.sh";
        // Appends each link it is given, then publishes its pid in one rename.
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$#:$1\" >> " << (dir_ / "calls").string()
                              << "\necho $$ > " << (dir_ / "pid.tmp").string() << " && mv "
                              << (dir_ / "pid.tmp").string() << " " << pidFile().string() << "\n";
        fs::permissions(script, fs::perms::owner_all);
        platform::setLinkOpener(script.string());
    }
    void TearDown() override {
        platform::setLinkOpener("xdg-open");
        fs::remove_all(dir_);
    }
    fs::path pidFile() const { return dir_ / "pid"; }
    // Waits (up to 10 s) for `done`; the run's outcome never depends on how long it takes.
    template <typename Done>
    static bool waitFor(Done done) {
        for (int i = 0; i < 1000; ++i) {
            if (done()) return true;
            ::usleep(10000);
        }
        return done();
    }
    std::vector<std::string> calls() const {
        std::ifstream in(dir_ / "calls");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    fs::path dir_;
};

TEST_F(RecordingOpener, RefusedLinksStartNothingAndTheOpenerIsReapedWhenItExits) {
    platform::LogCapture log;
    for (const char* refused : {"file:///etc/passwd", "/bin/sh", "javascript:alert(1)", "smb://h/x.desktop"}) {
        EXPECT_FALSE(platform::openLink(refused)) << refused;
    }
    EXPECT_EQ(log.count("refused to open link"), 4);

    const std::string link = "https://example.org/a b;$(touch x)&c=1";
    ASSERT_TRUE(platform::openLink(link));
    ASSERT_TRUE(waitFor([&] { return fs::exists(pidFile()); }));
    EXPECT_EQ(calls(), std::vector<std::string>{"1:" + link}) << "one argument, and only the accepted link";

    std::string pid;
    std::ifstream(pidFile()) >> pid;
    ASSERT_FALSE(pid.empty());
    // A reaped process leaves /proc; a zombie stays there until someone waits for it.
    EXPECT_TRUE(waitFor([&] { return !fs::exists("/proc/" + pid); })) << "opener " << pid << " left as a zombie";
}

}  // namespace
