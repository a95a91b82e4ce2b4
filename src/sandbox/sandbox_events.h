// SandboxEvents: the clock and the thread of a sandbox ad network. Work is scheduled in unscaled game
// time and done on the main thread at the network's frame tick; the events it raises go to the
// sandbox's own thread, as a real SDK raises them on a thread of its own. Raise waits until the event
// has been raised, so what the listeners post reaches the main-thread queue in the same frame on
// every run: a seeded headless run replays the same although the events cross threads.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace plovane {

class SandboxEvents {
  public:
    explicit SandboxEvents(uint32_t seed);
    /// Finishes the event in hand and joins the thread.
    ~SandboxEvents();
    SandboxEvents(const SandboxEvents&) = delete;
    SandboxEvents& operator=(const SandboxEvents&) = delete;

    /// Runs `due` on the main thread at the first tick at least `seconds` of unscaled time from now.
    /// Main thread only.
    void After(float seconds, std::function<void()> due);
    /// Runs every scheduled closure that is due, in the order of their due times (then of scheduling).
    void Tick();
    /// Forgets everything scheduled.
    void Clear() { scheduled_.clear(); }
    /// Raises `event` on the sandbox thread and returns once it has run. Main thread only.
    void Raise(std::function<void()> event);
    /// A fill draw: true with probability `fill` (from the network's own seeded generator).
    bool DrawFill(float fill);
    std::thread::id threadId() const { return thread_.get_id(); }

  private:
    struct Scheduled {
        double due;      // unscaled seconds
        uint64_t order;  // scheduling order, for equal due times
        std::function<void()> run;
    };
    void _loop();

    std::vector<Scheduled> scheduled_;
    uint64_t nextOrder_ = 0;
    std::mt19937 random_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    std::deque<std::function<void()>> events_;
    uint64_t posted_ = 0;     // events handed over so far
    uint64_t completed_ = 0;  // events raised so far
    bool stopping_ = false;
    std::thread thread_;  // last: starts after the members it uses
};

}  // namespace plovane
