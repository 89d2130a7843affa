// Routines: waits, values, nesting, and their end with the host.
#include <gtest/gtest.h>

#include "platform/Log.h"
#include "tests/engine/EngineFixture.h"

using namespace engine;

namespace {

struct Host : ComponentOf<Host> {};

// The base classes are built before the members, so scene is ready when host is initialised from
// it. Each test thus starts with a live component to hang routines on.
class RoutineTest : public ::testing::Test, public skxtest::EngineFixture {
protected:
    Host& host = scene.create("host").add<Host>();
};

// Counts before it waits, so the start itself adds one and each later resume adds another. It has
// no end of its own.
Task<void> countFrames(int* counter) {
    for (;;) {
        ++*counter;
        co_await nextFrame();
    }
}

// Awaits one task and hands back a value, so a caller that awaits it gets 42 only once the
// game-time wait is over.
Task<int> answerAfter(double seconds) {
    co_await waitGameSeconds(seconds);
    co_return 42;
}

// An empty optional is a result like the other: the task has finished and says there is nothing,
// which differs from not having finished.
Task<std::optional<std::string>> maybeText(bool give) {
    co_await nextFrame();
    if (give) co_return std::optional<std::string>("text");
    co_return std::nullopt;
}

// Sets a flag when destroyed: shows that the frame's destructors ran.
struct Sentinel {
    bool* flag;
    ~Sentinel() { *flag = true; }
};

// The sentinel lives in the coroutine frame and the loop never leaves, so its destructor can run
// only when the suspended frame itself is destroyed. Both pointers must stay valid until then, as
// the destructor writes through the first.
Task<void> guarded(bool* destroyed, int* steps) {
    Sentinel s{destroyed};
    for (;;) {
        ++*steps;
        co_await nextFrame();
    }
}

TEST_F(RoutineTest, RunsAtOnceToItsFirstWaitThenOncePerFrame) {
    int n = 0;
    engine.startRoutine(host, countFrames(&n));
    EXPECT_EQ(n, 1);
    frames(3);
    EXPECT_EQ(n, 4);
}

TEST_F(RoutineTest, AwaitedTaskGivesItsValueAfterGameSeconds) {
    int result = 0;
    // The pointer is passed as a parameter because parameters are copied into the coroutine frame,
    // while a lambda's captures stay in the closure object.
    auto outer = [](int* out) -> Task<void> { *out = co_await answerAfter(0.5); };
    engine.startRoutine(host, outer(&result));
    frames(29);  // 0.483 s
    EXPECT_EQ(result, 0);
    frames(1);
    EXPECT_EQ(result, 42);
}

TEST_F(RoutineTest, NoValueIsRepresentable) {
    std::optional<std::string> a, b;
    bool done = false;
    auto outer = [](std::optional<std::string>* x, std::optional<std::string>* y, bool* d) -> Task<void> {
        *x = co_await maybeText(true);
        *y = co_await maybeText(false);
        *d = true;
    };
    engine.startRoutine(host, outer(&a, &b, &done));
    frames(3);
    // Checked first because b starts out empty: without this, a routine that never finished would
    // pass the check on b.
    ASSERT_TRUE(done);
    EXPECT_EQ(a, "text");
    EXPECT_FALSE(b.has_value());
}

TEST_F(RoutineTest, WaitingOnAnotherRoutineWaitsUntilItEnds) {
    int stage = 0;
    auto worker = [](int* s) -> Task<void> {
        co_await waitGameSeconds(0.1);
        *s = 1;
    };
    RoutineHandle h = engine.startRoutine(host, worker(&stage));
    // The result depends on the order. Worker first gives 1, then 1 * 10 + 2 = 12; a waiter that
    // did not wait would compute 0 * 10 + 2 = 2, which the worker then overwrites with 1.
    auto waiter = [](RoutineHandle other, int* s) -> Task<void> {
        co_await other;
        *s = *s * 10 + 2;
    };
    engine.startRoutine(host, waiter(h, &stage));
    frames(10);
    EXPECT_EQ(stage, 12);
    EXPECT_FALSE(h.running());
}

// Each level starts the next as a routine of its own and awaits it, the way a caller waits on
// the routine that fetches its answer: every level ends in the frame the innermost one does.
Task<void> nested(Host& host, int depth, std::vector<std::uint64_t>* endedIn) {
    if (depth == 0) {
        co_await nextFrame();
    } else {
        // The inner routine runs to its own first wait inside this call, so the whole chain down
        // to depth 0 is set up before the outermost start returns.
        RoutineHandle inner = host.engine().startRoutine(host, nested(host, depth - 1, endedIn));
        co_await inner;
    }
    endedIn->push_back(host.time().frameCount());
}

TEST_F(RoutineTest, ACallerAwaitingARoutineItStartedResumesInTheFrameThatRoutineEnds) {
    frames(1);
    std::vector<std::uint64_t> endedIn;
    engine.startRoutine(host, nested(host, 3, &endedIn));
    frames(3);
    // Depth 3 gives the levels 3, 2, 1 and 0, and each adds one entry after its wait.
    ASSERT_EQ(endedIn.size(), 4u);
    for (std::uint64_t frame : endedIn) EXPECT_EQ(frame, endedIn.front()) << "innermost first, callers after it";
}

struct HostEnd {
    const char* name;
    // A plain function pointer is enough, since the lambdas below capture nothing and take the
    // scene and object as arguments.
    void (*end)(Scene&, Object&);
};

class RoutineHostEnd : public ::testing::TestWithParam<HostEnd> {};

TEST_P(RoutineHostEnd, StopsAndNeverResumes) {
    skxtest::EngineFixture f;
    Object& hostObject = f.scene.create("host");
    Host& h = hostObject.add<Host>();
    bool destroyed = false;
    int steps = 0;
    f.engine.startRoutine(h, guarded(&destroyed, &steps));
    // One step at the start plus one for each of the two frames makes 3.
    f.frames(2);
    EXPECT_EQ(steps, 3);
    GetParam().end(f.scene, hostObject);
    f.frames(1);
    EXPECT_EQ(steps, 3) << "no resume in the frame it ended";
    EXPECT_TRUE(destroyed) << "its frame is destroyed at the end of that frame";
    // The lookup can give null: in the "removed" case the object was flushed at the end of the
    // frame before.
    if (Object* o = f.scene.find("host")) o->setActive(true);  // reactivation does not revive it
    f.frames(3);
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(f.engine.routines().count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, RoutineHostEnd,
    ::testing::Values(HostEnd{"removed", [](Scene& s, Object& o) { s.remove(o); }},
                      HostEnd{"deactivated", [](Scene&, Object& o) { o.setActive(false); }},
                      HostEnd{"parentDeactivated",
                              [](Scene& s, Object& o) {
                                  // Here the host's own active flag is left alone; it goes
                                  // inactive only through its new parent.
                                  Object& p = s.create("parent");
                                  o.setParent(&p);
                                  p.setActive(false);
                              }}),
    [](const ::testing::TestParamInfo<HostEnd>& p) { return std::string(p.param.name); });

TEST_F(RoutineTest, RealSecondsIgnoreTimeScale) {
    int stage = 0;
    auto routine = [](int* s) -> Task<void> {
        co_await waitRealSeconds(0.2);
        *s = 1;
    };
    engine.clock().setTimeScale(0);
    engine.startRoutine(host, routine(&stage));
    // 13 frames of 1/60 s are 0.217 s of real time, just past the 0.2 s wait, while game time
    // stands still at scale 0.
    frames(13);
    EXPECT_EQ(stage, 1);
}

TEST_F(RoutineTest, AFailingRoutineIsLoggedAndEnds) {
    platform::LogCapture log;
    auto boom = []() -> Task<void> {
        // Waiting first makes the exception come out of a later resume, within a frame, and not
        // out of startRoutine.
        co_await nextFrame();
        throw std::runtime_error("boom");
    };
    engine.startRoutine(host, boom());
    frames(2);
    EXPECT_TRUE(log.contains("routine failed: boom"));
    EXPECT_EQ(engine.routines().count(), 0u);
}

}  // namespace
