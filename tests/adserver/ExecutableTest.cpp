// The orbel-ad-server executable: prints its address, serves, and stops on SIGTERM.
#include <sys/wait.h>

#include <fstream>

#include "tests/adserver/ServerFixture.h"
#include "tests/adserver/ServerProcess.h"

namespace adserver::test {
namespace {

TEST(ExecutableTest, EphemeralPortIsPrintedAndServed) {
    TempFolder temp;
    const Process server = spawn({SKX_AD_SERVER_EXE, "--port", "0", "--db", (temp.path() / "r.sqlite").string(),
                                  "--catalog", AdServer::defaultCatalogFolder().string(), "--seed", "3"});
    ASSERT_GT(server.pid, 0);
    const std::string line = firstLine(server.out);
    const std::string prefix = "listening on http://127.0.0.1:";
    ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
    std::size_t digits = 0;
    const int port = std::stoi(line.substr(prefix.size()), &digits);
    EXPECT_EQ(line.substr(prefix.size() + digits), "/\n");
    EXPECT_GT(port, 0);

    httplib::Client client("127.0.0.1", port);
    const httplib::Result probe = client.Get("/");
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->status, 200);
    const httplib::Result report = client.Post(
        "/AppAds/Report.php", "APP_ID=a&AD_SOURCE=-1&AD_TYPE=1&AD_ACTION=3&AD_ID=&AD_MESSAGE=",
        "application/x-www-form-urlencoded");
    ASSERT_TRUE(report);
    EXPECT_EQ(report->status, 200);

    EXPECT_EQ(stopAndWait(server), 0);
    ASSERT_EQ(readReports(temp.path() / "r.sqlite").size(), 1u);
    EXPECT_EQ(readReports(temp.path() / "r.sqlite")[0].report.adSource, "-1");
}

TEST(ExecutableTest, BadStartEndsWithAnError) {
    TempFolder temp;
    std::ofstream(temp.path() / "empty-token").close();
    const std::string catalogue = AdServer::defaultCatalogFolder().string();
    const std::vector<std::vector<std::string>> starts = {
        {"--catalog", temp.path().string()},  // no catalog.json
        {"--catalog", catalogue, "--dashboard-token-file", (temp.path() / "empty-token").string()},
        {"--catalog", catalogue, "--dashboard-token-file", (temp.path() / "missing").string()},
    };
    for (const std::vector<std::string>& extra : starts) {
        std::vector<std::string> args = {SKX_AD_SERVER_EXE, "--port", "0", "--db", (temp.path() / "r.sqlite").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        const Process server = spawn(args);
        ASSERT_GT(server.pid, 0);
        EXPECT_EQ(firstLine(server.out), "") << extra.back();  // nothing listens
        int status = 0;
        waitpid(server.pid, &status, 0);
        std::fclose(server.out);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1) << extra.back();
    }
}

}  // namespace
}  // namespace adserver::test
