#include "platform/http/CurlTransfer.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace platform {

namespace {

std::string seconds(double s) {
    std::string text = std::to_string(s);
    text.erase(text.find_last_not_of('0') + 1);
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text + " s";
}

// Whether `text` starts with the lower-case `prefix`, in any case.
bool startsWithNoCase(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [](char p, char t) { return p == std::tolower(static_cast<unsigned char>(t)); });
}

// Statuses libcurl follows when the answer names a Location (FOLLOWLOCATION is on).
bool isFollowedRedirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

CurlTransfer::CurlTransfer(HttpRequest request, const CurlSettings& settings) : request_(std::move(request)) {
    started_ = lastByte_ = Clock::now();
    easy_ = curl_easy_init();
    if (easy_ != nullptr) configure(settings);
}

CurlTransfer::~CurlTransfer() {
    if (easy_ != nullptr) curl_easy_cleanup(easy_);
}

void CurlTransfer::configure(const CurlSettings& settings) {
    CURL* e = easy_;
    const HttpLimits& limits = request_.limits;
    curl_easy_setopt(e, CURLOPT_URL, request_.url.c_str());
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // A proxy's CONNECT answer must not pass for the server's headers.
    curl_easy_setopt(e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errorBuffer_);
    if (!settings.caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, settings.caFile.c_str());
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &CurlTransfer::onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &CurlTransfer::onHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &CurlTransfer::onProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, this);
    // The deadline is checked on progress; libcurl's own timeout backs it up at the latest
    // moment the deadline can reach (the whole body cap received at the slowest rate).
    double latest = limits.totalSeconds;
    if (limits.slowestBytesPerSecond > 0) latest += static_cast<double>(limits.maxBodyBytes) / limits.slowestBytesPerSecond;
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(latest * 1000));
    if (request_.answer != HttpRequest::Answer::HeadersOnly) {
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBodyBytes));
    }
    if (request_.method == HttpRequest::Method::Post) {
        postBody_ = encodeForm(request_.form);
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, postBody_.c_str());
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE, static_cast<long>(postBody_.size()));
    }
}

void CurlTransfer::received(std::size_t bytes) {
    if (bytes > 0) lastByte_ = Clock::now();
}

double CurlTransfer::deadlineSeconds() const {
    const HttpLimits& limits = request_.limits;
    if (limits.slowestBytesPerSecond <= 0) return limits.totalSeconds;
    return limits.totalSeconds + static_cast<double>(bodySize()) / limits.slowestBytesPerSecond;
}

bool CurlTransfer::pastDeadline(Clock::time_point now) const {
    return std::chrono::duration<double>(now - started_).count() > deadlineSeconds();
}

bool CurlTransfer::endsHere() const {
    if (request_.answer != HttpRequest::Answer::HeadersOnly) return false;
    long status = 0;
    curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200) return false;                          // an interim answer; the final one follows
    return !(isFollowedRedirect(status) && sawLocation_);  // libcurl goes on to the new address
}

size_t CurlTransfer::onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<CurlTransfer*>(user);
    size_t n = size * count;
    t->received(n);
    if (t->bodySize() + n > t->request_.limits.maxBodyBytes) {
        t->overCap_ = true;
        return 0;  // aborts the transfer
    }
    if (t->request_.answer == HttpRequest::Answer::Bytes) {
        t->bytes_.insert(t->bytes_.end(), data, data + n);
    } else {
        t->body_.append(data, n);
    }
    return n;
}

size_t CurlTransfer::onHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<CurlTransfer*>(user);
    size_t n = size * count;
    t->received(n);
    std::string line(data, n);
    // Each answer (interim ones and redirects included) starts with a status line; the
    // last one is kept for the error text.
    if (line.rfind("HTTP/", 0) == 0) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
        t->statusLine_ = line;
        t->sawLocation_ = false;
    } else if (startsWithNoCase(line, "location:")) {
        t->sawLocation_ = true;
    } else if ((line == "\r\n" || line == "\n") && t->endsHere()) {
        t->endedAtHeaders_ = true;
        return 0;  // ends the transfer before any of the body is read
    }
    return n;
}

// Ends a transfer past its deadline or without a byte for the stall time. libcurl calls
// this many times a second while a transfer runs.
int CurlTransfer::onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded) {
    auto* t = static_cast<CurlTransfer*>(user);
    auto now = Clock::now();
    if (uploaded != t->uploaded_) {
        t->uploaded_ = uploaded;
        t->lastByte_ = now;
    }
    if (t->pastDeadline(now)) {
        t->timedOut_ = true;
        return 1;
    }
    if (std::chrono::duration<double>(now - t->lastByte_).count() > t->request_.limits.stallSeconds) {
        t->stalled_ = true;
        return 1;
    }
    return 0;
}

HttpResponse CurlTransfer::failure(std::string error) {
    HttpResponse response;
    response.error = std::move(error);
    return response;
}

HttpResponse CurlTransfer::finish(CURLcode result) {
    const HttpLimits& limits = request_.limits;
    HttpResponse response;
    curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &response.status);
    if (overCap_ || result == CURLE_FILESIZE_EXCEEDED) {
        response.error = "answer exceeds the limit of " + std::to_string(limits.maxBodyBytes) + " bytes";
    } else if (stalled_) {
        response.error = "stalled: no data for " + seconds(limits.stallSeconds);
    } else if (timedOut_ || result == CURLE_OPERATION_TIMEDOUT) {
        response.error = "timed out: no complete answer within " + seconds(deadlineSeconds());
        if (limits.slowestBytesPerSecond > 0) {
            response.error += " (" + seconds(limits.totalSeconds) + ", and 1 s more per " +
                              std::to_string(static_cast<long>(limits.slowestBytesPerSecond)) + " bytes received)";
        }
    } else if (result != CURLE_OK && !(result == CURLE_WRITE_ERROR && endedAtHeaders_)) {
        response.error = errorBuffer_[0] != '\0' ? errorBuffer_ : curl_easy_strerror(result);
    } else if (response.status >= 400) {
        response.error = statusLine_.empty() ? "HTTP error " + std::to_string(response.status) : statusLine_;
    } else {
        response.ok = true;
        response.body = std::move(body_);
        response.bytes = std::move(bytes_);
    }
    return response;
}

}  // namespace platform
