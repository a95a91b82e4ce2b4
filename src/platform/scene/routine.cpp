/*
 * Routes coroutine frames through the current engine's pool: the promise's operator new calls
 * Take(), its operator delete calls Give() with the same size, and both round that size to the
 * same class.
 */
#include "platform/scene/routine.h"

#include <new>

#include "platform/scene/engine.h"
#include "platform/scene/engine_access.h"
#include "platform/scene/routine_frame_pool.h"

namespace plovane {

namespace {
RoutineFramePool* CurrentPool() {
    Engine* engine = Engine::CurrentOrNull();
    return engine ? &EngineAccess::RoutineFrames(*engine) : nullptr;
}
}  // namespace

RoutineFramePool::~RoutineFramePool() {
    for (auto& list : free_)
        for (void* frame : list) ::operator delete(frame);
}

void* RoutineFramePool::Take(RoutineFramePool* pool, std::size_t size) {
    // Rounds up: 65 to 128 bytes give class 2, while 4033 bytes or more give class 64 and bypass
    // the lists.
    const std::size_t c = (size + kClassBytes - 1) / kClassBytes;
    if (c >= kClasses) return ::operator new(size);
    if (pool && !pool->free_[c].empty()) {
        void* frame = pool->free_[c].back();
        pool->free_[c].pop_back();
        return frame;
    }
    // The full class size, since a later Take() may reuse this block for a larger frame of the
    // class.
    return ::operator new(c* kClassBytes);
}

void RoutineFramePool::Give(RoutineFramePool* pool, void* frame, std::size_t size) noexcept {
    const std::size_t c = (size + kClassBytes - 1) / kClassBytes;
    if (c >= kClasses || !pool) {
        ::operator delete(frame);
        return;
    }
    try {
        // Growing the list may throw, which must not leave a noexcept function; the frame is freed
        // instead.
        pool->free_[c].push_back(frame);
    } catch (...) {
        ::operator delete(frame);
    }
}

void* Routine::promise_type::operator new(std::size_t size) {
    return RoutineFramePool::Take(CurrentPool(), size);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    RoutineFramePool::Give(CurrentPool(), frame, size);
}

}  // namespace plovane
