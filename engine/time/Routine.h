#pragma once
// Routines: C++20 coroutines that run on the main thread across frames, owned by a host
// component. A routine is resumed at most once per frame, in start order (one that awaits a
// routine which ended earlier in the same frame's pass resumes in that frame), and is destroyed
// (destructors run) when it returns or when its host is deactivated or removed.
//
//   engine::Task<int> countDown(...) { co_await engine::waitGameSeconds(1); co_return 3; }
//   host.startRoutine(countDown());            // runs at once up to its first wait
//   int v = co_await countDown();              // inside another routine: runs inline
#include <concepts>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/scene/ObjectRef.h"
#include "platform/http/Http.h"

namespace engine {

class Component;
class Clock;
class RoutineScheduler;

enum class WaitKind { None, NextFrame, GameTime, RealTime, Http, Routine };

namespace detail {

struct RoutineState;

struct PromiseBase {
    std::coroutine_handle<> continuation;  // awaiting parent, if any
    RoutineState* root = nullptr;          // the top-level routine this frame runs in
    std::exception_ptr error;
};

// Scheduler-side record of one started routine.
struct RoutineState {
    std::uint64_t id = 0;
    RoutineScheduler* scheduler = nullptr;
    ObjectRef host;
    std::coroutine_handle<> top;   // owned; destroyed when the routine ends or is stopped
    PromiseBase* topPromise = nullptr;
    std::coroutine_handle<> leaf;  // innermost suspended frame: what to resume
    WaitKind wait = WaitKind::None;
    std::uint64_t waitFrame = 0;   // frame in which it suspended; never resumed in that frame
    std::uint64_t resumedFrame = 0;  // last frame resumeAll resumed it in
    double until = 0;              // GameTime / RealTime
    platform::RequestId request = 0;
    std::uint64_t awaited = 0;     // Routine
    bool done = false;
    bool stopped = false;
};

void suspendOn(RoutineState* root, std::coroutine_handle<> leaf, WaitKind kind);

}  // namespace detail

template <class P>
concept RoutinePromise = std::derived_from<P, detail::PromiseBase>;

// A routine that produces a T when it returns (T = void: no value).
template <class T = void>
class [[nodiscard]] Task {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept {
            std::coroutine_handle<> next = h.promise().continuation;
            return next ? next : std::noop_coroutine();
        }
        void await_resume() noexcept {}
    };

    struct promise_type : detail::PromiseBase {
        std::optional<T> value;
        Task get_return_object() { return Task(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        template <class U>
        void return_value(U&& v) { value.emplace(std::forward<U>(v)); }
        void unhandled_exception() { error = std::current_exception(); }
    };

    Task() = default;
    explicit Task(Handle h) : handle_(h) {}
    Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    ~Task() { reset(); }

    // Awaiting a task from another routine runs it inline, in the same routine.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    template <RoutinePromise P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
        handle_.promise().continuation = parent;
        handle_.promise().root = parent.promise().root;
        return handle_;
    }
    T await_resume() {
        if (handle_.promise().error) std::rethrow_exception(handle_.promise().error);
        return std::move(*handle_.promise().value);
    }

    Handle release() { return std::exchange(handle_, {}); }

private:
    void reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

template <>
class [[nodiscard]] Task<void> {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept {
            std::coroutine_handle<> next = h.promise().continuation;
            return next ? next : std::noop_coroutine();
        }
        void await_resume() noexcept {}
    };

    struct promise_type : detail::PromiseBase {
        Task get_return_object() { return Task(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };

    Task() = default;
    explicit Task(Handle h) : handle_(h) {}
    Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    ~Task() {
        if (handle_) handle_.destroy();
    }

    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    template <RoutinePromise P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
        handle_.promise().continuation = parent;
        handle_.promise().root = parent.promise().root;
        return handle_;
    }
    void await_resume() {
        if (handle_.promise().error) std::rethrow_exception(handle_.promise().error);
    }

    Handle release() { return std::exchange(handle_, {}); }

private:
    Handle handle_;
};

// --- Waits. Each names the clock it uses. ---

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    template <RoutinePromise P>
    void await_suspend(std::coroutine_handle<P> h) {
        detail::suspendOn(h.promise().root, h, WaitKind::NextFrame);
    }
    void await_resume() const noexcept {}
};
inline NextFrame nextFrame() { return {}; }

// Waits until the game clock (scaled) has advanced by `seconds`.
struct WaitGameSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    template <RoutinePromise P>
    void await_suspend(std::coroutine_handle<P> h) {
        start(h.promise().root, h);
    }
    void await_resume() const noexcept {}
    void start(detail::RoutineState* root, std::coroutine_handle<> h) const;
};
inline WaitGameSeconds waitGameSeconds(double seconds) { return {seconds}; }

// Waits until the real-time clock (unscaled, unpaused) has advanced by `seconds`.
struct WaitRealSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    template <RoutinePromise P>
    void await_suspend(std::coroutine_handle<P> h) {
        start(h.promise().root, h);
    }
    void await_resume() const noexcept {}
    void start(detail::RoutineState* root, std::coroutine_handle<> h) const;
};
inline WaitRealSeconds waitRealSeconds(double seconds) { return {seconds}; }

// An HTTP request in flight. The request is sent when this object is made; awaiting it
// gives the response. Dropping it before completion cancels the request.
class HttpWait {
public:
    HttpWait(platform::HttpClient& client, platform::HttpRequest request);
    HttpWait(HttpWait&& other) noexcept;
    HttpWait& operator=(HttpWait&&) = delete;
    ~HttpWait();

    bool await_ready() const { return client_->finished(id_); }
    template <RoutinePromise P>
    void await_suspend(std::coroutine_handle<P> h) {
        h.promise().root->request = id_;
        detail::suspendOn(h.promise().root, h, WaitKind::Http);
    }
    platform::HttpResponse await_resume();

private:
    platform::HttpClient* client_;
    platform::RequestId id_ = 0;
    bool taken_ = false;
};

// A started top-level routine. Awaiting it waits until it has ended (returned or stopped).
class RoutineHandle {
public:
    RoutineHandle() = default;
    RoutineHandle(RoutineScheduler* scheduler, std::uint64_t id) : scheduler_(scheduler), id_(id) {}
    bool running() const;
    std::uint64_t id() const { return id_; }

    bool await_ready() const { return !running(); }
    template <RoutinePromise P>
    void await_suspend(std::coroutine_handle<P> h) {
        h.promise().root->awaited = id_;
        detail::suspendOn(h.promise().root, h, WaitKind::Routine);
    }
    void await_resume() const noexcept {}

private:
    RoutineScheduler* scheduler_ = nullptr;
    std::uint64_t id_ = 0;
};

class RoutineScheduler {
public:
    RoutineScheduler(const Clock& clock, platform::HttpClient& http);
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Starts a routine on `host` and runs it at once up to its first wait.
    template <class T>
    RoutineHandle start(Component& host, Task<T> task) {
        auto handle = task.release();
        detail::RoutineState& state = add(host, handle, &handle.promise());
        return run(state);
    }

    // Resumes every routine whose wait is over, in start order. Called once per frame.
    void resumeAll();
    // Marks every routine hosted by a component of `object` (not its children) stopped.
    void stopHostedBy(const Object& object);
    void stopAll();
    // Destroys the frames of ended and stopped routines.
    void sweep();

    bool running(std::uint64_t id) const;
    std::size_t count() const;
    const Clock& clock() const { return clock_; }
    platform::HttpClient& http() const { return http_; }

private:
    detail::RoutineState& add(Component& host, std::coroutine_handle<> top, detail::PromiseBase* promise);
    RoutineHandle run(detail::RoutineState& state);
    bool ready(const detail::RoutineState& state) const;
    bool hostAlive(const detail::RoutineState& state) const;
    void resume(detail::RoutineState& state);

    const Clock& clock_;
    platform::HttpClient& http_;
    std::vector<std::unique_ptr<detail::RoutineState>> states_;
    std::uint64_t nextId_ = 1;
};

}  // namespace engine
