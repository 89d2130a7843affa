#pragma once
// Runs a routine on a host and keeps the value it ends with, so that a caller can start a
// download, wait for it and then read what it gave:
//
//   CoroutineWithData<std::string> answer(host, DownloadString(...));  // request sent now
//   co_await answer.coroutine();
//   if (answer.result()) ... *answer.result() ...
//
// The wrapper routine starts at construction and runs up to its first wait before the
// constructor returns. `result()` stays nothing until the routine has returned; it stays
// nothing for good when the routine is stopped first (its host deactivated or destroyed)
// or fails. The routine writes into shared state, so the object may be moved or dropped
// while it runs.
#include <memory>
#include <optional>
#include <utility>

#include "engine/scene/Component.h"
#include "engine/Engine.h"
#include "engine/time/Routine.h"

namespace orbel {

template <class T>
class CoroutineWithData {
public:
    CoroutineWithData(engine::Component& owner, engine::Task<T> target)
        : state_(std::make_shared<std::optional<T>>()),
          coroutine_(owner.engine().startRoutine(owner, Run(state_, std::move(target)))) {}

    // The wrapper routine: awaiting it waits until the wrapped routine has ended.
    engine::RoutineHandle coroutine() const { return coroutine_; }
    // The wrapped routine's final value, or nothing (still running, stopped or failed).
    const std::optional<T>& result() const { return *state_; }
    // Moves the final value out (a picture's bytes are not copied); result() is nothing after.
    std::optional<T> takeResult() { return std::exchange(*state_, std::nullopt); }

private:
    static engine::Task<void> Run(std::shared_ptr<std::optional<T>> state, engine::Task<T> target) {
        state->emplace(co_await std::move(target));
    }

    std::shared_ptr<std::optional<T>> state_;
    engine::RoutineHandle coroutine_;
};

}  // namespace orbel
