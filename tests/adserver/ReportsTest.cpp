// Ad reports land in the SQLite store exactly as sent; malformed requests get a 400 and
// change nothing.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <sqlite3.h>

#include <set>
#include <thread>

#include "platform/Log.h"
#include "tests/adserver/ServerFixture.h"

namespace adserver::test {
namespace {

class ReportsTest : public ServerFixture {
protected:
    httplib::Result report(const AdReport& r) {
        return post("/AppAds/Report.php", {{"APP_ID", r.appId}, {"AD_SOURCE", r.adSource}, {"AD_TYPE", r.adType},
                                           {"AD_ACTION", r.adAction}, {"AD_ID", r.adId}, {"AD_MESSAGE", r.adMessage}});
    }
};

void expectSameReports(const std::vector<StoredReport>& rows, const std::vector<AdReport>& sent) {
    ASSERT_EQ(rows.size(), sent.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const AdReport& got = rows[i].report;
        const AdReport& want = sent[i];
        EXPECT_EQ(got.appId, want.appId) << i;
        EXPECT_EQ(got.adSource, want.adSource) << i;
        EXPECT_EQ(got.adType, want.adType) << i;
        EXPECT_EQ(got.adAction, want.adAction) << i;
        EXPECT_EQ(got.adId, want.adId) << i;
        EXPECT_EQ(got.adMessage, want.adMessage) << i;
        EXPECT_EQ(rows[i].received.size(), std::string("2026-12-23T02:23:11.123Z").size()) << rows[i].received;
        if (i > 0) {
            EXPECT_GT(rows[i].id, rows[i - 1].id);
        }
    }
}

TEST_F(ReportsTest, ReportsAreStoredVerbatimAndReadBackAfterStop) {
    const std::vector<AdReport> sent = {
        {"skitterax-android", "-1", "1", "3", "", ""},
        {"skitterax-android", "1", "0", "10", "", "Paid: 250 USD"},
        {"skitterax-ios", "0", "2", "7", "interstitial-zapbloom", "coins"},
        {"skitterax-amazon", "2", "0", "12", "a&b=c d+e", "Grüße ✓ 100%"},
        // Text that would change a statement built by pasting: stored as text, table intact.
        {"x'); DROP TABLE reports; --", "0", "1", "1", "\" OR 1=1 --", "'; DELETE FROM reports; --"},
    };
    for (const AdReport& r : sent) {
        const httplib::Result result = report(r);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 200) << result->body;
    }
    expectSameReports(server->reports(), sent);

    server->stop();
    expectSameReports(readReports(db), sent);
    // A restarted server keeps adding to the same table.
    startWith(AdServer::defaultCatalogFolder());
    ASSERT_TRUE(report(sent[0]));
    EXPECT_EQ(server->reports().size(), sent.size() + 1);
}

TEST_F(ReportsTest, TextThatIsNotUtf8IsStoredWithReplacementCharacters) {
    const std::string fffd = "\xEF\xBF\xBD";
    const struct {
        std::string sent;
        std::string stored;
    } cases[] = {
        {"Gr\xC3\xBC\xC3\x9F\xE2\x9C\x93 \xF0\x9F\x98\x80", "Gr\xC3\xBC\xC3\x9F\xE2\x9C\x93 \xF0\x9F\x98\x80"},
        {"a\xFF" "b", "a" + fffd + "b"},
        {"cut \xC3", "cut " + fffd},
        {"cut \xF0\x9F\x98", "cut " + fffd},                     // one maximal subpart
        {"\xC0\xAF", fffd + fffd},                                // overlong '/'
        {"\xED\xA0\x80", fffd + fffd + fffd},                     // a surrogate half
        {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},          // above U+10FFFF
        {"\x80\xBF", fffd + fffd},                                // stray continuations
        {std::string("nul\0inside", 10), "nul" + fffd + "inside"},
    };
    platform::LogCapture log;
    std::vector<AdReport> expected;
    for (const auto& c : cases) {
        const httplib::Result result = report({"app\xFE", "0", "1", "1", c.sent, c.sent});
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 200) << result->body;
        expected.push_back({"app" + fffd, "0", "1", "1", c.stored, c.stored});
    }
    expectSameReports(server->reports(), expected);
    // Every report is stored; the repaired ones say so, naming the fields.
    EXPECT_EQ(log.count("bytes that are not UTF-8 text replaced by U+FFFD in APP_ID"), static_cast<int>(std::size(cases)));
    EXPECT_EQ(log.count("bytes that are not UTF-8 text replaced by U+FFFD in APP_ID, AD_ID, AD_MESSAGE"),
              static_cast<int>(std::size(cases)) - 1);
}

TEST_F(ReportsTest, ConcurrentReportsAreEachStoredOnceUnderTheirOwnId) {
    constexpr int kClients = 16;
    constexpr int kReportsEach = 25;
    std::vector<std::vector<std::pair<std::string, long long>>> answered(kClients);  // AD_ID, row id
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([this, c, &answered] {
            // One kept-alive connection per client: a client that opened a connection per report
            // could briefly hold more than the per-address limit while the server has not yet
            // read the earlier ones' closes, and be answered 503.
            httplib::Client own("127.0.0.1", server->port());
            own.set_keep_alive(true);
            for (int n = 0; n < kReportsEach; ++n) {
                const std::string adId = "client" + std::to_string(c) + "-" + std::to_string(n);
                const httplib::Result result =
                    own.Post("/AppAds/Report.php", "APP_ID=a&AD_SOURCE=0&AD_TYPE=1&AD_ACTION=1&AD_ID=" + adId + "&AD_MESSAGE=",
                             "application/x-www-form-urlencoded");
                if (result && result->status == 200 && result->body.rfind("OK ", 0) == 0) {
                    answered[c].emplace_back(adId, std::stoll(result->body.substr(3)));
                }
            }
        });
    }
    for (std::thread& thread : clients) thread.join();
    server->stop();

    // Read from the file by a connection of its own: what was answered is on disk.
    const std::vector<StoredReport> rows = readReports(db);
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kClients * kReportsEach));
    std::map<long long, std::string> adIdOfRow;
    for (const StoredReport& row : rows) adIdOfRow[row.id] = row.report.adId;
    ASSERT_EQ(adIdOfRow.size(), rows.size());
    for (const auto& answers : answered) {
        ASSERT_EQ(answers.size(), static_cast<std::size_t>(kReportsEach));
        for (const auto& [adId, id] : answers) EXPECT_EQ(adIdOfRow[id], adId);
    }
    sqlite3* check = nullptr;
    ASSERT_EQ(sqlite3_open_v2(db.c_str(), &check, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* mode = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(check, "PRAGMA journal_mode", -1, &mode, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(mode), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(mode, 0)), "wal");
    sqlite3_finalize(mode);
    sqlite3_close(check);
}

TEST_F(ReportsTest, ReadingAFileWithoutReportsIsAStoreError) {
    server->stop();
    EXPECT_THROW(readReports(temp.path() / "missing.sqlite"), ReportStoreError);
    const std::filesystem::path garbage = temp.path() / "garbage.sqlite";
    std::FILE* file = std::fopen(garbage.c_str(), "w");
    std::fputs("not a database, just some text that is long enough to have a header of sorts", file);
    std::fclose(file);
    EXPECT_THROW(readReports(garbage), ReportStoreError);
}

TEST_F(ReportsTest, MalformedRequestsGetA400AndTheServerGoesOn) {
    const Form goodReport = {{"APP_ID", "a"}, {"AD_SOURCE", "0"}, {"AD_TYPE", "0"},
                             {"AD_ACTION", "1"}, {"AD_ID", ""},   {"AD_MESSAGE", ""}};
    auto reportWith = [&](const std::string& key, const std::string& value) {
        Form form;
        for (const auto& field : goodReport) {
            if (field.first != key) form.push_back(field);
            else if (value != "<missing>") form.emplace_back(key, value);
        }
        return form;
    };
    const struct {
        std::string path;
        Form form;
        std::string reason;  // part of the 400's text
    } cases[] = {
        {"/AppAds/Report.php", reportWith("AD_MESSAGE", "<missing>"), "missing field AD_MESSAGE"},
        {"/AppAds/Report.php", reportWith("APP_ID", "<missing>"), "missing field APP_ID"},
        {"/AppAds/Report.php", reportWith("AD_SOURCE", "abc"), "AD_SOURCE"},
        {"/AppAds/Report.php", reportWith("AD_SOURCE", "3"), "AD_SOURCE"},
        {"/AppAds/Report.php", reportWith("AD_ACTION", "0"), "AD_ACTION"},
        {"/AppAds/Report.php", reportWith("AD_ACTION", "13"), "AD_ACTION"},
        {"/AppAds/Report.php", reportWith("AD_TYPE", "7"), "AD_TYPE"},
        {"/AppAds/Report.php", reportWith("AD_TYPE", "99999999999"), "AD_TYPE"},
        {"/AppAds/Report.php", {}, "missing field"},
        {"/AppAds/GetAds.php", {{"App", "a"}, {"Ad_Type", "0"}}, "Ad_Provider"},
        {"/AppAds/GetAds.php", {{"App", "a"}, {"Ad_Type", "0x1"}, {"Ad_Provider", ""}}, "Ad_Type"},
        {"/AppAds/ServeAds.php", {{"Ad_Type", "1"}, {"Ad_Provider", "AdMob"}}, "App"},
        {"/AppAds/GetOrbelApps.php", {{"App", "a"}, {"Device", "Google"}}, "List_Of_Apps"},
        {"/AppAds/GetOrbelAds.php", {{"App", "a"}, {"Ad_Type", "1"}, {"List_Of_Apps", ""}}, "Device"},
        {"/AppAds/ServeOrbelAds.php", {{"App", "a"}, {"Ad_Type", "2"}, {"Device", "Google"}, {"List_Of_Apps", ""}},
         "Ad_Type"},
    };
    platform::LogCapture log;
    for (const auto& c : cases) {
        const httplib::Result result = post(c.path, c.form);
        ASSERT_TRUE(result) << c.path;
        EXPECT_EQ(result->status, 400) << c.path << " " << c.reason;
        EXPECT_NE(result->body.find(c.reason), std::string::npos) << result->body;
    }
    EXPECT_EQ(log.count(" 400 from 127.0.0.1"), static_cast<int>(std::size(cases)));
    for (const platform::LogCapture::Line& line : log.lines()) EXPECT_EQ(line.level, platform::LogLevel::Warning);

    const httplib::Result huge = post("/AppAds/Report.php", reportWith("AD_MESSAGE", std::string(100 * 1024, 'x')));
    ASSERT_TRUE(huge);
    EXPECT_EQ(huge->status, 413);
    const httplib::Result notAForm = client->Post("/AppAds/Report.php", "\x01\x02%zz&&==", "text/plain");
    ASSERT_TRUE(notAForm);
    EXPECT_EQ(notAForm->status, 400);

    EXPECT_TRUE(server->reports().empty());
    const httplib::Result probe = client->Get("/");
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->status, 200);
}

// Sends raw bytes on a fresh connection, ends the sending side and reads until the server
// closes the connection.
void rawExchange(int port, const std::string& bytes) {
    const int sock = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        (void)!write(sock, bytes.data(), bytes.size());
        shutdown(sock, SHUT_WR);
        char buffer[512];
        while (read(sock, buffer, sizeof buffer) > 0) continue;
    }
    close(sock);
}

TEST_F(ReportsTest, BrokenHttpIsRefusedWithoutHarm) {
    platform::LogCapture log;
    const std::string cases[] = {
        "GARBAGE\r\n\r\n",
        "POST /AppAds/Report.php HTTP/1.1\r\nContent-Length: 99999999999999999999\r\n\r\n",
        "POST /AppAds/Report.php HTTP/1.1\r\nContent-Length: 50\r\n\r\nAPP_ID=a",  // body cut short
        std::string("GET /\0\xff HTTP/1.1\r\n\r\n", 20),
        "",
    };
    for (const std::string& bytes : cases) rawExchange(server->port(), bytes);
    // At most a line per request, none of them an error of the server.
    EXPECT_LE(log.lines().size(), std::size(cases));
    for (const platform::LogCapture::Line& line : log.lines()) EXPECT_NE(line.level, platform::LogLevel::Error) << line.text;
    EXPECT_TRUE(server->reports().empty());
    const httplib::Result probe = client->Get("/");
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->status, 200);
}

TEST_F(ReportsTest, EveryRequestIsLoggedOnceAndJournaled) {
    platform::LogCapture log;
    ASSERT_TRUE(client->Get("/"));
    ASSERT_TRUE(post("/AppAds/GetAds.php", {{"App", "a"}, {"Ad_Type", "2"}, {"Ad_Provider", "OrbelAds,AdMob"}}));
    ASSERT_TRUE(client->Get("/AppAds/nothing.php"));

    ASSERT_EQ(log.lines().size(), 3u);
    EXPECT_NE(log.lines()[0].text.find("GET / 200"), std::string::npos) << log.lines()[0].text;
    EXPECT_NE(log.lines()[1].text.find("POST /AppAds/GetAds.php 200"), std::string::npos) << log.lines()[1].text;
    EXPECT_NE(log.lines()[2].text.find("GET /AppAds/nothing.php 404"), std::string::npos) << log.lines()[2].text;

    const std::vector<ReceivedRequest> requests = server->requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].path, "/AppAds/GetAds.php");
    EXPECT_EQ(requests[1].status, 200);
    EXPECT_EQ(requests[1].fields(), (Form{{"App", "a"}, {"Ad_Type", "2"}, {"Ad_Provider", "OrbelAds,AdMob"}}));
    EXPECT_EQ(requests[2].status, 404);
}

}  // namespace
}  // namespace adserver::test
