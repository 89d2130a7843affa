#pragma once
// What one client may cost the reference ad server. The defaults suit phones on a local
// network; tests shorten the times.
#include <chrono>
#include <cstddef>

namespace adserver {

struct ServerLimits {
    // A request's head and body must arrive within this time, counted from when the
    // connection opened (first request) or from the end of the previous answer plus the
    // kept-alive wait (later ones); past it the client gets a 408 and the connection ends.
    std::chrono::milliseconds requestDeadline{10'000};
    // A kept-alive connection is closed after this long without a new request.
    std::chrono::seconds keepAliveTimeout{1};
    // A connection on which nothing moves for this long (a blocked answer too) is closed.
    std::chrono::seconds idleTimeout{5};
    // Requests served on one connection before it is closed.
    std::size_t keepAliveMaxCount = 100;
    // Request line and header lines together.
    std::size_t maxHeadBytes = 16 * 1024;
    std::size_t maxHeaderLines = 100;
    // The request body (transfer framing removed); the framework's forms are a few hundred
    // bytes.
    std::size_t maxRequestBody = 8 * 1024;
    // Event-loop threads; each holds any number of connections.
    std::size_t threadCount = 4;
    // Connections held at once; more are closed as they arrive. Also bounded by the
    // process's file limit.
    std::size_t maxConnections = 20'000;
    // Connections one peer address may hold at once; more are answered 503 and closed, so
    // that one client cannot take what others need.
    std::size_t connectionsPerPeer = 32;
};

}  // namespace adserver
