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
    // WAL: a commit is one append and one sync of the log. FULL: that sync happens before
    // the commit returns, so a stored report survives a power cut.
    if (sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db_, kInsert, -1, &insert_, nullptr) != SQLITE_OK) {
        const std::string message = sqlite3_errmsg(db_);
        sqlite3_finalize(insert_);
        sqlite3_close(db_);
        db_ = nullptr;
        throw ReportStoreError(path_.string() + ": " + message);
    }
    writer_ = std::thread([this] { writeBatches(); });
}

ReportStore::~ReportStore() {
    {
        std::lock_guard lock(queueMutex_);
        closing_ = true;
    }
    queued_.notify_all();
    writer_.join();
    sqlite3_finalize(insert_);
    sqlite3_close(db_);
}

std::string ReportStore::message(const std::string& what) const {
    return path_.string() + ": " + what + ": " + sqlite3_errmsg(db_);
}

long long ReportStore::add(const AdReport& report) {
    Pending pending{report, utcTimestamp(), 0, {}, false};
    std::unique_lock lock(queueMutex_);
    queue_.push_back(&pending);
    queued_.notify_one();
    committed_.wait(lock, [&pending] { return pending.done; });
    if (!pending.error.empty()) throw ReportStoreError(pending.error);
    return pending.id;
}

void ReportStore::writeBatches() {
    for (;;) {
        std::vector<Pending*> batch;
        {
            std::unique_lock lock(queueMutex_);
            queued_.wait(lock, [this] { return closing_ || !queue_.empty(); });
            if (queue_.empty()) return;  // closing, nothing left to store
            while (!queue_.empty() && batch.size() < kMaxBatch) {
                batch.push_back(queue_.front());
                queue_.pop_front();
            }
        }
        commit(batch);
        {
            std::lock_guard lock(queueMutex_);
            for (Pending* pending : batch) pending->done = true;
        }
        committed_.notify_all();
    }
}

void ReportStore::commit(const std::vector<Pending*>& batch) {
    std::lock_guard lock(dbMutex_);
    std::string error;
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        error = message("cannot begin storing reports");
    }
    for (Pending* pending : batch) {
        if (!error.empty()) break;
        error = insert(*pending);
    }
    if (error.empty() && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        error = message("cannot commit reports");
    }
    if (error.empty()) return;
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    for (Pending* pending : batch) pending->error = error;
}

std::string ReportStore::insert(Pending& pending) {
    const AdReport& report = pending.report;
    const std::string* values[] = {&pending.received, &report.appId, &report.adSource, &report.adType,
                                   &report.adAction,  &report.adId,  &report.adMessage};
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
    pending.id = sqlite3_last_insert_rowid(db_);
    return {};
}

std::vector<StoredReport> ReportStore::all() {
    std::lock_guard lock(dbMutex_);
    return selectAll(db_, path_);
}

}  // namespace adserver
