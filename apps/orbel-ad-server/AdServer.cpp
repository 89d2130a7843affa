#include "apps/orbel-ad-server/AdServer.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string_view>

#include <sys/socket.h>

#include <httplib.h>

#include "apps/orbel-ad-server/AnswerXml.h"
#include "apps/orbel-ad-server/FormFields.h"
#include "apps/orbel-ad-server/GuardedServer.h"
#include "apps/orbel-ad-server/Utf8Text.h"
#include "apps/orbel-ad-server/dashboard/Dashboard.h"
#include "platform/Log.h"

namespace adserver {
namespace {

constexpr const char* kXml = "text/xml; charset=utf-8";
constexpr const char* kText = "text/plain; charset=utf-8";

// The log is not made for several threads; the request threads take turns.
std::mutex& logMutex() {
    static std::mutex mutex;
    return mutex;
}

void logLine(platform::LogLevel level, const std::string& line) {
    std::lock_guard lock(logMutex());
    platform::Log::write(level, line);
}

bool isNameChar(unsigned char c) { return std::isalnum(c) || c == '.' || c == '-'; }
bool isAddressChar(unsigned char c) { return std::isxdigit(c) || c == ':' || c == '.'; }

// ":" then a port number from 1 to 65535, or nothing.
bool isPortSuffix(std::string_view rest) {
    if (rest.empty()) return true;
    if (rest.front() != ':' || rest.size() < 2 || rest.size() > 6) return false;
    const std::optional<int> port = parseDecimal(rest.substr(1));
    return std::all_of(rest.begin() + 1, rest.end(), [](unsigned char c) { return std::isdigit(c); }) && port &&
           *port >= 1 && *port <= 65535;
}

// A Host header is echoed into every link of an answer, so only a plain host is used: a
// name or IPv4 address, or an IPv6 address in brackets, with an optional port.
bool isPlainHost(std::string_view host) {
    constexpr std::size_t kMaxHost = 255;
    if (host.empty() || host.size() > kMaxHost) return false;
    if (host.front() == '[') {
        const std::size_t close = host.find(']');
        if (close == std::string_view::npos || close == 1) return false;
        const std::string_view address = host.substr(1, close - 1);
        return std::all_of(address.begin(), address.end(), isAddressChar) && isPortSuffix(host.substr(close + 1));
    }
    const std::string_view name = host.substr(0, host.find(':'));
    return !name.empty() && std::all_of(name.begin(), name.end(), isNameChar) &&
           isPortSuffix(host.substr(name.size()));
}

bool contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Reports carry the framework's enumeration values; anything else is not a report.
constexpr int kLowestSource = -1;  // none
constexpr int kHighestSource = 2;  // AppLovin
constexpr int kLowestAction = 1;   // Shown
constexpr int kHighestAction = 12; // Opened

int checkedRange(const FormFields& form, const char* name, int lowest, int highest) {
    const int value = form.integer(name);
    if (value < lowest || value > highest) {
        throw BadRequest(std::string("field ") + name + " must lie between " + std::to_string(lowest) + " and " +
                         std::to_string(highest));
    }
    return value;
}

// Runs one handler: its text is the answer; a bad request becomes a 400 with its reason.
httplib::Server::Handler answering(std::function<std::string(const httplib::Request&)> handler,
                                   const char* contentType) {
    return [handler = std::move(handler), contentType](const httplib::Request& request, httplib::Response& response) {
        try {
            std::string body = handler(request);
            // The framework reads an answer containing "ERROR" as no answer; it is plain text.
            const bool refused = body.rfind("ERROR", 0) == 0;
            response.set_content(body, refused ? kText : contentType);
        } catch (const BadRequest& error) {
            response.status = 400;
            response.set_content(error.what(), kText);
        } catch (const ReportStoreError& error) {
            response.status = 500;
            response.set_content(error.what(), kText);
        }
    };
}

}  // namespace

std::vector<std::pair<std::string, std::string>> ReceivedRequest::fields() const {
    std::vector<std::pair<std::string, std::string>> result;
    for (const std::string& pair : splitList(body, '&')) {
        const std::size_t equals = pair.find('=');
        const std::string key = pair.substr(0, equals);
        const std::string value = equals == std::string::npos ? std::string() : pair.substr(equals + 1);
        result.emplace_back(httplib::detail::decode_url(key, true), httplib::detail::decode_url(value, true));
    }
    return result;
}

std::filesystem::path AdServer::defaultCatalogFolder() {
    return std::filesystem::path(SKX_SOURCE_ASSETS) / "adserver";
}

std::vector<std::string> splitList(const std::string& list, char separator) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t comma = std::min(list.find(separator, start), list.size());
        if (comma > start) names.push_back(list.substr(start, comma - start));
        start = comma + 1;
    }
    return names;
}

AdServer::AdServer(const std::filesystem::path& catalogFolder, const std::filesystem::path& dbPath,
                   std::uint64_t seed, const ServerLimits& limits)
    : catalog_(AdCatalog::load(catalogFolder)),
      reports_(dbPath),
      reportReader_(openSqliteReportReader(dbPath.string())),
      random_(seed),
      limits_(limits) {}

AdServer::~AdServer() { stop(); }

int AdServer::start(int port, const std::string& host) {
    if (server_) throw std::runtime_error("the ad server is already running");
    server_ = std::make_unique<GuardedServer>(
        limits_,
        [this](const std::string& peer, const Refusal& refusal) {
            health_.countRefusal(refusal.status, refusal.reason);
            logLine(platform::LogLevel::Warning,
                    "request refused " + std::to_string(refusal.status) + " from " + peer + ": " + refusal.reason);
        },
        [this](const httplib::Request& request, const httplib::Response& response) {
            recordRequest(request, response);
        });
    // Answers go out as headers then body; without this, Nagle's rule holds the body back
    // until the client's delayed acknowledgement, some 40 ms on every reused connection.
    server_->set_tcp_nodelay(true);
    // Address reuse only: a second server on the same fixed port must fail, not share it.
    server_->set_socket_options([](socket_t socket) {
        int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    dashboard_ = std::make_unique<Dashboard>(catalog_, *reportReader_, health_, DashboardAccess(host, dashboardToken_));
    addRoutes();
    const int bound = server_->bindTo(host, port);
    if (bound <= 0) {
        server_.reset();
        throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port));
    }
    host_ = host;
    port_ = bound;
    listenEnded_ = false;
    thread_ = std::thread([this] {
        server_->listen_after_bind();
        listenEnded_ = true;
    });
    // stop() only works once the accept loop runs.
    while (!server_->is_running() && !listenEnded_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return port_;
}

void AdServer::stop() {
    if (!server_) return;
    server_->abandonConnections();
    server_->stop();
    if (thread_.joinable()) thread_.join();
    server_.reset();
    dashboard_.reset();
}

std::string AdServer::baseUrl() const {
    const bool ipv6 = host_.find(':') != std::string::npos;
    return "http://" + (ipv6 ? "[" + host_ + "]" : host_) + ":" + std::to_string(port_) + "/";
}

std::string AdServer::requestBase(const httplib::Request& request) const {
    const std::string host = request.get_header_value("Host");
    return isPlainHost(host) ? "http://" + host + "/" : baseUrl();
}

void AdServer::addRoutes() {
    using namespace std::placeholders;
    server_->Get("/", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("Orbel ad server\n", kText);
    });
    server_->Post("/AppAds/GetAds.php", answering(std::bind(&AdServer::getAds, this, _1), kXml));
    server_->Post("/AppAds/ServeAds.php", answering(std::bind(&AdServer::serveAds, this, _1), kXml));
    server_->Post("/AppAds/Report.php", answering(std::bind(&AdServer::report, this, _1), kText));
    server_->Post("/AppAds/GetOrbelApps.php", answering(std::bind(&AdServer::getOrbelApps, this, _1), kXml));
    server_->Post("/AppAds/GetOrbelAds.php", answering(std::bind(&AdServer::getOrbelAds, this, _1), kXml));
    server_->Post("/AppAds/ServeOrbelAds.php", answering(std::bind(&AdServer::serveOrbelAds, this, _1), kXml));
    server_->Get("/AppAds/Images/([^/]+)", [this](const httplib::Request& request, httplib::Response& response) {
        const CatalogImage* image = catalog_.image(request.matches[1].str());
        if (image == nullptr) {
            response.status = 404;
            response.set_content("no such image", kText);
            return;
        }
        response.set_content(reinterpret_cast<const char*>(image->bytes.data()), image->bytes.size(), "image/png");
    });
    addDashboardRoutes();
}

void AdServer::addDashboardRoutes() {
    const httplib::Server::Handler toDashboard = [this](const httplib::Request& request, httplib::Response& response) {
        DashboardRequest asked{request.method, request.path, {}, {}, request.body};
        for (const auto& [name, value] : request.params) asked.query.emplace_back(name, value);
        for (const auto& [name, value] : request.headers) asked.headers.emplace_back(name, value);
        const DashboardAnswer answer = dashboard_->answer(asked);
        response.status = answer.status;
        for (const auto& [name, value] : answer.headers) response.set_header(name, value);
        response.set_content(answer.body, answer.contentType);
    };
    server_->Get("/dashboard(/.*)?", toDashboard);
    server_->Post("/dashboard/login", toDashboard);
    server_->Get("/api/.*", toDashboard);
}

std::vector<StoredReport> AdServer::reports() { return reports_.all(); }

std::vector<ReceivedRequest> AdServer::requests() const {
    std::lock_guard lock(journalMutex_);
    return {journal_.begin(), journal_.end()};
}

void AdServer::recordRequest(const httplib::Request& request, const httplib::Response& response) {
    health_.countRequest();
    if (response.status >= 400) {
        // The reason is the answer's first line, when the answer is plain (not compressed).
        constexpr std::size_t kReasonLength = 100;
        const bool plain = !response.has_header("Content-Encoding");
        health_.countRefusal(response.status,
                             plain ? response.body.substr(0, std::min(response.body.find('\n'), kReasonLength)) : "");
    }
    {
        std::lock_guard lock(journalMutex_);
        journal_.push_back({request.method, request.path, request.body, response.status});
        if (journal_.size() > kJournalLength) journal_.pop_front();
    }
    const std::string peer = request.remote_addr.empty() ? GuardedServer::currentPeer() : request.remote_addr;
    std::string line = request.method + " " + request.path + " " + std::to_string(response.status) + " from " + peer +
                       ", " + std::to_string(response.body.size()) + " bytes";
    if (response.status >= 400 || response.body.rfind("ERROR", 0) == 0) line += ": " + response.body;
    const platform::LogLevel level = response.status >= 500   ? platform::LogLevel::Error
                                     : response.status >= 400 ? platform::LogLevel::Warning
                                                              : platform::LogLevel::Info;
    logLine(level, line);
}

std::vector<ProviderWeight> AdServer::listedProviders(AdType type, const std::string& providerList) const {
    const std::vector<std::string> listed = splitList(providerList);
    std::vector<ProviderWeight> entries;
    for (const ProviderWeight& entry : catalog_.providers(type)) {
        if (contains(listed, entry.provider)) entries.push_back(entry);
    }
    return entries;
}

std::string AdServer::getAds(const httplib::Request& request) const {
    const FormFields form(request);
    form.text("App");
    const AdType type = form.adType("Ad_Type");
    return providerListXml(listedProviders(type, form.text("Ad_Provider")));
}

std::string AdServer::serveAds(const httplib::Request& request) {
    const FormFields form(request);
    form.text("App");
    const AdType type = form.adType("Ad_Type");
    const std::vector<ProviderWeight> entries = listedProviders(type, form.text("Ad_Provider"));
    std::vector<int> weights;
    for (const ProviderWeight& entry : entries) weights.push_back(entry.weight);
    const std::optional<std::size_t> chosen = chooseByWeight(weights, random_);
    if (!chosen) return "ERROR: no listed provider serves ad type " + std::to_string(static_cast<int>(type));
    return servedProviderXml(entries[*chosen].provider);
}

std::string AdServer::report(const httplib::Request& request) {
    const FormFields form(request);
    std::vector<std::string> repaired;
    // A report is kept whatever its bytes; what is not text is replaced rather than refused.
    auto storable = [&](const char* name) {
        const std::string sent = form.text(name);
        std::string text = toStorableText(sent);
        if (text != sent) repaired.push_back(name);
        return text;
    };
    AdReport report;
    report.appId = storable("APP_ID");
    report.adSource = storable("AD_SOURCE");
    report.adType = storable("AD_TYPE");
    report.adAction = storable("AD_ACTION");
    report.adId = storable("AD_ID");
    report.adMessage = storable("AD_MESSAGE");
    checkedRange(form, "AD_SOURCE", kLowestSource, kHighestSource);
    form.adType("AD_TYPE");
    checkedRange(form, "AD_ACTION", kLowestAction, kHighestAction);
    const auto submitted = ServerHealth::Clock::now();
    const long long id = reports_.add(report);
    health_.countCommit(ServerHealth::Clock::now() - submitted);
    if (!repaired.empty()) {
        std::string fields;
        for (const std::string& name : repaired) fields += (fields.empty() ? "" : ", ") + name;
        logLine(platform::LogLevel::Warning, "report " + std::to_string(id) + " from " + request.remote_addr +
                                                 ": bytes that are not UTF-8 text replaced by U+FFFD in " + fields);
    }
    return "OK " + std::to_string(id) + "\n";
}

std::string AdServer::getOrbelApps(const httplib::Request& request) const {
    const FormFields form(request);
    const MakerApp* requester = catalog_.findRequester(form.text("App"));
    form.text("Device");
    form.text("List_Of_Apps");
    std::vector<const MakerApp*> apps;
    for (const MakerApp& app : catalog_.apps()) {
        if (&app != requester) apps.push_back(&app);
    }
    return appListXml(apps, requestBase(request));
}

std::vector<const HouseAd*> AdServer::eligibleHouseAds(AdType type, const std::string& appField,
                                                       const std::string& installedList) const {
    const MakerApp* requester = catalog_.findRequester(appField);
    const std::string ownAdId = requester != nullptr ? requester->adId : std::string();
    const std::vector<std::string> installed = splitList(installedList);
    std::vector<const HouseAd*> others;
    std::vector<const HouseAd*> notInstalled;
    for (const HouseAd& ad : catalog_.houseAds(type)) {
        if (ad.app == ownAdId) continue;
        others.push_back(&ad);
        if (!contains(installed, catalog_.findApp(ad.app)->packageId)) notInstalled.push_back(&ad);
    }
    return notInstalled.empty() ? others : notInstalled;
}

std::string AdServer::getOrbelAds(const httplib::Request& request) const {
    const FormFields form(request);
    const std::string requester = form.text("App");
    const AdType type = form.houseAdType("Ad_Type");
    const std::string device = form.text("Device");
    const std::vector<const HouseAd*> ads = eligibleHouseAds(type, requester, form.text("List_Of_Apps"));
    return houseAdListXml(catalog_, ads, device, requestBase(request));
}

std::string AdServer::serveOrbelAds(const httplib::Request& request) {
    const FormFields form(request);
    const std::string requester = form.text("App");
    const AdType type = form.houseAdType("Ad_Type");
    const std::string device = form.text("Device");
    const std::vector<const HouseAd*> ads = eligibleHouseAds(type, requester, form.text("List_Of_Apps"));
    std::vector<int> weights;
    for (const HouseAd* ad : ads) weights.push_back(ad->priority);
    const std::optional<std::size_t> chosen = chooseByWeight(weights, random_);
    if (!chosen) return "ERROR: no house ad of type " + std::to_string(static_cast<int>(type));
    return servedHouseAdXml(catalog_, *ads[*chosen], device, requestBase(request));
}

}  // namespace adserver
