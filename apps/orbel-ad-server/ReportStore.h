#pragma once
// Keeps every ad report the server receives in an SQLite table. Values are stored as text,
// always through bound parameters. Safe to use from the request threads: add() returns
// once its row is on disk. The table is in WAL mode and one writer thread commits the
// reports waiting at that moment together, so that many clients share one sync.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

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

class ReportStore {
public:
    // The table the reports land in, created when missing.
    static constexpr const char* kSchema =
        "CREATE TABLE IF NOT EXISTS reports ("
        " id INTEGER PRIMARY KEY AUTOINCREMENT,"
        " received TEXT NOT NULL,"  // UTC, ISO 8601 with milliseconds
        " APP_ID TEXT NOT NULL,"
        " AD_SOURCE TEXT NOT NULL,"
        " AD_TYPE TEXT NOT NULL,"
        " AD_ACTION TEXT NOT NULL,"
        " AD_ID TEXT NOT NULL,"
        " AD_MESSAGE TEXT NOT NULL)";

    // Opens or creates the database file (and its folder). Throws ReportStoreError.
    explicit ReportStore(const std::filesystem::path& path);
    ~ReportStore();
    ReportStore(const ReportStore&) = delete;
    ReportStore& operator=(const ReportStore&) = delete;

    // Most reports one transaction takes; more wait for the next.
    static constexpr std::size_t kMaxBatch = 256;

    // Stores the report and returns the new row's id once the row is durable. Throws
    // ReportStoreError when the row cannot be written.
    long long add(const AdReport& report);
    // Every stored row, oldest first. Throws ReportStoreError.
    std::vector<StoredReport> all();

private:
    // One report waiting for its commit, owned by the add() call that waits for it.
    struct Pending {
        const AdReport& report;
        std::string received;
        long long id = 0;
        std::string error;  // why it was not stored; empty when it was
        bool done = false;
    };

    std::filesystem::path path_;
    std::mutex dbMutex_;  // the connection: the writer's transactions and all()
    sqlite3* db_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;

    std::mutex queueMutex_;
    std::condition_variable queued_;
    std::condition_variable committed_;
    std::deque<Pending*> queue_;
    bool closing_ = false;
    std::thread writer_;

    void writeBatches();
    // Stores the whole batch in one transaction, or none of it.
    void commit(const std::vector<Pending*>& batch);
    std::string insert(Pending& pending);
    std::string message(const std::string& what) const;
};

// The rows of a report database written by a server that may have stopped since.
// Throws ReportStoreError when the file is missing or holds no report table.
std::vector<StoredReport> readReports(const std::filesystem::path& path);

// Current UTC time as "2026-12-23T02:23:11.123Z".
std::string utcTimestamp();

}  // namespace adserver
