#include "apps/orbel-ad-server/ReportStore.h"

#include <cstdio>
#include <ctime>
#include <future>
#include <regex>

#include "apps/orbel-ad-server/PostgresReportStore.h"
#include "apps/orbel-ad-server/SqliteReportStore.h"

namespace adserver {

void ReportStore::submit(const AdReport& report, Done done) {
    {
        std::lock_guard lock(queueMutex_);
        queue_.push_back({report, utcTimestamp(), std::move(done)});
    }
    queued_.notify_one();
}

long long ReportStore::add(const AdReport& report) {
    std::promise<StoreResult> promise;
    std::future<StoreResult> future = promise.get_future();
    submit(report, [&promise](const StoreResult& result) { promise.set_value(result); });
    const StoreResult result = future.get();
    if (result.unavailable) throw StoreUnavailable(result.error);
    if (!result.error.empty()) throw ReportStoreError(result.error);
    return result.id;
}

void ReportStore::startWriter() {
    writer_ = std::thread([this] { writeBatches(); });
}

void ReportStore::stopWriter() {
    if (!writer_.joinable()) return;
    {
        std::lock_guard lock(queueMutex_);
        closing_ = true;
    }
    queued_.notify_all();
    writer_.join();
}

void ReportStore::writeBatches() {
    for (;;) {
        std::vector<Pending> batch;
        {
            std::unique_lock lock(queueMutex_);
            if (!queued_.wait_for(lock, kIdleTick, [this] { return closing_ || !queue_.empty(); })) {
                lock.unlock();
                idle();
                continue;
            }
            if (queue_.empty()) return;  // closing, nothing left to store
            while (!queue_.empty() && batch.size() < kMaxBatch) {
                batch.push_back(std::move(queue_.front()));
                queue_.pop_front();
            }
        }
        std::vector<StoreResult> results(batch.size());
        const auto began = std::chrono::steady_clock::now();
        commitBatch(batch, results);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - began;
        if (observer_ && results.front().error.empty()) observer_(took, batch.size());
        for (std::size_t i = 0; i < batch.size(); ++i) batch[i].done(results[i]);
    }
}

bool isPostgresLocation(const std::string& location) {
    return location.rfind("postgresql://", 0) == 0 || location.rfind("postgres://", 0) == 0;
}

std::unique_ptr<ReportStore> openReportStore(const std::string& location) {
    if (isPostgresLocation(location)) return std::make_unique<PostgresReportStore>(location);
    return std::make_unique<SqliteReportStore>(location);
}

std::vector<StoredReport> readReports(const std::string& location) {
    if (isPostgresLocation(location)) return readPostgresReports(location);
    return readSqliteReports(location);
}

std::string maskedLocation(const std::string& location) {
    // scheme://user:PASSWORD@host..., and a password=... parameter anywhere.
    static const std::regex userInfo(R"(^([a-zA-Z][a-zA-Z0-9+.-]*://[^:/@?#]*):[^@/?#]*@)");
    static const std::regex parameter(R"(([?&]password=)[^&#]*)");
    std::string masked = std::regex_replace(location, userInfo, "$1:***@");
    return std::regex_replace(masked, parameter, "$1***");
}

std::string utcTimestamp() {
    const auto now = std::chrono::system_clock::now();
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
    return text;
}

}  // namespace adserver
