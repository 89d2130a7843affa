// Durable ad reports per second: every client posts reports over its own kept-alive
// connection and waits for each answer, as the framework's report routines do.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "apps/orbel-ad-server/AdServer.h"
#include "platform/Log.h"

namespace {

// One server for every run, its database in a fresh temporary folder on the real disk
// (fsync is what is measured).
struct SharedServer {
    std::filesystem::path folder;
    std::unique_ptr<adserver::AdServer> server;

    SharedServer() {
        platform::Log::setStderrThreshold(platform::LogLevel::Warning);
        std::string pattern = (std::filesystem::temp_directory_path() / "skx-adserver-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        folder = pattern;
        adserver::ServerLimits limits;
        limits.connectionsPerPeer = 64;  // every client is 127.0.0.1
        server = std::make_unique<adserver::AdServer>(adserver::AdServer::defaultCatalogFolder(),
                                                      folder / "reports.sqlite", 1, limits);
        server->start(0);
    }
    ~SharedServer() {
        server->stop();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

SharedServer& sharedServer() {
    static SharedServer shared;
    return shared;
}

void BM_DurableReports(benchmark::State& state) {
    const int port = sharedServer().server->port();
    httplib::Client client("127.0.0.1", port);
    client.set_keep_alive(true);
    // As libcurl does; otherwise the body waits for the acknowledgement of the headers.
    client.set_tcp_nodelay(true);
    const std::string form = "APP_ID=skitterax-android&AD_SOURCE=0&AD_TYPE=1&AD_ACTION=1&AD_ID=interstitial-zapbloom"
                             "&AD_MESSAGE=";
    for (auto _ : state) {
        const httplib::Result result = client.Post("/AppAds/Report.php", form, "application/x-www-form-urlencoded");
        if (!result || result->status != 200) {
            state.SkipWithError("a report was not stored");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DurableReports)->Threads(1)->Threads(16)->UseRealTime()->MinTime(2.0);

}  // namespace
