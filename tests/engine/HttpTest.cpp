// The libcurl client against a real server on 127.0.0.1, and an HTTP wait in a routine.
#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/http/Http.h"
#include "tests/engine/EngineFixture.h"
#include "tests/fixtures/http/TlsServer.h"

using namespace std::chrono_literals;
using platform::HttpRequest;
using platform::HttpResponse;

namespace {

// Serves a few fixed routes on a loopback port from its own thread. It accepts requests once the
// constructor has returned and stops in the destructor, so a test needs no set-up order of its
// own.
class LocalServer {
public:
    LocalServer() {
        server.Get("/ok", [](const httplib::Request&, httplib::Response& r) { r.set_content("hello", "text/plain"); });
        server.Get("/empty", [](const httplib::Request&, httplib::Response& r) { r.status = 200; });
        server.Get("/missing", [](const httplib::Request&, httplib::Response& r) { r.status = 404; });
        server.Get("/big", [](const httplib::Request&, httplib::Response& r) {
            r.set_content(std::string(5000, 'x'), "text/plain");
        });
        server.Get("/slow", [](const httplib::Request&, httplib::Response& r) {
            // Trickles a byte every 300 ms: never stalls, but takes long overall.
            r.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
                // The full run takes 20 times 300 ms, about 6 s. Checking is_writable ends it
                // early once the client has gone, so a cancelled request does not keep the handler
                // busy.
                for (int i = 0; i < 20 && sink.is_writable(); ++i) {
                    sink.write("x", 1);
                    std::this_thread::sleep_for(300ms);
                }
                sink.done();
                return true;
            });
        });
        // Sends one byte and then nothing for up to 40 times 100 ms, about 4 s. The short sleeps
        // let the handler notice a closed connection soon.
        server.Get("/stall", [](const httplib::Request&, httplib::Response& r) {
            r.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
                sink.write("s", 1);
                for (int i = 0; i < 40 && sink.is_writable(); ++i) std::this_thread::sleep_for(100ms);
                sink.done();
                return true;
            });
        });
        // The map has no lock. The handler fills it before it answers, and the test reads it only
        // after the response has arrived.
        server.Post("/form", [this](const httplib::Request& req, httplib::Response& r) {
            received = req.params;
            r.set_content("got", "text/plain");
        });
        // Binding comes before the thread starts, so port is set before url() can be called. The
        // wait below keeps the constructor from returning before the server is running.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(1ms);
    }
    ~LocalServer() {
        // stop makes listen_after_bind return; without it the join would not end.
        server.stop();
        thread.join();
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }

    httplib::Server server;
    std::multimap<std::string, std::string> received;
    int port = 0;
    std::thread thread;
};

// A port that was free a moment ago and has nothing listening on it.
int unusedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed address leaves the port at 0, which asks the system to pick a free one.
    // getsockname reads the choice back and ntohs turns it into host byte order. The socket is
    // closed without ever listening.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

// Drives one request to its end on the calling thread. Results show up only through poll, so the
// loop polls every 5 ms, at most 2000 times, or about 10 s. If take has nothing to give, the
// caller gets a default HttpResponse.
HttpResponse fetch(platform::HttpClient& client, HttpRequest request) {
    platform::RequestId id = client.start(std::move(request));
    for (int i = 0; i < 2000 && !client.finished(id); ++i) {
        client.poll();
        std::this_thread::sleep_for(5ms);
    }
    return client.take(id).value_or(HttpResponse{});
}

HttpRequest get(const std::string& url, platform::HttpLimits limits = platform::kAnswerLimits) {
    HttpRequest r;
    r.url = url;
    r.limits = limits;
    return r;
}

// gtest builds a new fixture for each test, so the received fields and the in-flight count start
// from nothing. Members are destroyed in reverse order: the client goes first, while the server is
// still running.
class HttpTest : public ::testing::Test {
protected:
    LocalServer server;
    std::unique_ptr<platform::HttpClient> client = platform::makeCurlHttpClient();
};

TEST_F(HttpTest, AnswersAndErrors) {
    HttpResponse ok = fetch(*client, get(server.url("/ok")));
    EXPECT_TRUE(ok.ok);
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(ok.body, "hello");

    HttpResponse empty = fetch(*client, get(server.url("/empty")));
    EXPECT_TRUE(empty.ok);
    EXPECT_EQ(empty.body, "");

    // An answered error keeps its status code, while a connection that was refused has status 0.
    // ok is false for both, so the status tells them apart.
    HttpResponse missing = fetch(*client, get(server.url("/missing")));
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.status, 404);
    EXPECT_NE(missing.error.find("404"), std::string::npos) << missing.error;

    int deadPort = unusedPort();
    HttpResponse refused = fetch(*client, get("http://127.0.0.1:" + std::to_string(deadPort) + "/"));
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.status, 0);
    EXPECT_FALSE(refused.error.empty());
}

TEST_F(HttpTest, FormBodyDecodesBackToTheSameFields) {
    HttpRequest post;
    post.method = HttpRequest::Method::Post;
    post.url = server.url("/form");
    // The values hold characters with a meaning in a form body (&, =, +, %, #), text outside
    // ASCII, and an empty value. A missing escape would split, change or lose a field.
    post.form = {{"APP_ID", "skx-1"}, {"AD_MESSAGE", "Paid: 250 USD & more=yes?"}, {"text", "Zoë → 日本 +%/#"}, {"empty", ""}};
    HttpResponse r = fetch(*client, post);
    ASSERT_TRUE(r.ok) << r.error;
    // Counted before the lookup by name, because an unescaped & would add a field that the loop
    // below would not notice.
    ASSERT_EQ(server.received.size(), post.form.size());
    for (const auto& [name, value] : post.form) {
        auto it = server.received.find(name);
        ASSERT_NE(it, server.received.end()) << name;
        EXPECT_EQ(it->second, value) << name;
    }
}

TEST_F(HttpTest, LimitsEndRequestsAsFailuresThatNameTheCause) {
    // The three limits are the seconds for the whole request, the seconds without progress and the
    // bytes of the body. Here 5000 bytes meet a limit of 1000; the two cases below each lower one
    // of the time limits to 1 s.
    HttpResponse big = fetch(*client, get(server.url("/big"), {30, 15, 1000}));
    EXPECT_FALSE(big.ok);
    EXPECT_NE(big.error.find("exceeds the limit of 1000 bytes"), std::string::npos) << big.error;

    // A byte arrives every 300 ms, so neither the stall limit nor the size limit is reached, and
    // only the total of 1 s can end it.
    HttpResponse slow = fetch(*client, get(server.url("/slow"), {1.0, 15, 1000}));
    EXPECT_FALSE(slow.ok);
    EXPECT_NE(slow.error.find("timed out"), std::string::npos) << slow.error;

    // The silence after the first byte outlasts the 1 s stall limit, while the total of 30 s is
    // far off.
    HttpResponse stalled = fetch(*client, get(server.url("/stall"), {30, 1, 1000}));
    EXPECT_FALSE(stalled.ok);
    EXPECT_NE(stalled.error.find("stalled"), std::string::npos) << stalled.error;
}

// Has no behaviour of its own; startRoutine is given a component to run the routine on.
struct RequestHost : engine::ComponentOf<RequestHost> {};

// The routine resumes on the thread that runs the frames, in a later frame than the one
// that sent the request, although the transfer itself runs on the client's worker.
TEST_F(HttpTest, RoutineWaitsForTheResponseWithoutBlockingFrames) {
    // The engine gets a raw pointer to the fixture's client. As a local it is destroyed before the
    // fixture, so the pointer stays valid for its whole life.
    engine::Engine eng({nullptr, client.get()}, {}, 1);
    RequestHost& host = eng.scene().create("host").add<RequestHost>();
    struct Seen {
        HttpResponse response;
        bool done = false;
        std::uint64_t sentInFrame = 0;
        std::uint64_t resumedInFrame = 0;
        std::thread::id resumedOn;
    } seen;
    // The lambda captures nothing: captures would live in the lambda object, not in the coroutine,
    // while parameters are copied into the coroutine's frame. For that reason url is passed by
    // value. out points at a local of the test, which must outlive the routine.
    auto routine = [](const engine::Engine* e, platform::HttpClient* c, std::string url, Seen* out) -> engine::Task<void> {
        out->sentInFrame = e->time().frameCount();
        out->response = co_await engine::HttpWait(*c, get(url));
        out->resumedInFrame = e->time().frameCount();
        out->resumedOn = std::this_thread::get_id();
        out->done = true;
    };
    eng.frame(1.0 / 60.0, {});
    eng.startRoutine(host, routine(&eng, client.get(), server.url("/ok"), &seen));
    // The test does not call poll itself, so the response can reach the routine only through what
    // frame() does. The bound of 1000 frames turns a lost response into a failure instead of a
    // hang.
    for (int frames = 0; !seen.done && frames < 1000; ++frames) {
        eng.frame(1.0 / 60.0, {});
        std::this_thread::sleep_for(2ms);
    }
    ASSERT_TRUE(seen.done);
    EXPECT_EQ(seen.response.body, "hello");
    EXPECT_GT(seen.resumedInFrame, seen.sentInFrame);
    EXPECT_EQ(seen.resumedOn, std::this_thread::get_id());
}

TEST_F(HttpTest, DroppingAWaitCancelsTheRequest) {
    {
        // Constructing the wait already sends the request, without a co_await. The slow route
        // needs about 6 s, so the drop to 0 after the scope comes from the destructor and not from
        // a finished transfer.
        engine::HttpWait wait(*client, get(server.url("/slow")));
        EXPECT_EQ(client->inFlight(), 1u);
    }
    EXPECT_EQ(client->inFlight(), 0u);
}

TEST(HttpsTest, VerifiesTheServerAgainstTheConfiguredTrust) {
    httpfixture::TlsServer server;
    struct Case {
        bool trustTestCertificate;
        bool ok;
    };
    // Server and request are the same in both cases and only the trust setting differs, so the
    // second failure comes from the certificate check. The refused case must not hand over a body
    // either.
    for (const Case& c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.trustTestCertificate ? "trusted" : "system store only");
        auto client = platform::makeCurlHttpClient({c.trustTestCertificate ? server.caFile().string() : ""});
        HttpResponse r = fetch(*client, get(server.url("/ok")));
        EXPECT_EQ(r.ok, c.ok) << r.error;
        EXPECT_EQ(r.body, c.ok ? "hello" : "");
    }
}

TEST_F(HttpTest, ResponsesAppearOnlyAtAPoll) {
    platform::RequestId id = client->start(get(server.url("/ok")));
    // Nothing polls during this sleep, so finished stays false and the request still counts as in
    // flight even though the transfer is done.
    std::this_thread::sleep_for(200ms);  // the worker has long finished on 127.0.0.1
    EXPECT_FALSE(client->finished(id));
    EXPECT_EQ(client->inFlight(), 1u);
    for (int i = 0; i < 2000 && !client->finished(id); ++i) {
        client->poll();
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(client->finished(id));
    // The count falls when a poll publishes the response, before take collects it.
    EXPECT_EQ(client->inFlight(), 0u);
    EXPECT_EQ(client->take(id)->body, "hello");
}

// A transfer that blocks inside libcurl holds only the client's worker: here the CA file is
// a pipe that nobody writes until the polls are over, so the TLS set-up waits in open().
TEST(HttpsTest, PollsReturnWhileATransferIsBlockedInsideTheClient) {
    httpfixture::TlsServer server;
    const std::filesystem::path pipe = server.folder() / "trust.pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::stringstream certificate;
    certificate << std::ifstream(server.caFile()).rdbuf();

    // The feeder and the test thread share these two flags, hence the atomics.
    std::atomic<bool> pollsOver{false};
    std::atomic<bool> fedEarly{false};
    // Feeds the pipe once the polls are over, or after 10 s if a poll never returns.
    std::thread feeder([&] {
        const auto giveUp = std::chrono::steady_clock::now() + 10s;
        while (!pollsOver && std::chrono::steady_clock::now() < giveUp) std::this_thread::sleep_for(1ms);
        // True only if the deadline ended the wait, meaning the polls had not returned within 10
        // s. The pipe is fed all the same, so a blocked poll makes the test fail instead of hang.
        fedEarly = !pollsOver;
        int fd = -1;
        while (fd < 0 && std::chrono::steady_clock::now() < giveUp + 10s) {
            // With O_NONBLOCK a write-only open of a FIFO fails at once when there is no reader,
            // so the loop can keep to its deadline. A plain open would wait without limit.
            fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);  // fails until a reader has it open
            if (fd < 0) std::this_thread::sleep_for(1ms);
        }
        if (fd < 0) return;
        // The flag is cleared before writing, so that the write waits for room in the pipe instead
        // of coming back short.
        const std::string pem = certificate.str();
        ::fcntl(fd, F_SETFL, 0);
        ssize_t written = ::write(fd, pem.data(), pem.size());
        (void)written;
        ::close(fd);
    });

    auto client = platform::makeCurlHttpClient({pipe.string()});
    platform::RequestId id = client->start(get(server.url("/ok")));
    // At least 100 ms of polls while the certificate is held back. The request cannot have
    // finished by then, which the check after the loop confirms.
    for (int i = 0; i < 50; ++i) {
        client->poll();
        std::this_thread::sleep_for(2ms);
    }
    EXPECT_FALSE(client->finished(id));
    pollsOver = true;
    HttpResponse r;
    // 4000 rounds of 5 ms are at least 20 s, as long as the feeder's two waits of 10 s together.
    for (int i = 0; i < 4000 && !client->finished(id); ++i) {
        client->poll();
        std::this_thread::sleep_for(5ms);
    }
    // The join comes first so that fedEarly has its final value when it is checked.
    feeder.join();
    EXPECT_FALSE(fedEarly) << "a poll waited for the blocked transfer";
    r = client->take(id).value_or(HttpResponse{});
    EXPECT_TRUE(r.ok) << r.error;
}

}  // namespace
