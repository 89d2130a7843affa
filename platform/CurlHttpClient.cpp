/*
 * Runs HTTP requests on libcurl's multi interface without blocking the caller. start() sets up a
 * transfer and returns an id, poll() moves the transfers forward and records results, and take()
 * hands over a finished response and forgets its id. Nothing advances between calls to poll(), and
 * curl's callbacks run inside it. Failed transfers also end as finished responses, with an error
 * text. A second client does without the network and answers each request at once with an error.
 */
#include <curl/curl.h>

#include <chrono>

#include <map>
#include <string>

#include "platform/Http.h"
#include "platform/Log.h"

namespace platform {

// Escapes names and values separately, so a separator inside them cannot split a pair: the field
// "a b" with value "1&2" becomes a%20b=1%262. A failed escape counts as empty text, and curl's
// strings must go back through curl_free.
std::string encodeForm(const FormFields& fields) {
    std::string out;
    for (const auto& [name, value] : fields) {
        if (!out.empty()) out += '&';
        char* n = curl_easy_escape(nullptr, name.data(), static_cast<int>(name.size()));
        char* v = curl_easy_escape(nullptr, value.data(), static_cast<int>(value.size()));
        out += n != nullptr ? n : "";
        out += '=';
        out += v != nullptr ? v : "";
        curl_free(n);
        curl_free(v);
    }
    return out;
}

namespace {

class CurlHttpClient : public HttpClient {
public:
    explicit CurlHttpClient(CurlSettings settings) : settings_(std::move(settings)) {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        multi_ = curl_multi_init();
    }
    ~CurlHttpClient() override {
        // Transfers go first, since easy handles must leave the multi handle before it is cleaned
        // up.
        for (auto& [id, t] : transfers_) release(t);
        curl_multi_cleanup(multi_);
    }

    RequestId start(HttpRequest request) override {
        RequestId id = nextId_++;
        Transfer& t = transfers_[id];
        t.request = std::move(request);
        t.easy = curl_easy_init();
        // The caller still gets a usable id and finds the error through finished() and take().
        if (t.easy == nullptr) {
            finish(t, "cannot create a transfer");
            return id;
        }
        CURL* e = t.easy;
        curl_easy_setopt(e, CURLOPT_URL, t.request.url.c_str());
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
        // Limits both the request's own URL and the redirect targets to these two schemes.
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
        if (!settings_.caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, settings_.caFile.c_str());
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &CurlHttpClient::onBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &CurlHttpClient::onHeader);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
        // Curl wants whole milliseconds, so 2.5 s becomes 2500; a result of 0 means no time limit
        // to curl.
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(t.request.limits.totalSeconds * 1000));
        // The stall clock starts here, so time spent connecting counts towards the stall limit.
        t.lastByte = std::chrono::steady_clock::now();
        // Curl leaves the progress callback off by default; without this line onProgress would not
        // run and stalls would go unnoticed.
        curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &CurlHttpClient::onProgress);
        curl_easy_setopt(e, CURLOPT_XFERINFODATA, &t);
        // Lets curl refuse an answer whose announced size is too large; onBody holds the same
        // limit for sizes not known beforehand.
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.request.limits.maxBodyBytes));
        if (t.request.method == HttpRequest::Method::Post) {
            t.postBody = encodeForm(t.request.form);
            curl_easy_setopt(e, CURLOPT_POST, 1L);
            // Curl keeps this pointer and does not copy the text, so the body lives in the
            // Transfer until the handle is released.
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, t.postBody.c_str());
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE, static_cast<long>(t.postBody.size()));
        }
        curl_multi_add_handle(multi_, e);
        t.inMulti = true;
        return id;
    }

    void poll() override {
        int running = 0;
        curl_multi_perform(multi_, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            for (auto& [id, t] : transfers_) {
                if (t.easy == msg->easy_handle) {
                    // The result is passed by value because complete() detaches the handle, after
                    // which msg may no longer be read.
                    complete(t, msg->data.result);
                    break;
                }
            }
        }
    }

    bool finished(RequestId id) const override {
        auto it = transfers_.find(id);
        return it != transfers_.end() && it->second.done;
    }

    // Gives a response out once: an unknown, unfinished or already taken id yields nullopt. The
    // response is moved out before the entry is erased.
    std::optional<HttpResponse> take(RequestId id) override {
        auto it = transfers_.find(id);
        if (it == transfers_.end() || !it->second.done) return std::nullopt;
        HttpResponse response = std::move(it->second.response);
        release(it->second);
        transfers_.erase(it);
        return response;
    }

    // Works at any stage and drops a finished response too; an unknown id is ignored.
    void cancel(RequestId id) override {
        auto it = transfers_.find(id);
        if (it == transfers_.end()) return;
        release(it->second);
        transfers_.erase(it);
    }

    // Finished responses still waiting for take() are not counted.
    std::size_t inFlight() const override {
        std::size_t n = 0;
        for (const auto& [id, t] : transfers_) n += t.done ? 0 : 1;
        return n;
    }

private:
    struct Transfer {
        HttpRequest request;
        CURL* easy = nullptr;
        bool inMulti = false;
        bool done = false;
        // This flag and the next are set by the callbacks, so complete() can tell an abort made
        // here from a network error.
        bool overCap = false;
        bool stalled = false;
        curl_off_t received = 0;
        std::chrono::steady_clock::time_point lastByte;
        std::string postBody;
        std::string statusLine;
        HttpResponse response;
        char errorBuffer[CURL_ERROR_SIZE] = {};
    };

    static size_t onBody(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        size_t n = size * count;
        // With a limit of 100 and 90 bytes held, a chunk of 10 still fits and one of 20 aborts.
        if (t->response.body.size() + n > t->request.limits.maxBodyBytes) {
            t->overCap = true;
            return 0;  // aborts the transfer
        }
        t->response.body.append(data, n);
        return n;
    }

    // Aborts a transfer that has received no byte for the stall time.
    static int onProgress(void* user, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) {
        auto* t = static_cast<Transfer*>(user);
        auto now = std::chrono::steady_clock::now();
        // Uploaded bytes count as movement too, so a long post is not taken for a stall.
        if (downloaded + uploaded != t->received) {
            t->received = downloaded + uploaded;
            t->lastByte = now;
            return 0;
        }
        if (std::chrono::duration<double>(now - t->lastByte).count() > t->request.limits.stallSeconds) {
            t->stalled = true;
            return 1;
        }
        return 0;
    }

    static size_t onHeader(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        std::string line(data, size * count);
        // Each response (redirects included) starts with a status line; keep the last.
        if (line.rfind("HTTP/", 0) == 0) {
            while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
            t->statusLine = line;
        }
        // Curl treats any other count as an error and ends the transfer.
        return size * count;
    }

    // Tests the causes noted here before curl's own code, because an abort from a callback reaches
    // curl as a general write or callback error. HTTP errors come last: curl reports CURLE_OK for
    // a 404, so the status decides. On failure the partial body is dropped but the status stays.
    void complete(Transfer& t, CURLcode result) {
        long status = 0;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        t.response.status = status;
        if (t.overCap || result == CURLE_FILESIZE_EXCEEDED) {
            finish(t, "answer exceeds the limit of " + std::to_string(t.request.limits.maxBodyBytes) + " bytes");
        } else if (t.stalled) {
            finish(t, "stalled: no data for " + seconds(t.request.limits.stallSeconds));
        } else if (result == CURLE_OPERATION_TIMEDOUT) {
            finish(t, "timed out: no complete answer within " + seconds(t.request.limits.totalSeconds));
        } else if (result != CURLE_OK) {
            finish(t, t.errorBuffer[0] != '\0' ? t.errorBuffer : curl_easy_strerror(result));
        } else if (status >= 400) {
            finish(t, t.statusLine.empty() ? "HTTP error " + std::to_string(status) : t.statusLine);
        } else {
            t.response.ok = true;
            t.done = true;
        }
        if (!t.response.ok) t.response.body.clear();
        detach(t);
    }

    // Trims the six decimals of to_string: 2.5 gives "2.500000" and then "2.5 s", while 30 ends as
    // "30." and loses the point too.
    static std::string seconds(double s) {
        std::string text = std::to_string(s);
        text.erase(text.find_last_not_of('0') + 1);
        if (!text.empty() && text.back() == '.') text.pop_back();
        return text + " s";
    }

    void finish(Transfer& t, const std::string& error) {
        t.response.ok = false;
        t.response.error = error;
        t.done = true;
    }

    // May be called twice: complete() detaches first and release() later finds inMulti false.
    void detach(Transfer& t) {
        if (t.inMulti) curl_multi_remove_handle(multi_, t.easy);
        t.inMulti = false;
    }

    void release(Transfer& t) {
        detach(t);
        if (t.easy != nullptr) curl_easy_cleanup(t.easy);
        t.easy = nullptr;
    }

    CurlSettings settings_;
    CURLM* multi_ = nullptr;
    // Curl holds pointers to the Transfer and its error buffer, so entries must not move; map
    // nodes keep their address as others come and go.
    std::map<RequestId, Transfer> transfers_;
    RequestId nextId_ = 1;
};

// Stores the error response in start(), so finished() is true at once, poll() has nothing to do
// and nothing is ever in flight. Callers use the same sequence of calls as with the real client.
class OfflineHttpClient : public HttpClient {
public:
    RequestId start(HttpRequest) override {
        RequestId id = next_++;
        HttpResponse r;
        r.error = "network disabled";
        done_[id] = r;
        return id;
    }
    void poll() override {}
    bool finished(RequestId id) const override { return done_.count(id) != 0; }
    std::optional<HttpResponse> take(RequestId id) override {
        auto it = done_.find(id);
        if (it == done_.end()) return std::nullopt;
        HttpResponse r = it->second;
        done_.erase(it);
        return r;
    }
    void cancel(RequestId id) override { done_.erase(id); }
    std::size_t inFlight() const override { return 0; }

private:
    std::map<RequestId, HttpResponse> done_;
    RequestId next_ = 1;
};

}  // namespace

std::unique_ptr<HttpClient> makeCurlHttpClient(CurlSettings settings) {
    return std::make_unique<CurlHttpClient>(std::move(settings));
}
std::unique_ptr<HttpClient> makeOfflineHttpClient() { return std::make_unique<OfflineHttpClient>(); }

}  // namespace platform
