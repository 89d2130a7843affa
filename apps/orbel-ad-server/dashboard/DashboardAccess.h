#pragma once
// Who may open the dashboard and its API. Bound to 127.0.0.1, ::1 or localhost, only this
// machine reaches the server and the dashboard is open. Bound to any other address, it needs
// the token of --dashboard-token-file, sent as "Authorization: Bearer TOKEN" or as the cookie
// the login form sets (never in the address, where it would land in logs and histories);
// with no token configured it is hidden (404). A configured token is asked for on every bind.
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "apps/orbel-ad-server/dashboard/DashboardHttp.h"

namespace adserver {

class DashboardTokenError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The token in a token file: its text without the trailing line break. Throws
// DashboardTokenError when the file cannot be read, is empty, or holds characters a cookie
// cannot carry (allowed: letters, digits and "-._~+/=").
std::string readDashboardToken(const std::filesystem::path& file);

// Equal texts, in a time that depends only on the length of `expected`.
bool constantTimeEquals(std::string_view given, std::string_view expected);

bool isLoopbackHost(std::string_view host);

class DashboardAccess {
public:
    static constexpr const char* kCookie = "orbel_dashboard";

    enum class Verdict {
        Allowed,
        NeedsToken,  // a token is configured and the request does not carry it
        Hidden,      // no token configured on a bind other machines reach
    };

    DashboardAccess() = default;
    DashboardAccess(std::string_view boundHost, std::optional<std::string> token);

    Verdict check(const DashboardRequest& request) const;
    bool tokenConfigured() const { return token_.has_value(); }
    // The login form's token is right.
    bool acceptsToken(std::string_view given) const;
    // The Set-Cookie value that lets a browser in after a login.
    std::string sessionCookie() const;

private:
    bool open_ = true;
    std::optional<std::string> token_;

    std::string cookieToken(const std::string& cookieHeader) const;
};

}  // namespace adserver
