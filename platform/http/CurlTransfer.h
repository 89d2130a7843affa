#pragma once
// One libcurl transfer: its easy handle set up from a request, the limits it runs under
// and the response built when libcurl reports it done. Used only on the client's worker
// thread; libcurl's callbacks run there too.
#include <curl/curl.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/http/Http.h"

namespace platform {

class CurlTransfer {
public:
    CurlTransfer(HttpRequest request, const CurlSettings& settings);
    ~CurlTransfer();
    CurlTransfer(const CurlTransfer&) = delete;
    CurlTransfer& operator=(const CurlTransfer&) = delete;

    // Null when libcurl could not make a handle; the transfer then fails at once.
    CURL* easy() const { return easy_; }
    // The response once libcurl reports the transfer done with `result`.
    HttpResponse finish(CURLcode result);
    // The response of a transfer that could not start.
    static HttpResponse failure(std::string error);

private:
    using Clock = std::chrono::steady_clock;

    void configure(const CurlSettings& settings);
    void received(std::size_t bytes);
    double deadlineSeconds() const;
    bool pastDeadline(Clock::time_point now) const;
    bool endsHere() const;  // at the blank line ending a header block
    std::size_t bodySize() const { return body_.size() + bytes_.size(); }

    static size_t onBody(char* data, size_t size, size_t count, void* user);
    static size_t onHeader(char* data, size_t size, size_t count, void* user);
    static int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded);

    HttpRequest request_;
    CURL* easy_ = nullptr;
    std::string postBody_;
    std::string body_;                 // the body of a text answer
    std::vector<std::uint8_t> bytes_;  // the body of an Answer::Bytes request
    std::string statusLine_;
    bool sawLocation_ = false;  // in the current header block
    bool endedAtHeaders_ = false;
    bool overCap_ = false;
    bool stalled_ = false;
    bool timedOut_ = false;
    std::size_t receivedBytes_ = 0;  // headers and body
    curl_off_t uploaded_ = 0;
    Clock::time_point started_;
    Clock::time_point lastByte_;
    char errorBuffer_[CURL_ERROR_SIZE] = {};
};

}  // namespace platform
