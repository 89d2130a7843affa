#include "ads/core/SubmitReport.h"

#include <utility>

#include "ads/core/ServerAddress.h"
#include "platform/Log.h"

namespace orbel {

namespace {

// Takes everything by value: a report runs on by itself after its sender is gone.
engine::Task<void> postReport(platform::HttpClient* http, platform::HttpRequest request) {
    const std::string address = request.url;
    platform::HttpResponse response = co_await engine::HttpWait(*http, std::move(request));
    if (!response.ok) platform::Log::error("ads.downloads", "ERROR: Report Failed " + address + "\n" + response.error);
}

}  // namespace

engine::Task<void> SubmitReport::SubmitAdReport(std::string APP_ID, OrbelDatabaseIds::AdSource AD_SOURCE,
                                                OrbelDatabaseIds::AdType AD_TYPE,
                                                OrbelDatabaseIds::AdAction AD_ACTION,
                                                std::optional<std::string> AD_ID,
                                                std::optional<std::string> AD_MESSAGE) const {
    using OrbelDatabaseIds::valueText;
    platform::FormFields form = {
        {"APP_ID", std::move(APP_ID)},
        {"AD_SOURCE", valueText(AD_SOURCE)},
        {"AD_TYPE", valueText(AD_TYPE)},
        {"AD_ACTION", valueText(AD_ACTION)},
        {"AD_ID", AD_ID.value_or("")},
        {"AD_MESSAGE", AD_MESSAGE.value_or("")},
    };
    return SubmitReportToServer(adReportLoc, std::move(form));
}

engine::Task<void> SubmitReport::SubmitReportToServer(std::string LOC, platform::FormFields FORM) const {
    platform::HttpRequest request;
    request.method = platform::HttpRequest::Method::Post;
    request.url = serverAddress(ServerLoc, LOC);
    request.form = std::move(FORM);
    request.limits = limits;
    // The answer is not read: a large or slow body must not turn a stored report into a
    // logged failure.
    request.answer = platform::HttpRequest::Answer::HeadersOnly;
    return postReport(http_, std::move(request));
}

}  // namespace orbel
