// A void() callback kept inside its holder when it is small, as the game's are (a lambda holding a few
// references), so a tween's completion or a delayed call started in play allocates nothing; a larger one
// goes to the heap. Move-only.
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace shoreline {

class InlineCallback {
public:
    static constexpr size_t kInline = 48;

    InlineCallback() = default;
    InlineCallback(std::nullptr_t) {}
    template <class F, class D = std::decay_t<F>,
              class = std::enable_if_t<!std::is_same_v<D, InlineCallback> &&
                                       !std::is_same_v<D, std::nullptr_t> && std::is_invocable_v<D&>>>
    InlineCallback(F&& fn) {
        // An empty std::function (or null function pointer) stays an empty callback.
        if constexpr (std::is_constructible_v<bool, const D&>)
            if (!static_cast<bool>(fn)) return;
        if constexpr (sizeof(D) <= kInline && alignof(D) <= alignof(std::max_align_t) &&
                      std::is_nothrow_move_constructible_v<D>) {
            ::new (static_cast<void*>(m_storage)) D(std::forward<F>(fn));
            m_ops = &InlineOps<D>::ops;
        } else {
            ::new (static_cast<void*>(m_storage)) D*(new D(std::forward<F>(fn)));
            m_ops = &HeapOps<D>::ops;
        }
    }
    InlineCallback(InlineCallback&& other) noexcept { MoveFrom(other); }
    InlineCallback& operator=(InlineCallback&& other) noexcept {
        if (this != &other) {
            Reset();
            MoveFrom(other);
        }
        return *this;
    }
    InlineCallback& operator=(std::nullptr_t) {
        Reset();
        return *this;
    }
    InlineCallback(const InlineCallback&) = delete;
    InlineCallback& operator=(const InlineCallback&) = delete;
    ~InlineCallback() { Reset(); }

    explicit operator bool() const { return m_ops != nullptr; }
    void operator()() { m_ops->call(m_storage); }
    // Whether the callable lives inside (for tests of the no-allocation promise).
    bool IsInline() const { return m_ops && m_ops->isInline; }

private:
    struct Ops {
        void (*call)(void*);
        void (*move)(void* dst, void* src); // move-constructs into dst and ends src
        void (*destroy)(void*);
        bool isInline;
    };
    template <class D> struct InlineOps {
        static void Call(void* p) { (*static_cast<D*>(p))(); }
        static void Move(void* dst, void* src) {
            ::new (dst) D(std::move(*static_cast<D*>(src)));
            static_cast<D*>(src)->~D();
        }
        static void Destroy(void* p) { static_cast<D*>(p)->~D(); }
        static constexpr Ops ops{&Call, &Move, &Destroy, true};
    };
    template <class D> struct HeapOps {
        static void Call(void* p) { (**static_cast<D**>(p))(); }
        static void Move(void* dst, void* src) { ::new (dst) D*(*static_cast<D**>(src)); }
        static void Destroy(void* p) { delete *static_cast<D**>(p); }
        static constexpr Ops ops{&Call, &Move, &Destroy, false};
    };

    void Reset() {
        if (!m_ops) return;
        const Ops* ops = m_ops;
        m_ops = nullptr;
        ops->destroy(m_storage);
    }
    void MoveFrom(InlineCallback& other) {
        if (!other.m_ops) return;
        other.m_ops->move(m_storage, other.m_storage);
        m_ops = other.m_ops;
        other.m_ops = nullptr;
    }

    alignas(std::max_align_t) unsigned char m_storage[kInline];
    const Ops* m_ops = nullptr;
};

} // namespace shoreline
