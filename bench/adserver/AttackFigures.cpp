// Measures how the orbel-ad-server executable holds up against hostile clients on
// 127.0.0.1: server memory under a header flood, service while slow clients trickle, the
// time SIGTERM takes with a trickling client, the size of a many-range answer and how much
// of a chunked body is taken in before a refusal; then 5,000 trickling connections from 500
// loopback addresses, against which a well-behaved client measures its answer times.
//
//   skx_adserver_attacks [path/to/orbel-ad-server] [catalogue folder] [--many-connections-only]
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "apps/orbel-ad-server/AdServer.h"

// Starts the ad server as a child process, plays badly behaved clients against it over loopback
// sockets and prints figures for each scenario. spawnServer supplies the pid and port the
// scenarios work with: the pid for signals and for memory figures from /proc, the port for
// connections. Trickling comes in two forms, one thread per client in Tricklers and a single
// thread for thousands of sockets in manyConnections. Some scenarios end the server or raise its
// peak memory, so main decides their order and starts a new server where one is needed.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Fractional seconds on the steady clock, so a change of the system time cannot bend a
// measurement.
double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct ServerProcess {
    pid_t pid = -1;
    int port = 0;
};

// Runs the executable with its standard output on a pipe and reads the port from the first line it
// prints. Port 0 asks the system for a free port, so that line is the only place to learn the
// number. The read blocks until the line is there; any failure on the way ends this program with
// status 1.
ServerProcess spawnServer(const std::string& exe, const std::string& catalog, const std::string& db) {
    int fds[2];
    if (pipe(fds) != 0) std::exit(1);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args = {exe, "--port", "0", "--catalog", catalog, "--db", db, "--seed", "1"};
    // posix_spawn wants a null-terminated array of mutable char pointers. They point into `args`,
    // which must therefore stay alive and unchanged until the spawn returns.
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    ServerProcess server;
    if (posix_spawn(&server.pid, exe.c_str(), &actions, nullptr, argv.data(), environ) != 0) std::exit(1);
    posix_spawn_file_actions_destroy(&actions);
    // While the parent holds its own copy of the write end, the pipe cannot reach end of file, and
    // fgets would wait for good if the server exited without printing a line.
    close(fds[1]);
    std::FILE* out = fdopen(fds[0], "r");
    char line[256] = {};
    if (std::fgets(line, sizeof line, out) == nullptr) std::exit(1);
    std::fclose(out);
    const std::string text = line;
    // The port is what follows the last colon: a line ending in ":40123" gives 40123. stoi stops
    // at the line break.
    server.port = std::stoi(text.substr(text.rfind(':') + 1));
    return server;
}

// Seconds until the server has exited after SIGTERM; gives up (and kills it) after `limit`.
double terminate(const ServerProcess& server, double limit) {
    const Clock::time_point start = Clock::now();
    kill(server.pid, SIGTERM);
    int status = 0;
    // waitpid returns 0 while the child still runs and its pid once it has exited, which also
    // reaps it. The 5 ms sleep between two looks limits how fine the measured time is.
    while (waitpid(server.pid, &status, WNOHANG) == 0) {
        if (secondsSince(start) > limit) {
            kill(server.pid, SIGKILL);
            // SIGKILL cannot be caught, so a blocking wait is enough here and leaves no zombie
            // behind.
            waitpid(server.pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return secondsSince(start);
}

// Reads one number from /proc/<pid>/status. `field` must include the colon, because the file is
// split at white space: from "VmRSS: 5120 kB" the key is "VmRSS:" and the result 5120. Returns -1
// when the file cannot be opened or has no such field.
long residentKiB(pid_t pid, const char* field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == field) {
            status >> value;
            return value;
        }
        // Drops the rest of the line, so that the next word read is a field name again and not a
        // value or unit.
        status.ignore(1 << 20, '\n');
    }
    return -1;
}

int connectTo(int port) {
    const int sock = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(sock);
        return -1;
    }
    return sock;
}

// send may take only part of the bytes, so the loop goes on from the first unsent one.
// MSG_NOSIGNAL turns a connection closed by the server into an error return; otherwise SIGPIPE
// would end this program. False can also mean that a send timeout set on the socket ran out, which
// chunkedBody relies on.
bool sendAll(int sock, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = send(sock, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// Everything the server sends until it closes or `seconds` pass without a byte.
std::string readAnswer(int sock, double seconds) {
    std::string answer;
    char buffer[65536];
    pollfd poller{sock, POLLIN, 0};
    while (poll(&poller, 1, static_cast<int>(seconds * 1000)) > 0) {
        const ssize_t n = recv(sock, buffer, sizeof buffer, 0);
        // Zero is the server's orderly close and a negative value an error; in both cases the
        // bytes received so far are the answer.
        if (n <= 0) break;
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    return answer;
}

// Eight connections send endless header lines; returns the server's peak resident memory.
void headerFlood(const ServerProcess& server, std::size_t bytesPerConnection) {
    const long before = residentKiB(server.pid, "VmRSS:");
    std::vector<std::thread> flooders;
    for (int i = 0; i < 8; ++i) {
        flooders.emplace_back([&] {
            const int sock = connectTo(server.port);
            std::string lines = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n";
            std::string chunk;
            for (int n = 0; n < 1000; ++n) chunk += "X-Flood-" + std::to_string(n) + ": flood flood flood flood\r\n";
            sendAll(sock, lines);
            // The head is never finished, since no blank line is sent. `sent` moves in whole
            // chunks of 37,890 bytes, so 64 MiB takes 1,772 of them and ends slightly above the
            // limit. A failed send stops this client early.
            for (std::size_t sent = 0; sent < bytesPerConnection; sent += chunk.size()) {
                if (!sendAll(sock, chunk)) break;
            }
            close(sock);
        });
    }
    for (std::thread& flooder : flooders) flooder.join();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // VmHWM is the kernel's high-water mark of resident memory, so the peak needs no sampling
    // during the flood. It covers the server's whole life, which is why this scenario gets a
    // server of its own.
    std::printf("header flood (8 x %zu MiB): server RSS %ld MiB before, peak %ld MiB, %ld MiB after\n",
                bytesPerConnection >> 20, before / 1024, residentKiB(server.pid, "VmHWM:") / 1024,
                residentKiB(server.pid, "VmRSS:") / 1024);
}

// Slow clients send a request head one byte every two seconds.
struct Tricklers {
    std::vector<std::thread> threads;
    // Checked by each thread between bytes and between 10 ms sleeps, so the threads end soon after
    // it is set instead of sending the rest of the head.
    std::atomic<bool> done{false};

    Tricklers(int port, int count) {
        for (int i = 0; i < count; ++i) {
            threads.emplace_back([this, port] {
                const int sock = connectTo(port);
                const std::string head = "POST /AppAds/Report.php HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 10\r\n\r\n";
                // The head has 73 bytes, so at two seconds a byte a client would need about 146 s
                // to complete it, longer than the 10 s and 30 s the scenarios wait.
                for (std::size_t at = 0; at < head.size() && !done; ++at) {
                    if (!sendAll(sock, head.substr(at, 1))) break;
                    for (int tick = 0; tick < 200 && !done; ++tick) std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                close(sock);
            });
        }
        // Gives the threads time to connect and send their first byte before the caller starts to
        // measure.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    // The threads use `this`, so they must be joined before the members go.
    ~Tricklers() {
        done = true;
        for (std::thread& thread : threads) thread.join();
    }
};

// `tricklers` keeps its connections until the function returns, so they span the whole
// measurement. "Connection: close" asks the server to end the connection after the answer; on a
// connection left open, readAnswer would add its 10 s of silence to the time.
void slowClients(const ServerProcess& server) {
    Tricklers tricklers(server.port, 14);
    const Clock::time_point start = Clock::now();
    const int sock = connectTo(server.port);
    sendAll(sock, "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    const std::string answer = readAnswer(sock, 10);
    close(sock);
    // With position 0, rfind can only match at the start, so this is a prefix test, and an empty
    // answer fails it.
    if (answer.rfind("HTTP/1.1 200", 0) == 0) {
        std::printf("14 slow clients: a 15th client is answered in %.3f s\n", secondsSince(start));
    } else {
        std::printf("14 slow clients: a 15th client has no answer after %.1f s\n", secondsSince(start));
    }
}

// Ends the server, so it has to be the last scenario run against it. The slow client is released
// only on return, after the stop has been timed.
void stopWithTrickler(const ServerProcess& server) {
    Tricklers trickler(server.port, 1);
    const double seconds = terminate(server, 30);
    if (seconds < 0) std::printf("SIGTERM with a slow client: not stopped after 30 s (killed)\n");
    else std::printf("SIGTERM with a slow client: stopped in %.3f s\n", seconds);
}

// Asks for the same whole file again and again in one header. The list starts at 8 bytes and grows
// by 3 until it reaches 4,800, which gives 1,599 ranges in 4,802 bytes. The printed count includes
// the answer's head.
void manyRanges(const ServerProcess& server) {
    std::string ranges = "bytes=0-";
    while (ranges.size() < 4800) ranges += ",0-";
    const int sock = connectTo(server.port);
    sendAll(sock, "GET /AppAds/Images/interstitial-zapbloom-sheet.png HTTP/1.1\r\nHost: 127.0.0.1\r\nRange: " + ranges +
                      "\r\nConnection: close\r\n\r\n");
    std::size_t received = 0;
    char buffer[65536];
    ssize_t n = 0;
    while ((n = recv(sock, buffer, sizeof buffer, 0)) > 0) received += static_cast<std::size_t>(n);
    close(sock);
    std::printf("Range of %zu bytes on a 637 KB image: %zu bytes answered\n", ranges.size(), received);
}

void chunkedBody(const ServerProcess& server, std::size_t limit) {
    const int sock = connectTo(server.port);
    // Once the server stops reading and the socket buffers are full, send would block for good.
    // With this timeout it fails after 5 s, and the sending loop ends.
    timeval timeout{5, 0};
    setsockopt(sock, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    sendAll(sock, "POST /AppAds/Report.php HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
                  "application/x-www-form-urlencoded\r\nTransfer-Encoding: chunked\r\n\r\n");
    // Chunk sizes are written in hexadecimal: 10000 is 65,536, the same as the 0x10000 body bytes.
    // The two must change together.
    const std::string chunk = "10000\r\n" + std::string(0x10000, 'x') + "\r\n";
    std::size_t sent = 0;
    while (sent < limit && sendAll(sock, chunk)) sent += chunk.size();
    // The zero-size chunk ends the body and is sent only if the server took everything; after a
    // refusal the body stays unfinished.
    if (sent >= limit) sendAll(sock, "0\r\n\r\n");
    const std::string answer = readAnswer(sock, 10);
    close(sock);
    std::printf("chunked body: %zu KiB sent (socket buffers included) before the server stopped taking it, "
                "answer \"%s\"\n",
                sent >> 10,
                answer.substr(0, answer.find('\r')).c_str());
}

// A connection from `source` (127.x.y.z) that has sent the start of a request head and
// then one more header byte now and then; -1 when it cannot connect.
int trickleFrom(std::uint32_t source, int port) {
    // Nonblocking, so that a slow connect cannot hold up the caller, which opens thousands in a
    // row. connect then reports EINPROGRESS, which counts as under way, and the poll below waits
    // at most one second for it.
    const int sock = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = htonl(source);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(sock, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        (connect(sock, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 && errno != EINPROGRESS)) {
        close(sock);
        return -1;
    }
    pollfd writable{sock, POLLOUT, 0};
    poll(&writable, 1, 1000);
    // The head stops inside a header value, so each byte sent later only lengthens that value and
    // the request never becomes complete.
    const std::string head = "POST /AppAds/Report.php HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";
    // The result of the poll is not looked at: a connection still pending or refused shows here,
    // as a send that fails.
    if (send(sock, head.data(), head.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(head.size())) {
        close(sock);
        return -1;
    }
    return sock;
}

// Seconds one well-behaved request takes on a fresh connection from 127.0.0.1; -1 when no
// answer comes within 5 s.
double probe(int port, bool report) {
    // The clock starts before the connect and stops after the connection has ended, so waiting to
    // be accepted counts too. A failed connect or a status other than 200 gives -1, just as
    // silence does.
    const Clock::time_point start = Clock::now();
    const int sock = connectTo(port);
    if (sock < 0) return -1;
    const std::string form = "APP_ID=a&AD_SOURCE=0&AD_TYPE=1&AD_ACTION=1&AD_ID=probe&AD_MESSAGE=";
    sendAll(sock, report ? "POST /AppAds/Report.php HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                           "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                               std::to_string(form.size()) + "\r\n\r\n" + form
                         : "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    const std::string answer = readAnswer(sock, 5);
    close(sock);
    return answer.rfind("HTTP/1.1 200", 0) == 0 ? secondsSince(start) : -1;
}

// 5,000 connections from 500 loopback addresses, each trickling a header byte every 2 s
// (and reconnecting when the server ends it), while a client probes the server 20 times a
// second for `seconds`.
void manyConnections(const ServerProcess& server, int seconds) {
    constexpr int kConnections = 5000;
    constexpr int kAddresses = 500;
    auto sourceOf = [](int i) {
        const int address = i % kAddresses;
        return (127u << 24) | (10u << 16) | (static_cast<std::uint32_t>(address / 250) << 8) |
               static_cast<std::uint32_t>(address % 250 + 1);
    };
    // -1 marks a slot without a connection, which the next round tries to open again. From the
    // start of the trickler thread until its join, only that thread may touch this vector.
    std::vector<int> socks(kConnections, -1);
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < kConnections; ++i) socks[i] = trickleFrom(sourceOf(i), server.port);
    std::atomic<bool> done{false};
    std::atomic<long> reconnects{0};
    std::atomic<long> open{0};
    std::thread trickler([&] {
        while (!done) {
            long alive = 0;
            for (int i = 0; i < kConnections && !done; ++i) {
                if (socks[i] >= 0 && send(socks[i], "a", 1, MSG_NOSIGNAL | MSG_DONTWAIT) == 1) {
                    ++alive;
                    continue;
                }
                if (socks[i] >= 0) close(socks[i]);
                // The slot keeps its source address, so the share of each address stays at ten
                // however often connections are reopened.
                socks[i] = trickleFrom(sourceOf(i), server.port);
                ++reconnects;
                alive += socks[i] >= 0;
            }
            // Published once per round, so the figure printed at the end is that of the last
            // round.
            open = alive;
            for (int tick = 0; tick < 200 && !done; ++tick) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    const double connectSeconds = secondsSince(start);
    // Probing starts once the server has taken the burst of connections in.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    std::vector<double> times[2];  // GET /, report
    int unanswered = 0;
    const Clock::time_point probing = Clock::now();
    for (int n = 0; secondsSince(probing) < seconds; ++n) {
        // Even rounds ask for the page and odd ones send a report; the flag also serves as the
        // index into `times`. The 50 ms pause comes on top of the probe's own time, so 20 probes a
        // second is the upper bound.
        const bool report = n % 2 == 1;
        const double took = probe(server.port, report);
        if (took < 0) ++unanswered;
        else times[report].push_back(took);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Memory is read while the connections are still open; after the join below it would no longer
    // show their cost.
    const long rss = residentKiB(server.pid, "VmRSS:");
    const long peak = residentKiB(server.pid, "VmHWM:");
    done = true;
    trickler.join();
    for (int sock : socks) {
        if (sock >= 0) close(sock);
    }
    std::printf("%d trickling connections from %d addresses (opened in %.1f s, %ld open at the last round, %ld "
                "reopened), %d probes unanswered; server RSS %ld MiB (peak %ld MiB)\n",
                kConnections, kAddresses, connectSeconds, open.load(), reconnects.load(), unanswered, rss / 1024,
                peak / 1024);
    const char* names[] = {"GET /", "report (durable)"};
    for (int kind = 0; kind < 2; ++kind) {
        std::vector<double>& sorted = times[kind];
        std::sort(sorted.begin(), sorted.end());
        // Picks the value at a share of the sorted list: of 100 times, 0.5 takes index 50 and 0.99
        // index 99. The min keeps a share of 1 inside the list, and an empty list gives -1.
        auto at = [&sorted](double share) {
            return sorted.empty() ? -1.0
                                  : sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(share * sorted.size()))];
        };
        const auto within = std::count_if(sorted.begin(), sorted.end(), [](double t) { return t <= 0.050; });
        std::printf("  %s probes: %zu answered, %ld within 50 ms, p50 %.1f ms, p99 %.1f ms, max %.1f ms\n", names[kind],
                    sorted.size(), static_cast<long>(within), at(0.5) * 1000, at(0.99) * 1000,
                    sorted.empty() ? -1.0 : sorted.back() * 1000);
    }
}

}  // namespace

// The flag is recognised only as the third argument, so both paths have to be given before it.
int main(int argc, char** argv) {
    const std::string exe = argc > 1 ? argv[1] : SKX_AD_SERVER_EXE;
    const std::string catalog = argc > 2 ? argv[2] : adserver::AdServer::defaultCatalogFolder().string();
    const bool manyConnectionsOnly = argc > 3 && std::string(argv[3]) == "--many-connections-only";
    // Both ends need a file per connection; the server inherits the raised limit.
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    // A process may raise its soft limit up to the hard one without privileges. It has to happen
    // before spawnServer, as limits are inherited when the child starts.
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
    char folder[] = "/tmp/skx-adserver-attacks-XXXXXX";
    if (mkdtemp(folder) == nullptr) return 1;
    const std::string db = std::string(folder) + "/reports.sqlite";

    ServerProcess server = spawnServer(exe, catalog, db);
    if (manyConnectionsOnly) {
        manyConnections(server, 15);
        terminate(server, 30);
        std::filesystem::remove_all(folder);
        return 0;
    }
    headerFlood(server, 64u << 20);
    terminate(server, 30);

    server = spawnServer(exe, catalog, db);
    slowClients(server);
    manyRanges(server);
    chunkedBody(server, 256u << 20);
    stopWithTrickler(server);

    // stopWithTrickler has ended the previous server. A new process also starts its peak memory
    // afresh, so the figure belongs to this scenario alone.
    server = spawnServer(exe, catalog, db);
    manyConnections(server, 15);
    terminate(server, 30);

    std::filesystem::remove_all(folder);
    return 0;
}
