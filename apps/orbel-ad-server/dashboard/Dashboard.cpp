/*
 * Answers requests under /dashboard and /api/ with pages and with JSON drawn from stored reports,
 * the ad catalogue and the health counters. answer() checks access first, lets the login page and
 * the stylesheet through, demands the token for the rest, and then serves a file or calls api().
 * The JSON builders throw on bad parameters or store failures, and api() turns those exceptions
 * into error answers. Reports hold their type, source and action as text codes: filters are turned
 * into codes on the way in, and codes into names on the way out.
 */
#include "apps/orbel-ad-server/dashboard/Dashboard.h"

#include <cctype>
#include <map>
#include <optional>
#include <stdexcept>
#include <tuple>

#include "ads/vocabulary/DatabaseIds.h"
#include "apps/orbel-ad-server/FormFields.h"
#include "apps/orbel-ad-server/dashboard/DashboardFiles.h"

namespace adserver {
namespace {

using nlohmann::json;
using orbel::OrbelDatabaseIds::AdAction;
using orbel::OrbelDatabaseIds::AdSource;
using Type = orbel::OrbelDatabaseIds::AdType;

constexpr const char* kJson = "application/json; charset=utf-8";
constexpr const char* kHtml = "text/html; charset=utf-8";
constexpr const char* kPlain = "text/plain; charset=utf-8";
constexpr const char* kLoginPath = "/dashboard/login";
// A placeholder in login.html that loginPage() swaps for kFailedLoginText after a wrong token.
constexpr const char* kFailedLoginMarker = "<!--failed-->";
constexpr const char* kFailedLoginText = "<p class=\"error\" id=\"login-failed\">That is not the token.</p>";

// Thrown while query parameters are read and answered by api() as a 400. Its text reaches the
// client, so it should tell the caller what to send.
class BadParameter : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

const std::map<std::string_view, std::string_view> kContentTypes = {
    {"html", kHtml},
    {"js", "text/javascript; charset=utf-8"},
    {"css", "text/css; charset=utf-8"},
    {"svg", "image/svg+xml"},
};

std::string_view contentTypeOf(std::string_view name) {
    // The last dot counts, so "chart.min.js" is looked up as "js". A name with no dot or an
    // unknown ending gets application/octet-stream.
    const std::size_t dot = name.rfind('.');
    const auto found = kContentTypes.find(dot == std::string_view::npos ? "" : name.substr(dot + 1));
    return found == kContentTypes.end() ? "application/octet-stream" : found->second;
}

// What every dashboard answer carries: the page may not be framed, sniffed or cached.
DashboardAnswer answerWith(int status, std::string_view contentType, std::string body) {
    DashboardAnswer answer;
    answer.status = status;
    answer.contentType = contentType;
    answer.body = std::move(body);
    answer.headers = {{"Content-Security-Policy", Dashboard::kContentSecurityPolicy},
                      {"X-Content-Type-Options", "nosniff"},
                      {"Referrer-Policy", "no-referrer"},
                      {"Cache-Control", "no-store"}};
    return answer;
}

DashboardAnswer redirect(int status, const std::string& location) {
    DashboardAnswer answer = answerWith(status, kPlain, "see " + location + "\n");
    answer.headers.emplace_back("Location", location);
    return answer;
}

DashboardAnswer notFound() { return answerWith(404, kPlain, "not found\n"); }

DashboardAnswer jsonAnswer(int status, const json& value) {
    // Stored reports are UTF-8 text; anything else would be shown replaced, not refused.
    return answerWith(status, kJson, value.dump(-1, ' ', false, json::error_handler_t::replace));
}

DashboardAnswer fileAnswer(std::string_view name) {
    const DashboardFile* file = findDashboardFile(name);
    if (file == nullptr) return notFound();
    return answerWith(200, contentTypeOf(name), std::string(file->body));
}

DashboardAnswer loginPage(int status, bool failed) {
    const DashboardFile* file = findDashboardFile("login.html");
    std::string page(file->body);
    // Without a failure the marker stays in the page, where a browser takes it for an HTML comment
    // and shows nothing.
    const std::size_t marker = page.find(kFailedLoginMarker);
    if (failed && marker != std::string::npos) page.replace(marker, std::string_view(kFailedLoginMarker).size(), kFailedLoginText);
    return answerWith(status, kHtml, page);
}

// The stored code as a number, when it is one.
std::optional<int> codeValue(const std::string& text) {
    // Checking the characters first means that a text such as "+6" or " 6" is no code, whatever
    // parseDecimal() would make of it.
    if (text.empty() || text.find_first_not_of("-0123456789") != std::string::npos) return std::nullopt;
    return parseDecimal(text);
}

// The member name of a stored code ("Loaded" for "6"); a text that is no code stays as it is.
template <class Enum>
std::string codeName(const std::string& text) {
    const std::optional<int> value = codeValue(text);
    return value ? orbel::OrbelDatabaseIds::memberName(static_cast<Enum>(*value)) : text;
}

// Stored codes sort by their value, anything else after them.
std::tuple<bool, int, std::string> codeOrder(const std::string& text) {
    // false sorts before true, which puts codes ahead of other texts, and "6" comes before "10" by
    // value. The text itself comes last, to keep apart two spellings of one value.
    const std::optional<int> value = codeValue(text);
    return {!value.has_value(), value.value_or(0), text};
}

// A filter's code, given as its value ("6") or its name ("Loaded"), as it is stored.
template <class Enum>
std::string filterCode(const DashboardRequest& request, const char* name, int lowest, int highest) {
    const std::string given = queryParameter(request, name);
    // An absent parameter gives an empty string, which stands for no filter.
    if (given.empty()) return {};
    if (const std::optional<Enum> member = orbel::OrbelDatabaseIds::parseMember<Enum>(given)) {
        return orbel::OrbelDatabaseIds::valueText(*member);
    }
    const std::optional<int> value = codeValue(given);
    // The bounds are inclusive, and lowest may be negative, as it is for the source filter.
    if (!value || *value < lowest || *value > highest) {
        throw BadParameter(std::string(name) + " must be a name or a value from " + std::to_string(lowest) + " to " +
                           std::to_string(highest));
    }
    return std::to_string(*value);
}

bool digitsAt(std::string_view text, std::initializer_list<std::size_t> positions) {
    for (std::size_t position : positions) {
        // A position past the end counts as no digit. The cast is needed because isdigit is
        // undefined for negative char values.
        if (position >= text.size() || !std::isdigit(static_cast<unsigned char>(text[position]))) return false;
    }
    return true;
}

// "2026-12-23T02:23:11Z" or "2026-12-23T02:23:11.123Z" (as a browser's toISOString()
// gives it), as stored: with milliseconds.
std::string storedTime(const DashboardRequest& request, const char* name) {
    const std::string given = queryParameter(request, name);
    if (given.empty()) return {};
    // The length is tested first, so the indexing after it stays inside the text. Positions 0 to
    // 18 cover the part up to the seconds, which both accepted forms share.
    const bool shape = given.size() >= 20 && given[4] == '-' && given[7] == '-' && given[10] == 'T' &&
                       given[13] == ':' && given[16] == ':' &&
                       digitsAt(given, {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18});
    // Turns "2026-12-23T02:23:11Z" into "2026-12-23T02:23:11.000Z". With every time at the same
    // width, text order is also time order.
    if (shape && given.size() == 20 && given[19] == 'Z') return given.substr(0, 19) + ".000Z";
    if (shape && given.size() == 24 && given[19] == '.' && digitsAt(given, {20, 21, 22}) && given[23] == 'Z') {
        return given;
    }
    throw BadParameter(std::string(name) + " must be a UTC time such as 2026-12-23T02:23:11.123Z");
}

TimeRange rangeOf(const DashboardRequest& request) { return {storedTime(request, "from"), storedTime(request, "to")}; }

std::optional<double> ratio(long long part, long long whole) {
    // With nothing to measure against there is no rate. rateValue() sends that as null, so a
    // reader can tell it from a true rate of 0.
    if (whole <= 0) return std::nullopt;
    return static_cast<double>(part) / static_cast<double>(whole);
}

json rateValue(std::optional<double> rate) { return rate ? json(*rate) : json(nullptr); }

// The counts of one ad type and provider (or of all), by action name, and their rates.
struct ActionCounts {
    std::map<std::string, long long> byAction;  // action name -> reports
    long long reports = 0;

    void add(const std::string& actionName, long long count) {
        // Codes that share a name are added together under it.
        byAction[actionName] += count;
        reports += count;
    }
    long long of(AdAction action) const {
        // Found by name, so it relies on add() having been given names from memberName() too.
        const auto found = byAction.find(orbel::OrbelDatabaseIds::memberName(action));
        return found == byAction.end() ? 0 : found->second;
    }

    // Fill: loads that succeeded of those asked for (each ends loaded or failed to load);
    // show-through: loaded ads that were shown; click-through: shown ads that were clicked.
    json toJson() const {
        // With 8 Loaded, 2 FailedToLoad, 6 Shown and 3 Clicked, fill is 8/10 = 0.8, showThrough
        // 6/8 = 0.75 and clickThrough 3/6 = 0.5. A rate can exceed 1 when the time range starts
        // between an ad's load and its showing.
        const long long loaded = of(AdAction::Loaded);
        return {{"reports", reports},
                {"actions", byAction},
                {"fill", rateValue(ratio(loaded, loaded + of(AdAction::FailedToLoad)))},
                {"showThrough", rateValue(ratio(of(AdAction::Shown), loaded))},
                {"clickThrough", rateValue(ratio(of(AdAction::Clicked), of(AdAction::Shown)))}};
    }
};

json actionNames() {
    json names = json::array();
    // Relies on Shown and Opened being the first and last actions; one numbered outside them would
    // be missing from the list.
    for (int value = static_cast<int>(AdAction::Shown); value <= static_cast<int>(AdAction::Opened); ++value) {
        names.push_back(orbel::OrbelDatabaseIds::memberName(static_cast<AdAction>(value)));
    }
    return names;
}

// How an integrator thinks of each provider.
std::string providerKind(const std::string& source) {
    // An empty optional equals none of the values below, so a source that is no code ends as
    // "other".
    const std::optional<int> value = codeValue(source);
    if (value == static_cast<int>(AdSource::OrbelAds)) return "house";
    if (value == static_cast<int>(AdSource::AdMob) || value == static_cast<int>(AdSource::AppLovin)) return "network";
    if (value == static_cast<int>(AdSource::none)) return "no provider";
    return "other";
}

// This order is also the order of the house ads in catalogue().
constexpr AdType kTypes[] = {AdType::Banner, AdType::Interstitial, AdType::Reward};

}  // namespace

Dashboard::Dashboard(const AdCatalog& catalog, ReportReader& reader, const ServerHealth& health,
                     DashboardAccess access)
    : catalog_(catalog), reader_(reader), health_(health), access_(std::move(access)) {}

bool Dashboard::handles(std::string_view path) {
    // substr() shortens itself to the path's length, so short paths simply compare unequal. The
    // closing slash keeps out neighbours such as "/dashboards".
    return path == "/dashboard" || path.substr(0, 11) == "/dashboard/" || path.substr(0, 5) == "/api/";
}

DashboardAnswer Dashboard::answer(const DashboardRequest& request) const {
    const DashboardAccess::Verdict verdict = access_.check(request);
    // Comes before everything else, so a hidden dashboard gives the same 404 for its login page
    // and API as for an unknown file.
    if (verdict == DashboardAccess::Verdict::Hidden) return notFound();
    const bool isApi = request.path.substr(0, 5) == "/api/";
    // Ahead of the GET check because login also takes POST, and ahead of the token check because
    // the client may not have logged in yet.
    if (request.path == kLoginPath) return login(request);
    if (request.method != "GET") return answerWith(405, kPlain, "only GET is answered here\n");
    // The login page's style is the page's own; it holds nothing secret.
    if (request.path == "/dashboard/dashboard.css") return fileAnswer("dashboard.css");
    if (verdict == DashboardAccess::Verdict::NeedsToken) {
        // A browser asking for a page is sent to the login form; an API caller gets a 401 in JSON,
        // which a script can recognise.
        if (!isApi) return redirect(303, kLoginPath);
        DashboardAnswer refused = jsonAnswer(401, {{"error", "this dashboard needs its token"}});
        refused.headers.emplace_back("WWW-Authenticate", "Bearer");
        return refused;
    }
    if (isApi) return api(request);
    // Relative links in a page resolve against its folder, and only the form with the slash names
    // the folder.
    if (request.path == "/dashboard") return redirect(301, "/dashboard/");
    if (request.path == "/dashboard/") return fileAnswer("index.html");
    // 11 is the length of "/dashboard/". This relies on handles() having accepted the path, since
    // the API paths and the bare "/dashboard" have already returned.
    const std::string_view name = std::string_view(request.path).substr(11);
    // The login page is reached through kLoginPath alone, where login() can fill in its marker and
    // choose the status.
    if (name == "login.html") return notFound();
    return fileAnswer(name);
}

DashboardAnswer Dashboard::login(const DashboardRequest& request) const {
    // With no token configured there is nothing to log in to.
    if (!access_.tokenConfigured()) return redirect(303, "/dashboard/");
    if (request.method == "GET") return loginPage(200, false);
    if (request.method != "POST") return answerWith(405, kPlain, "only GET and POST are answered here\n");
    for (const auto& [key, value] : decodeForm(request.body)) {
        // Other fields and tokens that do not match are passed over. A form with no accepted token
        // falls through to the 401 page.
        if (key != "token" || !access_.acceptsToken(value)) continue;
        // A 303 makes the browser fetch the dashboard with GET, so reloading it does not send the
        // token again.
        DashboardAnswer answer = redirect(303, "/dashboard/");
        answer.headers.emplace_back("Set-Cookie", access_.sessionCookie());
        return answer;
    }
    return loginPage(401, true);
}

DashboardAnswer Dashboard::api(const DashboardRequest& request) const {
    // A bad parameter is the caller's error (400), a store failure the server's (500). Exceptions
    // of other kinds pass on to the caller.
    try {
        if (request.path == "/api/summary") return jsonAnswer(200, summary(request));
        if (request.path == "/api/series") return jsonAnswer(200, series(request));
        if (request.path == "/api/reports") return jsonAnswer(200, reports(request));
        if (request.path == "/api/catalog") return jsonAnswer(200, catalogue());
        if (request.path == "/api/health") return jsonAnswer(200, healthCounters());
        return jsonAnswer(404, {{"error", "no such API"}});
    } catch (const BadParameter& error) {
        return jsonAnswer(400, {{"error", error.what()}});
    } catch (const ReportStoreError& error) {
        return jsonAnswer(500, {{"error", error.what()}});
    }
}

// Merges two queries, report counts and paid totals, into one group per ad type and provider. Both
// build the same Kind key from the stored codes, which is how a paid total finds its group.
json Dashboard::summary(const DashboardRequest& request) const {
    const TimeRange range = rangeOf(request);
    const std::string app = queryParameter(request, "app");
    using Kind = std::tuple<std::tuple<bool, int, std::string>, std::tuple<bool, int, std::string>>;
    std::map<Kind, std::pair<std::string, std::string>> kinds;  // ordered key -> stored (type, source)
    std::map<Kind, ActionCounts> counts;
    ActionCounts all;
    for (const KindCount& row : reader_.countKinds(range, app)) {
        const Kind kind{codeOrder(row.adType), codeOrder(row.adSource)};
        // The reader can give several rows for one kind, one for each action; they write the same
        // pair again while their counts add up.
        kinds[kind] = {row.adType, row.adSource};
        const std::string action = codeName<AdAction>(row.adAction);
        counts[kind].add(action, row.reports);
        all.add(action, row.reports);
    }
    std::map<Kind, json> paid;
    for (const PaidTotal& total : reader_.paidTotals(range, app)) {
        const Kind kind{codeOrder(total.adType), codeOrder(total.adSource)};
        // A new entry starts as JSON null, and push_back turns it into an array. A kind can hold
        // several totals, such as one per currency.
        paid[kind].push_back({{"currency", total.currency}, {"amount", total.amount}, {"reports", total.reports}});
    }
    // Starts as an array so that an empty result is sent as [] and not as null.
    json groups = json::array();
    // The map's key order puts known types and providers first, by value. A paid total appears
    // only beside a kind that was counted.
    for (const auto& [kind, stored] : kinds) {
        json group = counts[kind].toJson();
        group["type"] = stored.first;
        group["typeName"] = codeName<Type>(stored.first);
        group["source"] = stored.second;
        group["sourceName"] = codeName<AdSource>(stored.second);
        group["provider"] = providerKind(stored.second);
        group["paid"] = paid.count(kind) ? paid[kind] : json::array();
        groups.push_back(std::move(group));
    }
    return {{"app", app},          {"from", range.from}, {"to", range.to},
            {"now", utcTimestamp()}, {"apps", reader_.appIds()}, {"actionNames", actionNames()},
            {"total", all.toJson()}, {"groups", groups}};
}

json Dashboard::series(const DashboardRequest& request) const {
    const TimeRange range = rangeOf(request);
    json minutes = json::array();
    for (const MinuteCount& count : reader_.perMinute(range, queryParameter(request, "app"))) {
        // Only the last entry is compared, so the reader must give the rows of one minute next to
        // each other. Rows for 02:23, 02:23 and 02:24 make two entries; out of order, a minute
        // would appear twice.
        if (minutes.empty() || minutes.back()["minute"] != count.minute) {
            minutes.push_back({{"minute", count.minute}, {"actions", json::object()}});
        }
        // Assigned, not added, so it relies on one row for each minute and action.
        minutes.back()["actions"][codeName<AdAction>(count.adAction)] = count.reports;
    }
    return {{"from", range.from}, {"to", range.to}, {"now", utcTimestamp()}, {"minutes", minutes}};
}

json Dashboard::reports(const DashboardRequest& request) const {
    ReportFilter filter;
    filter.range = rangeOf(request);
    filter.appId = queryParameter(request, "app");
    // The two numbers bound what may be given as a value. They must follow the enum when members
    // are added, or new codes would be refused with a 400.
    filter.adType = filterCode<Type>(request, "type", 0, 2);
    filter.adSource = filterCode<AdSource>(request, "source", -1, 2);
    filter.adAction = filterCode<AdAction>(request, "action", 1, 12);
    int limit = kDefaultReports;
    if (const std::string given = queryParameter(request, "limit"); !given.empty()) {
        const std::optional<int> value = codeValue(given);
        // A limit out of range is refused, not cut to fit, so the caller learns of it. An absent
        // one leaves the default.
        if (!value || *value < 1 || *value > kMaxReports) {
            throw BadParameter("limit must lie between 1 and " + std::to_string(kMaxReports));
        }
        limit = *value;
    }
    json rows = json::array();
    for (const StoredReport& row : reader_.recent(filter, limit)) {
        const AdReport& report = row.report;
        // Stored codes go out beside their names, so a text that is no code still shows as it was
        // received.
        rows.push_back({{"id", row.id},
                        {"received", row.received},
                        {"app", report.appId},
                        {"type", report.adType},
                        {"typeName", codeName<Type>(report.adType)},
                        {"source", report.adSource},
                        {"sourceName", codeName<AdSource>(report.adSource)},
                        {"action", report.adAction},
                        {"actionName", codeName<AdAction>(report.adAction)},
                        {"adId", report.adId},
                        {"message", report.adMessage}});
    }
    return {{"limit", limit}, {"reports", rows}};
}

json Dashboard::catalogue() const {
    json providers = json::object();
    json houseAds = json::array();
    for (AdType type : kTypes) {
        // Goes through the number, so AdType and Type must give the same value to the same kind of
        // ad. The name then matches typeName in the other answers.
        const std::string typeName = codeName<Type>(std::to_string(static_cast<int>(type)));
        json weights = json::array();
        for (const ProviderWeight& entry : catalog_.providers(type)) {
            weights.push_back({{"provider", entry.provider}, {"weight", entry.weight}});
        }
        providers[typeName] = weights;
        for (const HouseAd& ad : catalog_.houseAds(type)) {
            // Null when the catalogue has no such app; the ad's own app text is then shown in
            // place of a title.
            const MakerApp* promoted = catalog_.findApp(ad.app);
            json servedTo = json::array();
            for (const MakerApp& app : catalog_.apps()) {
                // An app is not listed for the ad that promotes it. The comparison is by address,
                // so findApp() must point into the same list that apps() gives. With no promoted
                // app, every app is listed.
                if (&app != promoted) servedTo.push_back(app.title);
            }
            houseAds.push_back({{"type", typeName},
                                {"id", ad.id},
                                {"app", promoted != nullptr ? promoted->title : ad.app},
                                {"version", ad.version},
                                {"weight", ad.priority},
                                {"width", ad.width},
                                {"height", ad.height},
                                {"image", "/AppAds/Images/" + ad.image},
                                {"servedTo", servedTo}});
        }
    }
    return {{"providers", providers}, {"houseAds", houseAds}};
}

json Dashboard::healthCounters() const {
    // Taken once, so all figures in the answer come from the same snapshot.
    const ServerHealth::Snapshot snapshot = health_.snapshot();
    json refusals = json::array();
    for (const auto& [reason, count] : snapshot.refusals) refusals.push_back({{"reason", reason}, {"count", count}});
    return {{"requests", snapshot.requests},
            {"requestsPerSecond", snapshot.requestsPerSecond},
            {"rateSeconds", ServerHealth::kRateSeconds},
            {"refusals", refusals},
            {"commits",
             {{"count", snapshot.commits},
              {"meanMs", snapshot.commitMeanMs},
              {"maxMs", snapshot.commitMaxMs},
              {"lastMs", snapshot.commitLastMs}}}};
}

}  // namespace adserver
