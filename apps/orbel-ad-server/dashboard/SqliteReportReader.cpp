// The dashboard's reads of an SQLite report file. Each read is answered by indexes, without
// touching the table rows, and summaries by an hour table as well: the indexes, the hour
// table and its triggers are made when the reader opens the file (once; a large old file
// takes a few seconds then).
#include <map>
#include <mutex>
#include <tuple>
#include <stdexcept>

#include <sqlite3.h>

#include "apps/orbel-ad-server/dashboard/PaidMessage.h"
#include "apps/orbel-ad-server/dashboard/ReportReader.h"

namespace adserver {
namespace {

constexpr int kBusyTimeoutMs = 2000;

// Ordered like the reads that use them: kinds first, then the time inside each kind, so a
// summary is one pass over the index in group order, with no sort.
constexpr const char* kSqliteIndexes =
    "CREATE INDEX IF NOT EXISTS reports_by_kind ON reports (AD_TYPE, AD_SOURCE, AD_ACTION, received);"
    "CREATE INDEX IF NOT EXISTS reports_by_app_kind ON reports (APP_ID, AD_TYPE, AD_SOURCE, AD_ACTION, received);"
    "CREATE INDEX IF NOT EXISTS reports_by_minute ON reports (substr(received, 1, 16), AD_ACTION, received, APP_ID);"
    "CREATE INDEX IF NOT EXISTS reports_paid ON reports (AD_TYPE, AD_SOURCE, AD_MESSAGE, received, APP_ID)"
    " WHERE AD_ACTION = '10';";

// Reports per hour, app and kind, kept by triggers inside each insert's own transaction (and
// filled once from the reports when the table is made): a summary reads the whole hours of
// its range here and only the partial hours at its ends from the reports.
constexpr const char* kHourTableExists = "SELECT count(*) FROM sqlite_master WHERE name = 'report_hours'";
constexpr const char* kHourTable =
    "CREATE TABLE report_hours (hour TEXT NOT NULL, APP_ID TEXT NOT NULL, AD_TYPE TEXT NOT NULL,"
    " AD_SOURCE TEXT NOT NULL, AD_ACTION TEXT NOT NULL, reports INTEGER NOT NULL,"
    " PRIMARY KEY (hour, APP_ID, AD_TYPE, AD_SOURCE, AD_ACTION)) WITHOUT ROWID;"
    "INSERT INTO report_hours SELECT substr(received, 1, 13), APP_ID, AD_TYPE, AD_SOURCE, AD_ACTION, count(*)"
    " FROM reports GROUP BY 1, 2, 3, 4, 5;";
constexpr const char* kHourTriggers =
    "CREATE TRIGGER IF NOT EXISTS report_hours_add AFTER INSERT ON reports BEGIN"
    " INSERT INTO report_hours VALUES (substr(NEW.received, 1, 13), NEW.APP_ID, NEW.AD_TYPE, NEW.AD_SOURCE,"
    " NEW.AD_ACTION, 1) ON CONFLICT DO UPDATE SET reports = reports + 1; END;"
    "CREATE TRIGGER IF NOT EXISTS report_hours_remove AFTER DELETE ON reports BEGIN"
    " UPDATE report_hours SET reports = reports - 1 WHERE hour = substr(OLD.received, 1, 13)"
    " AND APP_ID = OLD.APP_ID AND AD_TYPE = OLD.AD_TYPE AND AD_SOURCE = OLD.AD_SOURCE AND AD_ACTION = OLD.AD_ACTION;"
    " END;"
    "CREATE TRIGGER IF NOT EXISTS report_hours_change AFTER UPDATE ON reports BEGIN"
    " UPDATE report_hours SET reports = reports - 1 WHERE hour = substr(OLD.received, 1, 13)"
    " AND APP_ID = OLD.APP_ID AND AD_TYPE = OLD.AD_TYPE AND AD_SOURCE = OLD.AD_SOURCE AND AD_ACTION = OLD.AD_ACTION;"
    " INSERT INTO report_hours VALUES (substr(NEW.received, 1, 13), NEW.APP_ID, NEW.AD_TYPE, NEW.AD_SOURCE,"
    " NEW.AD_ACTION, 1) ON CONFLICT DO UPDATE SET reports = reports + 1; END;";
// The hours after ?1 (the hour of the range's start, or "") and before ?2 (the hour of its end).
constexpr const char* kCountHours =
    "SELECT AD_TYPE, AD_SOURCE, AD_ACTION, sum(reports) FROM report_hours"
    " WHERE hour > ?1 AND hour < ?2 AND (?3 = '' OR APP_ID = ?3) GROUP BY AD_TYPE, AD_SOURCE, AD_ACTION";
// An hour's text ("2026-12-23T02") and what sorts after every time in it (":" precedes ";").
constexpr std::size_t kHourLength = 13;
constexpr const char* kAfterHour = ";";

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

constexpr const char* kSqlitePaidMessages =
    "SELECT AD_TYPE, AD_SOURCE, AD_MESSAGE, count(*) FROM reports INDEXED BY reports_paid"
    " WHERE AD_ACTION = '10' AND received >= ?1 AND received < ?2 AND (?3 = '' OR APP_ID = ?3)"
    " GROUP BY AD_TYPE, AD_SOURCE, AD_MESSAGE";
constexpr const char* kSqlitePerMinute =
    "SELECT substr(received, 1, 16), AD_ACTION, count(*) FROM reports INDEXED BY reports_by_minute"
    " WHERE substr(received, 1, 16) >= substr(?1, 1, 16) AND substr(received, 1, 16) <= substr(?2, 1, 16)"
    " AND received >= ?1 AND received < ?2 AND (?3 = '' OR APP_ID = ?3)"
    " GROUP BY substr(received, 1, 16), AD_ACTION";
// Walks the rows newest first and stops at the limit.
constexpr const char* kSqliteRecent =
    "SELECT id, received, APP_ID, AD_SOURCE, AD_TYPE, AD_ACTION, AD_ID, AD_MESSAGE FROM reports NOT INDEXED"
    " WHERE received >= ?1 AND received < ?2 AND (?3 = '' OR APP_ID = ?3) AND (?4 = '' OR AD_TYPE = ?4)"
    " AND (?5 = '' OR AD_SOURCE = ?5) AND (?6 = '' OR AD_ACTION = ?6) ORDER BY id DESC LIMIT CAST(?7 AS INTEGER)";
// One index seek per app rather than a pass over every report.
constexpr const char* kSqliteAppIds =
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
        if (sqlite3_exec(db_, kSqliteIndexes, nullptr, nullptr, nullptr) != SQLITE_OK || !countHours()) {
            const std::string message = sqlite3_errmsg(db_);
            if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(db_);
            throw ReportStoreError(path + ": cannot index the reports: " + message);
        }
    }
    ~SqliteReportReader() override { sqlite3_close(db_); }
    SqliteReportReader(const SqliteReportReader&) = delete;
    SqliteReportReader& operator=(const SqliteReportReader&) = delete;

    std::vector<KindCount> countKinds(const TimeRange& range, const std::string& appId) override {
        std::map<std::tuple<std::string, std::string, std::string>, long long> counts;
        auto add = [&](const std::vector<KindCount>& part) {
            for (const KindCount& kind : part) counts[{kind.adType, kind.adSource, kind.adAction}] += kind.reports;
        };
        const std::string firstHour = range.from.substr(0, kHourLength);
        const std::string lastHour = range.to.empty() ? std::string(kEndOfTime) : range.to.substr(0, kHourLength);
        if (!range.from.empty()) {  // the start's own hour, from the start on
            const std::string hourEnd = firstHour + kAfterHour;
            add(countKindsOfReports({range.from, range.to.empty() || hourEnd < range.to ? hourEnd : range.to}, appId));
        }
        std::vector<KindCount> wholeHours;
        query(kCountHours, {firstHour, lastHour, appId}, [&](sqlite3_stmt* row) {
            wholeHours.push_back({columnText(row, 0), columnText(row, 1), columnText(row, 2), sqlite3_column_int64(row, 3)});
        });
        add(wholeHours);
        if (!range.to.empty() && (range.from.empty() || lastHour > firstHour)) {  // the end's hour, up to the end
            add(countKindsOfReports({lastHour, range.to}, appId));
        }
        std::vector<KindCount> kinds;
        for (const auto& [kind, reports] : counts) {
            if (reports > 0) kinds.push_back({std::get<0>(kind), std::get<1>(kind), std::get<2>(kind), reports});
        }
        return kinds;
    }

    std::vector<PaidTotal> paidTotals(const TimeRange& range, const std::string& appId) override {
        PaidTotals totals;
        query(kSqlitePaidMessages, rangeAndApp(range, appId), [&](sqlite3_stmt* row) {
            totals.add(columnText(row, 0), columnText(row, 1), columnText(row, 2), sqlite3_column_int64(row, 3));
        });
        return totals.list();
    }

    std::vector<MinuteCount> perMinute(const TimeRange& range, const std::string& appId) override {
        std::vector<MinuteCount> counts;
        query(kSqlitePerMinute, rangeAndApp(range, appId), [&](sqlite3_stmt* row) {
            counts.push_back({columnText(row, 0), columnText(row, 1), sqlite3_column_int64(row, 2)});
        });
        return counts;
    }

    std::vector<StoredReport> recent(const ReportFilter& filter, int limit) override {
        std::vector<std::string> values = rangeAndApp(filter.range, filter.appId);
        values.insert(values.end(), {filter.adType, filter.adSource, filter.adAction, std::to_string(limit)});
        std::vector<StoredReport> rows;
        query(kSqliteRecent, values, [&](sqlite3_stmt* row) {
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
        query(kSqliteAppIds, {}, [&](sqlite3_stmt* row) { ids.push_back(columnText(row, 0)); });
        return ids;
    }

private:
    std::string path_;
    std::mutex mutex_;  // one connection serves every request thread in turn
    sqlite3* db_ = nullptr;

    // Counts by kind of the reports in the range, read from the reports themselves.
    std::vector<KindCount> countKindsOfReports(const TimeRange& range, const std::string& appId) {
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

    // Makes the hour table (filled from the reports) and its triggers where they are missing.
    bool countHours() {
        if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
        long long tables = 0;
        query(kHourTableExists, {}, [&](sqlite3_stmt* row) { tables = sqlite3_column_int64(row, 0); });
        if (tables == 0 && sqlite3_exec(db_, kHourTable, nullptr, nullptr, nullptr) != SQLITE_OK) return false;
        return sqlite3_exec(db_, kHourTriggers, nullptr, nullptr, nullptr) == SQLITE_OK &&
               sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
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
