// The server as deployed on PostgreSQL: a database that goes away under load, and one of
// two instances killed during a report flood. Every report that got its 200 is in the
// database exactly once.
#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>

#include "platform/Log.h"
#include "tests/adserver/PostgresCluster.h"
#include "tests/adserver/ServerFixture.h"
#include "tests/adserver/ServerProcess.h"

namespace adserver::test {
namespace {

constexpr auto kPatience = std::chrono::seconds(30);

// Clients that post reports with unique AD_IDs to one port until told to stop, and note
// each answer's status.
class ReportFlood {
public:
    ReportFlood(int port, int clients, const std::string& tag) {
        for (int c = 0; c < clients; ++c) {
            threads_.emplace_back([this, port, c, tag] { run(port, tag + "-" + std::to_string(c)); });
        }
    }
    ~ReportFlood() { stop(); }

    void stop() {
        stopping_ = true;
        for (std::thread& thread : threads_) {
            if (thread.joinable()) thread.join();
        }
    }

    std::size_t count(int status) const {
        std::lock_guard lock(mutex_);
        std::size_t n = 0;
        for (const auto& [adId, got] : answers_) n += got == status;
        return n;
    }
    // Waits until `status` has been answered `n` more times than now; false after kPatience.
    bool awaitMore(int status, std::size_t n) const {
        const std::size_t target = count(status) + n;
        const auto until = std::chrono::steady_clock::now() + kPatience;
        while (count(status) < target) {
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    std::map<std::string, int> answers() const {
        std::lock_guard lock(mutex_);
        return answers_;
    }

private:
    std::vector<std::thread> threads_;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::map<std::string, int> answers_;  // AD_ID -> status (0: no answer)

    void run(int port, const std::string& prefix) {
        httplib::Client client("127.0.0.1", port);
        client.set_keep_alive(true);
        client.set_connection_timeout(2);
        client.set_read_timeout(10);
        for (int i = 0; !stopping_; ++i) {
            const std::string adId = prefix + "-" + std::to_string(i);
            const httplib::Result result = client.Post(
                "/AppAds/Report.php", "APP_ID=a&AD_SOURCE=0&AD_TYPE=1&AD_ACTION=1&AD_MESSAGE=&AD_ID=" + adId,
                "application/x-www-form-urlencoded");
            std::lock_guard lock(mutex_);
            answers_[adId] = result ? result->status : 0;
        }
    }
};

// Every acknowledged report is stored exactly once.
void expectAcknowledgedStoredOnce(const std::map<std::string, int>& answers, const std::string& location) {
    std::map<std::string, int> stored;
    for (const StoredReport& row : readReports(location)) ++stored[row.report.adId];
    std::size_t acknowledged = 0;
    for (const auto& [adId, status] : answers) {
        if (status != 200) continue;
        ++acknowledged;
        EXPECT_EQ(stored[adId], 1) << adId;
    }
    for (const auto& [adId, times] : stored) EXPECT_EQ(times, 1) << adId;
    EXPECT_GT(acknowledged, 0u);
}

class DeploymentTest : public ::testing::Test {
protected:
    std::string location;

    void SetUp() override {
        if (!PostgresCluster::running()) GTEST_SKIP() << "no PostgreSQL cluster (run through ctest)";
        location = PostgresCluster::freshDatabase();
    }
};

TEST_F(DeploymentTest, DatabaseStoppedAndRestartedUnderLoad) {
    platform::LogCapture log;
    AdServer server(AdServer::defaultCatalogFolder(), location, 7);
    const int port = server.start(0);
    httplib::Client probe("127.0.0.1", port);
    ReportFlood flood(port, 4, "r");
    ASSERT_TRUE(flood.awaitMore(200, 40));

    PostgresCluster::stop();
    ASSERT_TRUE(flood.awaitMore(503, 20));
    const httplib::Result health = probe.Get("/healthz");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 503);
    EXPECT_NE(health->body.find("report store unavailable"), std::string::npos) << health->body;
    const httplib::Result root = probe.Get("/");  // needs no database
    ASSERT_TRUE(root);
    EXPECT_EQ(root->status, 200);

    PostgresCluster::resume();
    EXPECT_TRUE(flood.awaitMore(200, 40));
    flood.stop();
    server.stop();

    for (const auto& [adId, status] : flood.answers()) EXPECT_TRUE(status == 200 || status == 503) << adId << status;
    expectAcknowledgedStoredOnce(flood.answers(), location);
    // One line for the outage (besides the refused requests' own), none with the password.
    const std::string password = location.substr(location.find(':', 13) + 1, location.find('@') - location.find(':', 13) - 1);
    int outageLines = 0;
    for (const platform::LogCapture::Line& line : log.lines()) {
        outageLines += line.text.rfind("report store ", 0) == 0 && line.text.find(" unavailable: ") != std::string::npos;
        EXPECT_EQ(line.text.find(password), std::string::npos) << line.text;
    }
    EXPECT_EQ(outageLines, 1);
    EXPECT_EQ(log.count("available again"), 1);
}

// /healthz follows the database without any report traffic, and never waits for it.
TEST_F(DeploymentTest, HealthFollowsTheDatabaseWithoutTraffic) {
    AdServer server(AdServer::defaultCatalogFolder(), location, 7);
    httplib::Client client("127.0.0.1", server.start(0));
    auto awaitHealth = [&client](int status) {
        const auto until = std::chrono::steady_clock::now() + kPatience;
        while (std::chrono::steady_clock::now() < until) {
            const httplib::Result health = client.Get("/healthz");
            if (health && health->status == status) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    };
    EXPECT_TRUE(awaitHealth(200));
    PostgresCluster::stop();
    EXPECT_TRUE(awaitHealth(503));
    PostgresCluster::resume();
    EXPECT_TRUE(awaitHealth(200));
    const httplib::Result report = client.Post(
        "/AppAds/Report.php", "APP_ID=a&AD_SOURCE=0&AD_TYPE=1&AD_ACTION=1&AD_ID=&AD_MESSAGE=", "application/x-www-form-urlencoded");
    ASSERT_TRUE(report);
    EXPECT_EQ(report->status, 200);
}

TEST_F(DeploymentTest, KillingOneOfTwoInstancesLosesNoAcknowledgedReport) {
    const char* trialsSetting = std::getenv("SKX_ADSERVER_KILL_TRIALS");
    const int trials = trialsSetting != nullptr ? std::atoi(trialsSetting) : 3;
    for (int trial = 0; trial < trials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        const std::string database = trial == 0 ? location : PostgresCluster::freshDatabase();
        auto instance = [&database] {
            return spawn({SKX_AD_SERVER_EXE, "--port", "0", "--db", database, "--catalog",
                          AdServer::defaultCatalogFolder().string()});
        };
        Process first = instance();
        Process second = instance();
        const int firstPort = listeningPort(firstLine(first.out));
        const int secondPort = listeningPort(firstLine(second.out));
        ASSERT_GT(firstPort, 0);
        ASSERT_GT(secondPort, 0);
        {
            ReportFlood toFirst(firstPort, 2, "a" + std::to_string(trial));
            ReportFlood toSecond(secondPort, 2, "b" + std::to_string(trial));
            ASSERT_TRUE(toFirst.awaitMore(200, 30 + 10 * trial));
            kill(first.pid, SIGKILL);
            waitpid(first.pid, nullptr, 0);
            std::fclose(first.out);
            ASSERT_TRUE(toSecond.awaitMore(200, 30));
            toFirst.stop();
            toSecond.stop();
            EXPECT_EQ(stopAndWait(second), 0);
            std::map<std::string, int> answers = toFirst.answers();
            const std::map<std::string, int> more = toSecond.answers();
            answers.insert(more.begin(), more.end());
            expectAcknowledgedStoredOnce(answers, database);
        }
    }
}

}  // namespace
}  // namespace adserver::test
