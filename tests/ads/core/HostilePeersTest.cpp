// Downloads and reports against peers that answer in shapes a plain server never sends:
// huge or trickling bodies behind the headers, headers sent a line at a time, images over
// a slow link. Limits are shortened where the same rule decides in less time.
#include <gtest/gtest.h>

#include "ads/core/CoroutineWithData.h"
#include "ads/core/Downloads.h"
#include "ads/core/SubmitReport.h"
#include "platform/Log.h"
#include "tests/ads/core/CoreFixture.h"
#include "tests/fixtures/http/HostilePeer.h"

using namespace orbel;

using namespace adcoretest;
using httpfixture::HostilePeer;
using httpfixture::PeerScript;
using httpfixture::headerBlock;
using httpfixture::headerLines;
using httpfixture::trickle;

namespace {

constexpr std::size_t k2MiB = 2 * platform::kMiB;

std::string lengthHeader(std::size_t n) { return "Content-Length: " + std::to_string(n); }

// Headers, then `n` bytes trickled one every 100 ms (4 s for 40).
PeerScript trickleAfterHeaders(int status, std::size_t n) {
    // With the 1 s deadline of kShort the 4 s body can't finish in time, so a case succeeds only
    // if its routine decides on the headers alone.
    return PeerScript{headerBlock(status, {lengthHeader(n)})} + trickle(n, 1, 100);
}

PeerScript bigBody(int status, std::size_t n) {
    // The body goes out as one step without a pause, and its size matches the announced length.
    return PeerScript{headerBlock(status, {lengthHeader(n)}), {std::string(n, 'x'), 0}};
}

// Five header lines 150 ms apart: longer in all than the 0.4 s stall time used with it.
PeerScript headerTrickle() {
    // Each gap of 150 ms is well under 0.4 s, so the transfer survives only if header bytes
    // restart the stall clock. The body is four bytes, as announced: the hex escape ends at "P",
    // which is not a hex digit.
    return headerLines(200, {"Content-Type: image/png", "X-Pad-1: a", "X-Pad-2: b", lengthHeader(4)}, 150) +
           PeerScript{{"\x89PNG", 0}};
}

// A 16 KiB image in 1 KiB steps 50 ms apart (about 20 KiB/s), or in 64-byte steps
// (about 1.3 KiB/s, below the 4 KiB/s floor).
PeerScript slowImage(std::size_t step) {
    // In 1 KiB steps this takes 16 pauses, about 0.8 s; in 64-byte steps 256 pauses, about 12.8 s.
    // The 50 ms gaps stay far below the 0.4 s stall time, so only the overall deadline can end
    // these transfers.
    return PeerScript{headerBlock(200, {"Content-Type: image/png", lengthHeader(16384)})} + trickle(16384, step, 50);
}

// The first value is the time in seconds for the whole answer and the second the longest silence,
// as the error texts expected below show.
constexpr platform::HttpLimits kShort{1.0, 0.4, platform::kMiB};
// The image rule scaled down: 0.3 s, then 1 s more per 4 KiB received.
constexpr platform::HttpLimits kShortImage{0.3, 0.4, 8 * platform::kMiB, 4096};
// Without the fourth value the deadline stays at 0.3 s however much arrives, which is the contrast
// to kShortImage.
constexpr platform::HttpLimits kShortFixedImage{0.3, 0.4, 8 * platform::kMiB};

// Selects the Downloads method that check() runs: CheckOnline, DownloadData or DownloadString.
enum class Routine { Probe, Image, Answer };

struct Case {
    const char* name;
    PeerScript script;
    Routine routine;
    platform::HttpLimits limits;
    bool succeeds;
    std::size_t bodySize = 0;  // of a successful image or answer
    const char* cause = "";    // in the error text of a failed answer
};

// The engine rig is shared by the cases of one test, while check() makes a new peer and a new
// Downloads for each case.
class HostilePeersTest : public ::testing::Test {
protected:
    // Runs the task as a coroutine on the rig's host and pumps the engine until it ends. The
    // returned optional tells whether the coroutine produced a result at all, separately from what
    // that result says. A failed wait is only an EXPECT, because ASSERT can't be used in a
    // function that returns a value.
    template <class T>
    std::optional<T> run(engine::Task<T> task) {
        CoroutineWithData<T> data(rig.host, std::move(task));
        EXPECT_TRUE(rig.pumpUntil([&] { return !data.coroutine().running(); }));
        return data.result();
    }

    // A failing ASSERT in here leaves only this function, so the remaining cases of the table
    // still run.
    void check(const Case& c) {
        SCOPED_TRACE(c.name);
        HostilePeer peer(c.script);
        Downloads downloads(rig.engine.http());
        // Both sets of limits get the case's values, so a case can put image limits on an answer
        // download.
        downloads.answerLimits = c.limits;
        downloads.imageLimits = c.limits;
        switch (c.routine) {
            case Routine::Probe:
                // Comparing with a filled optional means that a probe without a result fails the
                // case, even where "offline" is expected.
                EXPECT_EQ(run(downloads.CheckOnline(peer.url())), std::optional<bool>(c.succeeds));
                break;
            case Routine::Image: {
                // Two optionals are nested: the outer one comes from run(), the inner one is the
                // download's own success. Both are asserted before the bytes are dereferenced.
                auto bytes = run(downloads.DownloadData(peer.url("/slide.png")));
                ASSERT_TRUE(bytes);
                ASSERT_EQ(bytes->has_value(), c.succeeds);
                if (c.succeeds) {
                    EXPECT_EQ((*bytes)->size(), c.bodySize);
                }
                break;
            }
            case Routine::Answer: {
                auto text = run(downloads.DownloadString(peer.url("/AppAds/GetAds.php"), {{"Ad_Type", "0"}}));
                ASSERT_TRUE(text);
                // DownloadString reports failure inside its text, so this prefix is the only sign
                // of it. rfind with position 0 matches at the start of the text and nowhere else.
                EXPECT_EQ(text->rfind("ERROR: Download failed from ", 0) == 0, !c.succeeds) << *text;
                if (c.succeeds) {
                    EXPECT_EQ(text->size(), c.bodySize);
                }
                EXPECT_NE(text->find(c.cause), std::string::npos) << *text;
                break;
            }
        }
    }

    EngineRig rig;
};

TEST_F(HostilePeersTest, TheProbeEndsAtTheHeadersAndTheStatusDecides) {
    // The trickled bodies need 4 s against a 1 s deadline, yet the 200 case must count as online
    // and the 404 case as offline. In the last case a 200 status line alone is not enough: the
    // headers never finish, and the 3 s pause exceeds the stall time.
    const Case cases[] = {
        {"2 MiB page, shared limits", bigBody(200, k2MiB), Routine::Probe, platform::kAnswerLimits, true},
        {"body trickles after the headers", trickleAfterHeaders(200, 40), Routine::Probe, kShort, true},
        {"error status, body trickles", trickleAfterHeaders(404, 40), Routine::Probe, kShort, false},
        {"2 MiB error page", bigBody(500, k2MiB), Routine::Probe, platform::kAnswerLimits, false},
        {"headers stall", {{"HTTP/1.1 200 X\r\n", 3000}}, Routine::Probe, kShort, false},
    };
    for (const Case& c : cases) check(c);
}

TEST_F(HostilePeersTest, EveryByteReceivedCountsAgainstTheStall) {
    // The first two cases spend more than 0.4 s on headers in total but never pause that long. In
    // the third a 1.5 s pause passes the 0.4 s stall time before the 1 s deadline, so the error
    // must name the stall.
    const Case cases[] = {
        {"image, header trickle", headerTrickle(), Routine::Image, {5.0, 0.4, platform::kMiB}, true, 4},
        {"answer, header trickle", headerTrickle(), Routine::Answer, {5.0, 0.4, platform::kMiB}, true, 4},
        {"answer, a pause in the headers", headerLines(200, {"X-Pad: a"}, 1500), Routine::Answer, kShort, false, 0,
         "stalled: no data for 0.4 s"},
    };
    for (const Case& c : cases) check(c);
}

TEST_F(HostilePeersTest, AnImagesDeadlineGrowsWithWhatArrives) {
    // At about 20 KiB/s some 6 KiB have arrived after 0.3 s, which extends the deadline by more
    // than the 0.8 s transfer needs. At 64 bytes a step only about 400 bytes are there by then,
    // worth at most a tenth of a second, so the deadline catches up. The cases that check a cause
    // use the Answer routine, since a failed DownloadData gives no text to look at.
    const Case cases[] = {
        {"20 KiB/s, past the fixed deadline", slowImage(1024), Routine::Image, kShortImage, true, 16384},
        {"the same with a fixed deadline", slowImage(1024), Routine::Answer, kShortFixedImage, false, 0,
         "timed out: no complete answer within 0.3 s"},
        {"below the rate floor", slowImage(64), Routine::Image, kShortImage, false},
        {"below the rate floor, the cause", slowImage(64), Routine::Answer, kShortImage, false, 0, "timed out"},
    };
    for (const Case& c : cases) check(c);
}

TEST_F(HostilePeersTest, AReportIsLoggedAsFailedOnlyForAFailedStatus) {
    struct ReportCase {
        const char* name;
        PeerScript script;
        platform::HttpLimits limits;
        const char* failure;  // the error text logged after the address, or null
    };
    // A 200 whose body outlasts the 1 s deadline still counts as delivered, and a 404 is logged by
    // its status without waiting for the body.
    const ReportCase cases[] = {
        {"2 MiB answer, shared limits", bigBody(200, k2MiB), platform::kAnswerLimits, nullptr},
        {"answer trickles after the headers", trickleAfterHeaders(200, 40), kShort, nullptr},
        {"error status, answer trickles", trickleAfterHeaders(404, 40), kShort, "HTTP/1.1 404 X"},
    };
    for (const ReportCase& c : cases) {
        SCOPED_TRACE(c.name);
        HostilePeer peer(c.script);
        SubmitReport reporting(rig.engine.http());
        // The address is expected to end in a slash: the log check below joins it to
        // "AppAds/Report.php" without adding one.
        reporting.ServerLoc = peer.url();
        reporting.limits = c.limits;
        // Created anew for each case before the routine starts, so the counts cover this report
        // only.
        platform::LogCapture log;
        rig.engine.startRoutine(rig.host, reporting.SubmitAdReport("skx", OrbelDatabaseIds::AdSource::OrbelAds,
                                                                   OrbelDatabaseIds::AdType::Banner,
                                                                   OrbelDatabaseIds::AdAction::Shown, "ad-1", std::nullopt));
        ASSERT_TRUE(rig.pumpUntilIdle());
        // Exactly one connection also shows that a failed report is not sent again.
        EXPECT_EQ(peer.connections(), 1);
        if (c.failure == nullptr) {
            EXPECT_FALSE(log.contains("ERROR: Report Failed"));
        } else {
            EXPECT_EQ(log.count("ERROR: Report Failed " + peer.url() + "AppAds/Report.php\n" + c.failure), 1);
        }
    }
}

}  // namespace
