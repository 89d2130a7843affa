#pragma once
// The HTTP library's server with the limits of ServerLimits put in front of its request
// parser: each connection is read through a GuardedStream, one peer address may hold only
// so many connections, a request asking for several byte ranges or sending a compressed
// body is refused, and every refusal the library makes has a reason in its answer.
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include <httplib.h>

#include "apps/orbel-ad-server/GuardedStream.h"
#include "apps/orbel-ad-server/ServerLimits.h"

namespace adserver {

class GuardedServer : public httplib::Server {
public:
    // Told of every refusal made before the library has parsed a request (those do not
    // reach the library's post-routing handler).
    using RefusalLog = std::function<void(const std::string& peer, const Refusal& refusal)>;

    // Runs for every answer the library writes, just before it goes out.
    using AnswerLog = std::function<void(const httplib::Request& request, const httplib::Response& response)>;

    GuardedServer(const ServerLimits& limits, RefusalLog refusalLog, AnswerLog answerLog);
    ~GuardedServer() override;
    GuardedServer(const GuardedServer&) = delete;
    GuardedServer& operator=(const GuardedServer&) = delete;

    // The peer address of the connection the calling thread serves ("" outside a request);
    // known even when the library could not parse the request.
    static std::string currentPeer();

    // Binds host:port (port 0 picks a free one); returns the bound port, or -1.
    int bindTo(const std::string& host, int port);

    // Ends every wait on every connection: requests still arriving are dropped, kept-alive
    // connections close, an answer to a client that takes nothing is abandoned. Answers
    // being made still go out. Call before stop(), which then returns at once.
    void abandonConnections();

private:
    ServerLimits limits_;
    RefusalLog refusalLog_;
    AnswerLog answerLog_;
    int stopFd_ = -1;
    std::mutex peersMutex_;
    std::map<std::string, std::size_t> connectionsByPeer_;

    // The connection the calling worker thread serves, for the library's routing hooks.
    static thread_local GuardedStream* current_;

    bool process_and_close_socket(socket_t sock) override;
    void serve(GuardedStream& stream);
    void refuseNow(GuardedStream& stream);
    std::string bodyTooLarge() const;
    // Reads and drops what the client still sends after a refusal (for a moment and up to
    // a bound), so that closing does not reset the connection before the client has
    // read the answer.
    void lingeringClose(int sock) const;
    bool admit(const std::string& peer);
    void release(const std::string& peer);

    HandlerResponse refuseBeforeRouting(const httplib::Request& request, httplib::Response& response);
    HandlerResponse nameError(const httplib::Request& request, httplib::Response& response);
    void beforeAnswer(const httplib::Request& request, httplib::Response& response);
};

}  // namespace adserver
