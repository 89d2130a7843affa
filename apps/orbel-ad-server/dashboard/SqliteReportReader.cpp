// The dashboard's reads of an SQLite report file. Each read is one statement that an
// index answers without touching the table rows: the indexes are made when the reader
// opens the file (once; a large old file takes a few seconds then).
#include <mutex>
#include <stdexcept>

#include <sqlite3.h>

#include "apps/orbel-ad-server/dashboard/PaidMessage.h"
#include "apps/orbel-ad-server/dashboard/ReportReader.h"

namespace adserver {
namespace {

constexpr int kBusyTimeoutMs = 2000;

// Ordered like the reads that use them: kinds first, then the time inside each kind, so a
// summary is one pass over the index in group order, with no sort.
constexpr const char* kIndexes =
    "CREATE INDEX IF NOT EXISTS reports_by_kind ON reports (AD_TYPE, AD_SOURCE, AD_ACTION, received);"
    "CREATE INDEX IF NOT EXISTS reports_by_app_kind ON reports (APP_ID, AD_TYPE, AD_SOURCE, AD_ACTION, received);"
    "CREATE INDEX IF NOT EXISTS reports_by_minute ON reports (substr(received, 1, 16), AD_ACTION, received, APP_ID);"
    "CREATE INDEX IF NOT EXISTS reports_paid ON reports (AD_TYPE, AD_SOURCE, AD_MESSAGE, received, APP_ID)"
    " WHERE AD_ACTION = '10';";

// A summary walks the kinds present, one column at a time (each step one index seek for
// the next value), and counts each kind's reports in the range (one index range each): no
// sort, and a short range costs little. ?1 app, ?2 type, ?3 source, ?4 action, ?5 from,
// ?6 to; all apps read reports_by_kind, one app reports_by_app_kind.
struct KindStatements {
    std::string nextType, nextSource, nextAction, count;
};

KindStatements kindStatements(bool oneApp) {
    const std::string from = oneApp ? " FROM reports INDEXED BY reports_by_app_kind WHERE APP_ID = ?1 AND "
                                    : " FROM reports INDEXED BY reports_by_kind WHERE ";
    return {"SELECT min(AD_TYPE)" + from + "AD_TYPE > ?2",
            "SELECT min(AD_SOURCE)" + from + "AD_TYPE = ?2 AND AD_SOURCE > ?3",
            "SELECT min(AD_ACTION)" + from + "AD_TYPE = ?2 AND AD_SOURCE = ?3 AND AD_ACTION > ?4",
            "SELECT count(*)" + from + "AD_TYPE = ?2 AND AD_SOURCE = ?3 AND AD_ACTION = ?4" +
                " AND received >= ?5 AND received < ?6"};
}

constexpr const char* kPaidMessages =
    "SELECT AD_TYPE, AD_SOURCE, AD_MESSAGE, count(*) FROM reports INDEXED BY reports_paid"
    " WHERE AD_ACTION = '10' AND received >= ?1 AND received < ?2 AND (?3 = '' OR APP_ID = ?3)"
    " GROUP BY AD_TYPE, AD_SOURCE, AD_MESSAGE";
constexpr const char* kPerMinute =
    "SELECT substr(received, 1, 16), AD_ACTION, count(*) FROM reports INDEXED BY reports_by_minute"
    " WHERE substr(received, 1, 16) >= substr(?1, 1, 16) AND substr(received, 1, 16) <= substr(?2, 1, 16)"
    " AND received >= ?1 AND received < ?2 AND (?3 = '' OR APP_ID = ?3)"
    " GROUP BY substr(received, 1, 16), AD_ACTION";
// Walks the rows newest first and stops at the limit.
constexpr const char* kRecent =
    "SELECT id, received, APP_ID, AD_SOURCE, AD_TYPE, AD_ACTION, AD_ID, AD_MESSAGE FROM reports NOT INDEXED"
    " WHERE received >= ?1 AND received < ?2 AND (?3 = '' OR APP_ID = ?3) AND (?4 = '' OR AD_TYPE = ?4)"
    " AND (?5 = '' OR AD_SOURCE = ?5) AND (?6 = '' OR AD_ACTION = ?6) ORDER BY id DESC LIMIT CAST(?7 AS INTEGER)";
// One index seek per app rather than a pass over every report.
constexpr const char* kAppIds =
    "WITH RECURSIVE apps(id) AS (SELECT (SELECT min(APP_ID) FROM reports INDEXED BY reports_by_app_kind)"
    " UNION ALL SELECT (SELECT min(APP_ID) FROM reports INDEXED BY reports_by_app_kind WHERE APP_ID > apps.id)"
    " FROM apps WHERE apps.id IS NOT NULL)"
    " SELECT id FROM apps WHERE id IS NOT NULL";

std::string columnText(sqlite3_stmt* statement, int column) {
    const unsigned char* text = sqlite3_column_text(statement, column);
    const int size = sqlite3_column_bytes(statement, column);
    return text == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(text), size);
}

class SqliteReportReader : public ReportReader {
public:
    explicit SqliteReportReader(const std::string& path) : path_(path) {
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            const std::string message = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw ReportStoreError(path + ": " + message);
        }
        sqlite3_busy_timeout(db_, kBusyTimeoutMs);
        if (sqlite3_exec(db_, kIndexes, nullptr, nullptr, nullptr) != SQLITE_OK) {
            const std::string message = sqlite3_errmsg(db_);
            sqlite3_close(db_);
            throw ReportStoreError(path + ": cannot index the reports: " + message);
        }
    }
    ~SqliteReportReader() override { sqlite3_close(db_); }
    SqliteReportReader(const SqliteReportReader&) = delete;
    SqliteReportReader& operator=(const SqliteReportReader&) = delete;

    std::vector<KindCount> countKinds(const TimeRange& range, const std::string& appId) override {
        static const KindStatements ofAll = kindStatements(false);
        static const KindStatements ofOneApp = kindStatements(true);
        const KindStatements& sql = appId.empty() ? ofAll : ofOneApp;
        // Stored codes are checked decimal text, never empty, so "" comes before the first of each.
        std::vector<std::string> at = {appId, "", "", "", range.from, range.to.empty() ? kEndOfTime : range.to};
        std::vector<KindCount> counts;
        while (next(sql.nextType, at, 1)) {
            at[2] = "";
            while (next(sql.nextSource, at, 2)) {
                at[3] = "";
                while (next(sql.nextAction, at, 3)) {
                    long long reports = 0;
                    query(sql.count, at, [&](sqlite3_stmt* row) { reports = sqlite3_column_int64(row, 0); });
                    if (reports > 0) counts.push_back({at[1], at[2], at[3], reports});
                }
            }
        }
        return counts;
    }

    std::vector<PaidTotal> paidTotals(const TimeRange& range, const std::string& appId) override {
        PaidTotals totals;
        query(kPaidMessages, rangeAndApp(range, appId), [&](sqlite3_stmt* row) {
            totals.add(columnText(row, 0), columnText(row, 1), columnText(row, 2), sqlite3_column_int64(row, 3));
        });
        return totals.list();
    }

    std::vector<MinuteCount> perMinute(const TimeRange& range, const std::string& appId) override {
        std::vector<MinuteCount> counts;
        query(kPerMinute, rangeAndApp(range, appId), [&](sqlite3_stmt* row) {
            counts.push_back({columnText(row, 0), columnText(row, 1), sqlite3_column_int64(row, 2)});
        });
        return counts;
    }

    std::vector<StoredReport> recent(const ReportFilter& filter, int limit) override {
        std::vector<std::string> values = rangeAndApp(filter.range, filter.appId);
        values.insert(values.end(), {filter.adType, filter.adSource, filter.adAction, std::to_string(limit)});
        std::vector<StoredReport> rows;
        query(kRecent, values, [&](sqlite3_stmt* row) {
            StoredReport stored;
            stored.id = sqlite3_column_int64(row, 0);
            stored.received = columnText(row, 1);
            stored.report = {columnText(row, 2), columnText(row, 3), columnText(row, 4),
                             columnText(row, 5), columnText(row, 6), columnText(row, 7)};
            rows.push_back(std::move(stored));
        });
        return rows;
    }

    std::vector<std::string> appIds() override {
        std::vector<std::string> ids;
        query(kAppIds, {}, [&](sqlite3_stmt* row) { ids.push_back(columnText(row, 0)); });
        return ids;
    }

private:
    std::string path_;
    std::mutex mutex_;  // one connection serves every request thread in turn
    sqlite3* db_ = nullptr;

    // Replaces at[column] by the next value of its column (the statement's min()); false when
    // there is none.
    bool next(const std::string& sql, std::vector<std::string>& at, std::size_t column) {
        bool found = false;
        query(sql, at, [&](sqlite3_stmt* row) {
            found = sqlite3_column_type(row, 0) != SQLITE_NULL;
            if (found) at[column] = columnText(row, 0);
        });
        return found;
    }

    static std::vector<std::string> rangeAndApp(const TimeRange& range, const std::string& appId) {
        return {range.from, range.to.empty() ? kEndOfTime : range.to, appId};
    }

    // Runs one statement with the values bound as text to ?1, ?2, ... (those it has) and
    // hands each row to `take`. Throws ReportStoreError.
    template <class Take>
    void query(const std::string& sql, const std::vector<std::string>& values, Take take) {
        std::lock_guard lock(mutex_);
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) fail(statement);
        const std::size_t parameters = static_cast<std::size_t>(sqlite3_bind_parameter_count(statement));
        for (std::size_t i = 0; i < values.size() && i < parameters; ++i) {
            if (sqlite3_bind_text(statement, static_cast<int>(i + 1), values[i].data(),
                                  static_cast<int>(values[i].size()), SQLITE_TRANSIENT) != SQLITE_OK) {
                fail(statement);
            }
        }
        int status = SQLITE_ROW;
        try {
            while ((status = sqlite3_step(statement)) == SQLITE_ROW) take(statement);
        } catch (...) {
            sqlite3_finalize(statement);
            throw;
        }
        if (status != SQLITE_DONE) fail(statement);
        sqlite3_finalize(statement);
    }

    [[noreturn]] void fail(sqlite3_stmt* statement) {
        const std::string message = path_ + ": cannot read the reports: " + sqlite3_errmsg(db_);
        sqlite3_finalize(statement);
        throw ReportStoreError(message);
    }
};

}  // namespace

std::unique_ptr<ReportReader> openSqliteReportReader(const std::string& path) {
    return std::make_unique<SqliteReportReader>(path);
}

}  // namespace adserver
