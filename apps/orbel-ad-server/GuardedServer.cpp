/*
 * Runs each accepted connection through a GuardedStream and puts limits around the HTTP library's
 * parsing and routing. A worker enters at process_and_close_socket, which counts the connection
 * against its peer, and serve() then loops over its requests. Refusals are recorded in the stream,
 * where the first one stays; the routing hooks reach that stream through current_ and turn the
 * refusal into an answer. If the library never saw the request, refuseNow writes the answer
 * directly. A recorded refusal always ends the connection.
 */
#include "apps/orbel-ad-server/GuardedServer.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <optional>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace adserver {
namespace {

constexpr const char* kText = "text/plain; charset=utf-8";
// What a refused client may still send before the connection is closed under it.
constexpr std::size_t kLingerBytes = 256 * 1024;

// Reasons for the refusals the library makes with an empty answer.
const char* libraryRefusal(int status) {
    switch (status) {
        case 400: return "malformed request";
        case 404: return "not found";
        case 414: return "request line too long";
        case 416: return "range not satisfiable";
        default: return "";
    }
}

// Digits only; nullopt for anything else, and for values beyond size_t.
std::optional<std::size_t> contentLength(const std::string& text) {
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

void answerRefusal(httplib::Response& response, const Refusal& refusal) {
    response.status = refusal.status;
    response.set_content(refusal.reason, kText);
    // This can run twice for one response, before routing and again in the error hook, and
    // set_header adds rather than replaces. The check prevents a second Connection header.
    if (!response.has_header("Connection")) response.set_header("Connection", "close");
}

}  // namespace

// Points at a stream on the worker's own stack, so it has to be cleared before that stream goes
// out of scope.
thread_local GuardedStream* GuardedServer::current_ = nullptr;

GuardedServer::GuardedServer(const ServerLimits& limits, RefusalLog refusalLog, AnswerLog answerLog)
    : limits_(limits),
      refusalLog_(std::move(refusalLog)),
      answerLog_(std::move(answerLog)),
      stopFd_(eventfd(0, EFD_CLOEXEC)) {
    // The library owns and deletes the pool created here.
    new_task_queue = [count = limits_.workerCount] { return new httplib::ThreadPool(count); };
    set_payload_max_length(limits_.maxRequestBody);
    // The library announces these in its Keep-Alive header; serve() applies them.
    set_keep_alive_max_count(limits_.keepAliveMaxCount);
    // The header carries whole seconds, so 1500 ms is announced as 2 and anything below a second
    // as 1, while serve() waits for the exact time.
    set_keep_alive_timeout(std::max<time_t>(1, std::chrono::ceil<std::chrono::seconds>(limits_.keepAliveTimeout).count()));
    set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
        return refuseBeforeRouting(request, response);
    });
    set_post_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
        beforeAnswer(request, response);
    });
    set_error_handler(HandlerWithResponse([this](const httplib::Request& request, httplib::Response& response) {
        return nameError(request, response);
    }));
}

GuardedServer::~GuardedServer() {
    if (stopFd_ >= 0) close(stopFd_);
}

std::string GuardedServer::currentPeer() { return current_ != nullptr ? current_->peer() : std::string(); }

int GuardedServer::bindTo(const std::string& host, int port) {
    // Both branches end in the bound port or -1, so the caller can treat a fixed and a free port
    // alike.
    const int bound = port == 0 ? bind_to_any_port(host) : (bind_to_port(host, port) ? port : -1);
    // The library listens with a backlog of 5: a burst of clients would wait a second for
    // a retried handshake. Listening again only widens the queue.
    if (bound > 0) ::listen(svr_sock_, SOMAXCONN);
    return bound;
}

void GuardedServer::abandonConnections() {
    // An eventfd takes an 8-byte integer. Nothing here reads the counter back, so the descriptor
    // stays readable and this one write ends present and later waits in every worker.
    const std::uint64_t one = 1;
    (void)!::write(stopFd_, &one, sizeof one);
}

bool GuardedServer::process_and_close_socket(socket_t sock) {
    {
        GuardedStream stream(sock, stopFd_, limits_);
        // Only an admitted connection is released again; a rejected one was never counted.
        if (admit(stream.peer())) {
            current_ = &stream;
            serve(stream);
            current_ = nullptr;
            release(stream.peer());
        } else {
            stream.refuse(503, "more than " + std::to_string(limits_.connectionsPerPeer) +
                                   " connections from this address");
            refuseNow(stream);
        }
        // By now the peer's slot is free again, so draining a refused client does not count
        // against its connection limit.
        if (stream.refusal()) lingeringClose(sock);
    }
    // The socket is closed here, once the stream that used it is gone.
    shutdown(sock, SHUT_RDWR);
    close(sock);
    return true;
}

void GuardedServer::serve(GuardedStream& stream) {
    using Clock = GuardedStream::Clock;
    for (std::size_t served = 0; served < limits_.keepAliveMaxCount; ++served) {
        // The first request gets no idle wait: its time runs against the request deadline straight
        // away.
        if (served > 0 && !stream.awaitRequest(limits_.keepAliveTimeout)) return;
        // The deadline is stored in the stream and goes on to cover the body, so head and body
        // share one time budget per request.
        switch (stream.readHead(Clock::now() + limits_.requestDeadline)) {
            case GuardedStream::HeadResult::Complete: break;
            case GuardedStream::HeadResult::Closed: return;
            case GuardedStream::HeadResult::Refused: refuseNow(stream); return;
        }
        bool connectionClosed = false;
        // With a maximum of 5, the request with served at 4 is the last, and the library is told
        // to close after it.
        const bool last = served + 1 == limits_.keepAliveMaxCount;
        const bool written = process_request(stream, last, connectionClosed, [&stream](httplib::Request& request) {
            // Several ranges would make one small request cost many copies of a file.
            if (request.ranges.size() > 1) {
                // Only recorded here; refuseBeforeRouting finds it and produces the answer.
                stream.refuse(416, "only one byte range is served, not " + std::to_string(request.ranges.size()));
                // With the list emptied, the library has no ranges left to apply to the refusal
                // text.
                request.ranges.clear();
            }
        });
        // After a refusal, unread bytes of the old request may remain and would be taken for the
        // next one, so the connection is not reused.
        if (!written || connectionClosed || stream.refusal()) return;
    }
}

void GuardedServer::beforeAnswer(const httplib::Request& request, httplib::Response& response) {
    // The library announces keep-alive even on an answer that closes the connection.
    if (response.get_header_value("Connection") == "close") response.headers.erase("Keep-Alive");
    if (answerLog_) answerLog_(request, response);
}

std::string GuardedServer::bodyTooLarge() const {
    return "request body above " + std::to_string(limits_.maxRequestBody) + " bytes";
}

void GuardedServer::refuseNow(GuardedStream& stream) {
    stream.writeRefusal();
    // Needs a recorded refusal: writeRefusal returns quietly without one, but this line
    // dereferences it. The log is told even if the client did not get the answer.
    if (refusalLog_) refusalLog_(stream.peer(), *stream.refusal());
}

void GuardedServer::lingeringClose(int sock) const {
    // Ends the sending side first, so the client sees the answer complete while its remaining
    // bytes are still read.
    shutdown(sock, SHUT_WR);
    const auto until = std::chrono::steady_clock::now() + limits_.keepAliveTimeout;
    char discard[16 * 1024];
    for (std::size_t drained = 0; drained < kLingerBytes;) {
        // Measured against a fixed end time, so a client sending a byte now and then cannot
        // prolong the wait.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) return;
        pollfd fds[2] = {{sock, POLLIN, 0}, {stopFd_, POLLIN, 0}};
        if (poll(fds, 2, static_cast<int>(left.count())) <= 0 || (fds[1].revents & POLLIN) != 0) return;
        const ssize_t n = recv(sock, discard, sizeof discard, MSG_DONTWAIT);
        if (n <= 0) return;
        drained += static_cast<std::size_t>(n);
    }
}

bool GuardedServer::admit(const std::string& peer) {
    std::lock_guard lock(peersMutex_);
    std::size_t& count = connectionsByPeer_[peer];
    if (count >= limits_.connectionsPerPeer) {
        // Reached only with a limit of zero: the lookup above has just created the entry, and it
        // must not stay behind.
        if (count == 0) connectionsByPeer_.erase(peer);
        return false;
    }
    ++count;
    return true;
}

void GuardedServer::release(const std::string& peer) {
    std::lock_guard lock(peersMutex_);
    const auto entry = connectionsByPeer_.find(peer);
    // Dropping the entry at zero keeps the map limited to peers with open connections.
    if (entry != connectionsByPeer_.end() && --entry->second == 0) connectionsByPeer_.erase(entry);
}

httplib::Server::HandlerResponse GuardedServer::refuseBeforeRouting(const httplib::Request& request,
                                                                    httplib::Response& response) {
    GuardedStream* stream = current_;
    if (stream == nullptr) return HandlerResponse::Unhandled;
    // The library would inflate a compressed body without a bound; no client compresses forms.
    const std::string encoding = request.get_header_value("Content-Encoding");
    if (!encoding.empty() && encoding != "identity") stream->refuse(415, "compressed request bodies are not accepted");
    // Refused before reading: the library would otherwise wait for every declared byte.
    if (request.has_header("Content-Length")) {
        const std::optional<std::size_t> length = contentLength(request.get_header_value("Content-Length"));
        // refuse() keeps the first reason, so a compressed body with a bad length is still
        // answered with 415.
        if (!length) stream->refuse(400, "malformed Content-Length");
        else if (*length > limits_.maxRequestBody) stream->refuse(413, bodyTooLarge());
    }
    // Also catches the several-ranges refusal that serve() recorded before routing began.
    if (!stream->refusal()) return HandlerResponse::Unhandled;
    answerRefusal(response, *stream->refusal());
    return HandlerResponse::Handled;
}

httplib::Server::HandlerResponse GuardedServer::nameError(const httplib::Request&, httplib::Response& response) {
    GuardedStream* stream = current_;
    // A refusal recorded while the body was being read, such as a timeout, replaces the status the
    // library chose for the failed read.
    if (stream != nullptr && stream->refusal()) {
        answerRefusal(response, *stream->refusal());
        return HandlerResponse::Handled;
    }
    // An error body written by a route handler is left as it is.
    if (!response.body.empty()) return HandlerResponse::Unhandled;
    const std::string reason = response.status == 413 ? bodyTooLarge() : std::string(libraryRefusal(response.status));
    if (reason.empty()) return HandlerResponse::Unhandled;
    // After these the rest of the request may still be unread: the connection ends.
    const bool framingLost = response.status == 400 || response.status == 413 || response.status == 414;
    if (stream != nullptr && framingLost) {
        // Recording it makes serve() leave its loop and the socket close slowly. A 404 takes the
        // other branch: it gets its text and the connection can go on.
        stream->refuse(response.status, reason);
        answerRefusal(response, *stream->refusal());
    } else {
        response.set_content(reason, kText);
    }
    return HandlerResponse::Handled;
}

}  // namespace adserver
