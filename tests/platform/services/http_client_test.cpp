/*
 * Checks that an HTTP request runs on its own and that its outcome reaches the caller in a frame,
 * through the MainThreadQueue component. Tests register answers on a loopback server, let it
 * listen, start a request and run frames in Await until the client is done. They separate answers
 * with a status, failed from 400 up, from network failures, which have status 0 and an error text.
 */
#include "platform/services/http_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/services/main_thread_queue.h"
#include "support/loopback_server.h"
#include "support/test_scene.h"

namespace plovane {
namespace {

struct HttpFixture : test::EngineFixture {
    // Without this component a request fails at once, as the last test shows.
    HttpFixture() { root->AddComponent<MainThreadQueue>(); }

    /// Frames with a short real pause until the outcome reached the main thread (at most 20 s).
    const HttpResponse& Await(HttpClient& client) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The frames deliver the outcome, so waiting without them would not end. The deadline
        // turns a lost outcome into a failed check instead of a hang.
        while (!client.isDone() && std::chrono::steady_clock::now() < end) {
            engine.Frame(1.0f / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_TRUE(client.isDone());
        // The reference comes from the client, which the callers keep alive while they read it.
        return client.response();
    }
};

TEST(HttpClient, HandsTheAnswerToTheMainThreadDuringAFrame) {
    HttpFixture fx;
    test::LoopbackServer server;
    server.Answer("/q", 200, R"({"game":"Plovane"})");
    server.Listen();
    auto client = HttpClient::Get({server.Url("/q")});
    // Gives the request real time to finish with no frame run, so the check below sees that even a
    // ready answer is not handed over early.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(client->isDone()) << "the outcome waits for the next frame";
    const HttpResponse& response = fx.Await(*client);
    EXPECT_FALSE(response.networkFailure);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, R"({"game":"Plovane"})");
    EXPECT_FALSE(response.failed());
}

TEST(HttpClient, CountsStatusesFrom400AsFailedAnswers) {
    HttpFixture fx;
    test::LoopbackServer server;
    server.Answer("/missing", 404, "<html>not here</html>", "text/html");
    server.Answer("/broken", 500, "oops", "text/plain");
    server.Answer("/moved", 302, "", "text/plain");
    server.Listen();
    // The redirect comes back as a plain 302 instead of being followed, and being below 400 it is
    // no failure.
    for (auto [path, status, failed] : {std::tuple{"/missing", 404, true}, std::tuple{"/broken", 500, true},
                                        std::tuple{"/moved", 302, false}}) {
        auto client = HttpClient::Get({server.Url(path)});
        const HttpResponse& response = fx.Await(*client);
        EXPECT_FALSE(response.networkFailure) << path;
        EXPECT_EQ(response.status, status) << path;
        EXPECT_EQ(response.failed(), failed) << path;
    }
}

TEST(HttpClient, ReportsNetworkLevelFailures) {
    HttpFixture fx;
    test::LoopbackServer server;
    server.Silent("/silent");
    // 200 KiB is over the cap on an answer. The server sends 200, yet the client reports status 0,
    // as for the other cases.
    server.Answer("/huge", 200, std::string(200 * 1024, ' '));
    server.Listen();
    struct Case {
        const char* name;
        HttpGetDef def;
    };
    // Each case breaks at a different step: connecting, resolving the name, waiting, reading the
    // body, or the scheme of the address. The caller sees the same kind of result for all of them.
    const Case cases[] = {
        {"connection refused", {"http://127.0.0.1:" + std::to_string(test::ClosedLoopbackPort()) + "/q"}},
        {"host not resolved", {"http://no-such-host.invalid:5000/q", 3}},
        {"no answer within the time-out", {server.Url("/silent"), 0.3f}},
        {"answer longer than the cap", {server.Url("/huge")}},
        {"not http", {"https://127.0.0.1:" + std::to_string(server.port()) + "/q"}},
    };
    for (const Case& c : cases) {
        auto client = HttpClient::Get(c.def);
        const HttpResponse& response = fx.Await(*client);
        EXPECT_TRUE(response.networkFailure) << c.name;
        EXPECT_TRUE(response.failed()) << c.name;
        EXPECT_EQ(response.status, 0) << c.name;
        EXPECT_FALSE(response.error.empty()) << c.name;
    }
}

TEST(HttpClient, FailsAtOnceWithoutAMainThreadQueue) {
    // The plain fixture has no queue, so there is no way to deliver an outcome later. The client
    // must be done when Get returns, with no frame run.
    test::EngineFixture fx;
    auto client = HttpClient::Get({"http://127.0.0.1:1/q"});
    EXPECT_TRUE(client->isDone());
    EXPECT_TRUE(client->response().networkFailure);
}

}  // namespace
}  // namespace plovane
