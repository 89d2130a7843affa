/*
 * Writes batches of reports to an SQLite file, one transaction per batch, and reads them back. The
 * constructor prepares the tables, the schema version and the insert statement before it starts
 * the writer; the destructor stops the writer before it closes the connection. commitBatch(),
 * all() and health() share that connection under dbMutex_. readSqliteReports() opens a read-only
 * connection of its own and needs no store object.
 */
#include "apps/orbel-ad-server/SqliteReportStore.h"

#include <sqlite3.h>

#include "apps/orbel-ad-server/StoreSchema.h"

namespace adserver {
namespace {

// Runs at every opening, so each statement must leave existing tables alone. AUTOINCREMENT keeps
// the id of a deleted row from being given out again.
constexpr const char* kSqliteSchema =
    "CREATE TABLE IF NOT EXISTS reports ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " received TEXT NOT NULL,"  // UTC, ISO 8601 with milliseconds
    " APP_ID TEXT NOT NULL,"
    " AD_SOURCE TEXT NOT NULL,"
    " AD_TYPE TEXT NOT NULL,"
    " AD_ACTION TEXT NOT NULL,"
    " AD_ID TEXT NOT NULL,"
    " AD_MESSAGE TEXT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS reports_received ON reports (received);"
    "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL);";

// The column order must match the values array in insert().
constexpr const char* kInsert =
    "INSERT INTO reports (received, APP_ID, AD_SOURCE, AD_TYPE, AD_ACTION, AD_ID, AD_MESSAGE)"
    " VALUES (?, ?, ?, ?, ?, ?, ?)";

// Another process (a developer's sqlite3 shell) may hold the file for a moment.
constexpr int kBusyTimeoutMs = 2000;

std::string columnText(sqlite3_stmt* statement, int column) {
    // The text is fetched before its size, because the fetch may convert the value and so change
    // its byte count. A NULL column becomes an empty string.
    const unsigned char* text = sqlite3_column_text(statement, column);
    const int size = sqlite3_column_bytes(statement, column);
    return text == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(text), size);
}

std::vector<StoredReport> selectAll(sqlite3* db, const std::filesystem::path& path) {
    sqlite3_stmt* select = nullptr;
    if (sqlite3_prepare_v2(db, kSelectAllReports, -1, &select, nullptr) != SQLITE_OK) {
        throw ReportStoreError(path.string() + ": " + sqlite3_errmsg(db));
    }
    std::vector<StoredReport> rows;
    int status = SQLITE_ROW;
    while ((status = sqlite3_step(select)) == SQLITE_ROW) {
        StoredReport row;
        row.id = sqlite3_column_int64(select, 0);
        row.received = columnText(select, 1);
        row.report = {columnText(select, 2), columnText(select, 3), columnText(select, 4),
                      columnText(select, 5), columnText(select, 6), columnText(select, 7)};
        rows.push_back(std::move(row));
    }
    // Copied before the finalize, since a later call on the connection may replace the message.
    const std::string message = sqlite3_errmsg(db);
    sqlite3_finalize(select);
    if (status != SQLITE_DONE) throw ReportStoreError(path.string() + ": " + message);
    return rows;
}

// One integer the query yields, or -1 when it yields no row.
long long queryInteger(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    long long value = -1;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW) {
        // max() over an empty table still yields a row, holding NULL, which reads as 0. A new
        // database therefore gives 0, not -1.
        value = sqlite3_column_int64(statement, 0);
    }
    sqlite3_finalize(statement);
    return value;
}

}  // namespace

std::vector<StoredReport> readSqliteReports(const std::filesystem::path& path) {
    sqlite3* db = nullptr;
    // Without the create flag a missing file is an error instead of a new empty database.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        const std::string message = db != nullptr ? sqlite3_errmsg(db) : "out of memory";
        // A failed open can still leave a handle that has to be closed.
        sqlite3_close(db);
        throw ReportStoreError(path.string() + ": " + message);
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    try {
        std::vector<StoredReport> rows = selectAll(db, path);
        sqlite3_close(db);
        return rows;
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
}

SqliteReportStore::SqliteReportStore(const std::filesystem::path& path) : path_(path) {
    std::error_code error;
    // A folder that cannot be created shows up as a failure of the open below.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), error);
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        const std::string message = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
        close();
        throw ReportStoreError(path_.string() + ": " + message);
    }
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    // WAL: a commit is one append and one sync of the log. FULL: that sync happens before
    // the commit returns, so a stored report survives a power cut.
    if (sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db_, kSqliteSchema, nullptr, nullptr, nullptr) != SQLITE_OK) {
        const std::string message = sqlite3_errmsg(db_);
        // Closing drops the open transaction, so a failed set-up leaves the tables as they were.
        close();
        throw ReportStoreError(path_.string() + ": " + message);
    }
    // Read inside the BEGIN IMMEDIATE transaction, so no other process can record a version
    // between this check and the insert below.
    const long long version = queryInteger(db_, "SELECT max(version) FROM schema_version");
    const std::string versionError = schemaVersionError(version);
    if (!versionError.empty()) {
        close();
        throw ReportStoreError(path_.string() + ": " + versionError);
    }
    const std::string record = recordSchemaVersion();
    if (sqlite3_exec(db_, record.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db_, kInsert, -1, &insert_, nullptr) != SQLITE_OK) {
        const std::string message = sqlite3_errmsg(db_);
        close();
        throw ReportStoreError(path_.string() + ": " + message);
    }
    // Comes last, when the connection and the insert statement are ready for the writer.
    startWriter();
}

SqliteReportStore::~SqliteReportStore() {
    stopWriter();
    close();
}

void SqliteReportStore::close() {
    // The statement goes first, because sqlite3_close refuses a connection that still has one.
    // Both calls accept null, so this also serves a constructor that failed halfway.
    sqlite3_finalize(insert_);
    insert_ = nullptr;
    sqlite3_close(db_);
    db_ = nullptr;
}

std::string SqliteReportStore::message(const std::string& what) const {
    return path_.string() + ": " + what + ": " + sqlite3_errmsg(db_);
}

// Stores the whole batch or none of it. results must hold an entry for each batch element, as ids
// are written by index.
void SqliteReportStore::commitBatch(const std::vector<Pending>& batch, std::vector<StoreResult>& results) {
    std::lock_guard lock(dbMutex_);
    std::string error;
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        error = message("cannot begin storing reports");
    }
    for (std::size_t i = 0; i < batch.size() && error.empty(); ++i) error = insert(batch[i], results[i].id);
    if (error.empty() && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        error = message("cannot commit reports");
    }
    if (error.empty()) return;
    // SQLite ends the transaction itself on some errors, and BEGIN may have failed; autocommit
    // being off tells that one is still open.
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    // Overwrites ids already filled in too, because their rows were rolled back.
    for (StoreResult& result : results) result = {0, error, false};
}

std::string SqliteReportStore::insert(const Pending& pending, long long& id) {
    const AdReport& report = pending.report;
    const std::string* values[] = {&pending.received, &report.appId, &report.adSource, &report.adType,
                                   &report.adAction,  &report.adId,  &report.adMessage};
    // A statement that has been stepped must be reset before it accepts new bindings.
    sqlite3_reset(insert_);
    sqlite3_clear_bindings(insert_);
    int column = 1;
    for (const std::string* value : values) {
        if (sqlite3_bind_text(insert_, column++, value->data(), static_cast<int>(value->size()),
                              SQLITE_TRANSIENT) != SQLITE_OK) {
            return message("cannot bind a report field");
        }
    }
    if (sqlite3_step(insert_) != SQLITE_DONE) return message("cannot store a report");
    // Belongs to this insert because the caller holds dbMutex_, which keeps other users off the
    // connection.
    id = sqlite3_last_insert_rowid(db_);
    return {};
}

std::vector<StoredReport> SqliteReportStore::all() {
    std::lock_guard lock(dbMutex_);
    return selectAll(db_, path_);
}

std::string SqliteReportStore::health() {
    std::lock_guard lock(dbMutex_);
    // A count is 0 or more, so only a failed query gives a negative value.
    return queryInteger(db_, "SELECT count(*) FROM schema_version") >= 0 ? std::string() : message("cannot read");
}

}  // namespace adserver
