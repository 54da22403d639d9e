// A scripted HTTP server on 127.0.0.1 for the connection's tests and
// benchmark: one thread accepts connections one after another and hands each
// to the test's handler, which reads the request and writes a reply. The
// server stops by itself when destroyed (it then refuses to wait longer) and
// never waits more than a few seconds for anything, so a failing test cannot
// hang. Also clears the proxy variables, which libcurl would use even for
// 127.0.0.1.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace loopback {

inline void clearProxyVariables() {
    for (const char* name :
         {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
        unsetenv(name);
    }
}

// One accepted connection, plain or wrapped (TLS).
class Stream {
  public:
    virtual ~Stream() = default;
    // Up to n bytes; 0 at the peer's close or after timeoutMs of silence,
    // -1 on an error.
    virtual long read(char* into, size_t n, int timeoutMs) = 0;
    virtual bool write(const char* bytes, size_t n) = 0;
    bool write(const std::string& text) { return write(text.data(), text.size()); }
    // Waits up to ms for the peer to close (or send); true when it closed.
    virtual bool peerClosedWithin(int ms) = 0;
};

class PlainStream : public Stream {
  public:
    explicit PlainStream(int fd) : fd_(fd) {}
    long read(char* into, size_t n, int timeoutMs) override {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0) {
            return 0;
        }
        return ::recv(fd_, into, n, 0);
    }
    bool write(const char* bytes, size_t n) override {
        while (n > 0) {
            long sent = ::send(fd_, bytes, n, MSG_NOSIGNAL);
            if (sent <= 0) {
                return false;
            }
            bytes += sent;
            n -= static_cast<size_t>(sent);
        }
        return true;
    }
    bool peerClosedWithin(int ms) override {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0) {
            return false;
        }
        char byte;
        return ::recv(fd_, &byte, 1, MSG_PEEK) <= 0;
    }

  private:
    int fd_;
};

// A request as the server read it.
struct Request {
    std::string head;  // request line and fields, up to the blank line
    std::string body;  // Content-Length bytes
    std::string line() const { return head.substr(0, head.find("\r\n")); }
    // The field lines, each without its line end, in the order sent.
    std::vector<std::string> fields() const {
        std::vector<std::string> out;
        size_t at = head.find("\r\n");
        while (at != std::string::npos && at + 2 < head.size()) {
            size_t next = head.find("\r\n", at + 2);
            out.push_back(
                head.substr(at + 2, (next == std::string::npos ? head.size() : next) - at - 2));
            at = next;
        }
        return out;
    }
};

inline size_t contentLengthOf(const std::string& head) {
    for (const char* name : {"\r\nContent-Length:", "\r\ncontent-length:"}) {
        size_t at = head.find(name);
        if (at != std::string::npos) {
            return std::strtoul(head.c_str() + at + std::char_traits<char>::length(name), nullptr,
                                10);
        }
    }
    return 0;
}

// Reads one request: the head, then as many body bytes as it announces.
inline Request readRequest(Stream& stream) {
    std::string data;
    char buffer[4096];
    size_t headEnd;
    while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
        long n = stream.read(buffer, sizeof buffer, 5000);
        if (n <= 0) {
            return Request{data, {}};
        }
        data.append(buffer, static_cast<size_t>(n));
    }
    Request request{data.substr(0, headEnd), data.substr(headEnd + 4)};
    size_t wanted = contentLengthOf(request.head);
    while (request.body.size() < wanted) {
        long n = stream.read(buffer, sizeof buffer, 5000);
        if (n <= 0) {
            break;
        }
        request.body.append(buffer, static_cast<size_t>(n));
    }
    return request;
}

class Server {
  public:
    using Handler = std::function<void(Stream&)>;
    // Wraps an accepted socket (TLS); null means plain.
    using Wrap = std::function<std::unique_ptr<Stream>(int fd)>;

    explicit Server(Handler handler, Wrap wrap = nullptr)
        : handler_(std::move(handler)), wrap_(std::move(wrap)) {
        clearProxyVariables();
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int on = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 16);
        socklen_t size = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~Server() {
        stop_.store(true);
        thread_.join();
        ::close(listener_);
    }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    int port() const { return port_; }
    std::string url(const std::string& path = "/") const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    int accepted() const { return accepted_.load(); }
    bool stopping() const { return stop_.load(); }

  private:
    void serve() {
        while (!stop_.load()) {
            pollfd p{listener_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) {
                continue;
            }
            int fd = ::accept(listener_, nullptr, nullptr);
            if (fd < 0) {
                continue;
            }
            accepted_.fetch_add(1);
            {
                std::unique_ptr<Stream> stream =
                    wrap_ ? wrap_(fd) : std::make_unique<PlainStream>(fd);
                if (stream != nullptr) {
                    handler_(*stream);
                }
            }
            ::close(fd);
        }
    }

    Handler handler_;
    Wrap wrap_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> accepted_{0};
    std::thread thread_;
};

// A reply of status line, fields and a body with its Content-Length.
inline std::string reply(const std::string& status, const std::string& fields,
                         const std::string& body) {
    return "HTTP/1.1 " + status + "\r\n" + fields +
           "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
           body;
}

}  // namespace loopback
