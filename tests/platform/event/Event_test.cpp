// Events stay consistent while handlers subscribe and unsubscribe during a raise.
#include "platform/event/Event.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace shoreline
