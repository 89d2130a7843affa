#pragma once
// An ordered list of callbacks of one signature, called in the order they were added.
// A callback may add callbacks (they are called from the next call on) or clear the list
// (the rest of the current call is skipped) while it runs. Copying the list copies
// the callables, so a template's copies do not share state.
#include <deque>
#include <functional>
#include <utility>

namespace ui {

template <class... Args>
class Callbacks {
public:
    using Callback = std::function<void(Args...)>;

    void add(Callback callback) { list_.push_back(std::move(callback)); }
    void clear() {
        if (calling_) {
            clearPending_ = true;
        } else {
            list_.clear();
        }
    }
    std::size_t size() const { return list_.size(); }

    void call(Args... args) {
        // A deque keeps existing elements in place when one is added during the call.
        const std::size_t count = list_.size();
        calling_ = true;
        for (std::size_t i = 0; i < count && !clearPending_; ++i) {
            if (list_[i]) list_[i](args...);
        }
        calling_ = false;
        if (clearPending_) {
            clearPending_ = false;
            list_.clear();
        }
    }

private:
    std::deque<Callback> list_;
    bool calling_ = false;
    bool clearPending_ = false;
};

}  // namespace ui
