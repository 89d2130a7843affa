#include "ads/core/Downloads.h"

#include <utility>

#include "ads/core/ServerAddress.h"

namespace {

// The routines take everything by value, so they keep running safely if the Downloads
// object that started them is gone.

platform::HttpRequest makeGet(std::string address, const platform::HttpLimits& limits) {
    platform::HttpRequest request;
    request.url = std::move(address);
    request.limits = limits;
    return request;
}

engine::Task<bool> probe(platform::HttpClient* http, platform::HttpRequest request) {
    platform::HttpResponse response = co_await engine::HttpWait(*http, std::move(request));
    co_return response.ok;
}

engine::Task<std::string> postForm(platform::HttpClient* http, platform::HttpRequest request) {
    const std::string address = request.url;
    platform::HttpResponse response = co_await engine::HttpWait(*http, std::move(request));
    if (!response.ok) co_return "ERROR: Download failed from " + address + "\n" + response.error;
    co_return std::move(response.body);
}

engine::Task<std::optional<std::vector<std::uint8_t>>> getBytes(platform::HttpClient* http,
                                                                 platform::HttpRequest request) {
    platform::HttpResponse response = co_await engine::HttpWait(*http, std::move(request));
    if (!response.ok) co_return std::nullopt;
    co_return std::vector<std::uint8_t>(response.body.begin(), response.body.end());
}

}  // namespace

engine::Task<bool> Downloads::CheckOnline() const { return CheckOnline(serverLoc); }

engine::Task<bool> Downloads::CheckOnline(std::string url) const {
    // Only the status matters: a large or slow page must not make the probe say "offline".
    platform::HttpRequest request = makeGet(std::move(url), answerLimits);
    request.answer = platform::HttpRequest::Answer::HeadersOnly;
    return probe(http_, std::move(request));
}

engine::Task<std::string> Downloads::DownloadString(std::string LOC, platform::FormFields FORM) const {
    platform::HttpRequest request;
    request.method = platform::HttpRequest::Method::Post;
    request.url = serverAddress(serverLoc, LOC);
    request.form = std::move(FORM);
    request.limits = answerLimits;
    return postForm(http_, std::move(request));
}

engine::Task<std::optional<std::vector<std::uint8_t>>> Downloads::DownloadData(std::string LOC) const {
    return getBytes(http_, makeGet(serverAddress(serverLoc, LOC), imageLimits));
}
