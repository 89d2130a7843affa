#pragma once
// Where the server keeps every ad report: one interface, two stores (an SQLite file, the
// default, or a PostgreSQL database). Values are stored as text, always through bound
// parameters. A report counts as stored only once its row is committed: submit() hands a
// report to the store's one writer thread, which commits every report waiting at that
// moment in one transaction, so that many clients share one sync.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace adserver {

struct AdReport {
    std::string appId;
    std::string adSource;
    std::string adType;
    std::string adAction;
    std::string adId;
    std::string adMessage;
};

// One stored row: the report as received, with its row id and arrival time.
struct StoredReport {
    long long id = 0;
    std::string received;  // UTC, "2026-12-23T02:23:11.123Z"
    AdReport report;
};

class ReportStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The database cannot be reached for now; the store reconnects by itself.
class StoreUnavailable : public ReportStoreError {
public:
    using ReportStoreError::ReportStoreError;
};

// What became of one submitted report.
struct StoreResult {
    long long id = 0;
    std::string error;         // empty when the row is committed
    bool unavailable = false;  // the database could not be reached
};

class ReportStore {
public:
    using Done = std::function<void(const StoreResult&)>;
    // Told of every commit: how long it took and how many rows it stored.
    using CommitObserver = std::function<void(std::chrono::duration<double> took, std::size_t rows)>;

    // Most reports one transaction takes; more wait for the next.
    static constexpr std::size_t kMaxBatch = 256;

    virtual ~ReportStore() = default;
    ReportStore(const ReportStore&) = delete;
    ReportStore& operator=(const ReportStore&) = delete;

    // Queues the report; `done` runs on the writer thread once the row is committed (or
    // could not be). Reports queued before the store closes are all answered.
    void submit(const AdReport& report, Done done);
    // Stores the report and returns the new row's id once the row is durable. Throws
    // StoreUnavailable or ReportStoreError when it is not stored.
    long long add(const AdReport& report);
    // Set before the first report.
    void observeCommits(CommitObserver observer) { observer_ = std::move(observer); }

    // Every stored row, oldest first. Throws ReportStoreError.
    virtual std::vector<StoredReport> all() = 0;
    // Empty when the database answered at the last commit or check (at most a second or
    // so ago), else why not. Answers at once, whatever the database does.
    virtual std::string health() = 0;
    // The file or the address of the database, with any password masked.
    virtual std::string location() const = 0;

protected:
    // A report waiting for its commit.
    struct Pending {
        AdReport report;
        std::string received;
        Done done;
    };

    ReportStore() = default;
    // Derived stores start the writer once they are ready to commit, and stop it (which
    // answers every report still queued) before their connection closes.
    void startWriter();
    void stopWriter();
    // Stores the whole batch in one transaction, or none of it; fills one result per report.
    virtual void commitBatch(const std::vector<Pending>& batch, std::vector<StoreResult>& results) = 0;
    // Runs on the writer thread after kIdleTick without reports (a store checks its
    // database or reconnects there, off the request threads).
    virtual void idle() {}
    static constexpr std::chrono::milliseconds kIdleTick{1000};

private:
    std::mutex queueMutex_;
    std::condition_variable queued_;
    std::deque<Pending> queue_;
    bool closing_ = false;
    std::thread writer_;
    CommitObserver observer_;

    void writeBatches();
};

// "postgresql://..." or "postgres://..." (a libpq connection URI) opens PostgreSQL;
// anything else is the path of an SQLite file. Throws ReportStoreError.
std::unique_ptr<ReportStore> openReportStore(const std::string& location);
bool isPostgresLocation(const std::string& location);

// The rows of a report store written by a server that may have stopped since.
// Throws ReportStoreError when the store is missing or holds no report table.
std::vector<StoredReport> readReports(const std::string& location);

// A store location fit for logs and errors: the password of a URI replaced by "***".
std::string maskedLocation(const std::string& location);

// Current UTC time as "2026-12-23T02:23:11.123Z".
std::string utcTimestamp();

}  // namespace adserver
