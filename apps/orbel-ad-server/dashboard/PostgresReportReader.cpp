// The dashboard's reads of a PostgreSQL report database, on a connection of its own. The
// reports table is the store's; the reader adds the indexes its reads need, under a lock so
// that instances starting together do not race. The password of the URI is never shown:
// errors carry libpq's message only.
#include <memory>
#include <mutex>

#include <libpq-fe.h>

#include "apps/orbel-ad-server/dashboard/PaidMessage.h"
#include "apps/orbel-ad-server/dashboard/ReportReader.h"

namespace adserver {
namespace {

constexpr const char* kIndexes =
    "BEGIN;"
    "SELECT pg_advisory_xact_lock(8643);"
    "CREATE INDEX IF NOT EXISTS reports_by_app_time ON reports (APP_ID, received);"
    "CREATE INDEX IF NOT EXISTS reports_paid_by_kind ON reports (AD_TYPE, AD_SOURCE, AD_MESSAGE, received, APP_ID)"
    " WHERE AD_ACTION = '10';"
    "COMMIT;";

// $1 from, $2 to, $3 app ('' for all). Parameters are planned as the values they are, so
// "$3 = ''" folds away and the app's index serves when an app is asked for.
constexpr const char* kCountKinds =
    "SELECT AD_TYPE, AD_SOURCE, AD_ACTION, count(*) FROM reports"
    " WHERE received >= $1 AND received < $2 AND ($3 = '' OR APP_ID = $3)"
    " GROUP BY AD_TYPE, AD_SOURCE, AD_ACTION";
constexpr const char* kPaidMessages =
    "SELECT AD_TYPE, AD_SOURCE, AD_MESSAGE, count(*) FROM reports"
    " WHERE AD_ACTION = '10' AND received >= $1 AND received < $2"
    " AND ($3 = '' OR APP_ID = $3) GROUP BY AD_TYPE, AD_SOURCE, AD_MESSAGE";
constexpr const char* kPerMinute =
    "SELECT substr(received, 1, 16) AS minute, AD_ACTION, count(*) FROM reports"
    " WHERE received >= $1 AND received < $2 AND ($3 = '' OR APP_ID = $3)"
    " GROUP BY minute, AD_ACTION ORDER BY minute, AD_ACTION";
constexpr const char* kRecent =
    "SELECT id, received, APP_ID, AD_SOURCE, AD_TYPE, AD_ACTION, AD_ID, AD_MESSAGE FROM reports"
    " WHERE received >= $1 AND received < $2 AND ($3 = '' OR APP_ID = $3)"
    " AND ($4 = '' OR AD_TYPE = $4) AND ($5 = '' OR AD_SOURCE = $5) AND ($6 = '' OR AD_ACTION = $6)"
    " ORDER BY id DESC LIMIT $7::bigint";
// One index seek per app rather than a pass over every report.
constexpr const char* kAppIds =
    "WITH RECURSIVE apps(id) AS (SELECT min(APP_ID) FROM reports"
    " UNION ALL SELECT (SELECT min(APP_ID) FROM reports WHERE APP_ID > apps.id) FROM apps WHERE apps.id IS NOT NULL)"
    " SELECT id FROM apps WHERE id IS NOT NULL ORDER BY id COLLATE \"C\"";

struct ResultDeleter {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

class PostgresReportReader : public ReportReader {
public:
    // Connects at the first read, so that a server starts while its database is away; a
    // read then fails (500) until the database answers.
    explicit PostgresReportReader(std::string uri) : uri_(std::move(uri)) {}
    ~PostgresReportReader() override { PQfinish(connection_); }
    PostgresReportReader(const PostgresReportReader&) = delete;
    PostgresReportReader& operator=(const PostgresReportReader&) = delete;

    std::vector<KindCount> countKinds(const TimeRange& range, const std::string& appId) override {
        std::vector<KindCount> counts;
        query(kCountKinds, rangeAndApp(range, appId), [&](PGresult* rows, int row) {
            counts.push_back({text(rows, row, 0), text(rows, row, 1), text(rows, row, 2), number(rows, row, 3)});
        });
        return counts;
    }

    std::vector<PaidTotal> paidTotals(const TimeRange& range, const std::string& appId) override {
        PaidTotals totals;
        query(kPaidMessages, rangeAndApp(range, appId), [&](PGresult* rows, int row) {
            totals.add(text(rows, row, 0), text(rows, row, 1), text(rows, row, 2), number(rows, row, 3));
        });
        return totals.list();
    }

    std::vector<MinuteCount> perMinute(const TimeRange& range, const std::string& appId) override {
        std::vector<MinuteCount> counts;
        query(kPerMinute, rangeAndApp(range, appId), [&](PGresult* rows, int row) {
            counts.push_back({text(rows, row, 0), text(rows, row, 1), number(rows, row, 2)});
        });
        return counts;
    }

    std::vector<StoredReport> recent(const ReportFilter& filter, int limit) override {
        std::vector<std::string> values = rangeAndApp(filter.range, filter.appId);
        values.insert(values.end(), {filter.adType, filter.adSource, filter.adAction, std::to_string(limit)});
        std::vector<StoredReport> reports;
        query(kRecent, values, [&](PGresult* rows, int row) {
            StoredReport stored;
            stored.id = number(rows, row, 0);
            stored.received = text(rows, row, 1);
            stored.report = {text(rows, row, 2), text(rows, row, 3), text(rows, row, 4),
                             text(rows, row, 5), text(rows, row, 6), text(rows, row, 7)};
            reports.push_back(std::move(stored));
        });
        return reports;
    }

    std::vector<std::string> appIds() override {
        std::vector<std::string> ids;
        query(kAppIds, {}, [&](PGresult* rows, int row) { ids.push_back(text(rows, row, 0)); });
        return ids;
    }

private:
    std::string uri_;
    std::mutex mutex_;  // one connection serves every request thread in turn
    PGconn* connection_ = nullptr;
    bool indexed_ = false;

    // Opens the connection (again, when it was lost) and makes the indexes once.
    void connect() {
        if (connection_ != nullptr && PQstatus(connection_) == CONNECTION_OK && indexed_) return;
        if (connection_ == nullptr) {
            connection_ = PQconnectdb(uri_.c_str());
        } else if (PQstatus(connection_) != CONNECTION_OK) {
            PQreset(connection_);
        }
        if (PQstatus(connection_) != CONNECTION_OK) throw ReportStoreError(error("cannot connect to read the reports"));
        const Result indexed(PQexec(connection_, kIndexes));
        if (PQresultStatus(indexed.get()) != PGRES_COMMAND_OK) {
            const std::string message = error("cannot index the reports");
            Result(PQexec(connection_, "ROLLBACK"));
            throw ReportStoreError(message);
        }
        indexed_ = true;
    }

    static std::vector<std::string> rangeAndApp(const TimeRange& range, const std::string& appId) {
        return {range.from, range.to.empty() ? kEndOfTime : range.to, appId};
    }
    static std::string text(PGresult* rows, int row, int column) {
        return std::string(PQgetvalue(rows, row, column), static_cast<std::size_t>(PQgetlength(rows, row, column)));
    }
    static long long number(PGresult* rows, int row, int column) { return std::stoll(PQgetvalue(rows, row, column)); }

    std::string error(const std::string& what) const {
        return what + ": " + (connection_ != nullptr ? PQerrorMessage(connection_) : "out of memory");
    }

    // Runs one statement with the values as text parameters and hands each row to `take`.
    // A connection that was lost is opened again once before the read fails.
    template <class Take>
    void query(const char* sql, const std::vector<std::string>& values, Take take) {
        std::lock_guard lock(mutex_);
        connect();
        std::vector<const char*> parameters;
        for (const std::string& value : values) parameters.push_back(value.c_str());
        auto run = [&] {
            return Result(PQexecParams(connection_, sql, static_cast<int>(parameters.size()), nullptr,
                                       parameters.data(), nullptr, nullptr, 0));
        };
        Result rows = run();
        if (PQresultStatus(rows.get()) != PGRES_TUPLES_OK && PQstatus(connection_) != CONNECTION_OK) {
            PQreset(connection_);
            rows = run();
        }
        if (PQresultStatus(rows.get()) != PGRES_TUPLES_OK) throw ReportStoreError(error("cannot read the reports"));
        for (int row = 0; row < PQntuples(rows.get()); ++row) take(rows.get(), row);
    }
};

}  // namespace

std::unique_ptr<ReportReader> openPostgresReportReader(const std::string& uri) {
    return std::make_unique<PostgresReportReader>(uri);
}

}  // namespace adserver
