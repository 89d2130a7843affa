/*
 * Answers an ad framework's form posts with XML drawn from a catalogue held in memory, serves that
 * catalogue's images, and passes ad reports to a store that replies once the commit is done. The
 * constructor loads the catalogue, opens the store and registers the routes; start() then makes
 * the dashboard and the HTTP server, whose requests go through the router to the handlers here.
 * Most handlers return plain text that answering() turns into a response, while report() keeps the
 * reply object and uses it later. Finished answers pass through recordRequest() and refusals by
 * the HTTP layer through recordRefusal(); both feed the metrics, the dashboard's health counters
 * and the log.
 */
#include "apps/orbel-ad-server/AdServer.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "apps/orbel-ad-server/AnswerXml.h"
#include "apps/orbel-ad-server/ByteRange.h"
#include "apps/orbel-ad-server/FormFields.h"
#include "apps/orbel-ad-server/HttpServer.h"
#include "apps/orbel-ad-server/Utf8Text.h"
#include "apps/orbel-ad-server/dashboard/Dashboard.h"
#include "platform/Log.h"

namespace adserver {
namespace {

constexpr const char* kXml = "text/xml; charset=utf-8";
constexpr const char* kText = "text/plain; charset=utf-8";

// The log is not made for several threads; the request threads take turns.
std::mutex& logMutex() {
    // A function-local static is built at the first call, and the language makes that first call
    // thread-safe, so logging does not depend on the order in which globals are built.
    static std::mutex mutex;
    return mutex;
}

void logLine(platform::LogLevel level, const std::string& line) {
    std::lock_guard lock(logMutex());
    platform::Log::write(level, line);
}

// The parameter is unsigned char because std::isalnum and std::isxdigit are undefined for negative
// values, which a plain char above 127 can have. An underscore is not accepted, so a host such as
// "my_host" is not used for links.
bool isNameChar(unsigned char c) { return std::isalnum(c) || c == '.' || c == '-'; }
bool isAddressChar(unsigned char c) { return std::isxdigit(c) || c == ':' || c == '.'; }

// ":" then a port number from 1 to 65535, or nothing.
bool isPortSuffix(std::string_view rest) {
    if (rest.empty()) return true;
    // Between 2 and 6 characters means the colon and one to five digits: ":65535" just fits, and a
    // lone ":" is refused.
    if (rest.front() != ':' || rest.size() < 2 || rest.size() > 6) return false;
    const std::optional<int> port = parseDecimal(rest.substr(1));
    // The digit test keeps out signs and spaces whatever parseDecimal makes of them, and the range
    // test catches what the length lets through: ":70000" is six characters of the right shape but
    // too large.
    return std::all_of(rest.begin() + 1, rest.end(), [](unsigned char c) { return std::isdigit(c); }) && port &&
           *port >= 1 && *port <= 65535;
}

// A Host header is echoed into every link of an answer, so only a plain host is used: a
// name or IPv4 address, or an IPv6 address in brackets, with an optional port.
bool isPlainHost(std::string_view host) {
    constexpr std::size_t kMaxHost = 255;
    if (host.empty() || host.size() > kMaxHost) return false;
    if (host.front() == '[') {
        // For "[::1]:8642" the closing bracket is at 4, so the address is "::1" and ":8642" is
        // left for the port check. A bracket at 1 means "[]", an empty address.
        const std::size_t close = host.find(']');
        if (close == std::string_view::npos || close == 1) return false;
        const std::string_view address = host.substr(1, close - 1);
        return std::all_of(address.begin(), address.end(), isAddressChar) && isPortSuffix(host.substr(close + 1));
    }
    // Without a colon, find gives npos and the whole host is the name. "localhost:8642" splits
    // into "localhost" and ":8642"; an unbracketed "::1" gives an empty name and is refused.
    const std::string_view name = host.substr(0, host.find(':'));
    return !name.empty() && std::all_of(name.begin(), name.end(), isNameChar) &&
           isPortSuffix(host.substr(name.size()));
}

// Compares whole names exactly, including case, so "admob" in a client's list does not match
// "AdMob".
bool contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Reports carry the framework's enumeration values; anything else is not a report.
constexpr int kLowestSource = -1;  // none
constexpr int kHighestSource = 2;  // AppLovin
constexpr int kLowestAction = 1;   // Shown
constexpr int kHighestAction = 12; // Opened

// Both bounds are allowed values. The BadRequest thrown here has to be caught by the caller, as
// report() does, and its text becomes the body of the 400 answer.
int checkedRange(const FormFields& form, const char* name, int lowest, int highest) {
    const int value = form.integer(name);
    if (value < lowest || value > highest) {
        throw BadRequest(std::string("field ") + name + " must lie between " + std::to_string(lowest) + " and " +
                         std::to_string(highest));
    }
    return value;
}

// Runs one handler: its text is the answer; a bad request becomes a 400 with its reason.
SyncHttpHandler answering(std::function<std::string(const HttpRequest&)> handler, const char* contentType) {
    // The closure owns the handler, so it can outlive this call inside the router. BadRequest is
    // the one exception turned into an answer here; others pass on to whoever called the closure.
    return [handler = std::move(handler), contentType](const HttpRequest& request) {
        try {
            HttpResponse response;
            response.body = handler(request);
            // The framework reads an answer containing "ERROR" as no answer; it is plain text.
            const bool refused = response.body.rfind("ERROR", 0) == 0;
            // The status is not touched, so a text starting with "ERROR" goes out as an ordinary
            // answer and differs from the XML in its content type and body alone.
            response.contentType = refused ? kText : contentType;
            return response;
        } catch (const BadRequest& error) {
            return HttpResponse::text(400, error.what());
        }
    };
}

// A store that is unavailable gives 503, which tells clients the condition is temporary; any other
// failure gives 500. Call it with a failed result, since the error text becomes the body.
HttpResponse storeFailure(const StoreResult& result) {
    return HttpResponse::text(result.unavailable ? 503 : 500, result.error);
}

}  // namespace

// Decodes the raw body afresh at each call; nothing is cached.
std::vector<std::pair<std::string, std::string>> ReceivedRequest::fields() const { return decodeForm(body); }

// The macro is fixed when the program is built, so this folder points into the source tree of that
// build.
std::filesystem::path AdServer::defaultCatalogFolder() {
    return std::filesystem::path(SKX_SOURCE_ASSETS) / "adserver";
}

// Cuts at each separator and drops empty pieces, without trimming spaces. "OrbelAds,,AdMob" has
// separators at 8 and 9: the first piece is "OrbelAds", the second is empty and skipped, and the
// third search finds nothing, so the end is the size, 15, giving "AdMob". The start then becomes
// 16, past the size, and the loop ends; an empty list gives no names.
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

AdServer::AdServer(const std::filesystem::path& catalogFolder, const std::string& reportStore, std::uint64_t seed,
                   const ServerLimits& limits)
    : catalog_(AdCatalog::load(catalogFolder)),
      reports_(openReportStore(reportStore)),
      random_(seed),
      limits_(limits),
      reportReader_(isPostgresLocation(reportStore) ? openPostgresReportReader(reportStore)
                                                    : openSqliteReportReader(reportStore)) {
    // Each commit is counted twice, once for /metrics and once for the dashboard, so a new commit
    // figure has to be added to both if both should show it.
    reports_->observeCommits([this](std::chrono::duration<double> took, std::size_t rows) {
        metrics_.countCommit(took, rows);
        health_.countCommit(took);
    });
    addRoutes();
}

// The server must stop before the members are destroyed: the journal and its mutex are declared
// after server_, so they would go first while request threads could still be recording.
AdServer::~AdServer() { stop(); }

int AdServer::start(int port, const std::string& host) {
    if (server_) throw std::runtime_error("the ad server is already running");
    // The new server stays in a local variable until it has started. If binding throws, server_
    // remains null, so the object still counts as stopped and start() can be tried again.
    auto server = std::make_unique<HttpServer>(
        limits_, [this](const HttpRequest& request, HttpReply reply) { router_.handle(request, std::move(reply)); },
        [this](const HttpRequest& request, const HttpResponse& response) { recordRequest(request, response); },
        [this](const std::string& peer, int status, const std::string& kind, const std::string& reason) {
            recordRefusal(peer, status, kind, reason);
        });
    // Made before the server starts, because requests can arrive as soon as the address is bound
    // and the dashboard routes dereference this pointer.
    dashboard_ = std::make_unique<Dashboard>(catalog_, *reportReader_, health_, DashboardAccess(host, dashboardToken_));
    port_ = server->start(host, port);
    host_ = host;
    server_ = std::move(server);
    return port_;
}

void AdServer::stop() {
    // This test makes a second call, or the destructor's call after an explicit stop, do nothing.
    // Resetting server_ below is what lets start() run again.
    if (!server_) return;
    server_->stop();
    server_.reset();
}

std::string AdServer::baseUrl() const {
    const bool ipv6 = host_.find(':') != std::string::npos;
    return "http://" + (ipv6 ? "[" + host_ + "]" : host_) + ":" + std::to_string(port_) + "/";
}

// Links repeat the name the client itself used, port included, so they work where the bound
// address would not, such as behind a forwarded port. An empty or unusual Host value falls back to
// the bound address.
std::string AdServer::requestBase(const HttpRequest& request) const {
    const std::string host = request.header("Host");
    return isPlainHost(host) ? "http://" + host + "/" : baseUrl();
}

void AdServer::addRoutes() {
    using namespace std::placeholders;
    router_.add("GET", "/", [](const HttpRequest&) { return HttpResponse::text(200, "Orbel ad server\n"); });
    router_.add("GET", "/healthz", [this](const HttpRequest&) { return health(); });
    router_.add("GET", "/metrics", [this](const HttpRequest&) {
        // The server exists only between start() and stop(); outside that time the count of open
        // connections is reported as 0.
        HttpResponse response = HttpResponse::text(200, metrics_.text(server_ ? server_->openConnections() : 0));
        // Replaces the type set by text(): the version parameter names the Prometheus text format
        // that scrapers expect.
        response.contentType = "text/plain; version=0.0.4; charset=utf-8";
        return response;
    });
    router_.add("POST", "/AppAds/GetAds.php", answering(std::bind(&AdServer::getAds, this, _1), kXml));
    router_.add("POST", "/AppAds/ServeAds.php", answering(std::bind(&AdServer::serveAds, this, _1), kXml));
    // Registered as an HttpHandler, which receives the reply object, because the answer comes
    // after the commit. It therefore bypasses answering() and has to deal with BadRequest itself.
    router_.add("POST", "/AppAds/Report.php",
                HttpHandler([this](const HttpRequest& request, HttpReply reply) { report(request, std::move(reply)); }));
    router_.add("POST", "/AppAds/GetOrbelApps.php", answering(std::bind(&AdServer::getOrbelApps, this, _1), kXml));
    router_.add("POST", "/AppAds/GetOrbelAds.php", answering(std::bind(&AdServer::getOrbelAds, this, _1), kXml));
    router_.add("POST", "/AppAds/ServeOrbelAds.php", answering(std::bind(&AdServer::serveOrbelAds, this, _1), kXml));
    router_.addPrefix("GET", "/AppAds/Images/", [this](const HttpRequest& request) { return image(request); });
    addDashboardRoutes();
}

void AdServer::addDashboardRoutes() {
    // The lambda looks up dashboard_ when a request arrives, not when the route is added. At
    // registration the pointer is still null, and a later start() replaces the dashboard without
    // touching the routes.
    const SyncHttpHandler toDashboard = [this](const HttpRequest& request) { return dashboard_->answer(request); };
    router_.add("GET", "/dashboard", toDashboard);
    router_.addPrefix("GET", "/dashboard/", toDashboard);
    router_.add("POST", "/dashboard/login", toDashboard);
    router_.addPrefix("GET", "/api/", toDashboard);
}

HttpResponse AdServer::health() {
    // An empty string from the store means it is well. Otherwise the problem is the body of a 503,
    // so a probe can go by the status alone.
    const std::string problem = reports_->health();
    return problem.empty() ? HttpResponse::text(200, "ok\n") : HttpResponse::text(503, problem);
}

HttpResponse AdServer::image(const HttpRequest& request) const {
    // The route is a prefix match, so the path is at least as long as the prefix and substr cannot
    // throw. A name with a further slash is treated as unknown without a lookup.
    const std::string name = request.path.substr(std::string("/AppAds/Images/").size());
    const CatalogImage* found = name.find('/') == std::string::npos ? catalog_.image(name) : nullptr;
    if (found == nullptr) return HttpResponse::text(404, "no such image");
    const auto* bytes = reinterpret_cast<const char*>(found->bytes.data());
    const std::size_t size = found->bytes.size();
    const RangeRequest range = parseRange(request.header("Range"), size);
    HttpResponse response;
    response.contentType = "image/png";
    response.headers.emplace_back("Accept-Ranges", "bytes");
    switch (range.kind) {
        case RangeRequest::Kind::Whole: response.body.assign(bytes, size); break;
        case RangeRequest::Kind::One:
            response.status = 206;
            // Both ends of the range are inclusive, hence the + 1: first 0 and last 99 copy 100
            // bytes and are announced as "bytes 0-99/" followed by the full size.
            response.body.assign(bytes + range.range.first, range.range.last - range.range.first + 1);
            response.headers.emplace_back("Content-Range", "bytes " + std::to_string(range.range.first) + "-" +
                                                               std::to_string(range.range.last) + "/" +
                                                               std::to_string(size));
            break;
        case RangeRequest::Kind::Several:
            // Several ranges would make one small request cost many copies of a file.
            response = HttpResponse::refused(416, "ranges",
                                             "only one byte range is served, not " + std::to_string(range.count));
            // Must follow the assignment above, which replaces the whole response, including the
            // image type and the Accept-Ranges header set before the switch.
            response.headers.emplace_back("Connection", "close");
            break;
        case RangeRequest::Kind::Unsatisfiable:
            response = HttpResponse::refused(416, "ranges", "range not satisfiable");
            response.headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
            break;
    }
    return response;
}

std::vector<StoredReport> AdServer::reports() { return reports_->all(); }

std::vector<ReceivedRequest> AdServer::requests() const {
    // The journal is copied under the lock, so the caller gets a snapshot that later requests do
    // not change.
    std::lock_guard lock(journalMutex_);
    return {journal_.begin(), journal_.end()};
}

void AdServer::recordRequest(const HttpRequest& request, const HttpResponse& response) {
    {
        // The inner block releases the journal before the counting and logging below, so a slow
        // log write does not hold up threads that need the journal.
        std::lock_guard lock(journalMutex_);
        journal_.push_back({request.method, request.path, request.body, response.status});
        // Trimming after each insertion keeps the limit: the 1001st entry pushes out the oldest
        // and leaves 1000.
        if (journal_.size() > kJournalLength) journal_.pop_front();
    }
    metrics_.countAnswer(router_.routeOf(request), response.status);
    if (!response.refusal.empty()) metrics_.countRefusal(response.refusal);
    health_.countRequest();
    if (!response.refusal.empty()) {
        health_.countRefusal(response.status, response.refusal);
    } else if (response.status >= 400) {
        // A handler's refusal: its reason is the answer's first line.
        constexpr std::size_t kReasonLength = 100;
        // Without a newline, find gives npos, the largest value, so min picks 100 and substr stops
        // at the end of a shorter text. "field AD_ACTION must lie between 1 and 12" has 41
        // characters and is kept whole.
        health_.countRefusal(response.status, response.body.substr(0, std::min(response.body.find('\n'), kReasonLength)));
    }
    std::string line = request.method + " " + request.path + " " + std::to_string(response.status) + " from " +
                       request.peer + ", " + std::to_string(response.body.size()) + " bytes";
    // A text starting with "ERROR" has no failing status, so it is recognised by its prefix. Its
    // body is added to the line, but the level still follows the status and stays Info.
    if (response.status >= 400 || response.body.rfind("ERROR", 0) == 0) line += ": " + response.body;
    const platform::LogLevel level = response.status >= 500   ? platform::LogLevel::Error
                                     : response.status >= 400 ? platform::LogLevel::Warning
                                                              : platform::LogLevel::Info;
    logLine(level, line);
}

// Receives refusals for which the HTTP layer has no request to hand over, only the peer and a
// reason. They are counted and logged but leave no journal entry and do not add to the request
// count.
void AdServer::recordRefusal(const std::string& peer, int status, const std::string& kind, const std::string& reason) {
    metrics_.countRefusal(kind);
    health_.countRefusal(status, kind);
    logLine(platform::LogLevel::Warning, "request refused " + std::to_string(status) + " from " + peer + ": " + reason);
}

std::vector<ProviderWeight> AdServer::listedProviders(AdType type, const std::string& providerList) const {
    const std::vector<std::string> listed = splitList(providerList);
    std::vector<ProviderWeight> entries;
    // Looping over the catalogue rather than the client's list keeps the catalogue's order,
    // ignores names it does not know, and prevents a name sent twice from gaining a second entry.
    for (const ProviderWeight& entry : catalog_.providers(type)) {
        if (contains(listed, entry.provider)) entries.push_back(entry);
    }
    return entries;
}

std::string AdServer::getAds(const HttpRequest& request) const {
    const FormFields form(request);
    // The value is not used: the provider list is the same whichever app asks.
    form.text("App");
    const AdType type = form.adType("Ad_Type");
    return providerListXml(listedProviders(type, form.text("Ad_Provider")));
}

std::string AdServer::serveAds(const HttpRequest& request) {
    const FormFields form(request);
    form.text("App");
    const AdType type = form.adType("Ad_Type");
    const std::vector<ProviderWeight> entries = listedProviders(type, form.text("Ad_Provider"));
    // The weights stand in the same order as the entries, so the chosen index is valid for both;
    // filtering one without the other would serve the wrong provider.
    std::vector<int> weights;
    for (const ProviderWeight& entry : entries) weights.push_back(entry.weight);
    const std::optional<std::size_t> chosen = chooseByWeight(weights, random_);
    if (!chosen) return "ERROR: no listed provider serves ad type " + std::to_string(static_cast<int>(type));
    return servedProviderXml(entries[*chosen].provider);
}

// Checks the form, then hands the report to the store with a callback that sends the answer. The
// reply is used once on every path: in the catch block, or in the callback for a failed or a
// finished commit. The callback takes its own copy of the peer, as it may run after this function
// has returned and the request is gone.
void AdServer::report(const HttpRequest& request, HttpReply reply) {
    AdReport report;
    std::vector<std::string> repaired;
    try {
        const FormFields form(request);
        // A report is kept whatever its bytes; what is not text is replaced rather than refused.
        auto storable = [&](const char* name) {
            const std::string sent = form.text(name);
            std::string text = toStorableText(sent);
            if (text != sent) repaired.push_back(name);
            return text;
        };
        report.appId = storable("APP_ID");
        report.adSource = storable("AD_SOURCE");
        report.adType = storable("AD_TYPE");
        report.adAction = storable("AD_ACTION");
        report.adId = storable("AD_ID");
        report.adMessage = storable("AD_MESSAGE");
        // The numeric checks come before submit(), so a report out of range is answered with 400
        // and never reaches the store. What is stored is still the text as sent, not the parsed
        // number.
        checkedRange(form, "AD_SOURCE", kLowestSource, kHighestSource);
        form.adType("AD_TYPE");
        checkedRange(form, "AD_ACTION", kLowestAction, kHighestAction);
    } catch (const BadRequest& error) {
        reply(HttpResponse::text(400, error.what()));
        // Without this return the refused report would be submitted, with a reply that has already
        // been used.
        return;
    }
    // The answer waits for the commit without holding a thread of the HTTP layer.
    reports_->submit(report, [reply = std::move(reply), repaired = std::move(repaired),
                              peer = request.peer](const StoreResult& result) {
        // Failure is tested first because the id is used below as that of a stored report, both in
        // the log line and in the answer.
        if (!result.error.empty()) {
            reply(storeFailure(result));
            return;
        }
        if (!repaired.empty()) {
            std::string fields;
            for (const std::string& name : repaired) fields += (fields.empty() ? "" : ", ") + name;
            logLine(platform::LogLevel::Warning, "report " + std::to_string(result.id) + " from " + peer +
                                                     ": bytes that are not UTF-8 text replaced by U+FFFD in " + fields);
        }
        reply(HttpResponse::text(200, "OK " + std::to_string(result.id) + "\n"));
    });
}

std::string AdServer::getOrbelApps(const HttpRequest& request) const {
    const FormFields form(request);
    // An unknown app gives a null pointer, which equals no catalogue entry's address, so the loop
    // below then lists all the apps.
    const MakerApp* requester = catalog_.findRequester(form.text("App"));
    form.text("Device");
    // Neither the device nor the installed apps filter this list; their values are dropped.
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
    // An unknown requester gets an empty id, so no ad is skipped as its own, provided that no ad
    // names an empty app.
    const std::string ownAdId = requester != nullptr ? requester->adId : std::string();
    const std::vector<std::string> installed = splitList(installedList);
    std::vector<const HouseAd*> others;
    std::vector<const HouseAd*> notInstalled;
    for (const HouseAd& ad : catalog_.houseAds(type)) {
        if (ad.app == ownAdId) continue;
        others.push_back(&ad);
        // The result of findApp is dereferenced unchecked, which relies on the catalogue holding
        // the app of every house ad. The client lists package ids, not ad ids, hence the lookup.
        if (!contains(installed, catalog_.findApp(ad.app)->packageId)) notInstalled.push_back(&ad);
    }
    // With ads for A, B and C, a request from A with B installed gets C alone; with B and C both
    // installed it gets both. The result is empty only if the catalogue has no ad of this type for
    // another app.
    return notInstalled.empty() ? others : notInstalled;
}

std::string AdServer::getOrbelAds(const HttpRequest& request) const {
    const FormFields form(request);
    const std::string requester = form.text("App");
    const AdType type = form.houseAdType("Ad_Type");
    const std::string device = form.text("Device");
    const std::vector<const HouseAd*> ads = eligibleHouseAds(type, requester, form.text("List_Of_Apps"));
    return houseAdListXml(catalog_, ads, device, requestBase(request));
}

std::string AdServer::serveOrbelAds(const HttpRequest& request) {
    const FormFields form(request);
    const std::string requester = form.text("App");
    const AdType type = form.houseAdType("Ad_Type");
    const std::string device = form.text("Device");
    const std::vector<const HouseAd*> ads = eligibleHouseAds(type, requester, form.text("List_Of_Apps"));
    std::vector<int> weights;
    // An ad's priority is passed as its weight, in the same order as the ads, so the chosen index
    // picks the matching ad.
    for (const HouseAd* ad : ads) weights.push_back(ad->priority);
    const std::optional<std::size_t> chosen = chooseByWeight(weights, random_);
    // Reached when there is no ad to choose from or none can be chosen by its weight; answering()
    // sends this text as plain text instead of XML.
    if (!chosen) return "ERROR: no house ad of type " + std::to_string(static_cast<int>(type));
    return servedHouseAdXml(catalog_, *ads[*chosen], device, requestBase(request));
}

}  // namespace adserver
