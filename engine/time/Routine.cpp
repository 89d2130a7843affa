/*
 * Runs coroutines across frames from one list of records. Starting a routine adds a record and
 * resumes it at once; each wait then writes into the record which frame to resume and what it
 * waits for, and resumeAll polls that on later frames. Ending or stopping only sets a flag, so
 * routines can be stopped while the list is being walked. The coroutine frames live until sweep,
 * which must not be called from inside a routine.
 */
#include "engine/time/Routine.h"

#include <algorithm>
#include <string>

#include "engine/time/Clock.h"
#include "engine/scene/Object.h"
#include "platform/Log.h"

namespace engine {

namespace detail {

// The leaf may be a task nested several awaits deep. Resuming it directly is enough, because a
// finished task hands control to its continuation.
void suspendOn(RoutineState* root, std::coroutine_handle<> leaf, WaitKind kind) {
    root->leaf = leaf;
    root->wait = kind;
    root->waitFrame = root->scheduler->clock().frameCount();
}

}  // namespace detail

void WaitGameSeconds::start(detail::RoutineState* root, std::coroutine_handle<> h) const {
    detail::suspendOn(root, h, WaitKind::GameTime);
    // The deadline is absolute: a 1 s wait begun at 5.0 ends in the first frame whose clock reads
    // 6.0 or more. A zero or negative wait still lasts until the next frame, since ready() refuses
    // the frame it began in.
    root->until = root->scheduler->clock().gameSecondsExact() + seconds;
}

void WaitRealSeconds::start(detail::RoutineState* root, std::coroutine_handle<> h) const {
    detail::suspendOn(root, h, WaitKind::RealTime);
    root->until = root->scheduler->clock().realSecondsExact() + seconds;
}

HttpWait::HttpWait(platform::HttpClient& client, platform::HttpRequest request)
    : client_(&client), id_(client.start(std::move(request))) {}

// Zeroing the source's id keeps its destructor from cancelling the request that now belongs to
// this object.
HttpWait::HttpWait(HttpWait&& other) noexcept
    : client_(other.client_), id_(std::exchange(other.id_, 0)), taken_(other.taken_) {}

HttpWait::~HttpWait() {
    if (id_ != 0 && !taken_) client_->cancel(id_);
}

platform::HttpResponse HttpWait::await_resume() {
    taken_ = true;
    // With no response to take, the awaiting routine gets one with an error text, not an
    // exception.
    if (auto response = client_->take(id_)) return std::move(*response);
    platform::HttpResponse lost;
    lost.error = "request was cancelled";
    return lost;
}

bool RoutineHandle::running() const { return scheduler_ != nullptr && scheduler_->running(id_); }

RoutineScheduler::RoutineScheduler(const Clock& clock, platform::HttpClient& http) : clock_(clock), http_(http) {}

RoutineScheduler::~RoutineScheduler() {
    // sweep destroys only flagged records, so all are flagged first. Destroying a suspended frame
    // can cancel its request, so the HTTP client has to outlive the scheduler.
    stopAll();
    sweep();
}

detail::RoutineState& RoutineScheduler::add(Component& host, std::coroutine_handle<> top,
                                            detail::PromiseBase* promise) {
    auto state = std::make_unique<detail::RoutineState>();
    state->id = nextId_++;
    state->scheduler = this;
    state->host = ObjectRef(&host.object());
    state->top = top;
    state->topPromise = promise;
    state->leaf = top;
    // Must be set before the first resume: every wait finds its record through the promise's root,
    // and nested tasks copy it from their parent.
    promise->root = state.get();
    states_.push_back(std::move(state));
    return *states_.back();
}

RoutineHandle RoutineScheduler::run(detail::RoutineState& state) {
    RoutineHandle handle(this, state.id);
    // On a dead or inactive host the routine's body never starts; the handle returned already
    // reads as not running.
    if (!hostAlive(state)) {
        state.stopped = true;
        return handle;
    }
    resume(state);
    return handle;
}

void RoutineScheduler::resume(detail::RoutineState& state) {
    // Cleared before resuming, because the routine records its next wait while it runs.
    state.wait = WaitKind::None;
    state.leaf.resume();
    // Tests the top frame, not the leaf: a nested task that finished may already be destroyed. An
    // exception gets here only if no awaiting parent caught it; it is logged, and a routine
    // waiting on the handle just sees that this one ended.
    if (state.top.done()) {
        state.done = true;
        if (state.topPromise->error) {
            try {
                std::rethrow_exception(state.topPromise->error);
            } catch (const std::exception& e) {
                platform::Log::error("engine", std::string("routine failed: ") + e.what());
            } catch (...) {
                platform::Log::error("engine", "routine failed with an unknown error");
            }
        }
    }
}

bool RoutineScheduler::hostAlive(const detail::RoutineState& state) const {
    Object* host = state.host.get();
    return host != nullptr && !host->removed() && host->activeInHierarchy();
}

bool RoutineScheduler::ready(const detail::RoutineState& state) const {
    if (clock_.frameCount() <= state.waitFrame) return false;
    switch (state.wait) {
        case WaitKind::None:
        case WaitKind::NextFrame: return true;
        case WaitKind::GameTime: return clock_.gameSecondsExact() >= state.until;
        case WaitKind::RealTime: return clock_.realSecondsExact() >= state.until;
        // Polls the scheduler's own client, so an awaited request must have been started on that
        // one.
        case WaitKind::Http: return http_.finished(state.request);
        // An id already swept is not running either, so the wait ends.
        case WaitKind::Routine: return !running(state.awaited);
    }
    return false;
}

void RoutineScheduler::resumeAll() {
    // Index loops: routines started while others run are appended and are not resumed
    // until a later frame (their wait frame is this frame). The first pass goes in start
    // order; a routine that awaits another one which ended during it (a caller waiting on
    // the routine that took its answer) resumes in a further pass of the same frame, so a
    // chain of routines answers in the frame its request's answer arrives. None is resumed
    // twice in a frame.
    const std::uint64_t frame = clock_.frameCount();
    bool anyEnded = true;
    // If routine 1 awaits routine 2 and 2 returns in pass 0, routine 1 was already passed over and
    // resumes in pass 1. The loop ends because another pass needs a routine that ended in the last
    // one.
    for (int pass = 0; anyEnded; ++pass) {
        anyEnded = false;
        for (std::size_t i = 0; i < states_.size(); ++i) {
            // The reference survives a routine starting others: the vector may reallocate, but the
            // records are separate heap objects.
            detail::RoutineState& state = *states_[i];
            if (state.done || state.stopped || state.resumedFrame == frame) continue;
            if (pass > 0 && state.wait != WaitKind::Routine) continue;
            // Deactivating the host ends its routines for good; they do not pick up again when it
            // is reactivated.
            if (!hostAlive(state)) {
                state.stopped = true;
                anyEnded = true;
                continue;
            }
            if (!ready(state)) continue;
            state.resumedFrame = frame;
            resume(state);
            if (state.done || state.stopped) anyEnded = true;
        }
    }
}

void RoutineScheduler::stopHostedBy(const Object& object) {
    for (auto& state : states_) {
        // A routine may stop its own host's routines: it runs on to its next wait and is not
        // resumed after that.
        if (state->host.id() == object.id()) state->stopped = true;
    }
}

void RoutineScheduler::stopAll() {
    for (auto& state : states_) state->stopped = true;
}

void RoutineScheduler::sweep() {
    // Destroying a frame may run destructors that cancel requests; no routine code runs.
    auto ended = [](const std::unique_ptr<detail::RoutineState>& s) { return s->done || s->stopped; };
    std::vector<std::unique_ptr<detail::RoutineState>> finished;
    for (auto& state : states_) {
        // Ended records leave the list before any frame is destroyed, so destructors that call
        // back into the scheduler meet no null entries.
        if (ended(state)) finished.push_back(std::move(state));
    }
    std::erase_if(states_, [](const auto& s) { return s == nullptr; });
    // Destroying the top frame also destroys nested tasks, which are owned by Task objects inside
    // it.
    for (auto& state : finished) state->top.destroy();
}

bool RoutineScheduler::running(std::uint64_t id) const {
    for (const auto& state : states_) {
        if (state->id == id) return !state->done && !state->stopped;
    }
    return false;
}

// Ended routines still waiting for sweep are not counted.
std::size_t RoutineScheduler::count() const {
    return static_cast<std::size_t>(std::count_if(states_.begin(), states_.end(), [](const auto& s) {
        return !s->done && !s->stopped;
    }));
}

}  // namespace engine
