// One table of cases against both report stores: the server, its tests and its tools do
// not know which one they talk to.
#include <future>
#include <set>
#include <thread>

#include <sqlite3.h>

#include "platform/Log.h"
#include "tests/adserver/PostgresCluster.h"
#include "tests/adserver/ServerFixture.h"

namespace adserver::test {
namespace {

class StoreTest : public ::testing::TestWithParam<const char*> {
protected:
    TempFolder temp;
    std::string location;

    void SetUp() override {
        if (std::string(GetParam()) == "sqlite") {
            location = (temp.path() / "reports.sqlite").string();
        } else {
            if (!PostgresCluster::running()) GTEST_SKIP() << "no PostgreSQL cluster (run through ctest)";
            location = PostgresCluster::freshDatabase();
        }
    }

    // Runs one statement on the store's database.
    void execute(const std::string& sql) {
        if (isPostgresLocation(location)) {
            PostgresCluster::execute(location, sql);
            return;
        }
        sqlite3* db = nullptr;
        sqlite3_open(location.c_str(), &db);
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
};

TEST_P(StoreTest, ReportsAreStoredVerbatimAndReadBackAfterClose) {
    const std::vector<AdReport> sent = {
        {"skitterax-android", "-1", "1", "3", "", ""},
        {"skitterax-amazon", "2", "0", "12", "a&b=c d+e", "Grüße ✓ 100%"},
        {"x'); DROP TABLE reports; --", "0", "1", "1", "\" OR 1=1 --", "'; DELETE FROM reports; --"},
    };
    std::vector<long long> ids;
    {
        const std::unique_ptr<ReportStore> store = openReportStore(location);
        EXPECT_EQ(store->health(), "");
        for (const AdReport& report : sent) ids.push_back(store->add(report));
    }
    const std::vector<StoredReport> rows = readReports(location);
    ASSERT_EQ(rows.size(), sent.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].id, ids[i]);
        EXPECT_EQ(rows[i].report.appId, sent[i].appId);
        EXPECT_EQ(rows[i].report.adId, sent[i].adId);
        EXPECT_EQ(rows[i].report.adMessage, sent[i].adMessage);
        EXPECT_EQ(rows[i].received.size(), std::string("2026-12-23T02:23:11.123Z").size());
        if (i > 0) {
            EXPECT_GT(rows[i].id, rows[i - 1].id);
        }
    }
    // Opened again, the store keeps adding to the same table.
    EXPECT_GT(openReportStore(location)->add(sent[0]), ids.back());
}

TEST_P(StoreTest, ManyWritersEachGetTheirOwnCommittedRow) {
    const std::unique_ptr<ReportStore> store = openReportStore(location);
    std::size_t commits = 0;
    std::size_t committedRows = 0;
    std::mutex countMutex;
    store->observeCommits([&](std::chrono::duration<double>, std::size_t rows) {
        std::lock_guard lock(countMutex);
        ++commits;
        committedRows += rows;
    });
    constexpr int kWriters = 8;
    constexpr int kEach = 25;
    std::vector<std::future<std::vector<long long>>> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.push_back(std::async(std::launch::async, [&store, w] {
            std::vector<long long> ids;
            for (int i = 0; i < kEach; ++i) {
                ids.push_back(store->add({"app", "0", "1", "1", std::to_string(w) + "-" + std::to_string(i), ""}));
            }
            return ids;
        }));
    }
    std::set<long long> ids;
    for (auto& writer : writers) {
        for (long long id : writer.get()) ids.insert(id);
    }
    EXPECT_EQ(ids.size(), std::size_t{kWriters * kEach});
    EXPECT_EQ(store->all().size(), std::size_t{kWriters * kEach});
    std::lock_guard lock(countMutex);
    EXPECT_EQ(committedRows, std::size_t{kWriters * kEach});
    EXPECT_LE(commits, committedRows);
}

TEST_P(StoreTest, SchemaVersionIsRecordedAndANewerOneRefused) {
    openReportStore(location);
    const std::vector<StoredReport> none = readReports(location);
    EXPECT_TRUE(none.empty());
    execute("UPDATE schema_version SET version = 99");
    try {
        openReportStore(location);
        FAIL() << "a database of a later version was opened";
    } catch (const ReportStoreError& error) {
        EXPECT_NE(std::string(error.what()).find("version 99"), std::string::npos) << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(BothStores, StoreTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& test) { return std::string(test.param); });

TEST(StoreLocationTest, PasswordsAreMasked) {
    const struct {
        const char* location;
        const char* shown;
    } cases[] = {
        {"postgresql://ads:s3cret@db.local:5432/ads", "postgresql://ads:***@db.local:5432/ads"},
        {"postgres://ads@db.local/ads", "postgres://ads@db.local/ads"},
        {"postgresql://db.local/ads?user=ads&password=s3cret&sslmode=require",
         "postgresql://db.local/ads?user=ads&password=***&sslmode=require"},
        {"postgresql://ads:p%40ss@[::1]:5432/ads", "postgresql://ads:***@[::1]:5432/ads"},
        {"/var/lib/ads/reports.sqlite", "/var/lib/ads/reports.sqlite"},
    };
    for (const auto& c : cases) EXPECT_EQ(maskedLocation(c.location), c.shown) << c.location;
}

TEST(StoreLocationTest, AnUnreachableDatabaseIsAnErrorWithoutItsPassword) {
    try {
        openReportStore("postgresql://ads:s3cret@127.0.0.1:1/ads");
        FAIL() << "opened a database that does not exist";
    } catch (const ReportStoreError& error) {
        const std::string text = error.what();
        EXPECT_EQ(text.find("s3cret"), std::string::npos) << text;
        EXPECT_NE(text.find("postgresql://ads:***@127.0.0.1:1/ads"), std::string::npos) << text;
    }
}

}  // namespace
}  // namespace adserver::test
