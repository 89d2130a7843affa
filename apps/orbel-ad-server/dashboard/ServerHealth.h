#pragma once
// Counters of the server's own health for the dashboard: requests per second, refusals by
// reason, and how long a report takes to become durable. Updated by the request threads.
#include <array>
#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>

namespace adserver {

class ServerHealth {
public:
    using Clock = std::chrono::steady_clock;
    // Distinct refusal reasons kept; later new ones are counted under kOtherReasons.
    static constexpr std::size_t kMaxReasons = 64;
    static constexpr const char* kOtherReasons = "other reasons";
    // The request rate is the average over this many whole seconds.
    static constexpr std::size_t kRateSeconds = 60;

    struct Snapshot {
        long long requests = 0;
        double requestsPerSecond = 0;
        std::map<std::string, long long> refusals;  // "413 request body too large" -> count
        long long commits = 0;
        double commitMeanMs = 0;
        double commitMaxMs = 0;
        double commitLastMs = 0;
    };

    void countRequest(Clock::time_point now = Clock::now());
    void countRefusal(int status, const std::string& reason);
    void countCommit(std::chrono::duration<double> took);
    Snapshot snapshot(Clock::time_point now = Clock::now()) const;

private:
    mutable std::mutex mutex_;
    long long requests_ = 0;
    // Requests in each of the last seconds (the current one too), by second number modulo.
    std::array<long long, kRateSeconds + 1> perSecond_{};
    std::array<long long, kRateSeconds + 1> secondOf_{};
    std::map<std::string, long long> refusals_;
    long long commits_ = 0;
    double commitTotalMs_ = 0;
    double commitMaxMs_ = 0;
    double commitLastMs_ = 0;
};

}  // namespace adserver
