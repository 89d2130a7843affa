#pragma once
// The counters the server shows on /metrics, in the Prometheus text format. Any thread may
// count.
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace adserver {

class ServerMetrics {
public:
    void countAnswer(const std::string& route, int status);
    void countRefusal(const std::string& kind);
    void countCommit(std::chrono::duration<double> took, std::size_t rows);

    // Every metric, with the connections open now.
    std::string text(std::size_t openConnections) const;

private:
    // Upper bounds of the commit-time buckets, in seconds.
    static constexpr std::array<double, 10> kCommitBuckets = {0.0005, 0.001, 0.0025, 0.005, 0.01,
                                                              0.025,  0.05,  0.1,    0.25,  1.0};
    mutable std::mutex mutex_;
    std::map<std::pair<std::string, int>, std::uint64_t> answers_;
    std::map<std::string, std::uint64_t> refusals_;
    std::uint64_t reportsStored_ = 0;
    std::array<std::uint64_t, kCommitBuckets.size()> commitBuckets_{};
    std::uint64_t commits_ = 0;
    double commitSeconds_ = 0;
};

}  // namespace adserver
