// Clients that try to make the server hold memory, workers or its stop: each ends with a
// named refusal within its limit, and the server goes on serving everyone else. The
// floods are kept below what the server reads and drains before it closes, so that the
// refusal is not lost to a reset.
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "platform/Log.h"
#include "tests/adserver/RawClient.h"
#include "tests/adserver/ServerFixture.h"

namespace adserver::test {
namespace {

constexpr const char* kReportHead = "POST /AppAds/Report.php HTTP/1.1\r\nHost: 127.0.0.1\r\n";
const std::string kReportForm = "APP_ID=a&AD_SOURCE=0&AD_TYPE=1&AD_ACTION=1&AD_ID=&AD_MESSAGE=";

std::string repeated(const std::string& piece, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += piece;
    return text;
}

std::string chunked(const std::string& body, std::size_t chunkSize) {
    std::string framed;
    for (std::size_t at = 0; at < body.size(); at += chunkSize) {
        const std::string piece = body.substr(at, chunkSize);
        char size[16];
        std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
        framed += size + piece + "\r\n";
    }
    return framed + "0\r\n\r\n";
}

class HostileClientsTest : public ServerFixture {
protected:
    // Each test starts the server itself, with the limits it needs.
    void SetUp() override {}
    void start(const ServerLimits& limits = {}) { startWith(AdServer::defaultCatalogFolder(), limits); }

    bool probeAnswers() {
        const httplib::Result probe = client->Get("/");
        return probe && probe->status == 200;
    }
};

TEST_F(HostileClientsTest, OversizedRequestsAreRefusedWithTheirReason) {
    start();
    const std::string bigForm = kReportForm + std::string(20 * 1024, 'x');
    // An empty reason: the HTTP library refuses the request itself (a head beyond its
    // memory, a request line or header it cannot parse), with a text of its own.
    const struct {
        const char* what;
        std::string request;
        int status;
        std::string reason;
    } cases[] = {
        {"header lines without end", "GET / HTTP/1.1\r\n" + repeated("X-Flood: 1\r\n", 5000), 431, ""},
        {"one endless header line", "GET / HTTP/1.1\r\nX-Flood: " + std::string(60'000, 'a'), 431, ""},
        {"endless request line", "GET /" + std::string(60'000, 'a'), 414, ""},
        {"header line without a colon", "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nNoColon\r\n\r\n", 400, ""},
        {"HTTP/0.9 request", "GET /\r\n", 400, ""},
        {"declared length that is no number", std::string(kReportHead) + "Content-Length: 12abc\r\n\r\n", 400, ""},
        {"more header lines than allowed", "GET / HTTP/1.1\r\n" + repeated("X-Many: 1\r\n", 101) + "\r\n", 431,
         "more than 100 header lines"},
        {"few but long header lines", "GET / HTTP/1.1\r\n" + repeated("X-Long: " + std::string(4000, 'a') + "\r\n", 5) + "\r\n",
         431, "request head above 16384 bytes"},
        {"chunked body above the cap",
         std::string(kReportHead) + "Content-Type: application/x-www-form-urlencoded\r\nTransfer-Encoding: chunked\r\n\r\n" +
             chunked(bigForm, 4096),
         413, "request body above 8192 bytes"},
        {"chunked body of many small chunks",
         std::string(kReportHead) + "Content-Type: application/x-www-form-urlencoded\r\nTransfer-Encoding: chunked\r\n\r\n" +
             chunked(std::string(15'000, 'x'), 1),
         413, "request body above 8192 bytes"},
        {"declared length above the cap",
         std::string(kReportHead) + "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
             std::to_string(bigForm.size()) + "\r\n\r\n" + bigForm,
         413, "request body above 8192 bytes"},
        {"declared length without the body", std::string(kReportHead) + "Content-Length: 99999999999\r\n\r\n", 413,
         "request body above 8192 bytes"},
        {"compressed body", std::string(kReportHead) + "Content-Encoding: gzip\r\nContent-Length: 4\r\n\r\nabcd", 415,
         "compressed request bodies are not accepted"},
        {"many byte ranges",
         "GET /AppAds/Images/interstitial-zapbloom-sheet.png HTTP/1.1\r\nHost: 127.0.0.1\r\nRange: bytes=0-" +
             repeated(",0-", 1500) + "\r\n\r\n",
         416, "only one byte range is served, not 1501"},
    };
    platform::LogCapture log;
    for (const auto& c : cases) {
        RawClient hostile(server->port());
        ASSERT_TRUE(hostile.connected()) << c.what;
        hostile.send(c.request);
        const std::string answer = hostile.readToEnd();
        EXPECT_EQ(statusOf(answer), c.status) << c.what << ": " << answer.substr(0, 200);
        EXPECT_NE(answer.find("Connection: close\r\n"), std::string::npos) << c.what;
        if (c.reason.empty()) {
            EXPECT_TRUE(log.contains("request refused " + std::to_string(c.status) + " by the HTTP layer")) << c.what;
        } else {
            EXPECT_EQ(bodyOf(answer), c.reason) << c.what;
            EXPECT_TRUE(log.contains(" " + std::to_string(c.status) + " from 127.0.0.1") && log.contains(c.reason))
                << c.what;
        }
    }
    EXPECT_TRUE(server->reports().empty());
    EXPECT_TRUE(probeAnswers());
}

TEST_F(HostileClientsTest, RequestsWithinTheLimitsAreServed) {
    start();
    const std::string image = "GET /AppAds/Images/interstitial-zapbloom-sheet.png HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    const struct {
        const char* what;
        std::string request;
        int status;
        std::size_t bodySize;  // 0: not checked
    } cases[] = {
        {"chunked form",
         std::string(kReportHead) + "Content-Type: application/x-www-form-urlencoded\r\nTransfer-Encoding: chunked\r\n\r\n" +
             chunked(kReportForm, 7),
         200, 0},
        {"one byte range", image + "Range: bytes=0-99\r\n\r\n", 206, 100},
        {"100 header lines", "GET / HTTP/1.1\r\n" + repeated("X-Many: 1\r\n", 100) + "\r\n", 200, 0},
    };
    for (const auto& c : cases) {
        RawClient honest(server->port());
        honest.send(c.request);
        const std::string head = honest.readHead();
        EXPECT_EQ(statusOf(head), c.status) << c.what << ": " << head;
        if (c.bodySize > 0) {
            EXPECT_NE(head.find("Content-Length: " + std::to_string(c.bodySize) + "\r\n"), std::string::npos) << head;
        }
    }
    ASSERT_EQ(server->reports().size(), 1u);
}

TEST_F(HostileClientsTest, EveryRequestHasADeadline) {
    ServerLimits limits;
    limits.requestDeadline = std::chrono::milliseconds(200);
    start(limits);
    const struct {
        const char* what;
        std::string request;
        std::string reason;
    } cases[] = {
        {"head never ends", std::string(kReportHead) + "Content-Length: 60", "request head not complete within 200 ms"},
        {"body never ends", std::string(kReportHead) + "Content-Length: 60\r\n\r\nAPP_ID=a",
         "request not complete within 200 ms"},
        {"nothing sent", "", "request head not complete within 200 ms"},
    };
    for (const auto& c : cases) {
        RawClient stalled(server->port());
        stalled.send(c.request);
        const std::string answer = stalled.readToEnd();
        EXPECT_EQ(statusOf(answer), 408) << c.what << ": " << answer;
        EXPECT_EQ(bodyOf(answer), c.reason) << c.what;
    }
    EXPECT_TRUE(server->reports().empty());
}

// Clients that send a request head a byte now and then and never finish.
class Tricklers {
public:
    Tricklers(int port, int count) {
        for (int i = 0; i < count; ++i) {
            clients_.push_back(std::make_unique<RawClient>(port));
            clients_.back()->send("POST /AppAds/Report.php HTTP/1.1\r\nHo");
        }
    }

private:
    std::vector<std::unique_ptr<RawClient>> clients_;
};

TEST_F(HostileClientsTest, SlowClientsLeaveWorkersForOthers) {
    start();
    // Default limits: the slow clients would keep their workers for the whole deadline.
    Tricklers slow(server->port(), 14);
    EXPECT_TRUE(probeAnswers());
    const httplib::Result report = post("/AppAds/Report.php", {{"APP_ID", "a"}, {"AD_SOURCE", "0"}, {"AD_TYPE", "1"},
                                                               {"AD_ACTION", "1"}, {"AD_ID", ""}, {"AD_MESSAGE", ""}});
    ASSERT_TRUE(report);
    EXPECT_EQ(report->status, 200);
}

TEST_F(HostileClientsTest, OnePeerCannotHoldMoreThanItsShareOfConnections) {
    ServerLimits limits;
    limits.connectionsPerPeer = 2;
    limits.keepAliveTimeout = std::chrono::hours(1);
    start(limits);
    // Two kept-alive connections, each known to hold its worker once it has been answered.
    std::vector<std::unique_ptr<RawClient>> held;
    for (int i = 0; i < 2; ++i) {
        held.push_back(std::make_unique<RawClient>(server->port()));
        held.back()->send("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        ASSERT_EQ(statusOf(held.back()->readHead()), 200);
    }
    platform::LogCapture log;
    RawClient third(server->port());
    const std::string answer = third.readToEnd();
    EXPECT_EQ(statusOf(answer), 503) << answer;
    EXPECT_EQ(bodyOf(answer), "more than 2 connections from this address");
    EXPECT_TRUE(log.contains("request refused 503 from 127.0.0.1"));
}

TEST_F(HostileClientsTest, StopDoesNotWaitForSlowOrIdleClients) {
    ServerLimits limits;
    limits.requestDeadline = std::chrono::hours(1);
    limits.keepAliveTimeout = std::chrono::hours(1);
    start(limits);
    RawClient idle(server->port());
    idle.send("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    ASSERT_EQ(statusOf(idle.readHead()), 200);
    Tricklers slow(server->port(), 3);

    std::future<void> stopped = std::async(std::launch::async, [this] { server->stop(); });
    EXPECT_EQ(stopped.wait_for(RawClient::kPatience), std::future_status::ready);
    idle.readToEnd();  // the server has closed the kept-alive connection
    stopped.wait();
}

}  // namespace
}  // namespace adserver::test
