// MainThreadQueue: the one queue through which work that finished on another thread (an HTTP answer,
// an ad SDK's callback) reaches the main thread. Any thread may post a closure through a Sender; the
// frame loop runs the posted closures on the main thread at frame step 1, right after input, in the
// order they were posted. A closure posted while the queue drains runs in the next frame.
//
// The queue is a component: put one on a node kept across loads when the game starts (tests: on any
// live node). It hooks itself into the current engine when created and unhooks when destroyed; from
// then on every Sender drops what it is given, so a late callback never runs against a dead engine.
// A posted closure runs inside the engine's module pass: it must not add or remove engine modules.
#pragma once

#include <functional>
#include <memory>

#include "platform/scene/component.h"
#include "platform/scene/engine_module.h"

namespace plovane {

class Engine;

class MainThreadQueue : public Component {
    struct Channel;

  public:
    /// A thread-safe way to post to one queue; cheap to copy, safe to keep after the queue is gone.
    class Sender {
      public:
        Sender() = default;
        /// Queues `closure` for the main thread; false (and the closure is dropped) once the queue is gone.
        bool Post(std::function<void()> closure) const;
        /// False for a default sender and once the queue is gone.
        bool IsOpen() const;

      private:
        friend class MainThreadQueue;
        explicit Sender(std::shared_ptr<Channel> channel) : channel_(std::move(channel)) {}
        std::shared_ptr<Channel> channel_;
    };

    MainThreadQueue();
    ~MainThreadQueue() override;

    /// The current engine's queue created last and still alive, or null (also with no engine).
    /// Main thread only.
    static MainThreadQueue* GetOrNull();
    /// A sender to this queue. Main thread only; the sender itself may go to any thread.
    Sender sender() const { return Sender(channel_); }
    /// Posts to GetOrNull()'s queue; false (the closure is dropped) when there is none. Main thread only.
    static bool PostToCurrent(std::function<void()> closure);
    /// Closures waiting for the next drain (tests).
    int pendingCount() const;

    void OnCreate() override;
    void OnDestroy() override;

  private:
    /// Runs the closures posted before this call; those they post wait for the next call.
    void _drain();

    struct Drain : EngineModule {
        MainThreadQueue* queue = nullptr;
        void OnAfterInput() override { queue->_drain(); }
    };

    std::shared_ptr<Channel> channel_;
    Drain drain_;
    Engine* engine_ = nullptr;  // the engine the drain is hooked into; null before creation and after
};

}  // namespace plovane
