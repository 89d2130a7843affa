#pragma once
// An event as an ordered list of callbacks: raising it calls every callback in the order
// they were added; raising one with no callback does nothing. Callbacks added while the
// event is being raised are called from the next raise on.
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace orbel {

template <class... Args>
class AdEvent {
public:
    using Callback = std::function<void(Args...)>;

    void add(Callback callback) { callbacks_.push_back(std::move(callback)); }
    AdEvent& operator+=(Callback callback) {
        add(std::move(callback));
        return *this;
    }

    bool hasSubscribers() const { return !callbacks_.empty(); }
    std::size_t size() const { return callbacks_.size(); }

    void raise(Args... args) const {
        if (callbacks_.empty()) return;
        const std::vector<Callback> snapshot = callbacks_;
        for (const Callback& callback : snapshot) callback(args...);
    }

private:
    std::vector<Callback> callbacks_;
};

}  // namespace orbel
