/*
 * Runs a blocking curl transfer on a worker thread and brings the outcome back to the main thread.
 * Get starts the worker, which calls Perform and posts a closure that fills in the shared State;
 * isDone and response read that State without a lock because only main-thread code touches those
 * fields. The one value the threads share directly is the atomic cancel flag, which the destructor
 * sets before it joins.
 */
#include "platform/services/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <mutex>

#include "platform/services/main_thread_queue.h"

namespace plovane {

// Held jointly by the client, the worker and the posted closure, so a closure that runs after the
// client is gone still writes to live memory.
struct HttpClient::State {
    std::atomic<bool> cancelled{false};  // set by the main thread, read by curl's progress callback
    // Main thread only: written by the closure that the worker posts.
    bool done = false;
    HttpResponse response;
};

namespace {

// Lives on Perform's stack and is handed to both curl callbacks as their user pointer.
struct Transfer {
    std::string body;
    size_t maxBodyBytes = 0;
    bool tooLarge = false;
    const std::atomic<bool>* cancelled = nullptr;
};

// Called by curl for each piece of the body. The size is checked before appending, so the body
// never passes the cap: with a cap of 10 and 8 bytes held, a piece of 2 is kept and a piece of 3
// ends the transfer.
size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    if (transfer->body.size() + bytes > transfer->maxBodyBytes) {
        transfer->tooLarge = true;
        return 0;  // curl ends the transfer with a write error
    }
    transfer->body.append(data, bytes);
    return bytes;
}

// Curl calls this even while no data moves, so a stalled transfer can be cancelled too.
int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(user)->cancelled->load() ? 1 : 0;  // non-zero aborts
}

long TimeoutMilliseconds(float seconds) {
    // A bad or huge setting must not become "no time-out" (0) or overflow.
    if (!(seconds > 0)) return 1;
    // Rounding up keeps a tiny setting from becoming 0: 0.0004 s gives 1 ms, and 2.5 s gives 2500
    // ms.
    const double ms = std::ceil(double(seconds) * 1000.0);
    return ms >= double(LONG_MAX) ? LONG_MAX : std::max(1L, long(ms));
}

HttpResponse Perform(const HttpGetDef& def, const std::atomic<bool>& cancelled) {
    HttpResponse out;
    CURL* curl = curl_easy_init();
    if (!curl) {
        out.networkFailure = true;
        out.error = "curl could not start";
        return out;
    }
    Transfer transfer;
    transfer.maxBodyBytes = def.maxBodyBytes;
    transfer.cancelled = &cancelled;
    char message[CURL_ERROR_SIZE] = {};
    const long timeout = TimeoutMilliseconds(def.timeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_URL, def.url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http");
    // A redirect is not followed: a 302 comes back as status 302, which failed() does not count as
    // a failure.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // time-outs without signals: we are on a thread
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeout);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeout);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    // Curl calls the progress callback only with this set to 0; without it a cancel would go
    // unnoticed until the transfer ended.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, message);
    const CURLcode code = curl_easy_perform(curl);
    // CURLE_OK means that an answer arrived, whatever its status: a 404 lands here with its body.
    if (code == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        out.status = int(status);
        out.body = std::move(transfer.body);
    } else {
        out.networkFailure = true;
        // The cap shows up in curl as a general write error, so the flag is needed to give the
        // real reason.
        if (transfer.tooLarge)
            out.error = "answer longer than " + std::to_string(def.maxBodyBytes) + " bytes";
        else
            out.error = message[0] ? message : curl_easy_strerror(code);
    }
    curl_easy_cleanup(curl);
    return out;
}

}  // namespace

std::unique_ptr<HttpClient> HttpClient::Get(HttpGetDef def) {
    static std::once_flag curlReady;
    // Global set-up must be finished before a worker uses curl, and must run only once however
    // many requests are made.
    std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    std::unique_ptr<HttpClient> client(new HttpClient());
    client->state_ = std::make_shared<State>();
    MainThreadQueue* queue = MainThreadQueue::GetOrNull();
    if (!queue) {
        client->state_->done = true;
        client->state_->response.networkFailure = true;
        client->state_->response.error = "no main-thread queue";
        return client;
    }
    // The worker gets its own def, state and sender, and so never touches the client or the queue
    // object.
    client->worker_ = std::thread([def = std::move(def), state = client->state_, sender = queue->sender()] {
        HttpResponse response = Perform(def, state->cancelled);
        // If the queue has closed by now, Post refuses the closure and isDone() stays false.
        sender.Post([state, response = std::move(response)]() mutable {
            state->response = std::move(response);
            state->done = true;
        });
    });
    return client;
}

HttpClient::~HttpClient() {
    // The flag must be set before the join, or the join could last until the time-out.
    if (state_) state_->cancelled = true;
    if (worker_.joinable()) worker_.join();
}

bool HttpClient::isDone() const {
    return state_->done;
}

const HttpResponse& HttpClient::response() const {
    return state_->response;
}

}  // namespace plovane
