// Events stay consistent while handlers subscribe and unsubscribe during a raise.
#include "platform/event/Event.h"
#include "platform/object/Object.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>
#include <vector>

namespace shoreline {
namespace {

TEST(EventTest, ChangesDuringARaiseTakeEffectAfterIt) {
    Event<int> e;
    std::vector<std::string> calls;
    int a = 0, b = 0, c = 0;
    e.Add(&a, [&](int v) {
        calls.push_back("a" + std::to_string(v));
        e.Remove(&b);                                                        // removed later in the list
        e.Add(&c, [&](int w) { calls.push_back("c" + std::to_string(w)); }); // added during the raise
    });
    e.Add(&b, [&](int v) { calls.push_back("b" + std::to_string(v)); });
    e.Raise(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1"})) << "a removed listener is skipped, a new one waits";
    EXPECT_TRUE(e.HasSubscribers());
    calls.clear();
    e.Remove(&a);
    e.Raise(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"c2"}));
    e.Remove(&c);
    EXPECT_FALSE(e.HasSubscribers());
}

TEST(EventTest, AHandlerMayRemoveItselfAndRaiseAgain) {
    Event<> e;
    int count = 0;
    int owner = 0;
    e.Add(&owner, [&] {
        ++count;
        e.Remove(&owner);
        e.Raise(); // nested raise sees it already removed
    });
    e.Raise();
    e.Raise();
    EXPECT_EQ(count, 1);
}

// A scene object that listens; the event holds it by its handle.
struct Listener : Object {
    std::string name;
    std::vector<std::string>* calls = nullptr;
    void Heard(int v) { calls->push_back(name + std::to_string(v)); }
};

TEST(EventTest, AnOwnerDestroyedDuringARaiseIsNotCalled) {
    Event<int> e;
    std::vector<std::string> calls;
    auto first = std::make_unique<Listener>();
    auto second = std::make_unique<Listener>();
    first->name = "first", first->calls = &calls;
    second->name = "second", second->calls = &calls;
    Listener* doomed = second.get();
    e.Add(first.get(), [&, l = first.get()](int v) {
        l->Heard(v);
        second.reset(); // its handler is next in line and never removed itself
    });
    e.Add(doomed, [doomed](int v) { doomed->Heard(v); });
    e.Raise(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first1"}));
    EXPECT_EQ(e.SubscriberCount(), 1u) << "a destroyed owner's listener no longer counts";
    e.Raise(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"first1", "first2"}));
}

TEST(EventTest, OldIdsAndOwnersNeverRemoveNewerListeners) {
    Event<> e;
    int a = 0, b = 0;
    const ListenerId old = e.Add(&a, [&] { ++a; });
    e.Remove(old);
    e.Remove(old); // twice: still nothing else goes
    const ListenerId fresh = e.Add(&a, [&] { ++b; });
    EXPECT_NE(old, fresh);
    e.Remove(old);
    e.Raise();
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1) << "removing by an old id left the new listener in place";

    // An object owner is its handle, not its address: a later object in the same memory is someone else.
    Event<> objects;
    int heardByGone = 0, heardByNew = 0;
    alignas(Listener) unsigned char storage[sizeof(Listener)];
    auto* gone = new (storage) Listener();
    objects.Add(gone, [&] { ++heardByGone; });
    gone->~Listener(); // destroyed without removing itself
    auto* next = new (storage) Listener();
    ASSERT_EQ(static_cast<void*>(gone), static_cast<void*>(next));
    objects.Add(next, [&] { ++heardByNew; });
    objects.Raise();
    EXPECT_EQ(heardByGone, 0);
    EXPECT_EQ(heardByNew, 1);
    EXPECT_TRUE(objects.Contains(next));
    objects.Remove(next);
    EXPECT_FALSE(objects.Contains(next));
    EXPECT_FALSE(objects.HasSubscribers());
    next->~Listener();
}

} // namespace
} // namespace shoreline
