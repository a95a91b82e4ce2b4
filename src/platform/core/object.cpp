#include "platform/core/object.h"

#include <vector>

namespace plovane {

namespace {
using Slot = ObjectRegistry::Slot;

// The one registry state left process-wide (see ObjectRegistry in object.h): the slots, the free
// slots to reuse and the live count. Never destroyed, so objects freed by static destructors still
// unregister safely.
struct SlotTable {
    std::vector<Slot> slots = std::vector<Slot>(1);  // slot 0 stays empty: the null id
    std::vector<uint32_t> free;
    int live = 0;
};

SlotTable& Table() {
    static auto* table = new SlotTable();
    return *table;
}
}  // namespace

Object::Object() : id_(ObjectRegistry::Register(this)) {}
Object::~Object() {
    ObjectRegistry::Unregister(id_);
}

int ObjectRegistry::LiveCount() {
    return Table().live;
}

ObjectId ObjectRegistry::Register(Object* object) {
    SlotTable& table = Table();
    auto& slots = table.slots;
    auto& free = table.free;
    uint32_t index;
    if (!free.empty()) {
        index = free.back();
        free.pop_back();
    } else {
        index = uint32_t(slots.size());
        slots.emplace_back();
        view_ = {slots.data(), slots.size()};
    }
    slots[index].object = object;
    ++table.live;
    return {index, slots[index].generation};
}

void ObjectRegistry::Unregister(ObjectId id) {
    SlotTable& table = Table();
    auto& slots = table.slots;
    if (id.index == 0 || id.index >= slots.size()) return;
    Slot& slot = slots[id.index];
    if (slot.generation != id.generation) return;
    slot.object = nullptr;
    ++slot.generation;  // every old handle to this slot is now stale
    table.free.push_back(id.index);
    --table.live;
}

}  // namespace plovane
