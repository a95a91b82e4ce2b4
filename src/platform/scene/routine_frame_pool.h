// RoutineFramePool: recycled coroutine frames of the routines started under one engine, by size class
// (multiples of 64 bytes up to 4 KiB; larger frames go straight to the heap). Every pooled block is a
// plain heap block of its class's size, so a frame may be handed back to any pool, or freed, whichever
// engine is current when it ends. The engine owns one.
#pragma once

#include <cstddef>
#include <vector>

namespace plovane {

class RoutineFramePool {
  public:
    RoutineFramePool() = default;
    ~RoutineFramePool();
    RoutineFramePool(const RoutineFramePool&) = delete;
    RoutineFramePool& operator=(const RoutineFramePool&) = delete;

    /// A frame of at least `size` bytes, from `pool` when it holds one (null: the heap).
    static void* Take(RoutineFramePool* pool, std::size_t size);
    /// Hands a frame back to `pool` (null: frees it).
    static void Give(RoutineFramePool* pool, void* frame, std::size_t size) noexcept;

  private:
    static constexpr std::size_t kClassBytes = 64;
    static constexpr std::size_t kClasses = 64;

    std::vector<void*> free_[kClasses];
};

}  // namespace plovane
