/*
 * Feeds the HTTP library from a socket through a buffer, with limits on size and time. readHead
 * must come first for each request: it collects the whole head, resets the counters and sets the
 * deadline that later reads obey. read() then hands out the buffered head and goes on to the body,
 * counting the two apart. Waiting happens in waitFor, which also watches the stop descriptor, so a
 * stop ends a blocked read or write. A broken limit is recorded with refuse(), after which read()
 * fails.
 */
#include "apps/orbel-ad-server/GuardedStream.h"

#include <algorithm>
#include <cerrno>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

namespace adserver {
namespace {

const char* statusText(int status) {
    switch (status) {
        case 400: return "Bad Request";
        case 408: return "Request Timeout";
        case 413: return "Payload Too Large";
        case 415: return "Unsupported Media Type";
        case 416: return "Range Not Satisfiable";
        case 431: return "Request Header Fields Too Large";
        case 503: return "Service Unavailable";
        default: return "Refused";
    }
}

void addressText(const sockaddr_storage& address, std::string& ip, int& port) {
    // Starts empty, so an address of another family gives an empty string and leaves the port
    // alone.
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
        port = ntohs(v4.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
        port = ntohs(v6.sin6_port);
    }
    ip = text;
}

std::string milliseconds(std::chrono::milliseconds time) { return std::to_string(time.count()) + " ms"; }

}  // namespace

GuardedStream::GuardedStream(int sock, int stopFd, const ServerLimits& limits)
    : sock_(sock), stopFd_(stopFd), limits_(limits) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getpeername(sock_, reinterpret_cast<sockaddr*>(&address), &length) == 0) addressText(address, peer_, peerPort_);
}

bool GuardedStream::awaitRequest(std::chrono::milliseconds idle) {
    // A client may send its next request early; those bytes are already buffered, and polling the
    // socket would miss them.
    if (consumed_ < buffer_.size()) return true;
    return waitFor(POLLIN, static_cast<int>(idle.count())) == Wait::Ready;
}

GuardedStream::HeadResult GuardedStream::readHead(Clock::time_point deadline) {
    // Drops only what was consumed, so the start of a following request survives.
    buffer_.erase(0, consumed_);
    consumed_ = 0;
    headLeft_ = 0;
    bodyRead_ = 0;
    deadline_ = deadline;
    refusal_.reset();
    std::size_t scanFrom = 0;
    for (;;) {
        const std::size_t blank = buffer_.find("\r\n\r\n", scanFrom);
        const bool complete = blank != std::string::npos;
        const std::size_t headSize = complete ? blank + 4 : buffer_.size();
        // The request line and, once complete, the blank line are not header lines.
        const auto lineEnds = static_cast<std::size_t>(std::count(buffer_.begin(), buffer_.begin() + headSize, '\n'));
        // A request line, one header and the blank line have three line ends: 3 - 2 = 1 header
        // line. Before the blank line arrives it is 2 - 1 = 1. The min avoids wrapping below zero
        // while no line is complete.
        const std::size_t headerLines = lineEnds - std::min(lineEnds, complete ? std::size_t{2} : std::size_t{1});
        // Checked on incomplete heads too, so an endless head is cut off early. Body bytes after
        // the blank line do not count.
        if (headSize > limits_.maxHeadBytes) {
            refuse(431, "request head above " + std::to_string(limits_.maxHeadBytes) + " bytes");
            return HeadResult::Refused;
        }
        if (headerLines > limits_.maxHeaderLines) {
            refuse(431, "more than " + std::to_string(limits_.maxHeaderLines) + " header lines");
            return HeadResult::Refused;
        }
        if (complete) {
            // Tells read() how many of the coming bytes are head and so exempt from the body
            // limit.
            headLeft_ = headSize;
            return HeadResult::Complete;
        }
        // The blank line may be split between two reads, so the last three bytes are searched
        // again: after 100 bytes the search resumes at 97.
        scanFrom = buffer_.size() < 3 ? 0 : buffer_.size() - 3;
        switch (fill()) {
            case Fill::Data: break;
            case Fill::End:
                // Closing between requests is normal and gets no answer; closing after the first
                // byte of a head is a refusal.
                if (buffer_.empty()) return HeadResult::Closed;
                refuse(400, "connection closed within the request head");
                return HeadResult::Refused;
            case Fill::TimedOut:
                refuse(408, "request head not complete within " + milliseconds(limits_.requestDeadline));
                return HeadResult::Refused;
            case Fill::Stopped:
            case Fill::Failed: return HeadResult::Closed;
        }
    }
}

void GuardedStream::refuse(int status, std::string reason) {
    // The first reason stays; later calls change nothing.
    if (!refusal_) refusal_ = Refusal{status, std::move(reason)};
}

void GuardedStream::writeRefusal() {
    if (!refusal_) return;
    const std::string& body = refusal_->reason;
    const std::string answer = "HTTP/1.1 " + std::to_string(refusal_->status) + " " + statusText(refusal_->status) +
                               "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
                               std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    write(answer.data(), answer.size());
}

bool GuardedStream::is_readable() const {
    // Uses what is left of the request's deadline, not a fresh timeout.
    return consumed_ < buffer_.size() || waitFor(POLLIN, millisecondsLeft()) == Wait::Ready;
}

bool GuardedStream::is_writable() const {
    return waitFor(POLLOUT, static_cast<int>(limits_.writeTimeout.count())) == Wait::Ready;
}

ssize_t GuardedStream::read(char* ptr, std::size_t size) {
    // Failing at once makes the library give up on a request that is already refused.
    if (refusal_) return -1;
    if (consumed_ == buffer_.size()) {
        switch (fill()) {
            case Fill::Data: break;
            case Fill::End: return 0;
            case Fill::TimedOut:
                refuse(408, "request not complete within " + milliseconds(limits_.requestDeadline));
                return -1;
            case Fill::Stopped: refuse(503, "the server is stopping"); return -1;
            case Fill::Failed: return -1;
        }
    }
    std::size_t n = std::min(size, buffer_.size() - consumed_);
    const std::size_t headPart = std::min(n, headLeft_);
    // bodyRead_ never passes the limit, so this cannot wrap. It counts bytes as they come off the
    // socket, chunk framing included.
    const std::size_t bodyRoom = limits_.maxRequestBody - bodyRead_;
    if (n - headPart > bodyRoom) {
        // With a limit of 100, 90 read and 20 buffered, this call returns 10. The next call has no
        // room left and refuses with 413, while a body of exactly 100 passes.
        n = headPart + bodyRoom;
        if (n == 0) {
            refuse(413, "request body above " + std::to_string(limits_.maxRequestBody) + " bytes");
            return -1;
        }
    }
    std::copy_n(buffer_.data() + consumed_, n, ptr);
    consumed_ += n;
    headLeft_ -= headPart;
    bodyRead_ += n - headPart;
    return static_cast<ssize_t>(n);
}

ssize_t GuardedStream::write(const char* ptr, std::size_t size) {
    std::size_t sent = 0;
    while (sent < size) {
        // MSG_DONTWAIT moves the waiting into waitFor, where a stop is noticed; MSG_NOSIGNAL turns
        // a vanished client into an error instead of a SIGPIPE. The timeout starts anew after
        // progress, so it bounds each stall, not the whole answer.
        const ssize_t n = send(sock_, ptr + sent, size - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
                   waitFor(POLLOUT, static_cast<int>(limits_.writeTimeout.count())) == Wait::Ready) {
            continue;
        } else {
            return -1;
        }
    }
    return static_cast<ssize_t>(size);
}

void GuardedStream::get_remote_ip_and_port(std::string& ip, int& port) const {
    ip = peer_;
    port = peerPort_;
}

void GuardedStream::get_local_ip_and_port(std::string& ip, int& port) const {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getsockname(sock_, reinterpret_cast<sockaddr*>(&address), &length) == 0) addressText(address, ip, port);
}

GuardedStream::Wait GuardedStream::waitFor(short events, int timeoutMs) const {
    pollfd fds[2] = {{sock_, events, 0}, {stopFd_, POLLIN, 0}};
    for (;;) {
        const int ready = poll(fds, 2, timeoutMs);
        if (ready < 0 && errno == EINTR) continue;
        // Checked before readiness, so a stop wins when both descriptors report at once. A failed
        // poll is treated as a stop too.
        if (ready < 0 || (fds[1].revents & POLLIN) != 0) return Wait::Stopped;
        // Ready can also mean an error or hang-up on the socket; the recv or send that follows
        // reports it.
        return ready == 0 ? Wait::TimedOut : Wait::Ready;
    }
}

GuardedStream::Fill GuardedStream::fill() {
    // Keeps the buffer from growing over a long body. During readHead consumed_ is 0, so nothing
    // moves and its search position stays valid.
    buffer_.erase(0, consumed_);
    consumed_ = 0;
    for (;;) {
        switch (waitFor(POLLIN, millisecondsLeft())) {
            case Wait::Ready: break;
            case Wait::TimedOut: return Fill::TimedOut;
            case Wait::Stopped: return Fill::Stopped;
        }
        char chunk[16 * 1024];
        const ssize_t n = recv(sock_, chunk, sizeof chunk, MSG_DONTWAIT);
        if (n > 0) {
            buffer_.append(chunk, static_cast<std::size_t>(n));
            return Fill::Data;
        }
        if (n == 0) return Fill::End;
        // These errors mean no data after all, so the loop waits again with whatever time remains.
        if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) return Fill::Failed;
    }
}

int GuardedStream::millisecondsLeft() const {
    // Rounded up, so 0.4 ms left waits 1 ms instead of timing out early. The max below matters
    // because poll takes a negative timeout as waiting forever.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline_ - Clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
}

}  // namespace adserver
