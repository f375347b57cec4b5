// Bullet's own allocator, kept on free lists: its broad phase allocates a tree node or a proxy whenever a
// body is added, moved between its trees or woken, and frees it again moments later. Blocks freed here
// are handed out again instead, so a steady game allocates nothing for physics.
#pragma once

#include <cstddef>

namespace shoreline {

class PhysicsMemory {
public:
    // Routes every Bullet allocation through the free lists. Must run before Bullet allocates anything
    // (the physics world calls it before it builds its own); later calls do nothing.
    static void Install();
    // Blocks taken from the heap (operator new) so far; a block freed and reused is not counted again.
    static size_t heapBlocks();
    // Bytes held on the free lists, ready for reuse.
    static size_t freeBytes();
};

} // namespace shoreline
