// The longest HttpClient::poll() while four new HTTPS connections are made to a local TLS
// server, polled as the game loop does (once per frame, a millisecond apart). A frame can
// wait no longer on the network than its poll takes, so the counter "longest_poll_ms" is
// the figure that matters, not the iteration time.
//
// Two trust set-ups: the test certificate alone, and the system's CA bundle with the test
// certificate added, which is what every new connection of the product loads.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/http/Http.h"
#include "tests/fixtures/http/TlsServer.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kConnections = 4;
const std::filesystem::path kSystemBundle = "/etc/ssl/certs/ca-certificates.crt";

std::filesystem::path bundleWithTestCertificate(const httpfixture::TlsServer& server) {
    std::filesystem::path bundle = server.folder() / "bundle.pem";
    std::ofstream out(bundle, std::ios::binary);
    out << std::ifstream(kSystemBundle, std::ios::binary).rdbuf() << '\n'
        << std::ifstream(server.caFile(), std::ios::binary).rdbuf();
    return bundle;
}

// One round: a new client, four requests, polled until all are done. The longest poll, or
// a negative value when a request failed.
double longestPollMs(const std::string& url, const std::filesystem::path& caFile) {
    auto client = platform::makeCurlHttpClient({caFile.string()});
    std::vector<platform::RequestId> ids;
    for (int i = 0; i < kConnections; ++i) {
        platform::HttpRequest request;
        request.url = url;
        ids.push_back(client->start(request));
    }
    double longest = 0;
    auto allDone = [&] {
        return std::all_of(ids.begin(), ids.end(), [&](platform::RequestId id) { return client->finished(id); });
    };
    while (!allDone()) {
        const auto start = Clock::now();
        client->poll();
        longest = std::max(longest, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (platform::RequestId id : ids) {
        if (!client->take(id)->ok) return -1;
    }
    return longest;
}

void runRounds(benchmark::State& state, bool systemBundle) {
    httpfixture::TlsServer server;
    const std::filesystem::path caFile = systemBundle ? bundleWithTestCertificate(server) : server.caFile();
    double worst = 0;
    double sum = 0;
    int rounds = 0;
    for (auto _ : state) {
        double longest = longestPollMs(server.url("/ok"), caFile);
        if (longest < 0) {
            state.SkipWithError("an HTTPS request failed");
            return;
        }
        worst = std::max(worst, longest);
        sum += longest;
        ++rounds;
    }
    state.counters["longest_poll_ms"] = worst;
    state.counters["mean_longest_poll_ms"] = rounds > 0 ? sum / rounds : 0;
}

void BM_LongestPoll4HttpsTestCa(benchmark::State& state) { runRounds(state, false); }
void BM_LongestPoll4HttpsSystemBundle(benchmark::State& state) { runRounds(state, true); }

}  // namespace

BENCHMARK(BM_LongestPoll4HttpsTestCa)->Iterations(30)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LongestPoll4HttpsSystemBundle)->Iterations(30)->Unit(benchmark::kMillisecond)->UseRealTime();
