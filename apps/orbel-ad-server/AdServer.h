#pragma once
// The reference ad server: answers the ad framework's requests from a catalogue folder,
// serves the catalogue's images, and stores every ad report in SQLite. Runs on a background
// thread between start() and stop(), so tests drive it in-process over real HTTP.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "apps/orbel-ad-server/AdCatalog.h"
#include "apps/orbel-ad-server/ReportStore.h"
#include "apps/orbel-ad-server/WeightedChoice.h"
#include "apps/orbel-ad-server/dashboard/ReportReader.h"
#include "apps/orbel-ad-server/dashboard/ServerHealth.h"

#include "apps/orbel-ad-server/ServerLimits.h"

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace adserver {

class Dashboard;
class GuardedServer;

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

    // Loads the catalogue (CatalogError) and opens the report database (ReportStoreError).
    AdServer(const std::filesystem::path& catalogFolder, const std::filesystem::path& dbPath,
             std::uint64_t seed, const ServerLimits& limits = {});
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

    // Every report stored so far (also the ones of earlier runs on the same database).
    std::vector<StoredReport> reports();
    // The latest requests, oldest first.
    std::vector<ReceivedRequest> requests() const;

private:
    AdCatalog catalog_;
    ReportStore reports_;
    std::unique_ptr<ReportReader> reportReader_;
    ServerHealth health_;
    std::optional<std::string> dashboardToken_;
    std::unique_ptr<Dashboard> dashboard_;
    RandomSource random_;
    ServerLimits limits_;
    std::unique_ptr<GuardedServer> server_;
    std::thread thread_;
    std::atomic<bool> listenEnded_{false};
    mutable std::mutex journalMutex_;
    std::deque<ReceivedRequest> journal_;
    std::string host_;
    int port_ = 0;

    void addRoutes();
    void addDashboardRoutes();
    // Runs before the answer is sent, so the log line and the journal entry exist by the
    // time the client has its answer.
    void recordRequest(const httplib::Request& request, const httplib::Response& response);
    std::string requestBase(const httplib::Request& request) const;

    std::string getAds(const httplib::Request& request) const;
    std::string serveAds(const httplib::Request& request);
    std::string report(const httplib::Request& request);
    std::string getOrbelApps(const httplib::Request& request) const;
    std::string getOrbelAds(const httplib::Request& request) const;
    std::string serveOrbelAds(const httplib::Request& request);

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
