// Sequences on a small scene: placement of entries in time, start values read when reached,
// loops, and ending a sequence through a nested tween's target.
#include "TweenTestSupport.h"

#include <string>
#include <vector>

namespace shoreline {
namespace {

using SequenceTest = TweenFixture;

// Builds sequences from tweens, gaps and callbacks, advances them with Seconds, and compares
// transforms and logs with the expected timeline. Append places an entry after what is already
// there, Join starts it together with the previous one, and Insert takes an absolute time. Sample
// times mostly fall inside an entry or a little past its end, so frame rounding doesn't decide the
// result. The later tests end a sequence early, lose a target midway, or nest one sequence in
// another.
TEST_F(SequenceTest, AppendJoinIntervalAndCallbackPlayInOrderAndOnTime) {
    Transform& a = Make("a");
    Transform& b = Make("b");
    std::vector<std::string> log;
    Sequence seq = Tweens::Sequence()
                       .Append(Tweens::MoveX(a, 1.f, 0.5f).SetEase(Ease::Linear))
                       .Join(Tweens::Scale(b, 2.f, 0.5f).SetEase(Ease::Linear))
                       .AppendInterval(0.25f)
                       .AppendCallback([&] { log.push_back("callback"); })
                       .Append(Tweens::MoveY(a, 1.f, 0.5f).SetEase(Ease::Linear))
                       .OnComplete([&] { log.push_back("complete"); });
    // MoveX and the joined Scale share 0 to 0.5 s, the interval runs to 0.75 s, where the callback
    // sits without taking time, and MoveY ends at 1.25 s. Adding up the joined tween as well would
    // give 1.75.
    EXPECT_FLOAT_EQ(seq.Duration(), 1.25f);

    Seconds(0.25f);
    EXPECT_NEAR(a.position().x, 0.5f, 1e-3f);
    EXPECT_NEAR(b.localScale.x, 1.5f, 1e-3f) << "joined: runs alongside the first";
    EXPECT_EQ(a.position().y, 0.f);
    Seconds(0.4f); // 0.65 s: in the interval
    EXPECT_EQ(a.position().x, 1.f);
    EXPECT_EQ(b.localScale, glm::vec3(2.f));
    EXPECT_TRUE(log.empty());
    Seconds(0.2f); // 0.85 s
    EXPECT_EQ(log, std::vector<std::string>{"callback"});
    // MoveY began at 0.75 s, so 0.1 s of its 0.5 s has passed.
    EXPECT_NEAR(a.position().y, 0.2f, 1e-3f);
    Seconds(0.45f);
    EXPECT_EQ(a.position(), glm::vec3(1.f, 1.f, 0.f));
    EXPECT_EQ(log, (std::vector<std::string>{"callback", "complete"}));
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(SequenceTest, EachTweenReadsItsStartValueWhenTheSequenceReachesIt) {
    // A pop-in: 0 -> 1.2 -> 0.8 -> 1, each step starting where the last one ended.
    Transform& holder = Make("holder");
    holder.localScale = glm::vec3(0.f);
    Tweens::Sequence()
        .Append(Tweens::Scale(holder, 1.2f, 0.1f).SetEase(Ease::InOutSine))
        .Append(Tweens::Scale(holder, 0.8f, 0.1f).SetEase(Ease::InOutSine))
        .Append(Tweens::Scale(holder, 1.f, 0.05f).SetEase(Ease::InOutSine));
    // 0.05 s into the second tween, where InOutSine is at 0.5, so 1.2 + (0.8 - 1.2) * 0.5 = 1. A
    // start value read at creation, when the scale was 0, would give 0.4 instead.
    Seconds(0.15f);
    EXPECT_NEAR(holder.localScale.x, 1.f, 1e-3f) << "halfway from 1.2 down to 0.8";
    Seconds(0.1f);
    // The entries add up to exactly 0.25 s, so one spare frame keeps rounding in the summed frame
    // times from leaving the last tween short.
    Frames(1);
    EXPECT_EQ(holder.localScale, glm::vec3(1.f));
}

TEST_F(SequenceTest, InsertPlacesAtAnAbsoluteTime) {
    Transform& a = Make("a");
    std::vector<float> at;
    // The callback is added last but lies earlier, so the times given decide the order, not the
    // order of the calls.
    Tweens::Sequence()
        .Insert(0.5f, Tweens::MoveX(a, 1.f, 0.25f).SetEase(Ease::Linear))
        .InsertCallback(0.25f, [&] { at.push_back(Time::time()); });
    Seconds(0.45f);
    EXPECT_EQ(a.position().x, 0.f);
    ASSERT_EQ(at.size(), 1u);
    // A callback fires in the frame that reaches its time, which can be up to a frame late.
    EXPECT_NEAR(at[0], 0.25f, kFrame);
    Seconds(0.35f);
    EXPECT_EQ(a.position().x, 1.f);
}

TEST_F(SequenceTest, LoopsRewindOrPlayBackwards) {
    for (LoopType type : {LoopType::Restart, LoopType::Yoyo}) {
        SCOPED_TRACE(type == LoopType::Yoyo ? "yoyo" : "restart");
        Transform& a = Make("a");
        int callbacks = 0, steps = 0;
        Tweens::Sequence()
            .AppendCallback([&] { ++callbacks; })
            .Append(Tweens::MoveX(a, 1.f, 0.5f).SetEase(Ease::Linear))
            .SetLoops(2, type)
            .OnStepComplete([&] { ++steps; });
        // Halfway through the second 0.5 s pass, x is 0.5 for both types: Restart is going from 0
        // to 1 again, Yoyo from 1 back to 0. Only the end at 1 s tells them apart.
        Seconds(0.75f);
        EXPECT_NEAR(a.position().x, 0.5f, 1e-3f);
        Seconds(0.3f);
        EXPECT_EQ(steps, 2);
        EXPECT_EQ(a.position().x, type == LoopType::Yoyo ? 0.f : 1.f);
        // A callback at the start runs on every forward pass only.
        EXPECT_EQ(callbacks, type == LoopType::Yoyo ? 1 : 2);
    }
}

TEST_F(SequenceTest, KillingTheTargetOfANestedTweenEndsTheWholeSequence) {
    Transform& holder = Make("holder");
    Transform& other = Make("other");
    int completed = 0;
    Tween nested = Tweens::Scale(holder, 2.f, 0.2f);
    Sequence seq = Tweens::Sequence().Append(Tweens::MoveX(other, 1.f, 0.2f)).Append(nested).OnComplete([&] {
        ++completed;
    });
    Seconds(0.1f);
    EXPECT_TRUE(Tweens::IsTweening(holder)) << "a tween waiting its turn in a sequence counts";
    // The count is 1 because the sequence ends as a unit; its nested tween isn't counted
    // separately.
    EXPECT_EQ(Tweens::Kill(holder), 1);
    EXPECT_FALSE(seq.IsActive());
    EXPECT_FALSE(nested.IsActive());
    const float x = other.position().x;
    Seconds(0.5f);
    EXPECT_EQ(other.position().x, x);
    // The scale was due at 0.2 s and the kill came at 0.1 s, so it never left 1.
    EXPECT_EQ(holder.localScale, glm::vec3(1.f));
    EXPECT_EQ(completed, 0);
}

TEST_F(SequenceTest, KillWithCompleteLandsEveryTweenOnItsEnd) {
    Transform& a = Make("a");
    int completed = 0;
    Sequence seq = Tweens::Sequence()
                       .Append(Tweens::MoveX(a, 1.f, 0.2f))
                       .Append(Tweens::MoveX(a, 3.f, 0.2f))
                       .Join(Tweens::Scale(a, 0.5f, 0.4f))
                       .SetId("Pop")
                       .OnComplete([&] { ++completed; });
    Seconds(0.1f);
    EXPECT_TRUE(Tweens::IsTweening("Pop"));
    // At 0.1 s only the first move has started. Completing must also play the entries not yet
    // reached, in timeline order: if the first move were applied last, x would end at 1 instead of
    // 3.
    seq.Kill(true);
    EXPECT_EQ(a.position().x, 3.f);
    EXPECT_EQ(a.localScale, glm::vec3(0.5f));
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(Tweens::IsTweening("Pop"));
}

TEST_F(SequenceTest, ANestedTweenWhoseTargetIsDestroyedIsSkipped) {
    Transform& doomed = Make("doomed");
    Transform& keeper = Make("keeper");
    std::vector<std::string> log;
    Tweens::Sequence()
        .Append(Tweens::MoveX(doomed, 1.f, 0.2f))
        .Join(Tweens::MoveX(keeper, 1.f, 0.2f))
        .AppendCallback([&] { log.push_back("callback"); })
        .OnComplete([&] { log.push_back("complete"); });
    Seconds(0.1f);
    // Unlike Tweens::Kill on a target, destroying it drops just that tween: the joined one still
    // finishes, and the callback at 0.2 s and the completion still run.
    Destroy(doomed.gameObject());
    Seconds(0.2f);
    EXPECT_EQ(keeper.position().x, 1.f);
    EXPECT_EQ(log, (std::vector<std::string>{"callback", "complete"}));
}

TEST_F(SequenceTest, SequencesNestAndRunOnRealtime) {
    Transform& a = Make("a");
    Sequence inner = Tweens::Sequence()
                         .Append(Tweens::MoveX(a, 1.f, 0.2f).SetEase(Ease::Linear))
                         .Append(Tweens::MoveX(a, 2.f, 0.2f).SetEase(Ease::Linear));
    // The inner sequence occupies 0.1 to 0.5 s, with x at 1 after 0.3 s. SetUpdate(true) is set on
    // the outer one alone and must carry the inner along, since game time stands still at scale 0.
    Sequence outer = Tweens::Sequence().AppendInterval(0.1f).Append(inner).SetUpdate(true);
    Time::timeScale = 0.f;
    Seconds(0.3f);
    EXPECT_NEAR(a.position().x, 1.f, 1e-3f);
    Seconds(0.25f);
    EXPECT_EQ(a.position().x, 2.f);
    EXPECT_FALSE(outer.IsActive());
    EXPECT_FALSE(inner.IsActive());
}

} // namespace
} // namespace shoreline
