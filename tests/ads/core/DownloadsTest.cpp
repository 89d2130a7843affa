// Downloads against a real server on 127.0.0.1: the location rule, answers and failures of
// the three routines, and the three request limits.
#include <gtest/gtest.h>

#include "ads/core/CoroutineWithData.h"
#include "ads/core/Downloads.h"
#include "ads/core/ServerAddress.h"
#include "tests/ads/core/CoreFixture.h"

using namespace orbel;

using namespace adcoretest;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Runs the Downloads routines against a local HTTP server whose routes give fixed answers: text,
// raw bytes, errors, a redirect, bodies around the size caps and two answers that drag on. The
// fixture starts the server, points serverLoc at it and passes each routine through run(), which
// pumps frames until the routine ends and hands back its value. Failures are expected as values
// too, an error text or an empty optional. The last test swaps the server for a recording client
// and compares the requests themselves, with their limits.
const std::string kBinary("\x00\x01\xff\x89PNG\r\n\x1a\n", 10);

// Registers a path for both methods because the routines differ: DownloadString posts, while
// DownloadData and CheckOnline use GET. One route can then serve them all.
void both(httplib::Server& server, const std::string& path, httplib::Server::Handler handler) {
    server.Get(path, handler);
    server.Post(path, handler);
}

void sized(httplib::Server& server, const std::string& path, std::size_t size) {
    // The size is captured by value, since the handler runs long after this function has returned.
    both(server, path, [size](const httplib::Request&, httplib::Response& r) {
        r.set_content(std::string(size, 'x'), "application/octet-stream");
    });
}

class DownloadsTest : public ::testing::Test {
protected:
    void SetUp() override {
        both(web.server, "/ok", [](const httplib::Request&, httplib::Response& r) { r.set_content("hello", "text/plain"); });
        both(web.server, "/empty", [](const httplib::Request&, httplib::Response& r) { r.status = 200; });
        both(web.server, "/missing", [](const httplib::Request&, httplib::Response& r) { r.status = 404; });
        both(web.server, "/moved", [](const httplib::Request&, httplib::Response& r) { r.set_redirect("/missing"); });
        // Sends the request body back, so a test can compare the encoded form exactly as it
        // arrived.
        both(web.server, "/AppAds/echo", [](const httplib::Request& q, httplib::Response& r) {
            r.set_content(q.body, "text/plain");
        });
        both(web.server, "/bytes", [](const httplib::Request&, httplib::Response& r) {
            r.set_content(kBinary, "image/png");
        });
        // This route and the next sit on either side of the cap: a body of exactly the limit must
        // pass, and one byte more must fail.
        sized(web.server, "/answerCap", platform::kAnswerLimits.maxBodyBytes);
        sized(web.server, "/overAnswerCap", platform::kAnswerLimits.maxBodyBytes + 1);
        sized(web.server, "/overImageCap", platform::kImageLimits.maxBodyBytes + 1);
        // One byte, then silence for 3 s.
        both(web.server, "/stall", [](const httplib::Request&, httplib::Response& r) {
            r.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
                sink.write("s", 1);
                // 30 waits of 100 ms make the 3 s. The loop stops early once the client has hung
                // up, so the server thread is not held after a limit has ended the request.
                for (int i = 0; i < 30 && sink.is_writable(); ++i) std::this_thread::sleep_for(100ms);
                sink.done();
                return true;
            });
        });
        // A byte every 100 ms for 3 s: never stalls, but takes long in all.
        both(web.server, "/slow", [](const httplib::Request&, httplib::Response& r) {
            r.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
                for (int i = 0; i < 30 && sink.is_writable(); ++i) {
                    sink.write("x", 1);
                    std::this_thread::sleep_for(100ms);
                }
                sink.done();
                return true;
            });
        });
        // The port is known only after start(), so serverLoc has to be set after it.
        web.start();
        downloads.serverLoc = web.base();
    }

    // Runs a routine as the framework's callers do and gives its final value.
    template <class T>
    std::optional<T> run(engine::Task<T> task) {
        // The wrapper stays alive in this scope until the routine ends, because the result is read
        // from it. An empty return means the routine gave no value, so callers assert on it before
        // they look inside.
        CoroutineWithData<T> data(rig.host, std::move(task));
        EXPECT_TRUE(rig.pumpUntil([&] { return !data.coroutine().running(); }));
        return data.result();
    }

    // The fixed first line of a failed DownloadString. The cause follows after the line break, so
    // tests match this as a prefix and look for the cause in the rest.
    std::string failure(const std::string& address) { return "ERROR: Download failed from " + address + "\n"; }

    // The order matters: downloads is built from the rig's HTTP client, so the rig must come
    // first. Destruction runs backwards, so the server stops last, after the engine and its client
    // are gone.
    LocalServer web;
    EngineRig rig;
    Downloads downloads{rig.engine.http()};
};

TEST(ServerAddress, LocationRule) {
    struct Case {
        const char* base;
        const char* loc;
        const char* address;
    };
    // A location containing "http" is used as it stands; the others are appended to the base with
    // nothing between, so the base has to bring its own slash.
    const Case cases[] = {
        {"http://h:1/", "AppAds/GetAds.php", "http://h:1/AppAds/GetAds.php"},
        {"http://h:1/base", "AppAds/x", "http://h:1/baseAppAds/x"},  // no "/" added
        {"http://h:1/", "https://cdn.example/ad.png", "https://cdn.example/ad.png"},
        {"http://h:1/", "AppAds/x.php?next=http", "AppAds/x.php?next=http"},  // "http" anywhere
        {"http://h:1/", "", "http://h:1/"},
        {"", "AppAds/x", "AppAds/x"},
    };
    for (const Case& c : cases) EXPECT_EQ(serverAddress(c.base, c.loc), c.address) << c.base << " + " << c.loc;
}

TEST_F(DownloadsTest, DownloadStringAnswersAndFailures) {
    // Fetched once and kept, since each call may pick another port and the expected text must name
    // the same one as the request.
    const std::string dead = deadBase();
    struct Case {
        std::string loc;
        std::string expectedPrefix;  // the whole answer when `exact`
        bool exact;
        std::string errorPart;       // must appear after the line break
    };
    const Case cases[] = {
        {"ok", "hello", true, ""},
        {"empty", "", true, ""},
        {web.base() + "ok", "hello", true, ""},
        {"missing", failure(web.base() + "missing"), false, "404"},
        {dead + "AppAds/GetAds.php", failure(dead + "AppAds/GetAds.php"), false, ""},
        // "http" only in the query: used unchanged as the full (unusable) address.
        {"AppAds/echo?from=http", failure("AppAds/echo?from=http"), false, ""},
        {"answerCap", std::string(platform::kAnswerLimits.maxBodyBytes, 'x'), true, ""},
        {"overAnswerCap", failure(web.base() + "overAnswerCap"), false, "exceeds the limit of 1048576 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loc);
        std::optional<std::string> answer = run(downloads.DownloadString(c.loc, {}));
        // Failures also arrive as a value, namely the error text, so an empty optional is wrong in
        // every row.
        ASSERT_TRUE(answer);
        if (c.exact) {
            EXPECT_EQ(*answer, c.expectedPrefix);
            continue;
        }
        // rfind from position 0 can match only at the start, which makes this a starts-with check.
        ASSERT_EQ(answer->rfind(c.expectedPrefix, 0), 0u) << *answer;
        const std::string error = answer->substr(c.expectedPrefix.size());
        // Rows with an empty errorPart rely on this check, because searching for an empty string
        // succeeds in any text.
        EXPECT_FALSE(error.empty());
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
    }
}

TEST_F(DownloadsTest, DownloadStringPostsTheFormInOrderAsUtf8) {
    platform::FormFields form = {{"Ad_Type", "1"}, {"App_Id", "skitterax-android"}, {"Text", "Zoë & co=日本"}};
    std::optional<std::string> answer = run(downloads.DownloadString("AppAds/echo", form));
    ASSERT_TRUE(answer);
    // Comparing the whole body pins the field order as well as the escaping.
    EXPECT_EQ(*answer, platform::encodeForm(form));
    const std::vector<Received> seen = web.received();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].path, "/AppAds/echo");
    // The "&" and "=" inside the value would split it into further fields if they were sent
    // unescaped. Getting the full text back from the server's own parsing shows they were not.
    EXPECT_EQ(seen[0].params.find("Text")->second, "Zoë & co=日本");
}

TEST_F(DownloadsTest, DownloadDataGivesBytesOrNothing) {
    const std::string dead = deadBase();
    struct Case {
        std::string loc;
        std::optional<Bytes> expected;
    };
    // The binary row contains a zero byte, so it would come back short if the body were ever
    // handled as a C string.
    const Case cases[] = {
        {"bytes", Bytes(kBinary.begin(), kBinary.end())},
        {"empty", Bytes{}},  // an empty answer is an empty array, not nothing
        {"missing", std::nullopt},
        {dead + "icon.png", std::nullopt},
        // Images may be larger than answers, up to their own cap.
        {"overAnswerCap", Bytes(platform::kAnswerLimits.maxBodyBytes + 1, 'x')},
        {"overImageCap", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loc);
        // Two layers: the outer optional is empty when the routine gave no value, the inner one
        // when the download failed. An empty answer fills both, with an array of no bytes.
        std::optional<std::optional<Bytes>> bytes = run(downloads.DownloadData(c.loc));
        ASSERT_TRUE(bytes) << "the routine ended with a value";
        EXPECT_EQ(*bytes, c.expected);
    }
    EXPECT_EQ(web.received().front().method, "GET");
}

TEST_F(DownloadsTest, CheckOnlineLooksOnlyAtTheOutcome) {
    const std::string dead = deadBase();
    struct Case {
        std::string serverLoc;
        std::optional<std::string> url;  // the CheckOnline(url) form
        bool online;
    };
    const Case cases[] = {
        {web.base(), std::nullopt, true},
        {web.base() + "empty", std::nullopt, true},
        {web.base() + "missing", std::nullopt, false},
        {web.base() + "moved", std::nullopt, false},  // the redirect is followed to its 404
        {dead, std::nullopt, false},
        {dead, web.base() + "ok", true},  // the url form ignores serverLoc
        {web.base(), web.base() + "missing", false},
    };
    web.server.Get("/", [](const httplib::Request&, httplib::Response& r) { r.set_content("<html/>", "text/html"); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serverLoc + " " + c.url.value_or("-"));
        downloads.serverLoc = c.serverLoc;
        // A row without a url takes the form that probes serverLoc itself.
        std::optional<bool> online = run(c.url ? downloads.CheckOnline(*c.url) : downloads.CheckOnline());
        ASSERT_TRUE(online);
        EXPECT_EQ(*online, c.online);
    }
}

TEST_F(DownloadsTest, StallAndDeadlineEndRequestsAsFailuresNamingTheCause) {
    // Shortened so that each limit is hit within a second; the defaults are checked below.
    downloads.answerLimits = {1.0, 0.4, platform::kMiB};
    // DownloadData runs under the image limits, so they are shortened too; otherwise its request
    // below would outlast the server's 3 s.
    downloads.imageLimits = downloads.answerLimits;
    struct Case {
        std::string loc;
        std::string cause;
    };
    // "stall" goes quiet after its first byte, so the 0.4 s stall limit ends it before the 1 s
    // total. "slow" sends a byte every 0.1 s, which keeps the stall limit from striking, and runs
    // into the total instead.
    const Case cases[] = {{"stall", "stalled"}, {"slow", "timed out"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loc);
        const auto start = std::chrono::steady_clock::now();
        std::optional<std::string> answer = run(downloads.DownloadString(c.loc, {}));
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->rfind(failure(web.base() + c.loc), 0), 0u) << *answer;
        EXPECT_NE(answer->find(c.cause), std::string::npos) << *answer;
        // The bound lies between the 1 s total limit and the 3 s the server would take, leaving
        // room for a slow machine.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 2500ms) << "ended by the limit, not by the server";
        // The expected value is a filled outer optional around an empty one: the routine did end,
        // and it ended with nothing.
        EXPECT_EQ(run(downloads.DownloadData(c.loc)), std::make_optional(std::optional<Bytes>()));
        // The probe ends at the headers (status 200 here), before either limit is reached.
        downloads.serverLoc = web.base() + c.loc;
        EXPECT_EQ(run(downloads.CheckOnline()), std::optional<bool>(true));
        // Put back for the next row, whose location is relative: "slow" would otherwise be
        // appended to the "stall" address and ask for "/stallslow".
        downloads.serverLoc = web.base();
    }
}

TEST(DownloadsLimits, EachRoutineRunsUnderTheSharedLimits) {
    RecordingHttpClient client;
    EngineRig rig(&client);
    Downloads downloads(client);
    downloads.serverLoc = "http://server/";
    // Generic because the routines have different result types. Each one is run to its end before
    // the next starts, so the requests are recorded in the order of the table below.
    auto drive = [&](auto task) {
        CoroutineWithData data(rig.host, std::move(task));
        rig.pumpUntil([&] { return !data.coroutine().running(); });
    };
    drive(downloads.CheckOnline());
    drive(downloads.CheckOnline("http://probe/"));
    drive(downloads.DownloadString("AppAds/GetAds.php", {{"Ad_Type", "0"}}));
    drive(downloads.DownloadData("img/a.png"));
    // Stops the test on another count, since the loop below uses the request index to read the
    // four-row table.
    ASSERT_EQ(client.requests.size(), 4u);
    struct Expect {
        platform::HttpRequest::Method method;
        platform::HttpRequest::Answer answer;
        const char* url;
        platform::HttpLimits limits;
    };
    using M = platform::HttpRequest::Method;
    using A = platform::HttpRequest::Answer;
    const Expect expected[] = {
        {M::Get, A::HeadersOnly, "http://server/", platform::kAnswerLimits},
        {M::Get, A::HeadersOnly, "http://probe/", platform::kAnswerLimits},
        {M::Post, A::Body, "http://server/AppAds/GetAds.php", platform::kAnswerLimits},
        {M::Get, A::Bytes, "http://server/img/a.png", platform::kImageLimits},
    };
    for (std::size_t i = 0; i < client.requests.size(); ++i) {
        const platform::HttpRequest& r = client.requests[i];
        SCOPED_TRACE(r.url);
        EXPECT_EQ(r.method, expected[i].method);
        EXPECT_EQ(r.answer, expected[i].answer);
        EXPECT_EQ(r.url, expected[i].url);
        // The limits are compared field by field with the shared constants, which shows which set
        // each routine uses but not what the numbers are.
        EXPECT_EQ(r.limits.totalSeconds, expected[i].limits.totalSeconds);
        EXPECT_EQ(r.limits.stallSeconds, expected[i].limits.stallSeconds);
        EXPECT_EQ(r.limits.maxBodyBytes, expected[i].limits.maxBodyBytes);
        EXPECT_EQ(r.limits.slowestBytesPerSecond, expected[i].limits.slowestBytesPerSecond);
    }
    // Pins the numbers themselves, because a changed constant would still pass the comparison
    // above. The answer cap, 1u << 20, is the 1048576 bytes named in the error text of the
    // "overAnswerCap" row.
    EXPECT_EQ(platform::kAnswerLimits.totalSeconds, 30.0);
    EXPECT_EQ(platform::kAnswerLimits.stallSeconds, 15.0);
    EXPECT_EQ(platform::kAnswerLimits.maxBodyBytes, 1u << 20);
    EXPECT_EQ(platform::kImageLimits.maxBodyBytes, 8u << 20);
    EXPECT_EQ(platform::kAnswerLimits.slowestBytesPerSecond, 0.0);  // answers keep a fixed deadline
    EXPECT_EQ(platform::kImageLimits.slowestBytesPerSecond, 4096.0);
}

}  // namespace
