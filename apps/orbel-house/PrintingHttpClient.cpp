/*
 * Wraps another HTTP client and prints a line when a request starts and when its answer is taken.
 * The request's name is remembered under its id, which lets the answer line repeat it.
 */
#include "apps/orbel-house/PrintingHttpClient.h"

#include <utility>

namespace {

// Only the end of the address is compared, so any host matches, but a query string after the name
// makes it an ordinary request.
bool isReport(const std::string& url) { return url.ends_with("AppAds/Report.php"); }

std::string formText(const platform::FormFields& form) {
    std::string text;
    for (const auto& [name, value] : form) text += " " + name + "=\"" + value + "\"";
    return text;
}

}  // namespace

PrintingHttpClient::PrintingHttpClient(std::unique_ptr<platform::HttpClient> inner, Print print)
    : inner_(std::move(inner)), print_(std::move(print)) {}

platform::RequestId PrintingHttpClient::start(platform::HttpRequest request) {
    const bool post = request.method == platform::HttpRequest::Method::Post;
    const std::string name = std::string(post ? "POST " : "GET ") + request.url;
    const std::string kind = isReport(request.url) ? "report " : "request ";
    // Printed before the request is moved into the inner client, since its address and form are
    // gone afterwards.
    print_(kind + name + formText(request.form));
    const platform::RequestId id = inner_->start(std::move(request));
    names_[id] = name;
    return id;
}

void PrintingHttpClient::poll() { inner_->poll(); }

std::optional<platform::HttpResponse> PrintingHttpClient::take(platform::RequestId id) {
    std::optional<platform::HttpResponse> response = inner_->take(id);
    auto it = names_.find(id);
    // An empty result keeps the name for a later take; a delivered answer prints once and drops
    // it.
    if (response && it != names_.end()) {
        const std::size_t size = response->body.size() + response->bytes.size();
        std::string outcome = response->ok ? std::to_string(response->status) + ", " + std::to_string(size) + " bytes"
                                           : "failed: " + response->error;
        for (char& c : outcome) {
            if (c == '\n') c = ' ';
        }
        print_("answer " + it->second + " -> " + outcome);
        names_.erase(it);
    }
    return response;
}

void PrintingHttpClient::cancel(platform::RequestId id) {
    // A cancelled request gets no answer line.
    names_.erase(id);
    inner_->cancel(id);
}
