#pragma once
// What one client may cost the reference ad server. The defaults suit phones on a local
// network; tests shorten the times.
#include <chrono>
#include <cstddef>

namespace adserver {

struct ServerLimits {
    // A request's head and body must arrive within this time, counted from the moment a
    // worker takes the connection (first request) or from its first byte (later ones).
    std::chrono::milliseconds requestDeadline{10'000};
    // A kept-alive connection is closed after this long without a new request.
    std::chrono::milliseconds keepAliveTimeout{1'000};
    // A blocked answer is abandoned when the client takes nothing for this long.
    std::chrono::milliseconds writeTimeout{5'000};
    // Requests served on one connection before it is closed.
    std::size_t keepAliveMaxCount = 100;
    // Request line and header lines together, line ends included.
    std::size_t maxHeadBytes = 16 * 1024;
    std::size_t maxHeaderLines = 100;
    // The body as sent (chunk framing included). The HTTP library refuses forms above 8 KiB
    // whatever this says, so one limit serves all; the framework's forms are a few hundred
    // bytes.
    std::size_t maxRequestBody = 8 * 1024;
    // Connections served at once; more wait for a worker.
    std::size_t workerCount = 64;
    // Connections one peer address may hold at once; more are refused with a 503, so that
    // one client cannot take every worker. Half of them: a client that reconnects may for a
    // moment hold its old connection as well.
    std::size_t connectionsPerPeer = 32;
};

}  // namespace adserver
