// Timed routines as C++20 coroutines. A member function returning Routine may `co_await` a wait:
//   co_await WaitSeconds{0.05f};   // scaled game time; ends on the first frame at which at least that
//                                  // much scaled time has passed; at least one frame; never at scale 0
//   co_await NextFrame{};          // the next frame, whatever the time scale
//   co_await WaitSecondsUnscaled{1}; // real (unscaled) time
// A routine is started by its owner component (Component::StartRoutine), runs at once up to its first
// wait, and is resumed by the frame loop. It ends with its owner: destroying or deactivating the owner's
// node destroys the coroutine frame, so `this` inside a member routine is always alive while it runs.
#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>

namespace plovane {

enum class WaitKind { None, Frame, ScaledSeconds, UnscaledSeconds };

struct WaitState {
    WaitKind kind = WaitKind::None;
    double seconds = 0;    // length of the wait
    double startTime = 0;  // clock value when the wait began
    int64_t startFrame = 0;
};

class Routine {
  public:
    struct promise_type {
        WaitState wait;
        // Coroutine frames come from a free list by size, so a routine started every few frames (a
        // laid step) allocates nothing once warm.
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ~Routine() { Reset(); }

    bool done() const { return !h_ || h_.done(); }
    Handle handle() const { return h_; }
    /// Hands the coroutine frame over to the caller (the scheduler).
    Handle Release() { return std::exchange(h_, {}); }

  private:
    void Reset() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_;
};

/// Current clocks, read by the awaitables when a wait begins (set by the frame loop).
struct RoutineClock {
    static double ScaledTime();
    static double UnscaledTime();
    static int64_t Frame();
};

struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = {WaitKind::ScaledSeconds, seconds, RoutineClock::ScaledTime(),
                            RoutineClock::Frame()};
    }
    void await_resume() const noexcept {}
};

struct WaitSecondsUnscaled {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = {WaitKind::UnscaledSeconds, seconds, RoutineClock::UnscaledTime(),
                            RoutineClock::Frame()};
    }
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = {WaitKind::Frame, 0, 0, RoutineClock::Frame()};
    }
    void await_resume() const noexcept {}
};

}  // namespace plovane
