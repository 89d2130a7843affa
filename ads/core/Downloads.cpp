/*
 * Builds requests for the ad server and passes each to a free coroutine, which waits for the
 * answer and turns it into a bool, a text or bytes. The member functions are plain functions: they
 * copy the address and limits at the call, so changing those later does not affect a routine
 * already made. Each routine creates its RequestNote before the request is moved into the wait and
 * ends it once the answer is there.
 */
#include "ads/core/Downloads.h"

#include <memory>
#include <utility>

#include "ads/core/ServerAddress.h"

namespace orbel {

namespace {

// The routines take everything by value, so they keep running safely if the Downloads
// object that started them is gone.

platform::HttpRequest makeGet(std::string address, const platform::HttpLimits& limits) {
    platform::HttpRequest request;
    request.url = std::move(address);
    request.limits = limits;
    return request;
}

// Notes one request in the inspector log, when there is one, as the last of its kind.
class RequestNote {
public:
    RequestNote(std::shared_ptr<AdInspectorLog> log, RequestKind kind, const platform::HttpRequest& request)
        : log_(std::move(log)), kind_(kind) {
        if (!log_) return;
        // The note needs its own copy, as the routine moves the request away before ended() uses
        // the address.
        address_ = request.url;
        started_ = log_->requestStarted(kind_, address_);
    }
    void ended(const platform::HttpResponse& response) const {
        if (!log_) return;
        // A text answer is read from body and a byte answer from bytes; adding both gives the size
        // without asking which kind it was.
        const std::size_t size = response.body.size() + response.bytes.size();
        log_->requestEnded(kind_, address_, started_, response.status, size, response.error);
    }

private:
    // Shared ownership keeps the log alive for a request that finishes after its Downloads object
    // has gone.
    std::shared_ptr<AdInspectorLog> log_;
    RequestKind kind_;
    std::string address_;
    double started_ = 0;
};

engine::Task<bool> probe(platform::HttpClient* http, platform::HttpRequest request,
                         std::shared_ptr<AdInspectorLog> log) {
    const RequestNote note(std::move(log), RequestKind::Probe, request);
    platform::HttpResponse response = co_await engine::HttpWait(*http, std::move(request));
    note.ended(response);
    co_return response.ok;
}

engine::Task<std::string> postForm(platform::HttpClient* http, platform::HttpRequest request,
                                   std::shared_ptr<AdInspectorLog> log, RequestKind kind) {
    // Saved for the error text below, because the request is moved into the wait.
    const std::string address = request.url;
    const RequestNote note(std::move(log), kind, request);
    platform::HttpResponse response = co_await engine::HttpWait(*http, std::move(request));
    note.ended(response);
    // A failure comes back as an ordinary string, so a caller has to look for the "ERROR: " prefix
    // to tell it from an answer.
    if (!response.ok) co_return "ERROR: Download failed from " + address + "\n" + response.error;
    // The explicit move matters: a member of a local variable is not moved implicitly on return,
    // so the body would be copied.
    co_return std::move(response.body);
}

engine::Task<std::optional<std::vector<std::uint8_t>>> getBytes(platform::HttpClient* http,
                                                                 platform::HttpRequest request,
                                                                 std::shared_ptr<AdInspectorLog> log) {
    const RequestNote note(std::move(log), RequestKind::Images, request);
    platform::HttpResponse response = co_await engine::HttpWait(*http, std::move(request));
    note.ended(response);
    // Nothing means failure only. A successful answer without a body gives an empty vector
    // instead.
    if (!response.ok) co_return std::nullopt;
    co_return std::move(response.bytes);
}

// The manager's two pages by name; every other form is one of the house module's answers.
RequestKind formKind(const std::string& loc) {
    // Affects only which inspector record is used, not the request. A LOC containing both names
    // counts as GetAds.
    if (loc.find("GetAds") != std::string::npos) return RequestKind::GetAds;
    if (loc.find("ServeAds") != std::string::npos) return RequestKind::ServeAds;
    return RequestKind::HouseCatalogue;
}

}  // namespace

engine::Task<bool> Downloads::CheckOnline() const { return CheckOnline(serverLoc); }

engine::Task<bool> Downloads::CheckOnline(std::string url) const {
    // Only the status matters: a large or slow page must not make the probe say "offline".
    platform::HttpRequest request = makeGet(std::move(url), answerLimits);
    request.answer = platform::HttpRequest::Answer::HeadersOnly;
    return probe(http_, std::move(request), inspectorLog);
}

engine::Task<std::string> Downloads::DownloadString(std::string LOC, platform::FormFields FORM) const {
    platform::HttpRequest request;
    request.method = platform::HttpRequest::Method::Post;
    request.url = serverAddress(serverLoc, LOC);
    request.form = std::move(FORM);
    request.limits = answerLimits;
    return postForm(http_, std::move(request), inspectorLog, formKind(LOC));
}

engine::Task<std::optional<std::vector<std::uint8_t>>> Downloads::DownloadData(std::string LOC) const {
    platform::HttpRequest request = makeGet(serverAddress(serverLoc, LOC), imageLimits);
    // Must agree with getBytes(), which takes its result from the response's bytes and ignores
    // body.
    request.answer = platform::HttpRequest::Answer::Bytes;
    return getBytes(http_, std::move(request), inspectorLog);
}

}  // namespace orbel
