// Durable ad reports per second on each report store: every client posts reports over its
// own kept-alive connection and waits for each answer, as the framework's report routines
// do. SQLite sits on the real disk; PostgreSQL is a throwaway cluster on the same disk
// (scripts/pg-cluster.sh), with its default synchronous commits. p50_ms and p99_ms are
// each client's answer times, averaged over the clients.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "apps/orbel-ad-server/AdServer.h"
#include "platform/Log.h"

namespace {

enum class Store { Sqlite, Postgresql };

std::filesystem::path freshFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "skx-adserver-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    // The database server may run as another user (postgres, when this runs as root).
    std::filesystem::permissions(pattern, std::filesystem::perms::others_exec, std::filesystem::perm_options::add);
    return pattern;
}

// A throwaway PostgreSQL cluster for the whole run.
struct Cluster {
    std::filesystem::path folder = freshFolder() / "pg";
    std::string uri;

    Cluster() {
        if (std::system((std::string(SKX_PG_CLUSTER_SCRIPT) + " start " + folder.string()).c_str()) != 0) std::abort();
        std::ifstream file(folder / "uri");
        std::getline(file, uri);
    }
    ~Cluster() {
        (void)!std::system((std::string(SKX_PG_CLUSTER_SCRIPT) + " remove " + folder.string()).c_str());
        std::error_code ignored;
        std::filesystem::remove_all(folder.parent_path(), ignored);
    }
};

// One server per store for every run.
struct SharedServer {
    std::filesystem::path folder = freshFolder();
    std::unique_ptr<Cluster> cluster;
    std::unique_ptr<adserver::AdServer> server;

    explicit SharedServer(Store store) {
        platform::Log::setStderrThreshold(platform::LogLevel::Warning);
        adserver::ServerLimits limits;
        limits.connectionsPerPeer = 64;  // every client is 127.0.0.1
        std::string location = (folder / "reports.sqlite").string();
        if (store == Store::Postgresql) {
            cluster = std::make_unique<Cluster>();
            location = cluster->uri;
        }
        server = std::make_unique<adserver::AdServer>(adserver::AdServer::defaultCatalogFolder(), location, 1, limits);
        server->start(0);
    }
    ~SharedServer() {
        server->stop();
        server.reset();
        cluster.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

SharedServer& sharedServer(Store store) {
    static std::mutex mutex;
    static std::map<Store, std::unique_ptr<SharedServer>> servers;
    std::lock_guard lock(mutex);
    std::unique_ptr<SharedServer>& server = servers[store];
    if (!server) server = std::make_unique<SharedServer>(store);
    return *server;
}

double percentile(std::vector<double>& times, double share) {
    if (times.empty()) return 0;
    std::sort(times.begin(), times.end());
    return times[std::min(times.size() - 1, static_cast<std::size_t>(share * static_cast<double>(times.size())))];
}

void BM_DurableReports(benchmark::State& state, Store store) {
    const int port = sharedServer(store).server->port();
    httplib::Client client("127.0.0.1", port);
    client.set_keep_alive(true);
    // As libcurl does; otherwise the body waits for the acknowledgement of the headers.
    client.set_tcp_nodelay(true);
    const std::string form = "APP_ID=skitterax-android&AD_SOURCE=0&AD_TYPE=1&AD_ACTION=1&AD_ID=interstitial-zapbloom"
                             "&AD_MESSAGE=";
    std::vector<double> times;
    times.reserve(1 << 16);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const httplib::Result result = client.Post("/AppAds/Report.php", form, "application/x-www-form-urlencoded");
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        if (!result || result->status != 200) {
            state.SkipWithError("a report was not stored");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["p50_ms"] = benchmark::Counter(percentile(times, 0.5), benchmark::Counter::kAvgThreads);
    state.counters["p99_ms"] = benchmark::Counter(percentile(times, 0.99), benchmark::Counter::kAvgThreads);
}
BENCHMARK_CAPTURE(BM_DurableReports, sqlite, Store::Sqlite)->Threads(1)->Threads(16)->UseRealTime()->MinTime(2.0);
BENCHMARK_CAPTURE(BM_DurableReports, postgresql, Store::Postgresql)
    ->Threads(1)
    ->Threads(16)
    ->UseRealTime()
    ->MinTime(2.0);

}  // namespace
