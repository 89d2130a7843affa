#pragma once
// One HTTP request and its answer as the server's handlers see them, independent of the
// HTTP library underneath: a handler takes a request and gives one answer, at once or
// later from another thread.
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace adserver {

using Fields = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    std::string method;
    std::string path;   // decoded, without the query
    Fields query;       // decoded query arguments, in order
    Fields headers;     // in order, names as sent
    std::string body;   // as received (transfer framing removed)
    std::string peer;   // the client's address

    // The first header of that name (any case), or "".
    std::string header(std::string_view name) const;
    bool hasHeader(std::string_view name) const;
};

struct HttpResponse {
    int status = 200;
    std::string contentType = "text/plain; charset=utf-8";
    std::string body;
    Fields headers;
    // Set on a refusal of the server's limits: its kind, for the metrics ("body_too_large").
    std::string refusal;

    // A plain-text answer, as every refusal is.
    static HttpResponse text(int status, std::string body);
    static HttpResponse refused(int status, std::string kind, std::string reason);
    std::string header(std::string_view name) const;
};

// Gives the answer; called exactly once per request, from any thread.
using HttpReply = std::function<void(HttpResponse)>;
using HttpHandler = std::function<void(const HttpRequest& request, HttpReply reply)>;
// The form of handler most routes are: the answer is made at once.
using SyncHttpHandler = std::function<HttpResponse(const HttpRequest& request)>;

// application/x-www-form-urlencoded decoding: "+" is a space, "%XX" a byte.
std::string decodeFormText(std::string_view text);
// The fields of a URL-encoded form (or query), decoded, in the order sent.
Fields decodeForm(std::string_view form);

}  // namespace adserver
