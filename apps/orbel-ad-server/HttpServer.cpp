/*
 * Runs the HTTP server on libmicrohttpd and enforces the limits the library does not cover itself.
 * The library's event loops call in when a connection opens, as a request's head, body pieces and
 * end arrive, and when the request or connection is over; a sweeper thread refuses requests that
 * outlive their deadline. The connection's atomic phase decides which side may answer: whoever
 * changes it first owns the request, and the loser backs off. A complete request goes to the
 * handler, and if the answer is not there on return, the connection is suspended until the reply
 * resumes it. Refusals leave either through the library or, where it cannot answer yet, as raw
 * bytes on the socket followed by a shutdown.
 */
#include "apps/orbel-ad-server/HttpServer.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <regex>
#include <stdexcept>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <microhttpd.h>

#include "platform/Log.h"

namespace adserver {
namespace {

// Where a connection's current request stands. A request is owned by whoever moves it out
// of AwaitingHead or ReadingBody: the event loop (to answer it) or the sweeper (to refuse
// it at its deadline), never both.
enum Phase : int { AwaitingHead, ReadingBody, Answering, Refused };

// What a refused client may still send before the connection is closed under it.
constexpr std::size_t kDiscardBytes = 256 * 1024;

std::string milliseconds(std::chrono::milliseconds time) { return std::to_string(time.count()) + " ms"; }

// Reason phrases for answers written by refuseRaw alone; the ones queued through the library get
// theirs from it.
const char* statusText(int status) {
    switch (status) {
        case 408: return "Request Timeout";
        case 413: return "Content Too Large";
        case 503: return "Service Unavailable";
        default: return "Refused";
    }
}

// A null address or another address family gives "". Such peers would all share one count in
// connectionsByPeer_.
std::string addressText(const sockaddr* address) {
    char text[INET6_ADDRSTRLEN] = {};
    if (address == nullptr) return {};
    if (address->sa_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
    } else if (address->sa_family == AF_INET6) {
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text, sizeof text);
    }
    return text;
}

// Digits only; nullopt for anything else, and for values beyond size_t.
std::optional<std::size_t> contentLength(const std::string& text) {
    // Nineteen digits fit 64 bits whatever they are (9999999999999999999 is below
    // 18446744073709551615), so stoull cannot throw here. Longer texts are turned down even when
    // leading zeros make them small.
    if (text.empty() || text.size() > 19 || !std::all_of(text.begin(), text.end(), [](unsigned char c) {
            return c >= '0' && c <= '9';
        })) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(std::stoull(text));
}

// Copies each pair, so the request does not depend on the library's memory, and keeps duplicates
// in order. The library passes a null value for a query argument without "=", which becomes "".
// MHD_YES asks for the next pair.
MHD_Result collectField(void* fields, MHD_ValueKind, const char* key, const char* value) {
    static_cast<Fields*>(fields)->emplace_back(key != nullptr ? key : "", value != nullptr ? value : "");
    return MHD_YES;
}

// The library's own refusals (a head beyond its memory, a malformed request line or
// header) and drops reach the log as one line each; its other messages are details.
void logLibraryMessage(void*, const char* format, va_list arguments) {
    // Longer messages are cut to 1023 characters; vsnprintf still ends them with a zero.
    char text[1024];
    std::vsnprintf(text, sizeof text, format, arguments);
    // Matches the library's own wording, so a change of that wording sends refusals to the info
    // branch below. A text with "HTTP response code is 431 ('<html><head><title>Too big</title>"
    // yields "431" and "Too big": the optional group skips the markup and the capture ends at the
    // next "<" or quote. Being static, the pattern is compiled once.
    static const std::regex refusal(R"(HTTP response code is (\d+) \('(?:<html><head><title>)?([^<']*))");
    std::cmatch match;
    if (std::regex_search(text, match, refusal)) {
        platform::Log::warning("server", "request refused " + match[1].str() + " by the HTTP layer: " + match[2].str());
    } else if (std::strstr(text, "closed by remote side with incomplete request") != nullptr) {
        platform::Log::warning("server", "request dropped: the client closed the connection within the request");
    } else {
        std::string line = text;
        while (!line.empty() && (line.back() == '\n' || line.back() == ' ')) line.pop_back();
        platform::Log::info("server", "HTTP layer: " + line);
    }
}

// Connections need a file each; the soft limit is raised to the hard one.
std::size_t fileLimit() {
    // The limit is read again after the raise because setrlimit may fail, and `limit` would then
    // hold a value that is not in force. If it cannot be read at all, 1024 is assumed.
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1024;
    if (limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
        getrlimit(RLIMIT_NOFILE, &limit);
    }
    return static_cast<std::size_t>(limit.rlim_cur);
}

// The library takes whole seconds and reads 0 as no timeout at all, so the least is 1. The upper
// bound of one year keeps the value within an unsigned int.
unsigned int wholeSeconds(std::chrono::seconds time) {
    return static_cast<unsigned int>(std::clamp<std::chrono::seconds::rep>(time.count(), 1, 24 * 3600 * 365));
}

}  // namespace

// State of one client connection across all its requests. connections_ owns it, while the library
// holds only a raw pointer as its socket context. The sweeper takes its own shared_ptr, so an
// entry it is working on outlives closed().
struct HttpServer::Connection {
    std::mutex socketMutex;  // the socket is written outside the event loop only under it
    bool closed = false;     // the library is closing the socket
    int fd = -1;
    std::string peer;
    bool withinShare = true;
    std::size_t served = 0;  // requests answered on this connection
    std::atomic<int> phase{AwaitingHead};
    // Kept as clock ticks so that the event loop can set it while the sweeper reads it, without a
    // lock.
    std::atomic<Clock::rep> deadline{0};  // of the current request

    void restartDeadline(Clock::duration from) { deadline = (Clock::now() + from).time_since_epoch().count(); }
    bool pastDeadline(Clock::time_point now) const { return now.time_since_epoch().count() > deadline.load(); }
};

// Counts the suspended connections for stop(). It is shared with every reply, so a reply made
// after the server is gone still finds the mutex and the stopped flag.
struct HttpServer::Waiting {
    std::mutex mutex;
    std::condition_variable resumed;
    std::size_t suspended = 0;
    bool stopped = false;  // no connection may be resumed any more
};

// One request from its head to its end. The library's request context holds a heap-allocated
// shared_ptr to it, which onCompleted deletes, and the reply holds another, so a handler that
// answers later may go on using the request while it keeps the reply.
struct HttpServer::Exchange {
    HttpRequest request;
    std::optional<HttpResponse> refusal;  // to answer once the request has arrived
    std::size_t discarded = 0;            // body bytes dropped after the refusal
    std::mutex mutex;       // the two below
    std::optional<HttpResponse> response;
    bool suspended = false;
};

HttpServer::HttpServer(const ServerLimits& limits, HttpHandler handler, AnswerLog answerLog, RefusalLog refusalLog)
    : limits_(limits),
      handler_(std::move(handler)),
      answerLog_(std::move(answerLog)),
      refusalLog_(std::move(refusalLog)) {}

HttpServer::~HttpServer() { stop(); }

// Takes a numeric address only: a colon selects IPv6 ("::1"), anything else must parse as IPv4,
// and a host name such as "localhost" throws. Returns the port in use.
int HttpServer::start(const std::string& host, int port) {
    sockaddr_storage address{};
    const bool ipv6 = host.find(':') != std::string::npos;
    if (ipv6) {
        auto& v6 = reinterpret_cast<sockaddr_in6&>(address);
        v6.sin6_family = AF_INET6;
        v6.sin6_port = htons(static_cast<std::uint16_t>(port));
        if (inet_pton(AF_INET6, host.c_str(), &v6.sin6_addr) != 1) throw std::runtime_error("not an address: " + host);
    } else {
        auto& v4 = reinterpret_cast<sockaddr_in&>(address);
        v4.sin_family = AF_INET;
        v4.sin_port = htons(static_cast<std::uint16_t>(port));
        if (inet_pton(AF_INET, host.c_str(), &v4.sin_addr) != 1) throw std::runtime_error("not an address: " + host);
    }
    // Keep some files for the database, the catalogue and the log.
    constexpr std::size_t kSpareFiles = 64;
    // With 1024 files and maxConnections at 5000 the limit becomes 960. At 128 files or fewer it
    // is at most 64.
    const std::size_t files = fileLimit();
    const auto connectionLimit = static_cast<unsigned int>(
        std::min(limits_.maxConnections, files > 2 * kSpareFiles ? files - kSpareFiles : kSpareFiles));
    // A peer beyond its share is answered 503 and closed at once; this only bounds a flood
    // of connections faster than that.
    const auto hardPerPeer = static_cast<unsigned int>(limits_.connectionsPerPeer * 2 + 1);

    // The three lambdas convert the library's enum types to and from the int that the static
    // members use. They capture nothing, so the unary plus below can make them plain function
    // pointers, which the option list needs because it is variadic and converts nothing by itself.
    auto request = [](void* self, MHD_Connection* handle, const char* url, const char* method, const char* version,
                      const char* upload, std::size_t* uploadSize, void** context) {
        return static_cast<MHD_Result>(onRequest(self, handle, url, method, version, upload, uploadSize, context));
    };
    auto completed = [](void* self, MHD_Connection* handle, void** context, MHD_RequestTerminationCode how) {
        onCompleted(self, handle, context, static_cast<int>(how));
    };
    auto connection = [](void* self, MHD_Connection* handle, void** context, MHD_ConnectionNotificationCode what) {
        onConnection(self, handle, context, static_cast<int>(what));
    };
    // MHD_ALLOW_SUSPEND_RESUME is what lets dispatch() park a connection.
    const unsigned int flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME |
                               MHD_USE_ERROR_LOG | (ipv6 ? MHD_USE_IPv6 : 0);
    // Must exist before the daemon starts, as a request may arrive and be suspended at once.
    waiting_ = std::make_shared<Waiting>();
    daemon_ = MHD_start_daemon(
        flags, static_cast<std::uint16_t>(port), nullptr, nullptr, +request, this,
        MHD_OPTION_EXTERNAL_LOGGER, &logLibraryMessage, nullptr,
        MHD_OPTION_SOCK_ADDR, reinterpret_cast<sockaddr*>(&address),
        MHD_OPTION_THREAD_POOL_SIZE, static_cast<unsigned int>(std::max<std::size_t>(1, limits_.threadCount)),
        MHD_OPTION_CONNECTION_LIMIT, connectionLimit,
        MHD_OPTION_PER_IP_CONNECTION_LIMIT, hardPerPeer,
        MHD_OPTION_CONNECTION_TIMEOUT, wholeSeconds(limits_.idleTimeout),
        // The pool holds the request head (and the answer's head); a head above it is
        // refused by the library with a 431 of its own.
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, static_cast<std::size_t>(2 * limits_.maxHeadBytes + 8 * 1024),
        MHD_OPTION_LISTEN_BACKLOG_SIZE, static_cast<unsigned int>(SOMAXCONN),
        MHD_OPTION_NOTIFY_COMPLETED, +completed, this,
        MHD_OPTION_NOTIFY_CONNECTION, +connection, this,
        MHD_OPTION_END);
    if (daemon_ == nullptr) throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port));
    // With port 0 the system picks a free port, so the bound one is asked of the library.
    const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT);
    const int bound = info != nullptr ? info->port : port;
    // Set before the thread starts; otherwise sweep() could see false and end at once.
    sweeping_ = true;
    sweeper_ = std::thread([this] { sweep(); });
    return bound;
}

// May be called repeatedly: without a daemon it does nothing. The sweeper is joined first, so it
// no longer touches a socket while the daemon closes them.
void HttpServer::stop() {
    if (daemon_ == nullptr) return;
    {
        // sweep() holds this mutex except while it waits, so this blocks until a pass in progress
        // is over, and the wake-up cannot be missed.
        std::lock_guard lock(sweepMutex_);
        sweeping_ = false;
    }
    sweepWake_.notify_all();
    if (sweeper_.joinable()) sweeper_.join();
    // Answers still being made (a report waiting for its commit) go out first, for a moment.
    {
        std::unique_lock lock(waiting_->mutex);
        // The wait is bounded, so a handler that never replies cannot hold up the stop for ever.
        // Setting `stopped` under the same mutex means that a reply has either resumed its
        // connection by then or will leave the handle alone.
        waiting_->resumed.wait_for(lock, std::chrono::seconds(5), [this] { return waiting_->suspended == 0; });
        waiting_->stopped = true;
    }
    MHD_stop_daemon(daemon_);
    daemon_ = nullptr;
}

// Counts refused connections too, until the library has closed them.
std::size_t HttpServer::openConnections() const {
    std::lock_guard lock(connectionsMutex_);
    return connections_.size();
}

int HttpServer::onRequest(void* self, MHD_Connection* handle, const char* url, const char* method,
                          const char* version, const char* upload, std::size_t* uploadSize, void** requestContext) {
    const MHD_ConnectionInfo* info = MHD_get_connection_info(handle, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    // Without its Connection a request has no phase or deadline to go by, so MHD_NO ends it.
    if (info == nullptr || info->socket_context == nullptr) return MHD_NO;
    auto& connection = *static_cast<Connection*>(info->socket_context);
    (void)version;  // the library refuses what is neither HTTP/1.0 nor HTTP/1.1
    return static_cast<HttpServer*>(self)->handleRequest(connection, handle, url, method, upload, uploadSize,
                                                         requestContext);
}

void HttpServer::onCompleted(void* self, MHD_Connection* handle, void** requestContext, int) {
    // Null when beginRequest gave up before making an exchange; deleting null does nothing. A
    // reply still held elsewhere keeps the Exchange itself alive.
    delete static_cast<std::shared_ptr<Exchange>*>(*requestContext);
    *requestContext = nullptr;
    auto& server = *static_cast<HttpServer*>(self);
    const MHD_ConnectionInfo* info = MHD_get_connection_info(handle, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    if (info == nullptr || info->socket_context == nullptr) return;
    auto& connection = *static_cast<Connection*>(info->socket_context);
    ++connection.served;
    // The next request on a kept-alive connection: its wait, then its own deadline.
    connection.restartDeadline(server.limits_.keepAliveTimeout + server.limits_.requestDeadline);
    // Only an answered request makes way for the next one. A Refused connection keeps its phase,
    // so no later request on it can be claimed.
    int answering = Answering;
    connection.phase.compare_exchange_strong(answering, AwaitingHead);
    // The library's timeout counts inactivity only: it closes a silent client, while one that
    // sends a byte now and then is caught by the deadline. With 5 s of keep-alive and a 10 s
    // request deadline, the sweeper steps in after 15 s.
    MHD_set_connection_option(handle, MHD_CONNECTION_OPTION_TIMEOUT, wholeSeconds(server.limits_.keepAliveTimeout));
}

void HttpServer::onConnection(void* self, MHD_Connection* handle, void** socketContext, int what) {
    auto& server = *static_cast<HttpServer*>(self);
    if (what == MHD_CONNECTION_NOTIFY_STARTED) {
        server.opened(handle, socketContext);
    } else {
        server.closed(socketContext);
    }
}

void HttpServer::opened(MHD_Connection* handle, void** socketContext) {
    auto connection = std::make_shared<Connection>();
    if (const MHD_ConnectionInfo* info = MHD_get_connection_info(handle, MHD_CONNECTION_INFO_CLIENT_ADDRESS)) {
        connection->peer = addressText(info->client_addr);
    }
    if (const MHD_ConnectionInfo* info = MHD_get_connection_info(handle, MHD_CONNECTION_INFO_CONNECTION_FD)) {
        connection->fd = info->connect_fd;
    }
    // Set before the connection enters connections_, since the sweeper would take the initial 0
    // for a deadline long past.
    connection->restartDeadline(limits_.requestDeadline);
    {
        std::lock_guard lock(connectionsMutex_);
        // With a share of 8, the ninth open connection of a peer counts as 9 and is outside it.
        // Refused connections count as well until closed() takes them off.
        connection->withinShare = ++connectionsByPeer_[connection->peer] <= limits_.connectionsPerPeer;
        connections_.emplace(connection.get(), connection);
    }
    Connection& opened = *connection;
    *socketContext = connection.get();
    if (!opened.withinShare) {
        int awaiting = AwaitingHead;
        // The sweeper can already see this connection, so even here the phase must be won before
        // anything is written.
        if (opened.phase.compare_exchange_strong(awaiting, Refused)) {
            refuseRaw(opened, 503, "connections_per_address",
                      "more than " + std::to_string(limits_.connectionsPerPeer) + " connections from this address");
        }
    }
}

void HttpServer::closed(void** socketContext) {
    auto* connection = static_cast<Connection*>(*socketContext);
    *socketContext = nullptr;
    if (connection == nullptr) return;
    {
        // Waits for a sweeper that is writing to the socket. The library closes the socket only
        // after this notification, so a writer that finds `closed` false under the mutex has a
        // valid descriptor.
        std::lock_guard socket(connection->socketMutex);
        connection->closed = true;
    }
    std::lock_guard lock(connectionsMutex_);
    const auto entry = connectionsByPeer_.find(connection->peer);
    // Entries at zero are removed, so the map holds only addresses with open connections.
    if (entry != connectionsByPeer_.end() && --entry->second == 0) connectionsByPeer_.erase(entry);
    // May destroy the Connection, so it comes last, after its socketMutex has been released.
    connections_.erase(connection);
}

// Answers past the library, for requests it has not received in full. The caller must have moved
// the phase to Refused, so that nothing else is written, and must hold socketMutex when it is not
// on the event loop. Such refusals go to refusalLog_, not to answerLog_.
void HttpServer::refuseRaw(Connection& connection, int status, const std::string& kind, const std::string& reason) {
    const std::string answer = "HTTP/1.1 " + std::to_string(status) + " " + statusText(status) +
                               "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
                               std::to_string(reason.size()) + "\r\nConnection: close\r\n\r\n" + reason;
    if (refusalLog_) refusalLog_(connection.peer, status, kind, reason);
    // The answer fits any socket buffer; the shutdown lets the event loop see the end and
    // close the connection itself.
    (void)!send(connection.fd, answer.data(), answer.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    // Not close(): the descriptor belongs to the library, and closing it here could let its number
    // be reused under the event loop.
    shutdown(connection.fd, SHUT_RDWR);
}

void HttpServer::sweep() {
    // A quarter of the deadline, within bounds: 400 ms gives a pass every 100 ms, 10 s gives one
    // every 250 ms. A request may therefore overrun its deadline by about one period.
    const auto period = std::clamp<std::chrono::milliseconds>(limits_.requestDeadline / 4,
                                                               std::chrono::milliseconds(10),
                                                               std::chrono::milliseconds(250));
    std::unique_lock wait(sweepMutex_);
    while (!sweepWake_.wait_for(wait, period, [this] { return !sweeping_; })) {
        const Clock::time_point now = Clock::now();
        // Collected under the lock, refused outside it: the event loops open and close
        // connections meanwhile.
        std::vector<std::shared_ptr<Connection>> expired;
        {
            std::lock_guard lock(connectionsMutex_);
            for (const auto& [key, connection] : connections_) {
                // Requests in Answering are left out: once the handler has the request, the time
                // it takes is not limited here.
                const int phase = connection->phase.load();
                if ((phase == AwaitingHead || phase == ReadingBody) && connection->pastDeadline(now)) {
                    expired.push_back(connection);
                }
            }
        }
        for (const std::shared_ptr<Connection>& connection : expired) {
            std::lock_guard socket(connection->socketMutex);
            // Looked at again because the connection may have closed or its request been claimed
            // since the list was made. If the phase changes between this load and the exchange,
            // the exchange fails and a later pass decides.
            int phase = connection->phase.load();
            if (connection->closed || (phase != AwaitingHead && phase != ReadingBody) ||
                !connection->phase.compare_exchange_strong(phase, Refused)) {
                continue;
            }
            // A successful exchange leaves `phase` at the old value, which tells whether the head
            // or the body was late.
            refuseRaw(*connection, 408, "deadline",
                      std::string(phase == AwaitingHead ? "request head" : "request") + " not complete within " +
                          milliseconds(limits_.requestDeadline));
        }
    }
}

// Called several times for a request: first with no context when the head is there, then once for
// each body piece, then with size 0 at the end, and again with size 0 after a suspended connection
// is resumed. Returning MHD_NO makes the library drop the connection.
int HttpServer::handleRequest(Connection& connection, MHD_Connection* handle, const char* url, const char* method,
                              const char* upload, std::size_t* uploadSize,
                              void** requestContext) {
    if (*requestContext == nullptr) return beginRequest(connection, handle, url, method, requestContext);
    const std::shared_ptr<Exchange> exchange = *static_cast<std::shared_ptr<Exchange>*>(*requestContext);
    if (*uploadSize > 0) {
        // Setting the size to 0 below tells the library that the whole piece was taken; it would
        // offer the rest again otherwise.
        const std::size_t size = *uploadSize;
        *uploadSize = 0;
        if (connection.phase.load() == Refused) return MHD_NO;
        // Needed besides the Content-Length check because a chunked body announces no size. With a
        // cap of 100 and 80 bytes held, a piece of 20 is accepted and one of 21 refused.
        if (!exchange->refusal && exchange->request.body.size() + size > limits_.maxRequestBody) {
            exchange->refusal = HttpResponse::refused(
                413, "body_too_large", "request body above " + std::to_string(limits_.maxRequestBody) + " bytes");
        }
        if (!exchange->refusal) {
            exchange->request.body.append(upload, size);
            return MHD_YES;
        }
        // The refusal goes out once the client has sent its request (the library answers
        // only then); what it sends meanwhile is dropped, up to a bound.
        exchange->discarded += size;
        if (exchange->discarded <= kDiscardBytes) return MHD_YES;
        // The client has sent too much after its refusal to wait for the end, so the same refusal
        // is written raw. If the sweeper was first, its 408 stands and nothing more is sent.
        int reading = ReadingBody;
        if (connection.phase.compare_exchange_strong(reading, Refused)) {
            refuseRaw(connection, exchange->refusal->status, exchange->refusal->refusal, exchange->refusal->body);
        }
        return MHD_NO;
    }
    if (exchange->refusal) {
        HttpResponse refusal = std::move(*exchange->refusal);
        exchange->refusal.reset();
        return answer(connection, handle, *exchange, std::move(refusal), true);
    }
    {
        std::unique_lock lock(exchange->mutex);
        // Filled only when the connection comes back from a suspension; the phase is still
        // Answering from the first pass.
        if (exchange->response) {
            HttpResponse response = std::move(*exchange->response);
            exchange->response.reset();
            lock.unlock();
            return answer(connection, handle, *exchange, std::move(response), false);
        }
    }
    int reading = ReadingBody;
    if (!connection.phase.compare_exchange_strong(reading, Answering)) return MHD_NO;  // refused at its deadline
    return dispatch(connection, handle, exchange);
}

// Claims the connection for a new request and copies what the head holds. A head that breaks a
// limit is answered at once, before any of the body is read.
int HttpServer::beginRequest(Connection& connection, MHD_Connection* handle, const char* url, const char* method,
                             void** requestContext) {
    int awaiting = AwaitingHead;
    if (!connection.phase.compare_exchange_strong(awaiting, ReadingBody)) return MHD_NO;
    // onCompleted left the keep-alive timeout in place, so the one for a request under way is
    // restored.
    MHD_set_connection_option(handle, MHD_CONNECTION_OPTION_TIMEOUT, wholeSeconds(limits_.idleTimeout));
    auto exchange = std::make_shared<Exchange>();
    HttpRequest& request = exchange->request;
    request.method = method;
    request.path = url;
    request.peer = connection.peer;
    MHD_get_connection_values(handle, MHD_HEADER_KIND, &collectField, &request.headers);
    MHD_get_connection_values(handle, MHD_GET_ARGUMENT_KIND, &collectField, &request.query);
    *requestContext = new std::shared_ptr<Exchange>(exchange);
    const MHD_ConnectionInfo* head = MHD_get_connection_info(handle, MHD_CONNECTION_INFO_REQUEST_HEADER_SIZE);
    if (std::optional<HttpResponse> refusal = headRefusal(request, head != nullptr ? head->header_size : 0)) {
        return answer(connection, handle, *exchange, std::move(*refusal), true);
    }
    return MHD_YES;
}

// Returns the first limit the head breaks, or nullopt. An announced body above the cap is refused
// here, so the client need not send it.
std::optional<HttpResponse> HttpServer::headRefusal(const HttpRequest& request, std::size_t headBytes) const {
    if (headBytes > limits_.maxHeadBytes) {
        return HttpResponse::refused(431, "head_too_large", "request head above " + std::to_string(limits_.maxHeadBytes) + " bytes");
    }
    if (request.headers.size() > limits_.maxHeaderLines) {
        return HttpResponse::refused(431, "too_many_header_lines", "more than " + std::to_string(limits_.maxHeaderLines) + " header lines");
    }
    const std::string encoding = request.header("Content-Encoding");
    if (!encoding.empty() && encoding != "identity") {
        return HttpResponse::refused(415, "body_encoding", "compressed request bodies are not accepted");
    }
    // header() gives "" for a missing field too, so presence is asked separately: no
    // Content-Length is fine, an empty one is malformed.
    if (request.hasHeader("Content-Length")) {
        const std::optional<std::size_t> length = contentLength(request.header("Content-Length"));
        if (!length) return HttpResponse::refused(400, "malformed", "malformed Content-Length");
        if (*length > limits_.maxRequestBody) {
            return HttpResponse::refused(413, "body_too_large", "request body above " + std::to_string(limits_.maxRequestBody) + " bytes");
        }
    }
    return std::nullopt;
}

// The reply may run inside the handler, or on another thread before or after the handler returns.
// exchange->mutex settles the order: whichever of the reply and the code after the handler locks
// second sees what the other has done. Both take waiting's mutex inside it, and that order must
// stay the same to avoid a deadlock.
int HttpServer::dispatch(Connection& connection, MHD_Connection* handle, const std::shared_ptr<Exchange>& exchange) {
    HttpReply reply = [waiting = waiting_, exchange, handle](HttpResponse response) {
        std::lock_guard lock(exchange->mutex);
        exchange->response = std::move(response);
        if (!exchange->suspended) return;  // answered within the handler
        exchange->suspended = false;
        std::lock_guard count(waiting->mutex);
        if (waiting->stopped) return;  // too late: the connection is gone
        // Makes the library call handleRequest again, which finds the response stored above.
        MHD_resume_connection(handle);
        --waiting->suspended;
        waiting->resumed.notify_all();
    };
    handler_(exchange->request, std::move(reply));
    // Held until the connection is suspended, so a reply from another thread cannot resume it
    // before that.
    std::unique_lock lock(exchange->mutex);
    if (!exchange->response) {
        // Answered later: the connection waits without holding this thread.
        exchange->suspended = true;
        {
            std::lock_guard count(waiting_->mutex);
            ++waiting_->suspended;
        }
        MHD_suspend_connection(handle);
        return MHD_YES;
    }
    HttpResponse response = std::move(*exchange->response);
    exchange->response.reset();
    lock.unlock();
    return answer(connection, handle, *exchange, std::move(response), false);
}

// Queues an answer through the library. Refusals come here in ReadingBody and claim the phase
// themselves, while answers of the handler come with Answering already set; any other phase means
// that the sweeper has taken the request.
int HttpServer::answer(Connection& connection, MHD_Connection* handle, Exchange& exchange, HttpResponse response,
                       bool close) {
    int reading = ReadingBody;
    if (!connection.phase.compare_exchange_strong(reading, Answering) && reading != Answering) return MHD_NO;
    // `served` does not yet include this request: with a maximum of 100, the answer made at served
    // = 99 is the last one. The header added below both tells the client and makes the library
    // close the connection.
    close = close || connection.served + 1 >= limits_.keepAliveMaxCount ||
            response.header("Connection") == "close";
    if (close && response.header("Connection").empty()) response.headers.emplace_back("Connection", "close");
    if (answerLog_) answerLog_(exchange.request, response);
    // The body is copied because `response` ends with this call, while the library sends later.
    MHD_Response* out = MHD_create_response_from_buffer(response.body.size(), response.body.data(),
                                                        MHD_RESPMEM_MUST_COPY);
    if (out == nullptr) return MHD_NO;
    MHD_add_response_header(out, MHD_HTTP_HEADER_CONTENT_TYPE, response.contentType.c_str());
    for (const auto& [name, value] : response.headers) MHD_add_response_header(out, name.c_str(), value.c_str());
    const MHD_Result queued = MHD_queue_response(handle, static_cast<unsigned int>(response.status), out);
    // Gives up only this function's reference; the queued answer keeps its own until it is sent.
    MHD_destroy_response(out);
    return queued;
}

}  // namespace adserver
