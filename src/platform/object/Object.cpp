// Process-wide slot table behind every Ref.
// Generations only grow, so a handle from an earlier scene or test never resolves to a newer object.
#include "platform/object/Object.h"

namespace shoreline {

std::vector<ObjectSlots::Slot>& ObjectSlots::Table() {
    static std::vector<Slot> slots(1); // slot 0 is never used, so a zero handle is always null
    return slots;
}

std::vector<uint32_t>& ObjectSlots::FreeList() {
    static std::vector<uint32_t> freeList;
    return freeList;
}

Handle ObjectSlots::Acquire(Object* object) {
    auto& slots = Table();
    auto& freeList = FreeList();
    uint32_t index;
    if (!freeList.empty()) {
        index = freeList.back();
        freeList.pop_back();
    } else {
        index = static_cast<uint32_t>(slots.size());
        slots.emplace_back();
    }
    slots[index].object = object;
    return Handle{index, slots[index].generation};
}

Handle ObjectSlots::Renew(Handle handle) {
    auto& slots = Table();
    if (handle.index == 0 || handle.index >= slots.size()) return handle;
    Slot& s = slots[handle.index];
    if (s.generation != handle.generation) return handle;
    if (++s.generation == 0) s.generation = 1;
    return Handle{handle.index, s.generation};
}

void ObjectSlots::Release(Handle handle) {
    auto& slots = Table();
    if (handle.index == 0 || handle.index >= slots.size()) return;
    Slot& s = slots[handle.index];
    if (s.generation != handle.generation) return;
    s.object = nullptr;
    if (++s.generation == 0) s.generation = 1;
    FreeList().push_back(handle.index);
}

} // namespace shoreline
