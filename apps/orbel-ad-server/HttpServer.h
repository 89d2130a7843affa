#pragma once
// The server's HTTP layer on libmicrohttpd: event-loop threads hold every connection
// (idle, slow or busy) without a thread each, and the limits of ServerLimits are applied
// before a handler sees a request. One handler gets every request that passes; it may
// answer at once or later from another thread (the connection waits without a thread).
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>

#include "apps/orbel-ad-server/HttpMessage.h"
#include "apps/orbel-ad-server/ServerLimits.h"

struct MHD_Daemon;
struct MHD_Connection;

namespace adserver {

class HttpServer {
public:
    // Told of every answer just before it goes out, refusals of the limits included.
    using AnswerLog = std::function<void(const HttpRequest& request, const HttpResponse& response)>;
    // Told of a refusal made before a request could be read (a deadline, too many
    // connections from one address).
    using RefusalLog =
        std::function<void(const std::string& peer, int status, const std::string& kind, const std::string& reason)>;

    HttpServer(const ServerLimits& limits, HttpHandler handler, AnswerLog answerLog, RefusalLog refusalLog);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds host:port (port 0 picks a free one) and serves; returns the bound port.
    // Throws std::runtime_error when the address cannot be bound.
    int start(const std::string& host, int port);
    // Waits a moment for answers still being made, then closes every connection.
    void stop();

    std::size_t openConnections() const;

private:
    struct Connection;
    struct Exchange;
    using Clock = std::chrono::steady_clock;

    ServerLimits limits_;
    HttpHandler handler_;
    AnswerLog answerLog_;
    RefusalLog refusalLog_;
    MHD_Daemon* daemon_ = nullptr;

    mutable std::mutex connectionsMutex_;  // the two below
    std::unordered_map<Connection*, std::shared_ptr<Connection>> connections_;
    std::map<std::string, std::size_t> connectionsByPeer_;

    // Connections waiting for a later answer; shared with the answers still to come, which
    // may arrive (from a store's writer) after this server has stopped.
    struct Waiting;
    std::shared_ptr<Waiting> waiting_;

    std::mutex sweepMutex_;
    std::condition_variable sweepWake_;
    bool sweeping_ = false;
    std::thread sweeper_;

    static int onRequest(void* self, MHD_Connection* handle, const char* url, const char* method,
                         const char* version, const char* upload, std::size_t* uploadSize, void** requestContext);
    static void onCompleted(void* self, MHD_Connection* handle, void** requestContext, int how);
    static void onConnection(void* self, MHD_Connection* handle, void** socketContext, int what);

    int handleRequest(Connection& connection, MHD_Connection* handle, const char* url, const char* method,
                      const char* upload, std::size_t* uploadSize, void** requestContext);
    int beginRequest(Connection& connection, MHD_Connection* handle, const char* url, const char* method,
                     void** requestContext);
    int dispatch(Connection& connection, MHD_Connection* handle, const std::shared_ptr<Exchange>& exchange);
    // A refusal of the request's head (`headBytes`: request line, headers and blank line).
    std::optional<HttpResponse> headRefusal(const HttpRequest& request, std::size_t headBytes) const;
    int answer(Connection& connection, MHD_Connection* handle, Exchange& exchange, HttpResponse response,
               bool close);
    void opened(MHD_Connection* handle, void** socketContext);
    void closed(void** socketContext);
    // Writes a plain-text refusal straight to the socket and ends the connection; used
    // where no request has been parsed.
    void refuseRaw(Connection& connection, int status, const std::string& kind, const std::string& reason);
    void sweep();
};

}  // namespace adserver
