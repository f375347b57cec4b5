// Free marks of pooled objects, one bit per member.
#include "platform/object/PoolMembers.h"

#include "platform/object/GameObject.h"

#include <bit>

namespace shoreline {

// Tracks which pooled objects can be reused, with a handle and one bit per member. The bit is only
// a hint: FirstFree scans for set bits, and Check compares each with the object's real state and
// corrects it. Object and pool refer to each other, so whichever goes first cuts the link, through
// Clear or Forget.
PoolMembers::~PoolMembers() { Clear(); }

void PoolMembers::Clear() {
    for (size_t i = 0; i < m_members.size(); ++i)
        if (GameObject* o = At(i); o && o->m_pool == this) o->m_pool = nullptr;
    m_members.clear();
    m_free.clear();
}

size_t PoolMembers::Add(GameObject& member) {
    const size_t index = m_members.size();
    if (member.m_pool && member.m_pool != this) member.m_pool->Forget(member.m_poolIndex);
    member.m_pool = this;
    member.m_poolIndex = index;
    m_members.push_back(member.handle());
    // One word covers 64 members: the 65th finds 1 * 64 < 65 and adds a second word.
    if (m_free.size() * 64 < m_members.size()) m_free.push_back(0);
    SetFree(index, !member.activeInHierarchy() && !member.IsDestroyed());
    return index;
}

GameObject* PoolMembers::At(size_t index) const {
    return index < m_members.size() ? static_cast<GameObject*>(ObjectSlots::Resolve(m_members[index]))
                                    : nullptr;
}

void PoolMembers::SetFree(size_t index, bool free) {
    if (index >= m_members.size()) return;
    const uint64_t bit = uint64_t{1} << (index % 64);
    if (free)
        m_free[index / 64] |= bit;
    else
        m_free[index / 64] &= ~bit;
}

void PoolMembers::Forget(size_t index) {
    if (index >= m_members.size()) return;
    SetFree(index, false);
    // The entry is emptied, not erased, so the indexes of later members stay right.
    m_members[index] = {};
}

bool PoolMembers::Check(size_t index) {
    GameObject* o = At(index);
    const bool free = o && !o->IsDestroyed() && !o->activeInHierarchy();
    SetFree(index, free);
    return free;
}

size_t PoolMembers::FirstFree() {
    for (size_t w = 0; w < m_free.size(); ++w) {
        // Check clears a mark that proves wrong, so each pass either returns or removes a bit, and
        // the loop ends.
        while (m_free[w] != 0) {
            const size_t index = w * 64 + static_cast<size_t>(std::countr_zero(m_free[w]));
            if (Check(index)) return index;
        }
    }
    // Nothing marked: look at every member once, in case a change went unnoticed.
    for (size_t i = 0; i < m_members.size(); ++i)
        if (Check(i)) return i;
    return kNone;
}

} // namespace shoreline
