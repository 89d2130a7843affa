// CoroutineWithData: the request is out when the constructor returns, the result is the
// routine's final value, and stays nothing when the routine never gets there.
#include <gtest/gtest.h>

#include "ads/core/CoroutineWithData.h"
#include "ads/core/Downloads.h"
#include "platform/Log.h"
#include "tests/ads/core/CoreFixture.h"

using namespace orbel;

using namespace adcoretest;

namespace {

// Drives CoroutineWithData with two small routines, one that waits some frames and returns a
// value, one that throws after a frame. Each wrapper starts its routine on the rig's host, engine
// frames are pumped until the routine stops running, and the optional result is read. A result
// counts as final only once the coroutine is no longer running, which is why the tests pump before
// they read.
engine::Task<int> afterFrames(int frames, int value) {
    for (int i = 0; i < frames; ++i) co_await engine::nextFrame();
    co_return value;
}

engine::Task<int> failing() {
    co_await engine::nextFrame();
    throw std::runtime_error("no answer");
}

TEST(CoroutineWithData, RequestIsSentBeforeTheConstructorReturns) {
    RecordingHttpClient client;
    EngineRig rig(&client);
    Downloads downloads(client);
    downloads.serverLoc = "http://server/";
    CoroutineWithData data(rig.host, downloads.DownloadString("AppAds/GetAds.php", {}));
    // No frame has run yet, so the request can only come from the constructor. The recording
    // client answers at a poll, hence the still empty result below.
    EXPECT_EQ(client.requests.size(), 1u);
    EXPECT_TRUE(data.coroutine().running());
    EXPECT_FALSE(data.result());
    rig.pumpUntil([&] { return !data.coroutine().running(); });
    EXPECT_EQ(data.result(), std::optional<std::string>("ok"));
}

TEST(CoroutineWithData, WaitersSeeTheFinalValueOfEachWrapperInTurn) {
    EngineRig rig;
    std::vector<std::string> seen;
    // As a catalogue refresh does: two wrappers started back to back, waited one after the other.
    auto caller = [](engine::Component& host, std::vector<std::string>* out) -> engine::Task<void> {
        CoroutineWithData first(host, afterFrames(3, 1));
        CoroutineWithData second(host, afterFrames(1, 2));
        co_await first.coroutine();
        // The first routine needs three frames and the second one, so the second already has its
        // value here. The -1 would show a missing one.
        out->push_back("first " + std::to_string(first.result().value_or(-1)) + " second " +
                       (second.result() ? "done" : "running"));
        // This routine has already ended. The wait must still return, or the caller would hang
        // until pumpUntilIdle gives up.
        co_await second.coroutine();
        out->push_back("second " + std::to_string(second.result().value_or(-1)));
    };
    rig.engine.startRoutine(rig.host, caller(rig.host, &seen));
    ASSERT_TRUE(rig.pumpUntilIdle());
    EXPECT_EQ(seen, (std::vector<std::string>{"first 1 second done", "second 2"}));
}

TEST(CoroutineWithData, NoFinalValueLeavesTheResultEmpty) {
    struct Case {
        const char* name;
        std::function<void(EngineRig&)> interrupt;
        bool throws;
    };
    const Case cases[] = {
        {"host removed", [](EngineRig& r) { r.engine.scene().remove(r.host.object()); }, false},
        {"host deactivated", [](EngineRig& r) { r.host.object().setActive(false); }, false},
        {"routine fails", [](EngineRig&) {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::LogCapture log;
        EngineRig rig;
        CoroutineWithData data(rig.host, c.throws ? failing() : afterFrames(5, 7));
        // Interrupts before any frame is pumped, so the five-frame routine cannot have reached its
        // value of 7.
        c.interrupt(rig);
        rig.pumpUntil([&] { return !data.coroutine().running(); }, 2s);
        EXPECT_FALSE(data.coroutine().running());
        EXPECT_FALSE(data.result());
        EXPECT_EQ(log.count("routine failed: no answer"), c.throws ? 1 : 0);
    }
}

TEST(CoroutineWithData, OutlivesBeingDropped) {
    EngineRig rig;
    engine::RoutineHandle handle;
    {
        CoroutineWithData data(rig.host, afterFrames(2, 3));
        // The copied handle is all that is left after the brace; the routine must go on without
        // its wrapper.
        handle = data.coroutine();
    }
    EXPECT_TRUE(handle.running());
    EXPECT_TRUE(rig.pumpUntilIdle());
}

}  // namespace
