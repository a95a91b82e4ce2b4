// Fuzz target: the raw answer to the ad-configuration request. A loopback server of this file answers
// the request with the input's bytes as they are (status line, headers, chunked or sized or
// close-delimited body) and closes the connection; the HTTP client and the record reader turn every
// answer into a failure, a status with a body within the cap, or a record (or none). The cap is
// smaller than the game's so that inputs of fuzzing size reach it; the code path is the same.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "ads/request_data.h"
#include "platform/scene/engine.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "platform/services/http_client.h"
#include "platform/services/main_thread_queue.h"

namespace {

constexpr size_t kBodyCap = 1024;
constexpr float kTimeoutSeconds = 5;  // the server always closes: no answer should take this long

void Check(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "fuzz_config_http: %s\n", what);
    std::abort();
}

/// Accepts one connection at a time on 127.0.0.1, reads the request up to its blank line, writes the
/// current answer, ends its side and waits for the client to close.
class RawServer {
  public:
    RawServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        Check(listener_ >= 0 &&
                  ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                  ::listen(listener_, 8) == 0 &&
                  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) == 0,
              "no loopback socket");
        port_ = ntohs(address.sin_port);
        std::thread([this] { _serve(); }).detach();  // lives as long as the process
    }

    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/q5/sqzhuhkz/648"; }
    void SetAnswer(std::string bytes) {
        std::lock_guard lock(mutex_);
        answer_ = std::move(bytes);
    }

  private:
    void _serve() {
        for (;;) {
            const int fd = ::accept(listener_, nullptr, nullptr);
            if (fd < 0) continue;
            timeval wait{2, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
            std::string request;
            char buffer[4096];
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
                if (got <= 0) break;
                request.append(buffer, size_t(got));
            }
            std::string answer;
            {
                std::lock_guard lock(mutex_);
                answer = answer_;
            }
            for (size_t sent = 0; sent < answer.size();) {
                const ssize_t put = ::send(fd, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
                if (put <= 0) break;
                sent += size_t(put);
            }
            ::shutdown(fd, SHUT_WR);
            // Closing with the client's bytes unread would reset the connection and could drop the
            // answer before the client reads it.
            while (::recv(fd, buffer, sizeof buffer, 0) > 0) {
            }
            ::close(fd);
        }
    }

    int listener_ = -1;
    int port_ = 0;
    std::mutex mutex_;
    std::string answer_;
};

/// An engine whose frames drain a main-thread queue, as the game's do.
struct Platform {
    plovane::Engine engine;
    Platform() {
        auto scene = std::make_unique<plovane::Scene>("Fuzz", 0);
        scene->CreateRoot("AdPlatform")->AddComponent<plovane::MainThreadQueue>();
        engine.scenes()._activate(std::move(scene));
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace plovane;
    // Reachable from statics for the whole run: neither is a leak.
    static RawServer* server = new RawServer();
    static Platform* platform = new Platform();

    server->SetAnswer(std::string(reinterpret_cast<const char*>(data), size));
    auto client = HttpClient::Get({server->Url(), kTimeoutSeconds, kBodyCap});
    const auto started = std::chrono::steady_clock::now();
    while (!client->isDone()) {
        platform->engine.Frame(1.0f / 60);
        std::this_thread::sleep_for(std::chrono::microseconds(50));
        Check(std::chrono::steady_clock::now() - started < std::chrono::seconds(30), "the answer never came");
    }
    const HttpResponse& response = client->response();
    if (response.networkFailure) {
        Check(!response.error.empty(), "a network failure without a reason");
        Check(response.body.empty(), "a network failure with a body");
        return 0;
    }
    Check(response.body.size() <= kBodyCap, "a body beyond the cap");
    if (response.failed()) return 0;
    // The members the network choice reads, as on a device in either language.
    for (const char* network : {"type_android_en", "type_android_cn"}) {
        RequestData record;
        RequestData::TryParse(response.body, {"game", network}, record);
    }
    return 0;
}
