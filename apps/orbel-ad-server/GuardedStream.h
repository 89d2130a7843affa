#pragma once
// One client connection as the HTTP library reads and writes it, with the server's limits
// enforced while reading: the request head is read whole (and bounded) before the library
// parses it, the body is cut off at its cap, every request has a deadline, and a stop of
// the server ends every wait at once.
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

#include <httplib.h>

#include "apps/orbel-ad-server/ServerLimits.h"

namespace adserver {

// Why a request is refused before (or while) the library reads it.
struct Refusal {
    int status = 400;
    std::string reason;
};

class GuardedStream : public httplib::Stream {
public:
    using Clock = std::chrono::steady_clock;

    enum class HeadResult {
        Complete,  // a whole head is buffered; the library may parse it
        Closed,    // the client closed (or the server stops) between requests
        Refused,   // see refusal()
    };

    // `stopFd` becomes readable when the server stops. Does not own `sock`.
    GuardedStream(int sock, int stopFd, const ServerLimits& limits);

    // Waits up to `idle` for the first byte of another request; false when none comes.
    bool awaitRequest(std::chrono::milliseconds idle);
    // Starts the next request with the given deadline and reads its head.
    HeadResult readHead(Clock::time_point deadline);

    // The refusal of the current request, if any; a refused request ends its connection.
    const std::optional<Refusal>& refusal() const { return refusal_; }
    void refuse(int status, std::string reason);
    // Writes a complete plain-text answer to a refused request.
    void writeRefusal();

    const std::string& peer() const { return peer_; }

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, std::size_t size) override;
    ssize_t write(const char* ptr, std::size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override { return sock_; }

private:
    enum class Wait { Ready, TimedOut, Stopped };
    enum class Fill { Data, End, TimedOut, Stopped, Failed };

    int sock_;
    int stopFd_;
    const ServerLimits& limits_;
    std::string peer_;
    int peerPort_ = 0;
    std::string buffer_;         // received, not yet read by the library
    std::size_t consumed_ = 0;   // bytes of buffer_ the library has read
    std::size_t headLeft_ = 0;   // bytes of the current head the library has yet to read
    std::size_t bodyRead_ = 0;   // body bytes the library has read
    Clock::time_point deadline_;
    std::optional<Refusal> refusal_;

    Wait waitFor(short events, int timeoutMs) const;
    // Appends what the socket has, waiting until the request's deadline.
    Fill fill();
    int millisecondsLeft() const;
};

}  // namespace adserver
