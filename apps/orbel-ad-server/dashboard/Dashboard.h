#pragma once
// The reports dashboard: the page under /dashboard/ (files built into the server) and the
// JSON it reads from /api/: totals and rates per ad type and provider, reports per minute,
// the newest reports, the catalogue and the server's health. Independent of the HTTP
// library: the server's routing hands every request under those paths to answer().
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "apps/orbel-ad-server/AdCatalog.h"
#include "apps/orbel-ad-server/dashboard/DashboardAccess.h"
#include "apps/orbel-ad-server/dashboard/DashboardHttp.h"
#include "apps/orbel-ad-server/dashboard/ReportReader.h"
#include "apps/orbel-ad-server/dashboard/ServerHealth.h"

namespace adserver {

class Dashboard {
public:
    // The Content-Security-Policy of every answer: the page runs only its own script and
    // style, and talks to and loads images from this server alone.
    static constexpr const char* kContentSecurityPolicy =
        "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; connect-src 'self'; "
        "form-action 'self'; base-uri 'none'; frame-ancestors 'none'";
    // Most reports one /api/reports answer lists; 100 when the request names no limit.
    static constexpr int kMaxReports = 1000;
    static constexpr int kDefaultReports = 100;

    // Everything is borrowed and must outlive the dashboard.
    Dashboard(const AdCatalog& catalog, ReportReader& reader, const ServerHealth& health, DashboardAccess access);

    // "/dashboard", "/dashboard/..." and "/api/...".
    static bool handles(std::string_view path);
    DashboardAnswer answer(const DashboardRequest& request) const;

private:
    const AdCatalog& catalog_;
    ReportReader& reader_;
    const ServerHealth& health_;
    DashboardAccess access_;

    DashboardAnswer login(const DashboardRequest& request) const;
    DashboardAnswer api(const DashboardRequest& request) const;

    nlohmann::json summary(const DashboardRequest& request) const;
    nlohmann::json series(const DashboardRequest& request) const;
    nlohmann::json reports(const DashboardRequest& request) const;
    nlohmann::json catalogue() const;
    nlohmann::json healthCounters() const;
};

}  // namespace adserver
