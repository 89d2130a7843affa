#pragma once
// An HttpClient that passes every request on to another client and prints it, with the
// frame, when it starts (method, address, form fields) and when it ends (status, size or
// error). Ad reports are the requests to "AppAds/Report.php".
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/http/Http.h"

class PrintingHttpClient : public platform::HttpClient {
public:
    using Print = std::function<void(const std::string& line)>;

    PrintingHttpClient(std::unique_ptr<platform::HttpClient> inner, Print print);

    platform::RequestId start(platform::HttpRequest request) override;
    void poll() override;
    bool finished(platform::RequestId id) const override { return inner_->finished(id); }
    std::optional<platform::HttpResponse> take(platform::RequestId id) override;
    void cancel(platform::RequestId id) override;
    std::size_t inFlight() const override { return inner_->inFlight(); }

private:
    std::unique_ptr<platform::HttpClient> inner_;
    Print print_;
    std::map<platform::RequestId, std::string> names_;  // "POST http://..." per request in flight
};
