// Every engine object that can be destroyed (nodes, components) lives in one registry of generational
// slots, so that a handle to it reads empty once it is gone instead of dangling.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plovane {

/// Slot index plus generation; index 0 is never used, so a default id is null.
struct ObjectId {
    uint32_t index = 0;
    uint32_t generation = 0;
    bool IsNull() const { return index == 0; }
    friend bool operator==(ObjectId a, ObjectId b) = default;
};

class Object {
  public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId id() const { return id_; }
    /// A 64-bit key unique for the life of the process (tweens and physics use it as an opaque target).
    uint64_t key() const { return (uint64_t(id_.generation) << 32) | id_.index; }

  private:
    ObjectId id_;
};

/// Main-thread registry of live objects. Its slot table (with the free slots and the live count) is
/// the one piece of engine state that stays process-wide: Resolve() runs on every handle read, and
/// a per-engine table would cost a lookup of the current engine on each one; a process-wide table also
/// keeps handles from different engines distinct. Nothing else in the engine layer is process-wide
/// but the current-engine pointer (engine.h).
class ObjectRegistry {
  public:
    /// The live object with this id, or null when it was destroyed or the id is null. Inline: it runs
    /// on every handle read, hundreds of times a frame.
    static Object* Resolve(ObjectId id) {
        if (id.index == 0 || id.index >= view_.count) return nullptr;
        const Slot& slot = view_.slots[id.index];
        return slot.generation == id.generation ? slot.object : nullptr;
    }
    static int LiveCount();

    struct Slot {
        Object* object = nullptr;
        uint32_t generation = 1;
    };

  private:
    friend class Object;
    static ObjectId Register(Object* object);
    static void Unregister(ObjectId id);

    // The slot table's storage as Resolve reads it, set again whenever the table grows (constant
    // initialised: empty until the first object registers).
    struct View {
        const Slot* slots;
        size_t count;
    };
    static inline View view_{nullptr, 0};
};

}  // namespace plovane
