// The dashboard's answers over 1,000,000 stored reports (a day of them, three apps, every
// kind), asked of the dashboard handler itself, without the network. Yardstick: SQLite
// counting the table's rows, the cheapest pass over every report. With
// SKX_BENCH_POSTGRES_URI, the summary is also read from PostgreSQL.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "apps/orbel-ad-server/AdCatalog.h"
#include "apps/orbel-ad-server/AdServer.h"
#include "apps/orbel-ad-server/dashboard/Dashboard.h"

namespace {

// Fills an SQLite file, and on request a PostgreSQL table, with the same generated day of reports,
// then times Dashboard::answer for several paths and filters. day() builds the SQLite side on
// first use and keeps it for the whole run, and `ask` calls it ahead of its loop, so the fill is
// not timed. PostgresDay takes its catalogue from day(), so it needs the SQLite side as well. An
// answer with a status other than 200 is reported as an error of that benchmark.
constexpr int kReports = 1'000'000;

// Aborts on failure, so that no figures come from a table that was only partly set up.
void exec(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(db));
        std::abort();
    }
}

// The reports of 2026-12-20, one every 86.4 ms: received, app, source, type, action, id, message.
template <class Take>
void forEachReport(Take take) {
    // The fixed seed makes each call produce the same rows, which is what lets the two stores be
    // compared.
    std::mt19937 random(3);
    const char* apps[] = {"skitterax-android", "skitterax-ios", "zapbloom-android"};
    for (int i = 0; i < kReports; ++i) {
        // Spreads the rows over the day in rising order. Row 500,000 falls on 12:00:00.000 and the
        // last, 999,999, on 23:59:59.913, so none reaches the next day. The product goes up to
        // about 8.6e13, hence the 64-bit arithmetic.
        const long long ms = static_cast<long long>(i) * 86'400'000LL / kReports;
        char received[32];
        std::snprintf(received, sizeof received, "2026-12-20T%02lld:%02lld:%02lld.%03lldZ", ms / 3'600'000,
                      ms / 60'000 % 60, ms / 1000 % 60, ms % 1000);
        // Gives -1 to 2. The cast comes before the subtraction because the generator's numbers are
        // unsigned, and 0 - 1 would wrap to a huge value.
        const std::string source = std::to_string(static_cast<int>(random() % 4) - 1);
        const std::string type = std::to_string(random() % 3);
        const std::string action = std::to_string(1 + random() % 12);
        const std::string message = action == "10" ? "Paid: " + std::to_string(random() % 5000) + " USD" : "";
        // The strings live for one round only, so `take` must copy or send what it needs before it
        // returns.
        const std::string values[7] = {received, apps[random() % 3], source, type, action, "banner-zapbloom", message};
        take(values);
    }
}

// The day in an SQLite file, filled once for every benchmark.
struct StoredDay {
    std::filesystem::path folder;
    std::filesystem::path path;
    adserver::AdCatalog catalog = adserver::AdCatalog::load(adserver::AdServer::defaultCatalogFolder());
    std::unique_ptr<adserver::ReportStore> store;
    std::unique_ptr<adserver::ReportReader> reader;
    adserver::ServerHealth health;
    std::unique_ptr<adserver::Dashboard> dashboard;

    StoredDay() {
        std::string pattern = (std::filesystem::temp_directory_path() / "skx-dashboard-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        folder = pattern;
        path = folder / "reports.sqlite";
        // Opened before fill, which inserts into the reports table without creating it.
        store = adserver::openReportStore(path.string());
        fill();
        // Opened after the fill, so the indexes are built once over the finished table instead of
        // being updated with each row.
        reader = adserver::openSqliteReportReader(path.string());  // makes its indexes
        dashboard = std::make_unique<adserver::Dashboard>(catalog, *reader, health,
                                                          adserver::DashboardAccess("127.0.0.1", std::nullopt));
    }
    // Takes things down in the reverse order of their making: the dashboard was given the reader,
    // and both database users must be gone before their folder is removed.
    ~StoredDay() {
        dashboard.reset();
        reader.reset();
        store.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    void fill() {
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        // One transaction for all rows; otherwise SQLite would commit each INSERT by itself, which
        // is far slower.
        exec(db, "BEGIN");
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO reports (received, APP_ID, AD_SOURCE, AD_TYPE, AD_ACTION, AD_ID, AD_MESSAGE)"
                           " VALUES (?, ?, ?, ?, ?, ?, ?)",
                           -1, &insert, nullptr);
        forEachReport([&](const std::string (&values)[7]) {
            for (int column = 0; column < 7; ++column) {
                // SQLite counts parameters from 1. SQLITE_TRANSIENT makes it copy the text, so the
                // binding does not depend on the caller's string.
                sqlite3_bind_text(insert, column + 1, values[column].c_str(), -1, SQLITE_TRANSIENT);
            }
            if (sqlite3_step(insert) != SQLITE_DONE) std::abort();
            sqlite3_reset(insert);
        });
        sqlite3_finalize(insert);
        exec(db, "COMMIT");
        sqlite3_close(db);
    }
};

// Built on the first call and destroyed at normal program exit, which removes the temporary
// folder.
StoredDay& day() {
    static StoredDay stored;
    return stored;
}

void ask(benchmark::State& state, const std::string& path, const adserver::HttpFields& query) {
    adserver::Dashboard& dashboard = *day().dashboard;
    for (auto _ : state) {
        const adserver::DashboardAnswer answer = dashboard.answer({"GET", path, query, {}, ""});
        if (answer.status != 200) state.SkipWithError(answer.body.c_str());
        // Keeps the compiler from dropping the answer as unused.
        benchmark::DoNotOptimize(answer.body.data());
    }
}

// The same day in the PostgreSQL database SKX_BENCH_POSTGRES_URI names (a throwaway one: its
// reports table is made anew), for the summary on both stores.
struct PostgresDay {
    adserver::ServerHealth health;
    std::unique_ptr<adserver::ReportReader> reader;
    std::unique_ptr<adserver::Dashboard> dashboard;

    explicit PostgresDay(const char* uri) {
        PGconn* pg = PQconnectdb(uri);
        auto run = [&](const char* sql) {
            PGresult* result = PQexec(pg, sql);
            const ExecStatusType status = PQresultStatus(result);
            PQclear(result);
            // PGRES_COPY_IN is a success too: it is the reply to COPY ... FROM STDIN and means
            // that the server now waits for the rows.
            if (status != PGRES_COMMAND_OK && status != PGRES_COPY_IN) {
                std::fprintf(stderr, "%s: %s\n", sql, PQerrorMessage(pg));
                std::abort();
            }
        };
        run("DROP TABLE IF EXISTS reports");
        run("CREATE TABLE reports (id BIGSERIAL PRIMARY KEY, received TEXT NOT NULL, APP_ID TEXT NOT NULL,"
            " AD_SOURCE TEXT NOT NULL, AD_TYPE TEXT NOT NULL, AD_ACTION TEXT NOT NULL, AD_ID TEXT NOT NULL,"
            " AD_MESSAGE TEXT NOT NULL)");
        run("CREATE INDEX reports_received ON reports (received)");
        run("COPY reports (received, APP_ID, AD_SOURCE, AD_TYPE, AD_ACTION, AD_ID, AD_MESSAGE) FROM STDIN");
        forEachReport([&](const std::string (&values)[7]) {
            std::string line;
            // COPY's text format separates columns by tabs and ends a row with a line break. The
            // generated values contain no tab, line break or backslash, so none needs escaping.
            // The first value is never empty, so an empty line marks the first column.
            for (const std::string& value : values) line += (line.empty() ? "" : "\t") + value;
            line += '\n';
            PQputCopyData(pg, line.data(), static_cast<int>(line.size()));
        });
        PQputCopyEnd(pg, nullptr);
        PQclear(PQgetResult(pg));
        reader = adserver::openPostgresReportReader(uri);
        reader->appIds();               // the first read connects and makes the indexes
        run("VACUUM ANALYZE reports");  // what autovacuum does on a live database
        PQfinish(pg);
        dashboard = std::make_unique<adserver::Dashboard>(day().catalog, *reader, health,
                                                          adserver::DashboardAccess("127.0.0.1", std::nullopt));
    }
};

void BM_PostgresSummaryAll(benchmark::State& state) {
    const char* uri = std::getenv("SKX_BENCH_POSTGRES_URI");
    if (uri == nullptr) {
        state.SkipWithError("SKX_BENCH_POSTGRES_URI names no PostgreSQL database");
        for (auto _ : state) {
        }
        return;
    }
    // The library may call this function several times with different iteration counts; the static
    // fills the database only once, and only after the variable was found.
    static PostgresDay stored(uri);
    for (auto _ : state) {
        const adserver::DashboardAnswer answer = stored.dashboard->answer({"GET", "/api/summary", {}, {}, ""});
        if (answer.status != 200) state.SkipWithError(answer.body.c_str());
        benchmark::DoNotOptimize(answer.body.data());
    }
}
BENCHMARK(BM_PostgresSummaryAll)->Unit(benchmark::kMillisecond);

void BM_Yardstick_CountEveryRow(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(day().path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    for (auto _ : state) {
        sqlite3_stmt* count = nullptr;
        // NOT INDEXED makes SQLite walk the table itself; it could otherwise count the entries of
        // a smaller index.
        sqlite3_prepare_v2(db, "SELECT count(*) FROM reports NOT INDEXED", -1, &count, nullptr);
        sqlite3_step(count);
        benchmark::DoNotOptimize(sqlite3_column_int64(count, 0));
        sqlite3_finalize(count);
    }
    sqlite3_close(db);
}

void BM_SummaryAll(benchmark::State& state) { ask(state, "/api/summary", {}); }
void BM_SummaryOneApp(benchmark::State& state) { ask(state, "/api/summary", {{"app", "skitterax-ios"}}); }
// 41,666 of the generated reports, about one in 24, were received at 23:00 or later.
void BM_SummaryLastHour(benchmark::State& state) { ask(state, "/api/summary", {{"from", "2026-12-20T23:00:00Z"}}); }
void BM_SeriesAll(benchmark::State& state) { ask(state, "/api/series", {}); }
void BM_SeriesLastHour(benchmark::State& state) { ask(state, "/api/series", {{"from", "2026-12-20T23:00:00Z"}}); }
void BM_RecentPaidOfOneApp(benchmark::State& state) {
    ask(state, "/api/reports", {{"app", "zapbloom-android"}, {"action", "Paid"}, {"limit", "100"}});
}

}  // namespace

BENCHMARK(BM_Yardstick_CountEveryRow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SummaryAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SummaryOneApp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SummaryLastHour)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SeriesAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SeriesLastHour)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecentPaidOfOneApp)->Unit(benchmark::kMillisecond);
