#pragma once
// The smallest hostile client: a plain TCP connection to 127.0.0.1 that sends exactly the
// bytes a test gives it and reads whatever comes back.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>

namespace adserver::test {

class RawClient {
public:
    // Long enough for any answer the server owes; a test that waits this long has failed.
    static constexpr std::chrono::seconds kPatience{20};

    explicit RawClient(int port) : sock_(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = connect(sock_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawClient() { close(sock_); }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool connected() const { return connected_; }

    // Sends what the server takes; false once it stops taking (it refused and closed).
    bool send(const std::string& bytes) {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(sock_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += static_cast<std::size_t>(n);
        }
        return true;
    }

    // Tells the server that nothing more comes.
    void endSending() { shutdown(sock_, SHUT_WR); }

    // Everything received until the server closes the connection (or kPatience passes).
    std::string readToEnd() {
        std::string answer;
        char buffer[16 * 1024];
        pollfd poller{sock_, POLLIN, 0};
        while (poll(&poller, 1, static_cast<int>(std::chrono::milliseconds(kPatience).count())) > 0) {
            const ssize_t n = recv(sock_, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            answer.append(buffer, static_cast<std::size_t>(n));
        }
        return answer;
    }

    // One answer's status line and headers, reading no further than their end.
    std::string readHead() {
        std::string head;
        char byte = 0;
        pollfd poller{sock_, POLLIN, 0};
        while (head.find("\r\n\r\n") == std::string::npos &&
               poll(&poller, 1, static_cast<int>(std::chrono::milliseconds(kPatience).count())) > 0 &&
               recv(sock_, &byte, 1, 0) == 1) {
            head += byte;
        }
        return head;
    }

private:
    int sock_;
    bool connected_ = false;
};

// "HTTP/1.1 431 ..." -> 431; 0 when there is no status line.
inline int statusOf(const std::string& answer) {
    if (answer.rfind("HTTP/1.", 0) != 0 || answer.size() < 12) return 0;
    return std::stoi(answer.substr(9, 3));
}

// The body of a complete answer.
inline std::string bodyOf(const std::string& answer) {
    const std::size_t blank = answer.find("\r\n\r\n");
    return blank == std::string::npos ? std::string() : answer.substr(blank + 4);
}

}  // namespace adserver::test
