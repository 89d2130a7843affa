#pragma once
// The default report store: one SQLite file in WAL mode with synchronous commits, so a
// stored report survives a power cut and any SQLite client can read the table meanwhile.
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "apps/orbel-ad-server/ReportStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace adserver {

class SqliteReportStore : public ReportStore {
public:
    // Opens or creates the database file (and its folder). Throws ReportStoreError.
    explicit SqliteReportStore(const std::filesystem::path& path);
    ~SqliteReportStore() override;

    std::vector<StoredReport> all() override;
    std::string health() override;
    std::string location() const override { return path_.string(); }

private:
    std::filesystem::path path_;
    std::mutex dbMutex_;  // the connection: the writer's transactions and the readers
    sqlite3* db_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;

    void commitBatch(const std::vector<Pending>& batch, std::vector<StoreResult>& results) override;
    std::string insert(const Pending& pending, long long& id);
    std::string message(const std::string& what) const;
    void close();
};

// The rows of an SQLite report file. Throws ReportStoreError when the file is missing or
// holds no report table.
std::vector<StoredReport> readSqliteReports(const std::filesystem::path& path);

}  // namespace adserver
