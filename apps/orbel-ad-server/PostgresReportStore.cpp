#include "apps/orbel-ad-server/PostgresReportStore.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include <libpq-fe.h>

#include "apps/orbel-ad-server/StoreSchema.h"
#include "platform/Log.h"

namespace adserver {
namespace {

// Every instance creates the tables under this lock, so that two starting at once do not
// race on CREATE ... IF NOT EXISTS.
constexpr const char* kSchema =
    "BEGIN;"
    "SELECT pg_advisory_xact_lock(8642);"
    "CREATE TABLE IF NOT EXISTS reports ("
    " id BIGSERIAL PRIMARY KEY,"
    " received TEXT NOT NULL,"
    " APP_ID TEXT NOT NULL,"
    " AD_SOURCE TEXT NOT NULL,"
    " AD_TYPE TEXT NOT NULL,"
    " AD_ACTION TEXT NOT NULL,"
    " AD_ID TEXT NOT NULL,"
    " AD_MESSAGE TEXT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS reports_received ON reports (received);"
    "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL);"
    "COMMIT;";

constexpr int kColumns = 7;
constexpr std::chrono::milliseconds kFirstBackOff{100};
constexpr std::chrono::milliseconds kLongestBackOff{5000};

struct ResultDeleter {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// libpq's message on one line: its lines joined by spaces, indentation dropped.
std::string errorText(pg_conn* connection) {
    const std::string message = connection != nullptr ? PQerrorMessage(connection) : "out of memory";
    std::string text;
    bool space = false;
    for (const char c : message) {
        if (c == '\n' || c == '\t' || c == ' ') {
            space = !text.empty();
            continue;
        }
        if (space) text += ' ';
        space = false;
        text += c;
    }
    return text;
}

bool succeeded(const Result& result) {
    const ExecStatusType status = PQresultStatus(result.get());
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

// A connection with a bounded connect time (unless the URI sets its own) and UTF-8 text.
pg_conn* openConnection(const std::string& uri) {
    // Values the URI sets come later and win. A write to a database cut off by the network
    // fails after tcp_user_timeout rather than the system's minutes.
    const char* keys[] = {"connect_timeout", "tcp_user_timeout", "dbname", nullptr};
    const char* values[] = {"5", "10000", uri.c_str(), nullptr};
    pg_conn* connection = PQconnectdbParams(keys, values, 1);
    if (connection != nullptr && PQstatus(connection) == CONNECTION_OK) PQsetClientEncoding(connection, "UTF8");
    return connection;
}

// "INSERT ... VALUES ($1, ..., $7), ($8, ...) RETURNING id" for `rows` rows.
std::string insertStatement(std::size_t rows) {
    std::string sql = "INSERT INTO reports (received, APP_ID, AD_SOURCE, AD_TYPE, AD_ACTION, AD_ID, AD_MESSAGE) VALUES ";
    int parameter = 1;
    for (std::size_t row = 0; row < rows; ++row) {
        sql += row == 0 ? "(" : ", (";
        for (int column = 0; column < kColumns; ++column) {
            sql += (column == 0 ? "$" : ", $") + std::to_string(parameter++);
        }
        sql += ")";
    }
    return sql + " RETURNING id";
}

std::vector<StoredReport> selectAll(pg_conn* connection, const std::string& where) {
    const Result result(PQexec(connection, kSelectAllReports));
    if (!succeeded(result)) throw ReportStoreError(where + ": " + errorText(connection));
    std::vector<StoredReport> rows;
    const int count = PQntuples(result.get());
    rows.reserve(static_cast<std::size_t>(count));
    for (int row = 0; row < count; ++row) {
        auto text = [&](int column) { return std::string(PQgetvalue(result.get(), row, column)); };
        rows.push_back({std::atoll(PQgetvalue(result.get(), row, 0)), text(1),
                        {text(2), text(3), text(4), text(5), text(6), text(7)}});
    }
    return rows;
}

}  // namespace

std::vector<StoredReport> readPostgresReports(const std::string& uri) {
    pg_conn* connection = openConnection(uri);
    const std::string where = maskedLocation(uri);
    if (PQstatus(connection) != CONNECTION_OK) {
        const std::string error = errorText(connection);
        PQfinish(connection);
        throw ReportStoreError(where + ": " + error);
    }
    try {
        std::vector<StoredReport> rows = selectAll(connection, where);
        PQfinish(connection);
        return rows;
    } catch (...) {
        PQfinish(connection);
        throw;
    }
}

PostgresReportStore::PostgresReportStore(std::string uri) : uri_(std::move(uri)), backOff_(kFirstBackOff) {
    const std::string error = connect();
    if (!error.empty()) {
        disconnect();
        throw ReportStoreError(location() + ": " + error);
    }
    startWriter();
}

PostgresReportStore::~PostgresReportStore() {
    stopWriter();
    disconnect();
}

void PostgresReportStore::disconnect() {
    PQfinish(connection_);
    connection_ = nullptr;
}

std::string PostgresReportStore::connect() {
    disconnect();
    connection_ = openConnection(uri_);
    if (PQstatus(connection_) != CONNECTION_OK) return errorText(connection_);
    Result schema(PQexec(connection_, kSchema));
    if (!succeeded(schema)) {
        const std::string error = errorText(connection_);
        Result rollback(PQexec(connection_, "ROLLBACK"));
        return error;
    }
    const Result version(PQexec(connection_, "SELECT coalesce(max(version), 0) FROM schema_version"));
    if (!succeeded(version) || PQntuples(version.get()) != 1) return errorText(connection_);
    const std::string versionError = schemaVersionError(std::atoll(PQgetvalue(version.get(), 0, 0)));
    if (!versionError.empty()) return versionError;
    const std::string record = recordSchemaVersion();
    const Result recorded(PQexec(connection_, ("BEGIN; SELECT pg_advisory_xact_lock(8642); " + record + "; COMMIT").c_str()));
    if (!succeeded(recorded)) return errorText(connection_);
    return {};
}

void PostgresReportStore::markDown(const std::string& reason) {
    if (downReason_.empty()) {
        platform::Log::error("server", "report store " + location() + " unavailable: " + reason);
    }
    setDownReason(reason.empty() ? "the database does not answer" : reason);
    nextAttempt_ = Clock::now() + backOff_;
    backOff_ = std::min(backOff_ * 2, kLongestBackOff);
}

bool PostgresReportStore::ensureConnected() {
    if (downReason_.empty() && PQstatus(connection_) == CONNECTION_OK) return true;
    if (!downReason_.empty() && Clock::now() < nextAttempt_) return false;
    const std::string error = connect();
    if (!error.empty()) {
        markDown(error);
        return false;
    }
    if (!downReason_.empty()) platform::Log::info("server", "report store " + location() + " available again");
    setDownReason({});
    backOff_ = kFirstBackOff;
    return true;
}

void PostgresReportStore::commitBatch(const std::vector<Pending>& batch, std::vector<StoreResult>& results) {
    std::lock_guard lock(connectionMutex_);
    if (!ensureConnected()) {
        for (StoreResult& result : results) result = {0, "report store unavailable: " + downReason_, true};
        return;
    }
    std::vector<const char*> values;
    values.reserve(batch.size() * kColumns);
    for (const Pending& pending : batch) {
        const AdReport& r = pending.report;
        for (const std::string* value : {&pending.received, &r.appId, &r.adSource, &r.adType, &r.adAction, &r.adId,
                                         &r.adMessage}) {
            values.push_back(value->c_str());
        }
    }
    const std::string sql = insertStatement(batch.size());
    const Result inserted(PQexecParams(connection_, sql.c_str(), static_cast<int>(values.size()), nullptr,
                                       values.data(), nullptr, nullptr, 0));
    if (succeeded(inserted) && PQntuples(inserted.get()) == static_cast<int>(batch.size())) {
        for (std::size_t i = 0; i < batch.size(); ++i) {
            results[i].id = std::atoll(PQgetvalue(inserted.get(), static_cast<int>(i), 0));
        }
        return;
    }
    const std::string error = errorText(connection_);
    // A lost connection leaves the commit's fate unknown: the reports are refused (their
    // clients send them again), never acknowledged.
    const bool lost = PQstatus(connection_) != CONNECTION_OK;
    if (lost) markDown(error);
    for (StoreResult& result : results) {
        result = {0, (lost ? "report store unavailable: " : location() + ": cannot store reports: ") + error, lost};
    }
}

std::vector<StoredReport> PostgresReportStore::all() {
    std::lock_guard lock(connectionMutex_);
    if (!ensureConnected()) throw StoreUnavailable("report store unavailable: " + downReason_);
    try {
        return selectAll(connection_, location());
    } catch (const ReportStoreError&) {
        if (PQstatus(connection_) != CONNECTION_OK) markDown(errorText(connection_));
        throw;
    }
}

void PostgresReportStore::setDownReason(std::string reason) {
    downReason_ = reason;
    std::lock_guard lock(healthMutex_);
    healthReason_ = std::move(reason);
}

void PostgresReportStore::idle() {
    std::lock_guard lock(connectionMutex_);
    if (!ensureConnected()) return;
    const Result ping(PQexec(connection_, "SELECT 1"));
    if (!succeeded(ping) && PQstatus(connection_) != CONNECTION_OK) markDown(errorText(connection_));
}

std::string PostgresReportStore::health() {
    std::lock_guard lock(healthMutex_);
    return healthReason_.empty() ? std::string() : "report store unavailable: " + healthReason_;
}

}  // namespace adserver
