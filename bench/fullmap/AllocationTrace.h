// A global operator new that counts every allocation of the program and, while tracing is on, keeps the
// call stacks of the first allocations it sees, so a frame that allocates can say where. Include it in
// exactly one file of a program: it defines the replacements.
#pragma once

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <execinfo.h>
#include <new>

namespace shoreline::bench {

inline std::atomic<long> g_allocations{0};

struct AllocationTrace {
    static constexpr int kDepth = 14;
    static constexpr int kMax = 4096;
    struct Stack {
        void* frames[kDepth];
        int depth;
    };
    inline static Stack stacks[kMax];
    inline static std::atomic<int> count{0};
    inline static std::atomic<bool> on{false};
    inline static thread_local bool inside = false;

    static void Record() {
        if (!on.load(std::memory_order_relaxed) || inside) return;
        inside = true;
        const int i = count.fetch_add(1, std::memory_order_relaxed);
        if (i < kMax) stacks[i].depth = backtrace(stacks[i].frames, kDepth);
        inside = false;
    }
    // Loads what backtrace needs before the first traced frame, so tracing itself does not allocate.
    static void Prepare() {
        void* frames[2];
        backtrace(frames, 2);
    }
    // Writes the kept stacks to `path`, one block per allocation; resolve them with addr2line or read
    // the symbol names backtrace_symbols gives.
    static void Dump(const char* path) {
        on = false;
        std::FILE* f = std::fopen(path, "w");
        if (!f) return;
        const int n = count.load() < kMax ? count.load() : kMax;
        for (int i = 0; i < n; ++i) {
            std::fprintf(f, "-- allocation %d\n", i);
            std::fflush(f);
            backtrace_symbols_fd(stacks[i].frames, stacks[i].depth, fileno(f));
        }
        std::fclose(f);
    }
};

inline void* CountedMalloc(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    AllocationTrace::Record();
    return std::malloc(size ? size : 1);
}

inline void* CountedAlignedMalloc(std::size_t size, std::size_t align) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    AllocationTrace::Record();
    if (align < sizeof(void*)) align = sizeof(void*);
    return std::aligned_alloc(align, (size + align - 1) / align * align);
}

} // namespace shoreline::bench

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    if (void* p = shoreline::bench::CountedMalloc(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return shoreline::bench::CountedMalloc(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return shoreline::bench::CountedMalloc(size);
}
void* operator new(std::size_t size, std::align_val_t align) {
    if (void* p = shoreline::bench::CountedAlignedMalloc(size, static_cast<std::size_t>(align))) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) { return operator new(size, align); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

#pragma GCC diagnostic pop
