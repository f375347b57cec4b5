// The members of a pool of scene objects and which of them are free, a member being free exactly when it
// is not active in the hierarchy. The engine keeps the free marks as members go live or not, so finding
// a free member is a scan of bits instead of a walk up every member's parents.
#pragma once

#include "platform/object/Object.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace shoreline {

class GameObject;

class PoolMembers {
public:
    static constexpr size_t kNone = static_cast<size_t>(-1);

    PoolMembers() = default;
    ~PoolMembers();
    PoolMembers(const PoolMembers&) = delete;
    PoolMembers& operator=(const PoolMembers&) = delete;

    // Adds an object (in no other pool) and returns its index, the order of FirstFree.
    size_t Add(GameObject& member);
    // The lowest index whose object is free, or kNone. Marks missed while a batch was open are put
    // right by a full check before it gives up.
    size_t FirstFree();
    GameObject* At(size_t index) const;
    size_t size() const { return m_members.size(); }
    void Clear();

    // The engine's hooks.
    void SetFree(size_t index, bool free);
    void Forget(size_t index);
    void Rehandle(size_t index, Handle handle) {
        if (index < m_members.size()) m_members[index] = handle;
    }

private:
    bool Check(size_t index);

    std::vector<Handle> m_members;
    std::vector<uint64_t> m_free;
};

} // namespace shoreline
