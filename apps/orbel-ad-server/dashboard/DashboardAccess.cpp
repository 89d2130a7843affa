/*
 * Decides whether a request may see the dashboard. A token read from a file is held to a fixed
 * character set, and the access object keeps it beside a flag for a loopback bind. check tries the
 * Authorization header first and then the cookie that sessionCookie wrote and cookieToken picks
 * out again; both ways end in acceptsToken.
 */
#include "apps/orbel-ad-server/dashboard/DashboardAccess.h"

#include <cctype>
#include <fstream>
#include <sstream>

namespace adserver {
namespace {

// Takes an unsigned char because std::isalnum is undefined for the negative values that bytes
// above 127 have where char is signed.
bool isTokenChar(unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '+' || c == '/' || c == '=';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

}  // namespace

std::string readDashboardToken(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw DashboardTokenError(file.string() + ": cannot read the dashboard token");
    std::ostringstream content;
    content << in.rdbuf();
    std::string token = content.str();
    while (!token.empty() && (token.back() == '\n' || token.back() == '\r')) token.pop_back();
    // A file of nothing but line breaks ends here too, as they are stripped first. Spaces are kept
    // and fail the check below.
    if (token.empty()) throw DashboardTokenError(file.string() + ": the dashboard token is empty");
    for (unsigned char c : token) {
        if (!isTokenChar(c)) {
            throw DashboardTokenError(file.string() +
                                      ": the dashboard token may hold only letters, digits and \"-._~+/=\"");
        }
    }
    return token;
}

// The loop runs over expected and gathers differences without leaving early. A missing character
// compares as 0, and the length test at the start refuses a longer text that merely begins with
// the token.
bool constantTimeEquals(std::string_view given, std::string_view expected) {
    unsigned char difference = given.size() == expected.size() ? 0 : 1;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const unsigned char other = i < given.size() ? static_cast<unsigned char>(given[i]) : 0;
        difference |= other ^ static_cast<unsigned char>(expected[i]);
    }
    return difference == 0;
}

bool isLoopbackHost(std::string_view host) { return host == "127.0.0.1" || host == "::1" || host == "localhost"; }

DashboardAccess::DashboardAccess(std::string_view boundHost, std::optional<std::string> token)
    : open_(isLoopbackHost(boundHost)), token_(std::move(token)) {}

bool DashboardAccess::acceptsToken(std::string_view given) const {
    return token_ && constantTimeEquals(given, *token_);
}

std::string DashboardAccess::sessionCookie() const {
    // Sent back only to this server's pages, never to scripts or other sites.
    return std::string(kCookie) + "=" + token_.value_or("") + "; Path=/; HttpOnly; SameSite=Strict";
}

std::string DashboardAccess::cookieToken(const std::string& cookieHeader) const {
    const std::string name = std::string(kCookie) + "=";
    std::size_t start = 0;
    while (start < cookieHeader.size()) {
        // The last pair has no ';', so min turns npos into the header's length and the loop ends.
        // In "a=1; orbel_dashboard=xyz" the first end is 3, and the next pair starts at 4 with a
        // space that trimmed drops.
        const std::size_t end = std::min(cookieHeader.find(';', start), cookieHeader.size());
        const std::string_view pair = trimmed(std::string_view(cookieHeader).substr(start, end - start));
        if (pair.substr(0, name.size()) == name) return std::string(pair.substr(name.size()));
        start = end + 1;
    }
    return {};
}

DashboardAccess::Verdict DashboardAccess::check(const DashboardRequest& request) const {
    // Without a token the bind alone decides, and the request is not looked at.
    if (!token_) return open_ ? Verdict::Allowed : Verdict::Hidden;
    constexpr std::string_view kBearer = "Bearer ";
    const std::string authorization = request.header("Authorization");
    // A wrong bearer token is not final: the cookie is still tried.
    if (authorization.substr(0, kBearer.size()) == kBearer &&
        acceptsToken(trimmed(std::string_view(authorization).substr(kBearer.size())))) {
        return Verdict::Allowed;
    }
    const std::string cookie = cookieToken(request.header("Cookie"));
    if (!cookie.empty() && acceptsToken(cookie)) return Verdict::Allowed;
    return Verdict::NeedsToken;
}

}  // namespace adserver
