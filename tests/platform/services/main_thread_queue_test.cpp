/*
 * Checks a queue that carries callbacks from other threads to the main thread. A sender taken from
 * the queue component posts them, and the next engine frame runs them in posting order. What a
 * callback posts itself waits one more frame. A sender may outlive its queue, but then refuses
 * posts.
 */
#include "platform/services/main_thread_queue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "support/test_scene.h"

namespace plovane {
namespace {

TEST(MainThreadQueue, RunsWhatOtherThreadsPostOnTheMainThreadInOrderAtTheNextFrame) {
    test::EngineFixture fx;
    auto* queue = fx.root->AddComponent<MainThreadQueue>();
    const auto mainThread = std::this_thread::get_id();
    std::vector<int> ran;
    bool allOnMain = true;
    std::thread worker([sender = queue->sender(), &ran, &allOnMain, mainThread] {
        for (int i = 0; i < 50; ++i)
            sender.Post([i, &ran, &allOnMain, mainThread] {
                ran.push_back(i);
                allOnMain = allOnMain && std::this_thread::get_id() == mainThread;
            });
    });
    // The join puts all 50 posts before the frame, and lets ran and allOnMain be used without a
    // lock.
    worker.join();
    EXPECT_TRUE(ran.empty()) << "nothing runs between frames";
    EXPECT_EQ(queue->pendingCount(), 50);
    fx.Frames(1);
    ASSERT_EQ(ran.size(), 50u);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(ran[i], i);
    EXPECT_TRUE(allOnMain);
}

TEST(MainThreadQueue, LeavesWhatIsPostedWhileDrainingForTheNextFrame) {
    test::EngineFixture fx;
    auto* queue = fx.root->AddComponent<MainThreadQueue>();
    int first = 0, second = 0;
    queue->sender().Post([&, sender = queue->sender()] {
        ++first;
        // If the drain went on until the queue was empty, this would run in the same frame, and a
        // callback that reposts itself would never let the frame end.
        sender.Post([&] { ++second; });
    });
    fx.Frames(1);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    fx.Frames(1);
    EXPECT_EQ(second, 1);
}

TEST(MainThreadQueue, DropsWhatIsPostedOnceItIsDestroyed) {
    test::EngineFixture fx;
    Node* node = fx.root->CreateChild("Queue");
    auto* queue = node->AddComponent<MainThreadQueue>();
    const MainThreadQueue::Sender sender = queue->sender();
    int ran = 0;
    sender.Post([&] { ++ran; });  // still waiting when the queue goes
    fx.engine.Destroy(node);
    fx.Frames(1);  // the drain of this frame comes before the destruction
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(MainThreadQueue::GetOrNull(), nullptr);
    EXPECT_FALSE(sender.IsOpen());
    // The refusal shows as a false result, and the callback is dropped, so ran stays 1.
    EXPECT_FALSE(sender.Post([&] { ++ran; }));
    fx.Frames(2);
    EXPECT_EQ(ran, 1);
}

}  // namespace
}  // namespace plovane
