#include "apps/orbel-ad-server/ReportStore.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include <sqlite3.h>

namespace adserver {
namespace {

constexpr const char* kInsert =
    "INSERT INTO reports (received, APP_ID, AD_SOURCE, AD_TYPE, AD_ACTION, AD_ID, AD_MESSAGE)"
    " VALUES (?, ?, ?, ?, ?, ?, ?)";

constexpr const char* kSelectAll =
    "SELECT id, received, APP_ID, AD_SOURCE, AD_TYPE, AD_ACTION, AD_ID, AD_MESSAGE FROM reports ORDER BY id";

// Another process (a developer's sqlite3 shell) may hold the file for a moment.
constexpr int kBusyTimeoutMs = 2000;

std::string columnText(sqlite3_stmt* statement, int column) {
    const unsigned char* text = sqlite3_column_text(statement, column);
    const int size = sqlite3_column_bytes(statement, column);
    return text == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(text), size);
}

std::vector<StoredReport> selectAll(sqlite3* db, const std::filesystem::path& path) {
    sqlite3_stmt* select = nullptr;
    if (sqlite3_prepare_v2(db, kSelectAll, -1, &select, nullptr) != SQLITE_OK) {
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
    const std::string message = sqlite3_errmsg(db);
    sqlite3_finalize(select);
    if (status != SQLITE_DONE) throw ReportStoreError(path.string() + ": " + message);
    return rows;
}

}  // namespace

std::vector<StoredReport> readReports(const std::filesystem::path& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        const std::string message = db != nullptr ? sqlite3_errmsg(db) : "out of memory";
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

ReportStore::ReportStore(const std::filesystem::path& path) : path_(path) {
    std::error_code error;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), error);
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        const std::string message = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw ReportStoreError(path_.string() + ": " + message);
    }
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    if (sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db_, kInsert, -1, &insert_, nullptr) != SQLITE_OK) {
        const std::string message = sqlite3_errmsg(db_);
        sqlite3_close(db_);
        db_ = nullptr;
        throw ReportStoreError(path_.string() + ": " + message);
    }
}

ReportStore::~ReportStore() {
    sqlite3_finalize(insert_);
    sqlite3_close(db_);
}

void ReportStore::fail(const std::string& what) const {
    throw ReportStoreError(path_.string() + ": " + what + ": " + sqlite3_errmsg(db_));
}

long long ReportStore::add(const AdReport& report) {
    const std::string received = utcTimestamp();
    const std::string* values[] = {&received,        &report.appId, &report.adSource, &report.adType,
                                   &report.adAction, &report.adId,  &report.adMessage};
    std::lock_guard lock(mutex_);
    sqlite3_reset(insert_);
    sqlite3_clear_bindings(insert_);
    int column = 1;
    for (const std::string* value : values) {
        if (sqlite3_bind_text(insert_, column++, value->data(), static_cast<int>(value->size()),
                              SQLITE_TRANSIENT) != SQLITE_OK) {
            fail("cannot bind a report field");
        }
    }
    if (sqlite3_step(insert_) != SQLITE_DONE) fail("cannot store a report");
    return sqlite3_last_insert_rowid(db_);
}

std::vector<StoredReport> ReportStore::all() {
    std::lock_guard lock(mutex_);
    return selectAll(db_, path_);
}

}  // namespace adserver
