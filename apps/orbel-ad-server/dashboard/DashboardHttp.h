#pragma once
// One request and its answer as the dashboard sees them, whatever HTTP library the server
// runs on: the server's routing fills a DashboardRequest and writes the DashboardAnswer out.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace adserver {

using HttpFields = std::vector<std::pair<std::string, std::string>>;

struct DashboardRequest {
    std::string method;  // "GET", "POST"
    std::string path;    // without the query
    HttpFields query;    // decoded query parameters
    HttpFields headers;  // names as sent; looked up without regard to case
    std::string body;    // the login form, URL-encoded

    // The first header of that name, or "".
    std::string header(std::string_view name) const;
    // The first query parameter of that name, or "".
    std::string parameter(std::string_view name) const;
};

struct DashboardAnswer {
    int status = 200;
    std::string contentType;
    HttpFields headers;
    std::string body;
};

// Decodes an application/x-www-form-urlencoded text ("a=1&b=x%20y").
HttpFields decodeForm(std::string_view form);

}  // namespace adserver
