/*
 * Keeps request, refusal and commit figures in memory, all under one mutex, so that a snapshot is
 * a consistent copy. The request rate comes from a ring of one-second slots: countRequest claims a
 * slot for its second, and snapshot adds up the slots that are recent enough.
 */
#include "apps/orbel-ad-server/dashboard/ServerHealth.h"

#include <algorithm>

namespace adserver {
namespace {

long long secondNumber(ServerHealth::Clock::time_point time) {
    return std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
}

}  // namespace

void ServerHealth::countRequest(Clock::time_point now) {
    const long long second = secondNumber(now);
    // The extra slot gives the current second a place beside the kRateSeconds full ones. With
    // kRateSeconds at 10, second 25 falls in slot 3, last used by second 14.
    const std::size_t slot = static_cast<std::size_t>(second % static_cast<long long>(kRateSeconds + 1));
    std::lock_guard lock(mutex_);
    ++requests_;
    // A slot still holding an older second starts again from zero.
    if (secondOf_[slot] != second) {
        secondOf_[slot] = second;
        perSecond_[slot] = 0;
    }
    ++perSecond_[slot];
}

void ServerHealth::countRefusal(int status, const std::string& reason) {
    std::string key = std::to_string(status);
    if (!reason.empty()) key += " " + reason.substr(0, reason.find('\n'));
    std::lock_guard lock(mutex_);
    // Once the map is full, known keys go on counting and new ones share kOtherReasons, so it
    // grows by at most that one entry.
    if (refusals_.size() >= kMaxReasons && refusals_.count(key) == 0) key = kOtherReasons;
    ++refusals_[key];
}

void ServerHealth::countCommit(std::chrono::duration<double> took) {
    const double ms = took.count() * 1000.0;
    std::lock_guard lock(mutex_);
    ++commits_;
    commitTotalMs_ += ms;
    commitMaxMs_ = std::max(commitMaxMs_, ms);
    commitLastMs_ = ms;
}

ServerHealth::Snapshot ServerHealth::snapshot(Clock::time_point now) const {
    const long long second = secondNumber(now);
    std::lock_guard lock(mutex_);
    Snapshot snapshot;
    snapshot.requests = requests_;
    long long recent = 0;
    for (std::size_t slot = 0; slot <= kRateSeconds; ++slot) {
        // The current second is still filling; the kRateSeconds before it count.
        const long long age = second - secondOf_[slot];
        if (age >= 1 && age <= static_cast<long long>(kRateSeconds)) recent += perSecond_[slot];
    }
    // The divisor is the full window even just after the start, so the rate reads low until
    // kRateSeconds have passed.
    snapshot.requestsPerSecond = static_cast<double>(recent) / static_cast<double>(kRateSeconds);
    snapshot.refusals = refusals_;
    snapshot.commits = commits_;
    snapshot.commitMeanMs = commits_ == 0 ? 0 : commitTotalMs_ / static_cast<double>(commits_);
    snapshot.commitMaxMs = commitMaxMs_;
    snapshot.commitLastMs = commitLastMs_;
    return snapshot;
}

}  // namespace adserver
