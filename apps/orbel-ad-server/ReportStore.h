#pragma once
// Keeps every ad report the server receives in an SQLite table. Values are stored as the
// client sent them (text), always through bound parameters. Safe to use from the request
// threads: one connection, one lock.
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string>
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

    // Returns the new row's id. Throws ReportStoreError when the row cannot be written.
    long long add(const AdReport& report);
    // Every stored row, oldest first. Throws ReportStoreError.
    std::vector<StoredReport> all();

private:
    std::filesystem::path path_;
    std::mutex mutex_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;

    [[noreturn]] void fail(const std::string& what) const;
};

// The rows of a report database written by a server that may have stopped since.
// Throws ReportStoreError when the file is missing or holds no report table.
std::vector<StoredReport> readReports(const std::filesystem::path& path);

// Current UTC time as "2026-12-23T02:23:11.123Z".
std::string utcTimestamp();

}  // namespace adserver
