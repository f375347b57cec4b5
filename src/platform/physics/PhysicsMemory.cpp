// Size-class free lists under Bullet's allocator. Each block carries a small header with its class, so
// the free side needs nothing but the pointer. Blocks come from operator new and never go back: the high
// water mark of a game is small (tree nodes, proxies, shapes, contact manifolds' pools) and is reached in
// the first minutes of play. Big blocks (arrays Bullet grows) bypass the lists.
#include "platform/physics/PhysicsMemory.h"

#include <LinearMath/btAlignedAllocator.h>

#include <atomic>
#include <cstdint>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define SHORELINE_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define SHORELINE_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define SHORELINE_POISON(p, n) ((void)(p), (void)(n))
#define SHORELINE_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace shoreline {

namespace {

constexpr size_t kStep = 16;
constexpr size_t kClasses = 64; // up to 1 KiB on the lists
constexpr int kBig = -1;        // straight from operator new
constexpr int kBigAligned = -2; // the same, aligned past 16 bytes; `next` holds the block's start

// Keeps the payload 16-byte aligned, as operator new's blocks are.
struct alignas(16) Header {
    Header* next; // while on a free list
    int sizeClass;
};
static_assert(sizeof(Header) == 16);

struct Lists {
    Header* free[kClasses] = {};
    std::atomic_flag busy = ATOMIC_FLAG_INIT; // Bullet runs on one thread; this only keeps it honest
    std::atomic<size_t> heapBlocks{0};
    std::atomic<size_t> freeBytes{0};
};

Lists& TheLists() {
    static Lists* lists = new Lists(); // never destroyed: blocks may be freed during static teardown
    return *lists;
}

class Hold {
public:
    explicit Hold(Lists& l) : m_lists(l) {
        while (m_lists.busy.test_and_set(std::memory_order_acquire)) {
        }
    }
    ~Hold() { m_lists.busy.clear(std::memory_order_release); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    Lists& m_lists;
};

void* Allocate(size_t size) {
    Lists& lists = TheLists();
    const size_t c = size == 0 ? 0 : (size - 1) / kStep;
    if (c >= kClasses) {
        auto* h = static_cast<Header*>(::operator new(sizeof(Header) + size));
        lists.heapBlocks.fetch_add(1, std::memory_order_relaxed);
        h->sizeClass = kBig;
        return h + 1;
    }
    const size_t bytes = (c + 1) * kStep;
    {
        Hold hold(lists);
        if (Header* h = lists.free[c]) {
            lists.free[c] = h->next;
            lists.freeBytes.fetch_sub(bytes, std::memory_order_relaxed);
            SHORELINE_UNPOISON(h + 1, bytes);
            return h + 1;
        }
    }
    auto* h = static_cast<Header*>(::operator new(sizeof(Header) + bytes));
    lists.heapBlocks.fetch_add(1, std::memory_order_relaxed);
    h->sizeClass = static_cast<int>(c);
    h->next = nullptr;
    return h + 1;
}

void Free(void* p) {
    if (!p) return;
    Header* h = static_cast<Header*>(p) - 1;
    if (h->sizeClass == kBig) {
        ::operator delete(h);
        return;
    }
    if (h->sizeClass == kBigAligned) {
        ::operator delete(h->next);
        return;
    }
    Lists& lists = TheLists();
    const size_t bytes = (static_cast<size_t>(h->sizeClass) + 1) * kStep;
    SHORELINE_POISON(p, bytes); // a use after free inside Bullet still shows under AddressSanitizer
    Hold hold(lists);
    h->next = lists.free[h->sizeClass];
    lists.free[h->sizeClass] = h;
    lists.freeBytes.fetch_add(bytes, std::memory_order_relaxed);
}

void* AllocateAligned(size_t size, int alignment) {
    if (alignment <= static_cast<int>(alignof(Header))) return Allocate(size);
    // Never asked for by Bullet's own types (16 bytes at most); kept correct all the same.
    const auto align = static_cast<uintptr_t>(alignment);
    auto* raw = static_cast<Header*>(::operator new(sizeof(Header) * 2 + size + align));
    TheLists().heapBlocks.fetch_add(1, std::memory_order_relaxed);
    const uintptr_t payload = (reinterpret_cast<uintptr_t>(raw + 1) + align - 1) & ~(align - 1);
    Header* h = reinterpret_cast<Header*>(payload) - 1;
    h->sizeClass = kBigAligned;
    h->next = raw;
    return reinterpret_cast<void*>(payload);
}

} // namespace

void PhysicsMemory::Install() {
    static const bool installed = [] {
        TheLists();
        btAlignedAllocSetCustom(Allocate, Free);
        btAlignedAllocSetCustomAligned(AllocateAligned, Free);
        return true;
    }();
    (void)installed;
}

size_t PhysicsMemory::heapBlocks() { return TheLists().heapBlocks.load(std::memory_order_relaxed); }

size_t PhysicsMemory::freeBytes() { return TheLists().freeBytes.load(std::memory_order_relaxed); }

} // namespace shoreline
