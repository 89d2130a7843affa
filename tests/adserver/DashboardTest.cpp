// The dashboard's JSON API gives the numbers that plain SQL counts from the same report
// table; its access rules hold on every bind; bad parameters get a 400.
#include <sqlite3.h>
#include <libpq-fe.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <tuple>

#include <nlohmann/json.hpp>

#include "apps/orbel-ad-server/dashboard/Dashboard.h"
#include "apps/orbel-ad-server/dashboard/PaidMessage.h"
#include "tests/adserver/PostgresCluster.h"
#include "tests/adserver/ServerFixture.h"

namespace adserver::test {
namespace {

using nlohmann::json;
using Kind = std::tuple<std::string, std::string, std::string>;  // type, source, action

// The arrival time is kept beside the report because these rows go straight into the table with
// times the test has chosen.
struct Row {
    std::string received;
    AdReport report;
};

// A fixed set of reports over two hours of 2026-12-20, in arrival order.
std::vector<Row> knownReports() {
    // A fixed seed makes the set the same on each run. The raw generator output with % is used
    // because the standard fixes the sequence of mt19937 but not the results of its distributions.
    std::mt19937 random(5);
    const char* apps[] = {"skitterax-android", "zapbloom-android", "someone-else"};
    std::vector<Row> rows;
    for (int i = 0; i < 400; ++i) {
        // Report i falls somewhere in its own slot of 18 seconds, so times rise strictly with the
        // index. The last slot starts at 399 * 18 = 7182 and ends at second 7199, which keeps the
        // hours at 10 and 11. The order of rows, of times and of row ids is therefore one and the
        // same, and the tests for the newest reports depend on that.
        const int second = i * 18 + static_cast<int>(random() % 18);  // 0 .. 7200
        char received[32];
        std::snprintf(received, sizeof received, "2026-12-20T%02d:%02d:%02d.%03dZ", 10 + second / 3600,
                      second / 60 % 60, second % 60, static_cast<int>(random() % 1000));
        // Sources run from -1 to 2, types from 0 to 2 and actions from 1 to 12. The cast to int
        // comes before the subtraction, since an unsigned 0 - 1 would wrap to a huge number.
        AdReport report{apps[random() % 3], std::to_string(static_cast<int>(random() % 4) - 1),
                        std::to_string(random() % 3), std::to_string(1 + random() % 12), "ad-" + std::to_string(i % 7),
                        ""};
        if (report.adAction == "10") report.adMessage = "Paid: " + std::to_string(random() % 900) + " USD";
        // Overwrites the message of every fiftieth report whatever its action, so an unreadable
        // amount can also turn up on a Paid report.
        if (i % 50 == 0) report.adMessage = "Paid: some EUR";  // not a paid message: left out of sums
        rows.push_back({received, report});
    }
    return rows;
}

// Stores the rows as they are, arrival times included, in one transaction.
void insertRows(sqlite3* sql, const std::vector<Row>& rows) {
    // A single transaction spares a separate commit for each of the 400 rows. The ASSERTs leave
    // only this helper, so a caller goes on after a failure and sees it in its own comparisons.
    ASSERT_EQ(sqlite3_exec(sql, "BEGIN", nullptr, nullptr, nullptr), SQLITE_OK);
    for (const Row& row : rows) {
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(sql,
                           "INSERT INTO reports (received, APP_ID, AD_SOURCE, AD_TYPE, AD_ACTION, AD_ID, AD_MESSAGE)"
                           " VALUES (?, ?, ?, ?, ?, ?, ?)",
                           -1, &insert, nullptr);
        const AdReport& r = row.report;
        // SQLite numbers its parameters from 1. The list of values below has to follow the order
        // of the columns in the statement.
        int column = 1;
        for (const std::string* value : {&row.received, &r.appId, &r.adSource, &r.adType, &r.adAction, &r.adId,
                                         &r.adMessage}) {
            // SQLITE_TRANSIENT makes SQLite copy the text at once, so the binding does not depend
            // on how long the string lives.
            sqlite3_bind_text(insert, column++, value->c_str(), -1, SQLITE_TRANSIENT);
        }
        ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
        sqlite3_finalize(insert);
    }
    ASSERT_EQ(sqlite3_exec(sql, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
}

class DashboardApiTest : public ServerFixture {
protected:
    std::vector<Row> rows = knownReports();
    // The test's own connection to the database file, beside the server's. Rows written here do
    // not pass through the report endpoint.
    sqlite3* sql = nullptr;

    void SetUp() override {
        // The base has to run first: insertRows needs the reports table to be there already.
        ServerFixture::SetUp();
        ASSERT_EQ(sqlite3_open(db.c_str(), &sql), SQLITE_OK);
        insertRows(sql, rows);
    }
    void TearDown() override { sqlite3_close(sql); }

    // Counts by plain SQL, on no index, of the reports in [from, to) of the app ("" = all).
    std::map<std::vector<std::string>, long long> countBySql(const std::string& columns, const std::string& from,
                                                             const std::string& to, const std::string& app) {
        // The range includes its start and excludes its end. Times are compared as text, which
        // works because the stored form has a fixed width with the largest unit first. NOT INDEXED
        // makes SQLite scan the table itself, so the expected numbers do not depend on an index.
        // The column names are pasted in because a parameter can only stand for a value.
        const std::string statement = "SELECT " + columns + ", count(*) FROM reports NOT INDEXED WHERE received >= ?1" +
                                      " AND received < ?2 AND (?3 = '' OR APP_ID = ?3) GROUP BY " + columns;
        sqlite3_stmt* select = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(sql, statement.c_str(), -1, &select, nullptr), SQLITE_OK);
        sqlite3_bind_text(select, 1, from.c_str(), -1, SQLITE_TRANSIENT);
        // An empty end means no upper limit. The tilde sorts after any digit, so all stored times
        // lie below it.
        sqlite3_bind_text(select, 2, to.empty() ? "~" : to.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(select, 3, app.c_str(), -1, SQLITE_TRANSIENT);
        std::map<std::vector<std::string>, long long> counts;
        // The count is the last column, and the columns before it form the key.
        const int width = sqlite3_column_count(select) - 1;
        while (sqlite3_step(select) == SQLITE_ROW) {
            std::vector<std::string> key;
            for (int i = 0; i < width; ++i) key.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(select, i)));
            counts[key] = sqlite3_column_int64(select, width);
        }
        sqlite3_finalize(select);
        return counts;
    }

    json getJson(const std::string& path) {
        const httplib::Result result = client->Get(path.c_str());
        EXPECT_TRUE(result) << path;
        // A failed request has been recorded above; the null value returned here lets the caller
        // run on to its own checks.
        if (!result) return {};
        EXPECT_EQ(result->status, 200) << path << ": " << result->body;
        EXPECT_EQ(result->get_header_value("Content-Type"), "application/json; charset=utf-8");
        return json::parse(result->body);
    }
};

std::string query(const std::string& from, const std::string& to, const std::string& app) {
    std::string text;
    // Empty values are left out altogether, so three empty ones give an empty string and the
    // endpoint is asked without parameters. With a start and an app the result has the form
    // "?from=...&app=...".
    for (const auto& [name, value] : {std::pair{"from", from}, {"to", to}, {"app", app}}) {
        if (!value.empty()) text += (text.empty() ? "?" : "&") + std::string(name) + "=" + value;
    }
    return text;
}

// The position is the action number, so "Clicked" is 4 and "Paid" is 10. Entry 0 is a filler
// because actions count from 1. The tests also search it backwards; a name that is not listed then
// gives 13, a number that no stored action has, and the comparison fails.
const char* kActionNames[] = {"", "Shown", "Hidden", "Closed", "Clicked", "FailedToLoad", "Loaded", "RewardGiven",
                              "RewardFailedToShow", "LeavingApp", "Paid", "Impression", "Opened"};

struct RangeCase {
    std::string from, to, app;
};
// The order matters: the test of paid values picks entry 3. The starts at half past ten and the
// end at a quarter past eleven cut through hours, so counts kept per whole hour cannot answer
// these ranges alone. One bound has milliseconds, the others do not.
const RangeCase kRanges[] = {
    {"", "", ""},
    {"", "", "zapbloom-android"},
    {"2026-12-20T10:30:00Z", "", ""},
    {"2026-12-20T10:30:00.500Z", "2026-12-20T11:15:00Z", "skitterax-android"},
    {"2026-12-21T00:00:00Z", "", ""},  // nothing in range
};

// Stored form of a range bound, as the API normalises it.
std::string stored(const std::string& time) {
    // A time without milliseconds has 20 characters: its first 19 are kept and ".000Z" is added.
    // The plain form would compare wrongly as text, because '.' sorts before 'Z' and
    // "10:30:00.500Z" would count as earlier than "10:30:00Z". Empty bounds and full 24-character
    // times pass unchanged.
    return time.empty() || time.size() == 24 ? time : time.substr(0, 19) + ".000Z";
}

TEST_F(DashboardApiTest, SummaryCountsAndRatesEqualThoseOfPlainSql) {
    for (const RangeCase& range : kRanges) {
        SCOPED_TRACE(query(range.from, range.to, range.app));
        const auto expected =
            countBySql("AD_TYPE, AD_SOURCE, AD_ACTION", stored(range.from), stored(range.to), range.app);
        const json summary = getJson("/api/summary" + query(range.from, range.to, range.app));
        std::map<std::vector<std::string>, long long> got;
        long long total = 0;
        for (const json& group : summary["groups"]) {
            std::map<std::string, long long> byName;
            for (const auto& [name, count] : group["actions"].items()) byName[name] = count.get<long long>();
            // Walks the known action numbers rather than the names received. An action that is
            // absent or zero is left out of the map, because grouping in SQL gives no row for a
            // count of zero.
            for (int action = 1; action <= 12; ++action) {
                const long long count = byName.count(kActionNames[action]) ? byName[kActionNames[action]] : 0;
                if (count > 0) got[{group["type"], group["source"], std::to_string(action)}] = count;
                total += count;
            }
            // Looking up a missing name adds it with zero, so absent actions enter the rates as 0.
            // The values are doubles to keep the divisions below from being cut to integers.
            const double loaded = byName["Loaded"], failed = byName["FailedToLoad"], shown = byName["Shown"];
            // Fill is the share of finished load attempts that succeeded: 3 loaded and 1 failed
            // give 0.75. Without an attempt there is nothing to divide by, and the API has to send
            // null instead of a number.
            if (loaded + failed > 0) {
                EXPECT_DOUBLE_EQ(group["fill"].get<double>(), loaded / (loaded + failed));
            } else {
                EXPECT_TRUE(group["fill"].is_null());
            }
            if (loaded > 0) {
                EXPECT_DOUBLE_EQ(group["showThrough"].get<double>(), shown / loaded);
            }
            if (shown > 0) {
                EXPECT_DOUBLE_EQ(group["clickThrough"].get<double>(), byName["Clicked"] / shown);
            }
        }
        // Equality of the whole maps also catches groups that are missing or superfluous, not just
        // wrong counts.
        EXPECT_EQ(got, expected);
        EXPECT_EQ(summary["total"]["reports"].get<long long>(), total);
    }
}

// Summaries read whole hours from counts kept beside the reports; rows removed or changed by
// hand (an operator's sqlite3 shell) change those counts too.
TEST_F(DashboardApiTest, SummaryFollowsReportsRemovedOrChangedByHand) {
    // Removes half of one app's reports and turns a third of the Shown ones into Clicked. The
    // total has to shrink and counts have to move between actions, so both a delete and an update
    // are covered. Both go through the test's own connection, not through the server's store.
    ASSERT_EQ(sqlite3_exec(sql, "DELETE FROM reports WHERE APP_ID = 'someone-else' AND id % 2 = 0;"
                                "UPDATE reports SET AD_ACTION = '4' WHERE AD_ACTION = '1' AND id % 3 = 0",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Counted after the change, so the expected numbers come from the table as it now stands.
    const auto expected = countBySql("AD_TYPE, AD_SOURCE, AD_ACTION", "", "", "");
    std::map<std::vector<std::string>, long long> got;
    // Kept in a named variable because the loop walks a part of it. Looping over an element of a
    // temporary would leave a dangling reference in language versions before C++23.
    const json summary = getJson("/api/summary");
    for (const json& group : summary["groups"]) {
        for (const auto& [name, count] : group["actions"].items()) {
            const auto action = std::find(std::begin(kActionNames), std::end(kActionNames), name) - std::begin(kActionNames);
            got[{group["type"], group["source"], std::to_string(action)}] = count;
        }
    }
    EXPECT_EQ(got, expected);
}

TEST_F(DashboardApiTest, PaidValuesAreSummedPerTypeProviderAndCurrency) {
    // The range with both bounds and an app, so all three filters take part in the sum.
    const RangeCase range = kRanges[3];
    std::map<Kind, long long> expected;
    for (const Row& row : rows) {
        // The same half-open range as in countBySql, applied to the rows in memory.
        if (row.received < stored(range.from) || row.received >= stored(range.to) || row.report.appId != range.app ||
            row.report.adAction != "10") {
            continue;
        }
        // Paid reports whose message holds no readable amount are skipped, such as the "some EUR"
        // ones.
        if (const auto value = parsePaidMessage(row.report.adMessage)) {
            expected[{row.report.adType, row.report.adSource, value->currency}] += value->amount;
        }
    }
    // Without this, two empty maps would compare equal and the test would prove nothing.
    ASSERT_FALSE(expected.empty());
    std::map<Kind, long long> got;
    const json summary = getJson("/api/summary" + query(range.from, range.to, range.app));
    for (const json& group : summary["groups"]) {
        for (const json& paid : group["paid"]) got[{group["type"], group["source"], paid["currency"]}] = paid["amount"];
    }
    EXPECT_EQ(got, expected);
}

TEST_F(DashboardApiTest, SeriesCountsEachMinuteAsPlainSqlDoes) {
    for (const RangeCase& range : kRanges) {
        SCOPED_TRACE(query(range.from, range.to, range.app));
        // SQL's substr counts from 1, so the first 16 characters are the time down to the minute,
        // for example "2026-12-20T10:31".
        const auto expected = countBySql("substr(received, 1, 16), AD_ACTION", stored(range.from), stored(range.to), range.app);
        std::map<std::vector<std::string>, long long> got;
        const json series = getJson("/api/series" + query(range.from, range.to, range.app));
        for (const json& minute : series["minutes"]) {
            for (const auto& [name, count] : minute["actions"].items()) {
                const auto action = std::find(std::begin(kActionNames), std::end(kActionNames), name) - std::begin(kActionNames);
                got[{minute["minute"], std::to_string(action)}] = count;
            }
        }
        EXPECT_EQ(got, expected);
    }
}

TEST_F(DashboardApiTest, RecentReportsAreTheNewestThatPassTheFilter) {
    struct Case {
        std::string query;
        std::function<bool(const Row&)> passes;
        std::size_t limit;
    };
    // Without a limit the API is expected to give 100 reports. Actions and sources can be asked
    // for by name or by number: Paid is action 10 and AdMob is source 1. The last case compares
    // times with the prefix "2026-12-20T11", which sorts before each stored time of that hour.
    const Case cases[] = {
        {"", [](const Row&) { return true; }, 100},
        {"?limit=7&action=Paid", [](const Row& r) { return r.report.adAction == "10"; }, 7},
        {"?type=1&source=-1&app=someone-else",
         [](const Row& r) { return r.report.adType == "1" && r.report.adSource == "-1" && r.report.appId == "someone-else"; },
         100},
        {"?source=AdMob&action=6&from=2026-12-20T11:00:00Z",
         [](const Row& r) { return r.report.adSource == "1" && r.report.adAction == "6" && r.received >= "2026-12-20T11"; },
         100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        std::vector<long long> expected;
        // Walks from the newest row to the oldest. The test i-- > 0 checks the unsigned index
        // before lowering it, so row 0 is still visited and the loop ends without wrapping round.
        for (std::size_t i = rows.size(); i-- > 0 && expected.size() < c.limit;) {
            if (c.passes(rows[i])) expected.push_back(static_cast<long long>(i) + 1);  // row ids count from 1
        }
        std::vector<long long> got;
        const json answer = getJson("/api/reports" + c.query);
        for (const json& report : answer["reports"]) got.push_back(report["id"]);
        // The vectors are compared with their order, so the API has to list the newest report
        // first.
        EXPECT_EQ(got, expected);
    }
    // The last generated row is the newest one; it shows that the fields of a report arrive
    // unchanged and that the action number gets its name.
    const json newest = getJson("/api/reports?limit=1")["reports"][0];
    EXPECT_EQ(newest["actionName"], kActionNames[std::stoi(rows.back().report.adAction)]);
    EXPECT_EQ(newest["message"], rows.back().report.adMessage);
    EXPECT_EQ(newest["received"], rows.back().received);
}

TEST_F(DashboardApiTest, BadParametersAreRefusedWithTheirReason) {
    // A time that is no time, one without seconds, limits just outside 1 to 1000, an unknown
    // action, a type above 2 and a source below -1.
    for (const char* path : {"/api/summary?from=yesterday", "/api/summary?to=2026-12-20T10:00Z",
                             "/api/reports?limit=0", "/api/reports?limit=1001", "/api/reports?action=Exploded",
                             "/api/reports?type=3", "/api/reports?source=-2"}) {
        const httplib::Result result = client->Get(path);
        ASSERT_TRUE(result) << path;
        EXPECT_EQ(result->status, 400) << path;
        EXPECT_TRUE(json::parse(result->body).contains("error")) << result->body;
    }
}

TEST_F(DashboardApiTest, HealthCountsRequestsRefusalsAndStoreCommits) {
    // One complete report that gets stored, then one that lacks most of its fields and is refused.
    // The rows from SetUp bypass the server and do not show up in its figures.
    ASSERT_EQ(post("/AppAds/Report.php", {{"APP_ID", "a"}, {"AD_SOURCE", "0"}, {"AD_TYPE", "0"}, {"AD_ACTION", "1"},
                                          {"AD_ID", ""}, {"AD_MESSAGE", ""}})->status, 200);
    ASSERT_EQ(post("/AppAds/Report.php", {{"APP_ID", "a"}})->status, 400);
    const json health = getJson("/api/health");
    // Two posts have been answered by the time the health request is being handled.
    EXPECT_EQ(health["requests"], 2);  // the health request itself is counted once answered
    // The refused report must not reach the store, so only the first post leads to a commit.
    EXPECT_EQ(health["commits"]["count"], 1);
    EXPECT_GT(health["commits"]["maxMs"].get<double>(), 0.0);
    ASSERT_EQ(health["refusals"].size(), 1u);
    EXPECT_EQ(health["refusals"][0]["count"], 1);
    // The reason begins with the status, so refusals can be told apart by their code.
    EXPECT_EQ(health["refusals"][0]["reason"].get<std::string>().substr(0, 4), "400 ");
}

// The same reads as plain tuples, to compare one reader's answers with another's.
using Reads = std::vector<std::vector<std::string>>;

Reads everyRead(ReportReader& reader) {
    // The first field of each entry names the query it came from, and the start and app of the
    // range follow where there is one. That keeps equal numbers from different queries apart.
    Reads reads;
    for (const RangeCase& c : kRanges) {
        // The readers are called below the HTTP layer, so the bounds have to be brought to the
        // stored form here.
        const TimeRange range{stored(c.from), stored(c.to)};
        for (const KindCount& k : reader.countKinds(range, c.app)) {
            reads.push_back({"kind", c.from, c.app, k.adType, k.adSource, k.adAction, std::to_string(k.reports)});
        }
        for (const PaidTotal& p : reader.paidTotals(range, c.app)) {
            reads.push_back({"paid", c.from, c.app, p.adType, p.adSource, p.currency, std::to_string(p.amount),
                             std::to_string(p.reports)});
        }
        for (const MinuteCount& m : reader.perMinute(range, c.app)) {
            reads.push_back({"minute", c.from, c.app, m.minute, m.adAction, std::to_string(m.reports)});
        }
        for (const StoredReport& r : reader.recent({range, c.app, "", "1", ""}, 20)) {
            reads.push_back({"recent", c.from, c.app, std::to_string(r.id), r.received, r.report.adAction, r.report.adMessage});
        }
    }
    for (const std::string& app : reader.appIds()) reads.push_back({"app", app});
    // The two databases may return groups in different orders. Sorting makes the comparison depend
    // on content only, which also means that order is not checked by this helper.
    std::sort(reads.begin(), reads.end());
    return reads;
}

// The PostgreSQL reader answers as the SQLite one on the same reports, on a fresh database
// of the test command's throwaway cluster.
TEST(ReportReaders, PostgresAnswersAsSqliteDoes) {
    // Skipped rather than failed, so the rest of the tests can run on a machine without
    // PostgreSQL.
    if (!PostgresCluster::running()) GTEST_SKIP() << "no PostgreSQL cluster: run the test under CTest";
    const std::string database = PostgresCluster::freshDatabase();
    const char* uri = database.c_str();
    const std::vector<Row> rows = knownReports();
    TempFolder temp;
    const auto file = temp.path() / "reports.sqlite";
    // The returned store is dropped at the end of the statement; what stays behind is the file
    // with its table.
    openReportStore(file.string());  // makes the table
    sqlite3* sql = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &sql), SQLITE_OK);
    insertRows(sql, rows);
    // Closed before the reader opens the same file further down.
    sqlite3_close(sql);

    PGconn* pg = PQconnectdb(uri);
    ASSERT_EQ(PQstatus(pg), CONNECTION_OK) << PQerrorMessage(pg);
    auto exec = [&](const char* statement, std::vector<const char*> values = {}) {
        // Without given types the server infers them from the statement, and the null lengths and
        // formats mean that all values are passed as text.
        PGresult* result = PQexecParams(pg, statement, static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                                        nullptr, 0);
        // Accepts only statements that return no rows; a SELECT would give another status and fail
        // here.
        EXPECT_EQ(PQresultStatus(result), PGRES_COMMAND_OK) << statement << ": " << PQerrorMessage(pg);
        // Each result has to be freed by the caller, also after an error.
        PQclear(result);
    };
    exec("DROP TABLE IF EXISTS reports");
    // BIGSERIAL numbers the rows from 1 in the order they are inserted, just as in the SQLite
    // table. The ids are part of the compared reads, so the rows have to go in in the same order
    // on both sides.
    exec("CREATE TABLE reports (id BIGSERIAL PRIMARY KEY, received TEXT NOT NULL, APP_ID TEXT NOT NULL,"
         " AD_SOURCE TEXT NOT NULL, AD_TYPE TEXT NOT NULL, AD_ACTION TEXT NOT NULL, AD_ID TEXT NOT NULL,"
         " AD_MESSAGE TEXT NOT NULL)");
    for (const Row& row : rows) {
        const AdReport& r = row.report;
        exec("INSERT INTO reports (received, APP_ID, AD_SOURCE, AD_TYPE, AD_ACTION, AD_ID, AD_MESSAGE)"
             " VALUES ($1, $2, $3, $4, $5, $6, $7)",
             {row.received.c_str(), r.appId.c_str(), r.adSource.c_str(), r.adType.c_str(), r.adAction.c_str(),
              r.adId.c_str(), r.adMessage.c_str()});
    }
    PQfinish(pg);

    const Reads fromSqlite = everyRead(*openSqliteReportReader(file.string()));
    // Makes sure that there is something to compare; two readers that found nothing would agree as
    // well.
    ASSERT_GT(fromSqlite.size(), 400u);
    EXPECT_EQ(everyRead(*openPostgresReportReader(uri)), fromSqlite);
}

// The access rules, asked of the handler itself as any HTTP layer would.
class DashboardAccessTest : public ::testing::Test {
protected:
    // Members are made from top to bottom and destroyed in reverse. The folder comes first so that
    // it outlives the open database, and the store comes before the reader because opening it
    // creates the table the reader works on.
    TempFolder temp;
    std::unique_ptr<ReportStore> store = openReportStore((temp.path() / "reports.sqlite").string());
    std::unique_ptr<ReportReader> reader = openSqliteReportReader((temp.path() / "reports.sqlite").string());
    AdCatalog catalog = AdCatalog::load(AdServer::defaultCatalogFolder());
    ServerHealth health;

    // Calls the handler without a network. The order of the parameters differs from that of the
    // request: the query comes last here, since few tests need it, but third in the request.
    DashboardAnswer ask(const Dashboard& dashboard, std::string method, std::string path, HttpFields headers = {},
                        std::string body = "", HttpFields query = {}) {
        return dashboard.answer({std::move(method), std::move(path), std::move(query), std::move(headers), std::move(body)});
    }
};

std::string headerOf(const DashboardAnswer& answer, const std::string& name) {
    // Returns the first header of exactly this name, upper and lower case included, or an empty
    // string. The login test uses the empty result to show that no cookie was set.
    for (const auto& [key, value] : answer.headers) {
        if (key == name) return value;
    }
    return {};
}

TEST_F(DashboardAccessTest, LoopbackIsOpenOtherBindsNeedTheTokenOrHideTheDashboard) {
    const std::string token = "s3cret-token_0123456789";
    struct Case {
        const char* bound;
        bool withToken;
        HttpFields headers;
        HttpFields query;
        int page;  // status of GET /dashboard/
        int api;   // status of GET /api/summary
    };
    // Without a token the dashboard is open on a loopback address and a 404 elsewhere, even if the
    // request brings a token. With one configured, a page request that lacks it is sent to the
    // login with 303, while an API request gets 401. The token may come in the Authorization
    // header, whose name may be in lower case, or in a cookie among others. One character more or
    // less is refused.
    const Case cases[] = {
        {"127.0.0.1", false, {}, {}, 200, 200},
        {"::1", false, {}, {}, 200, 200},
        {"0.0.0.0", false, {}, {}, 404, 404},
        {"192.168.1.20", false, {{"Authorization", "Bearer " + token}}, {}, 404, 404},
        {"0.0.0.0", true, {}, {}, 303, 401},
        {"0.0.0.0", true, {{"authorization", "Bearer " + token}}, {}, 200, 200},
        {"0.0.0.0", true, {{"Authorization", "Bearer " + token + "x"}}, {}, 303, 401},
        {"0.0.0.0", true, {{"Authorization", "Bearer " + token.substr(1)}}, {}, 303, 401},
        {"0.0.0.0", true, {{"Cookie", "theme=dark; orbel_dashboard=" + token}}, {}, 200, 200},
        {"0.0.0.0", true, {{"Cookie", "orbel_dashboard=wrong"}}, {}, 303, 401},
        {"0.0.0.0", true, {}, {{"token", token}}, 303, 401},  // never taken from the address
        {"127.0.0.1", true, {}, {}, 303, 401},                // a configured token is asked for everywhere
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.bound) + (c.withToken ? " with token" : ""));
        // Built anew for each case, because the bind address and the token are fixed when the
        // access rules are made.
        const Dashboard dashboard(catalog, *reader, health,
                                  DashboardAccess(c.bound, c.withToken ? std::optional(token) : std::nullopt));
        const DashboardAnswer page = ask(dashboard, "GET", "/dashboard/", c.headers, "", c.query);
        EXPECT_EQ(page.status, c.page);
        if (page.status == 303) {
            EXPECT_EQ(headerOf(page, "Location"), "/dashboard/login");
        }
        // The same headers and query as for the page, so only the path decides between a redirect
        // and a 401.
        EXPECT_EQ(ask(dashboard, "GET", "/api/summary", c.headers, "", c.query).status, c.api);
        if (page.status == 200) {
            EXPECT_EQ(headerOf(page, "Content-Security-Policy"), Dashboard::kContentSecurityPolicy);
            EXPECT_NE(page.body.find("<script src=\"dashboard.js\""), std::string::npos);
        }
    }
}

TEST_F(DashboardAccessTest, TheLoginFormSetsTheCookieOnlyForTheRightToken) {
    const std::string token = "s3cret-token_0123456789";
    const Dashboard dashboard(catalog, *reader, health, DashboardAccess("0.0.0.0", token));
    const DashboardAnswer form = ask(dashboard, "GET", "/dashboard/login");
    EXPECT_EQ(form.status, 200);
    EXPECT_NE(form.body.find("name=\"token\""), std::string::npos);
    EXPECT_EQ(ask(dashboard, "GET", "/dashboard/dashboard.css").status, 200);  // the login page's style

    const DashboardAnswer wrong = ask(dashboard, "POST", "/dashboard/login", {}, "token=guess");
    EXPECT_EQ(wrong.status, 401);
    // A failed attempt must not leave a cookie behind, not even an empty one.
    EXPECT_TRUE(headerOf(wrong, "Set-Cookie").empty());
    EXPECT_NE(wrong.body.find("login-failed"), std::string::npos);

    const DashboardAnswer right = ask(dashboard, "POST", "/dashboard/login", {}, "token=" + token);
    EXPECT_EQ(right.status, 303);
    EXPECT_EQ(headerOf(right, "Location"), "/dashboard/");
    const std::string cookie = headerOf(right, "Set-Cookie");
    // HttpOnly keeps page scripts from reading the cookie, and SameSite=Strict keeps the browser
    // from sending it with requests that start on other sites.
    EXPECT_EQ(cookie, "orbel_dashboard=" + token + "; Path=/; HttpOnly; SameSite=Strict");
    // A browser sends back only the name and value, so the attributes after the first semicolon
    // are cut off. This closes the circle: the cookie from the login opens the page.
    EXPECT_EQ(ask(dashboard, "GET", "/dashboard/", {{"Cookie", cookie.substr(0, cookie.find(';'))}}).status, 200);
}

TEST(DashboardToken, FileIsReadWithoutItsLineBreakAndCheckedAtTheDoor) {
    TempFolder temp;
    struct Case {
        std::string content;
        std::string token;  // "" = refused
    };
    // A line break at the end is dropped in either form, and what remains must not be empty.
    // Spaces and semicolons are refused; a semicolon would end the value in the cookie that
    // carries the token.
    const Case cases[] = {
        {"abc-DEF_123.~+/=\n", "abc-DEF_123.~+/="}, {"abc\r\n", "abc"}, {"", ""}, {"\n", ""},
        {"two words\n", ""}, {"semi;colon", ""},
    };
    for (const Case& c : cases) {
        const auto file = temp.path() / "token";
        // Binary mode keeps the line breaks as written; in text mode some platforms would change
        // them. The file is overwritten for each case and closed when the statement ends.
        std::ofstream(file, std::ios::binary) << c.content;
        if (c.token.empty()) {
            EXPECT_THROW(readDashboardToken(file), DashboardTokenError) << c.content;
        } else {
            EXPECT_EQ(readDashboardToken(file), c.token);
        }
    }
    EXPECT_THROW(readDashboardToken(temp.path() / "missing"), DashboardTokenError);
    // The unequal pairs differ in the last character, by being a prefix, by being longer and by
    // being empty, so a comparison that looks only at the shared length would be caught.
    EXPECT_TRUE(constantTimeEquals("abc", "abc"));
    EXPECT_FALSE(constantTimeEquals("abd", "abc"));
    EXPECT_FALSE(constantTimeEquals("ab", "abc"));
    EXPECT_FALSE(constantTimeEquals("abcd", "abc"));
    EXPECT_FALSE(constantTimeEquals("", "abc"));
}

TEST(PaidMessages, OnlyTheFrameworksPaidTextCarriesAValue) {
    // The text has to match exactly: a minus sign is allowed but not a plus, the amount is whole,
    // the currency is one word and "Paid" has its capital. The largest 64-bit value is still read,
    // while a number beyond it counts as no value instead of being cut down.
    const std::pair<const char*, std::optional<long long>> cases[] = {
        {"Paid: 250 USD", 250}, {"Paid: -3 EUR", -3}, {"Paid: 9223372036854775807 JPY", 9223372036854775807LL},
        {"Paid: 250", std::nullopt}, {"Paid: +250 USD", std::nullopt}, {"Paid: 2.5 USD", std::nullopt},
        {"Paid: 250 US D", std::nullopt}, {"paid: 250 USD", std::nullopt}, {"Paid: 99999999999999999999 USD", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [message, amount] : cases) {
        const std::optional<PaidValue> value = parsePaidMessage(message);
        // Stops on a mismatch, so that amount can be dereferenced below whenever value is set.
        ASSERT_EQ(value.has_value(), amount.has_value()) << message;
        if (value) {
            EXPECT_EQ(value->amount, *amount) << message;
        }
    }
    PaidTotals totals;
    // The last argument is a number of reports. The amount stays at the largest long long when
    // more is added, while the reports go on counting: 2 + 1 = 3. Both calls share type, source
    // and currency and therefore fall into one total.
    totals.add("0", "1", "Paid: 9223372036854775807 USD", 2);  // saturates instead of wrapping
    totals.add("0", "1", "Paid: 5 USD", 1);
    ASSERT_EQ(totals.list().size(), 1u);
    EXPECT_EQ(totals.list()[0].amount, 9223372036854775807LL);
    EXPECT_EQ(totals.list()[0].reports, 3);
}

// Bound to another address of this machine and with no token configured, the dashboard is
// not there, while the framework's endpoints answer as before.
TEST(DashboardBind, OtherBindWithoutTokenHidesOnlyTheDashboard) {
    // Declared before the server so that it is destroyed after it, when the database file is no
    // longer in use.
    TempFolder temp;
    AdServer server(AdServer::defaultCatalogFolder(), temp.path() / "reports.sqlite", 7);
    const int port = server.start(0, "127.0.0.2");
    httplib::Client client("127.0.0.2", port);
    for (const char* path : {"/dashboard/", "/dashboard/dashboard.js", "/api/summary", "/api/reports"}) {
        const httplib::Result result = client.Get(path);
        ASSERT_TRUE(result) << path;
        EXPECT_EQ(result->status, 404) << path;
    }
    EXPECT_EQ(client.Get("/")->status, 200);
    // A complete report has to be accepted as usual, which shows that the missing token concerns
    // the dashboard alone.
    const httplib::Result stored = client.Post("/AppAds/Report.php", "APP_ID=a&AD_SOURCE=0&AD_TYPE=0&AD_ACTION=1&AD_ID=&AD_MESSAGE=",
                                               "application/x-www-form-urlencoded");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->status, 200);
}

}  // namespace
}  // namespace adserver::test
