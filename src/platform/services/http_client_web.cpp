// HttpClient in the browser: the GET is the browser's own (emscripten_fetch), asynchronous on the main
// thread, so no worker thread is started. The outcome still reaches the game through the main-thread
// queue, at the same frame step as on the desktop. The page's origin rules apply: a request from an
// https page to an http service is blocked as mixed content, and one to another origin needs the
// service's CORS headers; the browser reports either as a network-level failure.
#include <emscripten/fetch.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/services/http_client.h"
#include "platform/services/main_thread_queue.h"

namespace plovane {

struct HttpClient::State {
    // Main thread only: written by the closure that the fetch's callback posts.
    bool done = false;
    HttpResponse response;
    emscripten_fetch_t* fetch = nullptr;  // the transfer while it runs
    bool cancelled = false;               // the client is gone: the outcome goes nowhere
};

namespace {

unsigned TimeoutMilliseconds(float seconds) {
    // A bad or huge setting must not become "no time-out" (0).
    if (!(seconds > 0)) return 1;
    const double ms = std::ceil(double(seconds) * 1000.0);
    return ms >= 4e9 ? 4000000000u : std::max(1u, unsigned(ms));
}

HttpResponse Outcome(const emscripten_fetch_t& fetch, size_t maxBodyBytes) {
    HttpResponse out;
    if (fetch.status == 0) {  // the browser gives no reason: refused, blocked, timed out alike
        out.networkFailure = true;
        out.error = "no answer from " + std::string(fetch.url ? fetch.url : "?");
        return out;
    }
    if (size_t(fetch.numBytes) > maxBodyBytes) {
        out.networkFailure = true;
        out.error = "answer longer than " + std::to_string(maxBodyBytes) + " bytes";
        return out;
    }
    out.status = fetch.status;
    if (fetch.data) out.body.assign(fetch.data, size_t(fetch.numBytes));
    return out;
}

}  // namespace

std::unique_ptr<HttpClient> HttpClient::Get(HttpGetDef def) {
    std::unique_ptr<HttpClient> client(new HttpClient());
    client->state_ = std::make_shared<State>();
    MainThreadQueue* queue = MainThreadQueue::GetOrNull();
    if (!queue || def.url.rfind("http://", 0) != 0) {
        client->state_->done = true;
        client->state_->response.networkFailure = true;
        client->state_->response.error = queue ? "only http is allowed" : "no main-thread queue";
        return client;
    }
    // What the browser's callbacks need; freed by the callback that ends the transfer.
    struct Transfer {
        std::shared_ptr<State> state;
        MainThreadQueue::Sender sender;
        size_t maxBodyBytes = 0;
    };
    auto* transfer = new Transfer{client->state_, queue->sender(), def.maxBodyBytes};
    auto finished = [](emscripten_fetch_t* fetch) {
        auto* transfer = static_cast<Transfer*>(fetch->userData);
        std::shared_ptr<State> state = transfer->state;
        if (!state->cancelled) {
            state->fetch = nullptr;
            transfer->sender.Post([state, response = Outcome(*fetch, transfer->maxBodyBytes)]() mutable {
                state->response = std::move(response);
                state->done = true;
            });
            emscripten_fetch_close(fetch);
        }
        delete transfer;
    };

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = TimeoutMilliseconds(def.timeoutSeconds);
    attr.userData = transfer;
    attr.onsuccess = finished;
    attr.onerror = finished;
    client->state_->fetch = emscripten_fetch(&attr, def.url.c_str());
    return client;
}

HttpClient::~HttpClient() {
    // Closing a running fetch calls its error callback at once; it must then post nothing.
    if (state_ && state_->fetch) {
        state_->cancelled = true;
        emscripten_fetch_close(state_->fetch);
    }
}

bool HttpClient::isDone() const {
    return state_->done;
}

const HttpResponse& HttpClient::response() const {
    return state_->response;
}

}  // namespace plovane
