/*
 * Sleeps until steady-clock deadlines, where FramePacer counts from its previous deadline, so
 * small oversleeps don't add up, and HeadlessPacer counts from the end of its last wait.
 */
#include "apps/common/FramePacing.h"

#include <thread>

namespace app {
namespace {

template <class Clock>
typename Clock::duration periodOf(double seconds) {
    return std::chrono::duration_cast<typename Clock::duration>(std::chrono::duration<double>(seconds));
}

}  // namespace

FramePacer::FramePacer(int framesPerSecond)
    : period_(framesPerSecond > 0 ? periodOf<Clock>(1.0 / framesPerSecond) : Clock::duration::zero()) {}

void FramePacer::wait() {
    if (period_ == Clock::duration::zero()) return;
    next_ += period_;
    const Clock::time_point now = Clock::now();
    // With a 20 ms period and the last deadline at 100, the next is 120; arriving at 130 moves it
    // to 130 without sleeping.
    if (next_ < now) {
        next_ = now;
    } else {
        std::this_thread::sleep_until(next_);
    }
}

HeadlessPacer::HeadlessPacer(Pace pace, double frameSeconds) : pace_(pace), period_(periodOf<Clock>(frameSeconds)) {}

void HeadlessPacer::wait(bool requestsInFlight) {
    if (pace_ == Pace::Real || (pace_ == Pace::Requests && requestsInFlight)) std::this_thread::sleep_until(last_ + period_);
    // Updated on unpaced frames too, so a request that starts later stretches only its own frames.
    last_ = Clock::now();
}

}  // namespace app
