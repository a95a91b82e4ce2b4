#include "platform/scene/routine.h"

#include <new>
#include <vector>

namespace plovane {

namespace {
// Frames are recycled by size class (multiples of 64 bytes up to 4 KiB); larger ones go to the heap.
constexpr std::size_t kClassBytes = 64;
constexpr std::size_t kClasses = 64;

std::vector<void*>& FreeFrames(std::size_t sizeClass) {
    // Never destroyed: frames may be freed by static destructors, and kept frames stay reachable.
    static auto* lists = new std::vector<void*>[kClasses];
    return lists[sizeClass];
}
std::size_t ClassOf(std::size_t size) {
    return (size + kClassBytes - 1) / kClassBytes;
}
}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    std::size_t c = ClassOf(size);
    if (c >= kClasses) return ::operator new(size);
    auto& free = FreeFrames(c);
    if (!free.empty()) {
        void* frame = free.back();
        free.pop_back();
        return frame;
    }
    return ::operator new(c* kClassBytes);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    std::size_t c = ClassOf(size);
    if (c >= kClasses) {
        ::operator delete(frame);
        return;
    }
    auto& free = FreeFrames(c);
    try {
        free.push_back(frame);
    } catch (...) {
        ::operator delete(frame);
    }
}

}  // namespace plovane
