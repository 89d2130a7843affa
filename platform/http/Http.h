#pragma once
// HTTP client interface: requests are started, the client is polled once per frame, and
// finished requests are taken by id. Every call is made from the game thread and none
// blocks; a request counts as finished only from the poll that handed its response over.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/http/HttpLimits.h"

namespace platform {

using FormFields = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    enum class Method { Get, Post };
    // Bytes: the body comes in the response's `bytes` instead of its text (pictures), so the
    // caller takes it as it was received, without a copy on the frame thread.
    // HeadersOnly: the transfer ends once the final status line and headers are in; the
    // body is neither read nor held to maxBodyBytes, and the response's body is empty.
    // For callers that only need the outcome (probes, reports).
    enum class Answer { Body, Bytes, HeadersOnly };
    Method method = Method::Get;
    Answer answer = Answer::Body;
    std::string url;
    FormFields form;  // POST only: sent as application/x-www-form-urlencoded, UTF-8
    HttpLimits limits = kAnswerLimits;
};

struct HttpResponse {
    // True when the request completed with a status below 400.
    bool ok = false;
    long status = 0;  // 0 when no status line was received
    std::string body;
    // Connection failure: the client's message; status >= 400: the status line.
    std::string error;
    std::vector<std::uint8_t> bytes;  // the body instead of `body`, for an Answer::Bytes request
};

using RequestId = std::uint64_t;

class HttpClient {
public:
    virtual ~HttpClient() = default;
    virtual RequestId start(HttpRequest request) = 0;
    // Hands over the responses finished since the last poll; never waits. Call once per frame.
    virtual void poll() = 0;
    virtual bool finished(RequestId id) const = 0;
    // The response of a finished request (once); empty while in flight or unknown.
    virtual std::optional<HttpResponse> take(RequestId id) = 0;
    // Abandons a request (in flight or finished and not taken).
    virtual void cancel(RequestId id) = 0;
    virtual std::size_t inFlight() const = 0;
};

// "a=1&b=x%20y": each name and value percent-encoded as UTF-8 bytes.
std::string encodeForm(const FormFields& fields);

struct CurlSettings {
    // PEM file of the certificates to trust instead of the system's store; empty: the
    // system's store. Tests and benchmarks point it at their own local TLS server.
    std::string caFile;
};

// libcurl multi client. Transfers (DNS, TLS, sockets) run on a worker thread of the client;
// poll() only takes over the responses the worker has finished.
std::unique_ptr<HttpClient> makeCurlHttpClient(CurlSettings settings = {});
// Null twin: every request fails at once with "network disabled".
std::unique_ptr<HttpClient> makeOfflineHttpClient();

}  // namespace platform
