/*
 * Carries closures from any thread to the main thread. Posters hold a Sender on a shared Channel,
 * so they may outlive the queue; once it closes, their posts are refused. OnCreate registers the
 * queue with the engine, _drain runs what has gathered, and OnDestroy or the destructor closes the
 * channel and drops the rest.
 */
#include "platform/services/main_thread_queue.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/scene/engine.h"

namespace plovane {

// The mutex guards both other fields. Once `open` is false it never becomes true again.
struct MainThreadQueue::Channel {
    std::mutex mutex;
    std::deque<std::function<void()>> closures;
    bool open = true;
};

namespace {
// The engine's live queues in creation order; the last one is current. Main thread only.
struct LiveQueues {
    std::vector<MainThreadQueue*> list;
};
}  // namespace

// True means queued, not run: closures still waiting when the queue closes are dropped.
bool MainThreadQueue::Sender::Post(std::function<void()> closure) const {
    if (!channel_ || !closure) return false;
    {
        std::lock_guard lock(channel_->mutex);
        if (channel_->open) {
            channel_->closures.push_back(std::move(closure));
            return true;
        }
    }
    return false;  // the closure is destroyed here, outside the lock
}

bool MainThreadQueue::Sender::IsOpen() const {
    if (!channel_) return false;
    std::lock_guard lock(channel_->mutex);
    return channel_->open;
}

MainThreadQueue::MainThreadQueue() : channel_(std::make_shared<Channel>()) {
    drain_.queue = this;
}

MainThreadQueue::~MainThreadQueue() {
    // A queue that was never created in a live scene still closes its channel.
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(channel_->mutex);
        channel_->open = false;
        // Swapped out so that the closures are destroyed after the lock is released; a captured
        // object whose destructor posts would otherwise lock the same mutex again.
        dropped.swap(channel_->closures);
    }
    // Null after OnDestroy, so the queue is not unregistered twice.
    if (engine_) {
        std::erase(engine_->state<LiveQueues>().list, this);
        engine_->RemoveModule(&drain_);
    }
}

MainThreadQueue* MainThreadQueue::GetOrNull() {
    Engine* engine = Engine::CurrentOrNull();
    const LiveQueues* queues = engine ? engine->stateOrNull<LiveQueues>() : nullptr;
    return queues && !queues->list.empty() ? queues->list.back() : nullptr;
}

bool MainThreadQueue::PostToCurrent(std::function<void()> closure) {
    MainThreadQueue* queue = GetOrNull();
    return queue && queue->sender().Post(std::move(closure));
}

int MainThreadQueue::pendingCount() const {
    std::lock_guard lock(channel_->mutex);
    return int(channel_->closures.size());
}

void MainThreadQueue::OnCreate() {
    // Remembered so that removal goes to this same engine, whichever is current by then.
    engine_ = &Engine::Current();
    engine_->AddModule(&drain_);
    engine_->state<LiveQueues>().list.push_back(this);
}

void MainThreadQueue::OnDestroy() {
    {
        std::lock_guard lock(channel_->mutex);
        // Closing comes first, so nothing can be added between here and the final swap.
        channel_->open = false;
    }
    if (engine_) {
        std::erase(engine_->state<LiveQueues>().list, this);
        engine_->RemoveModule(&drain_);
    }
    engine_ = nullptr;
    std::deque<std::function<void()>> dropped;
    // Declared after `dropped`, so it unlocks before the closures are destroyed.
    std::lock_guard lock(channel_->mutex);
    dropped.swap(channel_->closures);
}

// Takes the whole batch and runs it unlocked, so a closure may post again; what it posts waits for
// the next drain.
void MainThreadQueue::_drain() {
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(channel_->mutex);
        batch.swap(channel_->closures);
    }
    for (auto& closure : batch) closure();
}

}  // namespace plovane
