// HttpClient: one plain HTTP GET, made with libcurl on a worker thread. The outcome is handed to the
// main thread through the main-thread queue: until then isDone() reads false, so a timed routine can
// simply wait for it frame by frame. Outcomes are either a network-level failure (no connection, host
// not resolved, connection reset, time-out, an answer larger than the cap) or a status code and body.
// Destroying the client cancels a transfer still running and waits for its thread.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <thread>

namespace plovane {

struct HttpGetDef {
    std::string url;                  // "http://host:port/path"; only http is allowed
    float timeoutSeconds = 10;        // the whole transfer, connection included
    size_t maxBodyBytes = 64 * 1024;  // a longer answer is a network-level failure
};

struct HttpResponse {
    bool networkFailure = false;  // no status: nothing usable came back
    int status = 0;               // HTTP status when not a network failure
    std::string body;
    std::string error;  // what went wrong, for messages; empty on an answer
    /// A network-level failure or a status of 400 or more.
    bool failed() const { return networkFailure || status >= 400; }
};

class HttpClient {
  public:
    /// Starts the GET at once. Main thread only; needs a live MainThreadQueue (without one the
    /// request is done at once as a network failure).
    static std::unique_ptr<HttpClient> Get(HttpGetDef def);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    /// True once the outcome has reached the main thread.
    bool isDone() const;
    /// The outcome; meaningful once isDone().
    const HttpResponse& response() const;

  private:
    struct State;
    HttpClient() = default;

    std::shared_ptr<State> state_;
    std::thread worker_;
};

}  // namespace plovane
