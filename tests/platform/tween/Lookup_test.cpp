// Finding running tweens by id and by target through their lists: ids changed or reused, slots and
// object handles reused, the order in which completions fire, and kills started from a completion.
#include "TweenTestSupport.h"

#include <string>
#include <vector>

namespace shoreline {
namespace {

class TweenLookupTest : public TweenFixture {};

TEST_F(TweenLookupTest, AnIdNamesOnlyTheTweensThatHoldItNow) {
    Transform& box = Make("box");
    Tween hop = Tweens::MoveX(box, 5.f, 1.f).SetId("Hop");
    hop.SetId("Skip");
    EXPECT_FALSE(Tweens::IsTweening("Hop")) << "renamed: the old id lets go";
    EXPECT_TRUE(Tweens::IsTweening("Skip"));

    // A finished tween's slot goes to the next tween; that one has no id and must not answer to any.
    Tween quick = Tweens::MoveY(box, 1.f, 0.05f).SetId("Quick");
    Seconds(0.1f);
    ASSERT_FALSE(quick.IsActive());
    Tween reuse = Tweens::MoveZ(box, 1.f, 1.f);
    EXPECT_FALSE(Tweens::IsTweening("Quick"));
    EXPECT_EQ(Tweens::Kill("Quick"), 0);
    EXPECT_TRUE(reuse.IsActive());

    // A stale handle is refused: renaming through it does not reach the tween now in its slot.
    quick.SetId("Stolen");
    EXPECT_FALSE(Tweens::IsTweening("Stolen"));
    EXPECT_EQ(Tweens::Kill("Skip"), 1);
    EXPECT_TRUE(reuse.IsActive());
}

TEST_F(TweenLookupTest, AnObjectInTheHandleSlotOfADestroyedOneIsNotTakenForIt) {
    Transform& old = Make("old");
    Tweens::MoveX(old, 5.f, 1.f);
    Destroy(old.gameObject());
    Frames(1); // the destroyed object's slot is free for the next object
    Transform& fresh = Make("fresh");
    EXPECT_FALSE(Tweens::IsTweening(fresh));
    Tween mine = Tweens::MoveX(fresh, 2.f, 1.f);
    EXPECT_TRUE(Tweens::IsTweening(fresh));
    EXPECT_TRUE(Tweens::IsTweening(fresh.gameObject())) << "a game object stands for its transform";
    EXPECT_EQ(Tweens::Kill(fresh.gameObject()), 1);
    EXPECT_FALSE(mine.IsActive());
}

TEST_F(TweenLookupTest, CompletionsFireInTheOrderTheTweensStarted) {
    Transform& a = Make("a");
    Transform& b = Make("b");
    std::vector<std::string> order;
    // Slots freed and reused in between, and one id given after the others, so neither the slot
    // order nor the order ids were set is the start order.
    Tween filler = Tweens::MoveX(a, 1.f, 0.02f);
    Seconds(0.05f);
    ASSERT_FALSE(filler.IsActive());
    Tween first = Tweens::MoveX(a, 1.f, 1.f).OnComplete([&] { order.push_back("first"); });
    Tweens::MoveX(b, 1.f, 1.f).SetId("Hop").OnComplete([&] { order.push_back("second"); });
    Tweens::Scale(b, 2.f, 1.f).SetId("Hop").OnComplete([&] { order.push_back("third"); });
    first.SetId("Hop");
    EXPECT_EQ(Tweens::Complete("Hop"), 3);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "third"}));
}

TEST_F(TweenLookupTest, AKillStartedFromACompletionDuringAKillIsCountedByBoth) {
    Transform& a = Make("a");
    Transform& b = Make("b");
    int otherKilled = -1;
    bool restarted = false;
    Tweens::MoveX(a, 1.f, 1.f).SetId("Hop").OnComplete([&] {
        otherKilled = Tweens::Kill("Other", true);
        // Started from inside the kill: a tween with the same id is not taken by it.
        Tweens::MoveX(a, 3.f, 1.f).SetId("Hop");
        restarted = true;
    });
    Tweens::MoveX(b, 1.f, 1.f).SetId("Other");
    Tweens::MoveY(b, 1.f, 1.f).SetId("Hop");
    EXPECT_EQ(Tweens::Kill("Hop", true), 2);
    EXPECT_EQ(otherKilled, 1);
    EXPECT_TRUE(restarted);
    EXPECT_TRUE(Tweens::IsTweening("Hop"));
    EXPECT_FALSE(Tweens::IsTweening("Other"));
    EXPECT_EQ(b.position(), glm::vec3(1.f, 1.f, 0.f));
}

} // namespace
} // namespace shoreline
