// A cpp-httplib server on 127.0.0.1 at a free port, for tests of HTTP clients. Routes answer GET with
// a fixed status and body; a "silent" route holds the request without answering until the server
// goes (the test's time-out case). Register the routes first, then Listen(): the server's routes are
// not guarded against its own threads.
#pragma once

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace plovane::test {

class LoopbackServer {
  public:
    /// At a free port, or at `port` (port() is then -1 when that port is taken).
    explicit LoopbackServer(int port = 0) {
        port_ = port == 0 ? server_.bind_to_any_port("127.0.0.1")
                          : (server_.bind_to_port("127.0.0.1", port) ? port : -1);
    }
    /// Starts answering, on a thread of the server; returns once it does.
    void Listen() {
        if (port_ < 0 || thread_.joinable()) return;
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackServer() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        release_.notify_all();
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }

    int port() const { return port_; }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

    /// GET `path` answers `status` with `body`.
    void Answer(const std::string& path, int status, std::string body,
                const std::string& contentType = "application/json") {
        server_.Get(path, [status, body = std::move(body), contentType](const httplib::Request&,
                                                                        httplib::Response& res) {
            res.status = status;
            res.set_content(body, contentType.c_str());
        });
    }
    /// GET `path` is accepted and never answered while the server lives.
    void Silent(const std::string& path) {
        server_.Get(path, [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(mutex_);
            release_.wait(lock, [this] { return released_; });
            res.status = 204;
        });
    }
    /// How many requests reached the server (any path).
    int requestCount() const { return requests_; }
    void CountRequests() {
        server_.set_pre_routing_handler([this](const httplib::Request&, httplib::Response&) {
            ++requests_;
            return httplib::Server::HandlerResponse::Unhandled;
        });
    }

  private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable release_;
    bool released_ = false;
    std::atomic<int> requests_{0};
};

/// A port on 127.0.0.1 where nothing listens: bound once without listening, then let go.
inline int ClosedLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    int port = -1;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

}  // namespace plovane::test
