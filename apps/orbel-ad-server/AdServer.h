#pragma once
// The reference ad server: answers the ad framework's requests from a catalogue folder,
// serves the catalogue's images, and stores every ad report in its report store (an
// SQLite file or a PostgreSQL database). Serves on its own threads between start() and
// stop(), so tests drive it in-process over real HTTP. Apart from the store (and the
// weighted-choice random source) it keeps no state, so several instances may share one
// PostgreSQL database.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "apps/orbel-ad-server/AdCatalog.h"
#include "apps/orbel-ad-server/HttpMessage.h"
#include "apps/orbel-ad-server/ReportStore.h"
#include "apps/orbel-ad-server/Router.h"
#include "apps/orbel-ad-server/ServerLimits.h"
#include "apps/orbel-ad-server/ServerMetrics.h"
#include "apps/orbel-ad-server/WeightedChoice.h"
#include "apps/orbel-ad-server/dashboard/ReportReader.h"
#include "apps/orbel-ad-server/dashboard/ServerHealth.h"

namespace adserver {

class Dashboard;
class HttpServer;

// One request as it arrived, for tests that check what a client sent.
struct ReceivedRequest {
    std::string method;
    std::string path;
    std::string body;  // the raw form, fields in the order the client sent them
    int status = 0;    // the answer's HTTP status

    // The form's fields, decoded, in the order they were sent.
    std::vector<std::pair<std::string, std::string>> fields() const;
};

class AdServer {
public:
    static constexpr int kDefaultPort = 8642;
    // requests() keeps this many of the latest requests.
    static constexpr std::size_t kJournalLength = 1000;

    // The sample catalogue in the source tree (assets/adserver).
    static std::filesystem::path defaultCatalogFolder();

    // Loads the catalogue (CatalogError) and opens the report store (ReportStoreError):
    // `reportStore` is an SQLite file path or a PostgreSQL connection URI.
    AdServer(const std::filesystem::path& catalogFolder, const std::string& reportStore, std::uint64_t seed,
             const ServerLimits& limits = {});
    ~AdServer();
    AdServer(const AdServer&) = delete;
    AdServer& operator=(const AdServer&) = delete;

    // Binds host:port (port 0 picks a free one) and starts serving; returns the bound port.
    // Throws std::runtime_error when the address cannot be bound or the server is running.
    int start(int port, const std::string& host = "127.0.0.1");
    // Stops accepting, finishes the answers being made, drops requests still arriving and
    // joins the threads; returns within moments whatever the clients do. Idempotent.
    void stop();

    // The token the dashboard asks for (see DashboardAccess); set before start().
    void setDashboardToken(std::string token) { dashboardToken_ = std::move(token); }

    int port() const { return port_; }
    // "http://HOST:PORT/" of the bound address.
    std::string baseUrl() const;
    const AdCatalog& catalog() const { return catalog_; }
    ReportStore& store() { return *reports_; }
    // More routes (before start()), such as pages that read the store.
    Router& router() { return router_; }

    // Every report stored so far (also the ones of earlier runs on the same database).
    std::vector<StoredReport> reports();
    // The latest requests, oldest first.
    std::vector<ReceivedRequest> requests() const;

private:
    AdCatalog catalog_;
    std::unique_ptr<ReportStore> reports_;
    RandomSource random_;
    ServerLimits limits_;
    ServerMetrics metrics_;
    std::unique_ptr<ReportReader> reportReader_;
    ServerHealth health_;  // the dashboard's view of the counters /metrics shows
    std::optional<std::string> dashboardToken_;
    std::unique_ptr<Dashboard> dashboard_;  // made by start(): its access depends on the bind
    Router router_;
    std::unique_ptr<HttpServer> server_;
    mutable std::mutex journalMutex_;
    std::deque<ReceivedRequest> journal_;
    std::string host_;
    int port_ = 0;

    void addRoutes();
    void addDashboardRoutes();
    // Runs before the answer is sent, so the log line and the journal entry exist by the
    // time the client has its answer.
    void recordRequest(const HttpRequest& request, const HttpResponse& response);
    void recordRefusal(const std::string& peer, int status, const std::string& kind, const std::string& reason);
    std::string requestBase(const HttpRequest& request) const;

    HttpResponse health();
    HttpResponse image(const HttpRequest& request) const;
    std::string getAds(const HttpRequest& request) const;
    std::string serveAds(const HttpRequest& request);
    void report(const HttpRequest& request, HttpReply reply);
    std::string getOrbelApps(const HttpRequest& request) const;
    std::string getOrbelAds(const HttpRequest& request) const;
    std::string serveOrbelAds(const HttpRequest& request);

    std::vector<ProviderWeight> listedProviders(AdType type, const std::string& providerList) const;
    // House ads for a requesting app: never its own, and those of apps it has not installed
    // when there are any (else all the others, so there is always something to show).
    std::vector<const HouseAd*> eligibleHouseAds(AdType type, const std::string& appField,
                                                 const std::string& installedList) const;
};

// The non-empty names of a list joined with `separator`, as the framework joins them
// ("OrbelAds,AdMob").
std::vector<std::string> splitList(const std::string& list, char separator = ',');

}  // namespace adserver
