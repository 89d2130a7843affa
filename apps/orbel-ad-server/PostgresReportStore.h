#pragma once
// The report store for deployments: a PostgreSQL database reached through libpq, shared by
// any number of server instances. The writer thread commits each batch as one multi-row
// INSERT (one transaction, synchronous_commit as the database sets it). When the database
// goes away, reports are refused as unavailable and the store reconnects by itself with a
// growing back-off (checked by the writer thread when reports come and while it is idle);
// a report counts as stored only when its commit has answered.
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "apps/orbel-ad-server/ReportStore.h"

struct pg_conn;

namespace adserver {

class PostgresReportStore : public ReportStore {
public:
    // `uri`: a libpq connection URI ("postgresql://USER@HOST:PORT/DBNAME"); the password
    // comes from the URI, PGPASSFILE or the environment as libpq reads them. Connects and
    // creates the tables when missing. Throws ReportStoreError (with the password masked).
    explicit PostgresReportStore(std::string uri);
    ~PostgresReportStore() override;

    std::vector<StoredReport> all() override;
    std::string health() override;
    std::string location() const override { return maskedLocation(uri_); }

private:
    using Clock = std::chrono::steady_clock;

    std::string uri_;
    std::mutex connectionMutex_;  // everything below
    pg_conn* connection_ = nullptr;
    std::string downReason_;  // why the database cannot be reached; empty while it can
    // A copy of downReason_ for health(), which must not wait for a commit in flight.
    mutable std::mutex healthMutex_;
    std::string healthReason_;
    Clock::time_point nextAttempt_{};
    std::chrono::milliseconds backOff_;

    void commitBatch(const std::vector<Pending>& batch, std::vector<StoreResult>& results) override;
    // Reconnects when the database was gone, else checks that it still answers.
    void idle() override;
    void setDownReason(std::string reason);
    // True when connected, reconnecting first once the back-off has passed.
    bool ensureConnected();
    // Connects and prepares the tables; the error, or empty.
    std::string connect();
    void markDown(const std::string& reason);
    void disconnect();
};

// The rows of a PostgreSQL report database. Throws ReportStoreError.
std::vector<StoredReport> readPostgresReports(const std::string& uri);

}  // namespace adserver
