// A cpp-httplib server on 127.0.0.1 at a free port, for tests of HTTP clients. Routes answer GET with
// a fixed status and body; a "silent" route holds the request without answering until the server
// goes (the test's time-out case).
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace plovane::test {

class LoopbackServer {
public:
    LoopbackServer() {
        port_ = server_.bind_to_any_port("127.0.0.1");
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
        thread_.join();
    }

    int port() const { return port_; }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

    /// GET `path` answers `status` with `body`.
    void Answer(const std::string& path, int status, std::string body,
                const std::string& contentType = "application/json") {
        server_.Get(path, [status, body = std::move(body), contentType](const httplib::Request&, httplib::Response& res) {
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

/// A port on 127.0.0.1 where nothing listens (bound once, then let go).
inline int ClosedLoopbackPort() {
    httplib::Server probe;
    return probe.bind_to_any_port("127.0.0.1");
}

}  // namespace plovane::test
