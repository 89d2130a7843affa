#pragma once
// What the ad-core tests share: a temporary folder, a small HTTP server on 127.0.0.1 with an
// ephemeral port, a port with nothing listening, a recording client, and an engine with the
// real libcurl client whose frames are pumped until a routine is done.
#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/Engine.h"
#include "platform/http/Http.h"

namespace adcoretest {

using namespace std::chrono_literals;

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "skx-adcore-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// One request as the server saw it.
struct Received {
    std::string method;
    std::string path;
    std::string body;
    std::multimap<std::string, std::string> params;
};

// A cpp-httplib server for answer shapes: routes are added before start().
class LocalServer {
public:
    LocalServer() {
        // Recorded before the answer is written (the logger runs after it), so a client that
        // has its answer always finds its request here.
        server.set_post_routing_handler([this](const httplib::Request& req, httplib::Response&) {
            std::lock_guard<std::mutex> lock(mutex_);
            received_.push_back({req.method, req.path, req.body, req.params});
        });
    }
    ~LocalServer() {
        server.stop();
        if (thread_.joinable()) thread_.join();
    }
    void start() {
        port_ = server.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(1ms);
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    std::vector<Received> received() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return received_;
    }

    httplib::Server server;

private:
    mutable std::mutex mutex_;
    std::vector<Received> received_;
    std::thread thread_;
    int port_ = 0;
};

// A port that was free a moment ago and has nothing listening on it.
inline int unusedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

inline std::string deadBase() { return "http://127.0.0.1:" + std::to_string(unusedPort()) + "/"; }

// Keeps every request and answers each, at the next poll, with the given response.
class RecordingHttpClient : public platform::HttpClient {
public:
    platform::HttpResponse answer{true, 200, "ok", "", {}};
    std::vector<platform::HttpRequest> requests;

    platform::RequestId start(platform::HttpRequest request) override {
        requests.push_back(std::move(request));
        pending_.push_back(requests.size());
        return requests.size();
    }
    void poll() override {
        for (platform::RequestId id : pending_) done_[id] = answer;
        pending_.clear();
    }
    bool finished(platform::RequestId id) const override { return done_.count(id) != 0; }
    std::optional<platform::HttpResponse> take(platform::RequestId id) override {
        auto it = done_.find(id);
        if (it == done_.end()) return std::nullopt;
        platform::HttpResponse r = it->second;
        done_.erase(it);
        return r;
    }
    void cancel(platform::RequestId id) override {
        done_.erase(id);
        std::erase(pending_, id);
    }
    std::size_t inFlight() const override { return pending_.size(); }

private:
    std::vector<platform::RequestId> pending_;
    std::map<platform::RequestId, platform::HttpResponse> done_;
};

struct Host : engine::ComponentOf<Host> {};

// An engine over the given client (the real libcurl client by default).
class EngineRig {
public:
    explicit EngineRig(platform::HttpClient* client = nullptr)
        : curl_(client ? nullptr : platform::makeCurlHttpClient()),
          engine({nullptr, client ? client : curl_.get()}, {}, 1),
          host(engine.scene().create("host").add<Host>()) {}

    // Runs frames (2 ms apart) until `done` holds or `limit` of wall time has passed.
    bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 20s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            engine.frame(1.0 / 60.0, {});
            std::this_thread::sleep_for(2ms);
        }
        return true;
    }
    bool pumpUntilIdle(std::chrono::milliseconds limit = 20s) {
        return pumpUntil([this] { return engine.routines().count() == 0; }, limit);
    }

private:
    std::unique_ptr<platform::HttpClient> curl_;

public:
    engine::Engine engine;
    Host& host;
};

}  // namespace adcoretest
