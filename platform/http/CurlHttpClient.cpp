#include <curl/curl.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/http/CurlTransfer.h"
#include "platform/http/Http.h"

namespace platform {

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

// The game thread starts, polls, takes and cancels; a worker thread of the client runs
// libcurl's multi handle and every transfer. They meet only in the queues under mutex_:
// requests to start, ids to cancel, and responses finished since the last poll.
class CurlHttpClient : public HttpClient {
public:
    explicit CurlHttpClient(CurlSettings settings) : settings_(std::move(settings)) {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        multi_ = curl_multi_init();
        worker_ = std::thread([this] { work(); });
    }
    ~CurlHttpClient() override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        curl_multi_wakeup(multi_);
        worker_.join();
        for (auto& [id, t] : running_) curl_multi_remove_handle(multi_, t->easy());
        running_.clear();
        curl_multi_cleanup(multi_);
    }

    RequestId start(HttpRequest request) override {
        RequestId id = nextId_++;
        pending_.insert(id);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            toStart_.emplace_back(id, std::move(request));
        }
        curl_multi_wakeup(multi_);
        return id;
    }

    void poll() override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            handedOver_.swap(finished_);
        }
        for (auto& [id, response] : handedOver_) {
            // A request cancelled after the worker finished it is no longer pending.
            if (pending_.erase(id) != 0) done_.emplace(id, std::move(response));
        }
        handedOver_.clear();
    }

    bool finished(RequestId id) const override { return done_.count(id) != 0; }

    std::optional<HttpResponse> take(RequestId id) override {
        auto it = done_.find(id);
        if (it == done_.end()) return std::nullopt;
        HttpResponse response = std::move(it->second);
        done_.erase(it);
        return response;
    }

    void cancel(RequestId id) override {
        if (done_.erase(id) != 0 || pending_.erase(id) == 0) return;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            toCancel_.push_back(id);
        }
        curl_multi_wakeup(multi_);
    }

    std::size_t inFlight() const override { return pending_.size(); }

private:
    using Started = std::vector<std::pair<RequestId, HttpRequest>>;
    using Finished = std::vector<std::pair<RequestId, HttpResponse>>;

    // The worker: takes new work, advances every transfer, hands finished ones over, and
    // sleeps until a socket is ready, a start or cancel wakes it, or 100 ms have passed
    // while transfers run (so that the stall and deadline checks run at least that often).
    void work() {
        Started starts;
        std::vector<RequestId> cancels;
        Finished finished;
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (stopping_) return;
                starts.swap(toStart_);
                cancels.swap(toCancel_);
            }
            for (auto& [id, request] : starts) begin(id, std::move(request), finished);
            for (RequestId id : cancels) end(id);
            starts.clear();
            cancels.clear();
            int running = 0;
            curl_multi_perform(multi_, &running);
            collect(finished);
            if (!finished.empty()) {
                std::lock_guard<std::mutex> lock(mutex_);
                for (auto& entry : finished) finished_.push_back(std::move(entry));
            }
            finished.clear();
            curl_multi_poll(multi_, nullptr, 0, running_.empty() ? 10000 : 100, nullptr);
        }
    }

    void begin(RequestId id, HttpRequest request, Finished& finished) {
        auto transfer = std::make_unique<CurlTransfer>(std::move(request), settings_);
        if (transfer->easy() == nullptr) {
            finished.emplace_back(id, CurlTransfer::failure("cannot create a transfer"));
            return;
        }
        curl_easy_setopt(transfer->easy(), CURLOPT_PRIVATE, reinterpret_cast<void*>(static_cast<std::uintptr_t>(id)));
        curl_multi_add_handle(multi_, transfer->easy());
        running_.emplace(id, std::move(transfer));
    }

    void end(RequestId id) {
        auto it = running_.find(id);
        if (it == running_.end()) return;
        curl_multi_remove_handle(multi_, it->second->easy());
        running_.erase(it);
    }

    void collect(Finished& finished) {
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            void* tag = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &tag);
            auto id = static_cast<RequestId>(reinterpret_cast<std::uintptr_t>(tag));
            auto it = running_.find(id);
            if (it == running_.end()) continue;
            finished.emplace_back(id, it->second->finish(msg->data.result));
            end(id);
        }
    }

    const CurlSettings settings_;
    CURLM* multi_ = nullptr;

    // Game thread only.
    RequestId nextId_ = 1;
    std::set<RequestId> pending_;             // started, response not yet handed over
    std::map<RequestId, HttpResponse> done_;  // handed over, not yet taken
    Finished handedOver_;                     // kept to reuse its storage

    // Shared, under mutex_.
    std::mutex mutex_;
    bool stopping_ = false;
    Started toStart_;
    std::vector<RequestId> toCancel_;
    Finished finished_;

    // Worker thread only (and the destructor, after the worker has ended).
    std::map<RequestId, std::unique_ptr<CurlTransfer>> running_;
    std::thread worker_;
};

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
