// What operators and other pages get from the server: /healthz, /metrics, JSON log lines,
// and routes added beside the framework's.
#include <fstream>

#include <nlohmann/json.hpp>

#include "tests/adserver/RawClient.h"
#include "tests/adserver/ServerFixture.h"
#include "tests/adserver/ServerProcess.h"

namespace adserver::test {
namespace {

class OperatorsTest : public ServerFixture {};

TEST_F(OperatorsTest, HealthAndMetricsCountWhatHappened) {
    const httplib::Result health = client->Get("/healthz");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
    EXPECT_EQ(health->body, "ok\n");

    ASSERT_TRUE(post("/AppAds/Report.php", {{"APP_ID", "a"}, {"AD_SOURCE", "0"}, {"AD_TYPE", "1"}, {"AD_ACTION", "1"},
                                            {"AD_ID", ""}, {"AD_MESSAGE", ""}}));
    ASSERT_TRUE(client->Get("/AppAds/Images/no-such.png"));
    RawClient refused(server->port());
    refused.send("POST /AppAds/Report.php HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 99999\r\n\r\n");
    ASSERT_EQ(statusOf(refused.readToEnd()), 413);

    const httplib::Result metrics = client->Get("/metrics");
    ASSERT_TRUE(metrics);
    EXPECT_EQ(metrics->status, 200);
    EXPECT_EQ(metrics->get_header_value("Content-Type").rfind("text/plain; version=0.0.4", 0), 0u);
    for (const char* line : {
             "orbel_requests_total{path=\"/AppAds/Report.php\",status=\"200\"} 1\n",
             "orbel_requests_total{path=\"/AppAds/Report.php\",status=\"413\"} 1\n",
             "orbel_requests_total{path=\"/AppAds/Images/\",status=\"404\"} 1\n",
             "orbel_requests_total{path=\"/healthz\",status=\"200\"} 1\n",
             "orbel_refusals_total{reason=\"body_too_large\"} 1\n",
             "orbel_reports_stored_total 1\n",
             "orbel_store_commit_seconds_bucket{le=\"+Inf\"} 1\n",
             "orbel_store_commit_seconds_count 1\n",
             "# TYPE orbel_connections_open gauge\n",
         }) {
        EXPECT_NE(metrics->body.find(line), std::string::npos) << line << metrics->body;
    }
}

TEST_F(OperatorsTest, AddedRoutesAreServedBesideTheFrameworks) {
    server->stop();
    server = std::make_unique<AdServer>(AdServer::defaultCatalogFolder(), db, kSeed);
    server->router().addPrefix("GET", "/extra/", [](const HttpRequest& request) {
        HttpResponse response = HttpResponse::text(200, request.path + "?" + request.query.at(0).second);
        response.contentType = "text/html; charset=utf-8";
        return response;
    });
    client = std::make_unique<httplib::Client>("127.0.0.1", server->start(0));
    const httplib::Result page = client->Get("/extra/page?day=2026-12-25");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(page->body, "/extra/page?2026-12-25");
    EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
    const httplib::Result probe = client->Get("/");
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->status, 200);
}

TEST(OperatorsExecutableTest, JsonLogLinesAreOneObjectEach) {
    TempFolder temp;
    const std::string errors = (temp.path() / "stderr").string();
    const Process server = spawn({SKX_AD_SERVER_EXE, "--port", "0", "--db", (temp.path() / "r.sqlite").string(),
                                  "--catalog", AdServer::defaultCatalogFolder().string(), "--log-format", "json"},
                                 errors);
    const int port = listeningPort(firstLine(server.out));
    ASSERT_GT(port, 0);
    httplib::Client client("127.0.0.1", port);
    ASSERT_TRUE(client.Get("/"));
    ASSERT_TRUE(client.Get("/missing"));
    EXPECT_EQ(stopAndWait(server), 0);

    std::ifstream log(errors);
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(log, line);) lines.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["level"], "info");
    EXPECT_EQ(lines[0]["message"], "GET / 200 from 127.0.0.1, 16 bytes");
    EXPECT_EQ(lines[1]["level"], "warning");
    EXPECT_EQ(lines[1]["time"].get<std::string>().size(), std::string("2026-12-23T02:23:11.123Z").size());
}

}  // namespace
}  // namespace adserver::test
