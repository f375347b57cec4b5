// Single tweens on a small scene: ends, callbacks, delays, loops, kills, lost targets, time modes
// and the shapes of the other kinds (punch, jump, path, turn, float and UI fields).
#include "TweenTestSupport.h"

#include "platform/data/FieldRegistry.h"

#include <glm/gtc/quaternion.hpp>

#include <vector>

namespace shoreline {
namespace {

// Stand-ins for the UI components: the tweens only need their public fields.
class FakeImage : public Component {
    SHORELINE_COMPONENT_TYPE(FakeImage)
public:
    // Opaque white, so a fade that touched more than the alpha would show in the other channels.
    glm::vec4 color{1.f};
    float fillAmount = 0.f;
};
class FakeCanvasGroup : public Component {
    SHORELINE_COMPONENT_TYPE(FakeCanvasGroup)
public:
    // Here the fade drives a field of its own, while on the image it drives the alpha of a colour.
    float alpha = 1.f;
};
// A plain number on a component, so that a float tween can be tied to the life of an object.
class Counter : public Component {
    SHORELINE_COMPONENT_TYPE(Counter)
public:
    float value = 0.f;
};

using TweenTest = TweenFixture;

TEST_F(TweenTest, MoveEasesToItsEndExactlyAndCompletesOnce) {
    Transform& box = Make("box");
    int completed = 0;
    Tween tween = Tweens::Move(box, {3.f, 1.f, -2.f}, 0.5f).OnComplete([&] { ++completed; });
    EXPECT_TRUE(tween.IsPlaying());

    Seconds(0.25f);
    // Default OutQuad: three quarters of the way at half time.
    ExpectNear(box.position(), glm::vec3(3.f, 1.f, -2.f) * 0.75f);
    EXPECT_EQ(completed, 0);

    // This completes the half second, but the summed frame times may fall a hair short of the
    // duration, so one more frame makes sure the tween finishes. Other tests add a frame for the
    // same reason.
    Seconds(0.25f);
    Frames(1);
    // Compared exactly, since the last step must write the target itself and not an eased value
    // close to it.
    EXPECT_EQ(box.position(), glm::vec3(3.f, 1.f, -2.f));
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(tween.IsActive());
    // Another half second would expose a second completion or a late write.
    Frames(30);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(box.position(), glm::vec3(3.f, 1.f, -2.f));
}

TEST_F(TweenTest, StaleHandleIsHarmless) {
    Transform& box = Make("box");
    Tween first = Tweens::MoveX(box, 1.f, 0.1f);
    // Twice the duration, so the first tween is certainly over and x rests at 1.
    Seconds(0.2f);
    ASSERT_FALSE(first.IsActive());
    // The slot is reused by the next tween; the old handle must not reach it.
    Tween second = Tweens::MoveX(box, 5.f, 1.f).SetEase(Ease::Linear);
    first.Kill();
    // Had one of these calls reached the second tween, it would be delayed, paused or eased
    // differently, and x would not be halfway from 1 to 5 after half a second.
    first.SetEase(Ease::OutBounce).SetDelay(3.f).Pause();
    EXPECT_TRUE(second.IsPlaying());
    Seconds(0.5f);
    EXPECT_NEAR(box.position().x, 3.f, 1e-3f);
    Tween().Kill(true); // an empty handle does nothing either
}

TEST_F(TweenTest, DelayWaitsAndReadsTheStartValueWhenItEnds) {
    Transform& box = Make("box");
    int completed = 0;
    Tweens::MoveX(box, 10.f, 1.f).SetDelay(0.5f).SetEase(Ease::Linear).OnComplete([&] { ++completed; });
    Seconds(0.4f);
    EXPECT_EQ(box.position().x, 0.f);
    box.localPosition.x = 4.f; // moved by something else during the delay
    // One second has passed in all. The move runs from 4 to 10, so its middle is 7; a start value
    // read at creation would give 5.
    Seconds(0.6f);             // 0.5 s into the move
    EXPECT_NEAR(box.position().x, 7.f, 1e-3f);
    Seconds(0.5f);
    Frames(1);
    EXPECT_EQ(box.position().x, 10.f);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, LoopsRestartOrGoThereAndBack) {
    struct Case {
        LoopType type;
        // At 1.25 s the second loop is a quarter done: a restart is at 2.5 again, while a yoyo has
        // come back from 10 to 7.5.
        float xAt1_25s;
        float xAtEnd;
    };
    for (const Case c : {Case{LoopType::Restart, 2.5f, 10.f}, Case{LoopType::Yoyo, 7.5f, 10.f}}) {
        SCOPED_TRACE(c.type == LoopType::Yoyo ? "yoyo" : "restart");
        // Each case gets its own box, so the second one starts from 0 and not from the 10 the
        // first one reached.
        Transform& box = Make("box");
        int steps = 0, completed = 0;
        Tweens::MoveX(box, 10.f, 1.f)
            .SetEase(Ease::Linear)
            .SetLoops(3, c.type)
            .OnStepComplete([&] { ++steps; })
            .OnComplete([&] { ++completed; });
        Seconds(1.25f);
        EXPECT_NEAR(box.position().x, c.xAt1_25s, 1e-3f);
        EXPECT_EQ(steps, 1);
        // Together with the 1.25 s above this makes 3 s, the length of all three loops.
        Seconds(1.75f);
        Frames(1);
        EXPECT_EQ(box.position().x, c.xAtEnd); // odd loop count: yoyo ends at the far end too
        EXPECT_EQ(steps, 3);
        EXPECT_EQ(completed, 1);
    }
}

TEST_F(TweenTest, YoyoWithEvenLoopsEndsExactlyWhereItStarted) {
    Transform& box = Make("box", {1.f, 2.f, 3.f});
    // OutBack overshoots its target on the way, which must affect neither the turning point nor
    // the final value.
    Tween tween = Tweens::Move(box, {5.f, 5.f, 5.f}, 0.3f).SetEase(Ease::OutBack).SetLoops(2, LoopType::Yoyo);
    // The first loop ends here, at the far end.
    Seconds(0.3f);
    ExpectNear(box.position(), {5.f, 5.f, 5.f});
    Seconds(0.3f);
    Frames(1);
    EXPECT_FALSE(tween.IsActive());
    // The way back must restore the start value exactly, not just approach it.
    EXPECT_EQ(box.position(), glm::vec3(1.f, 2.f, 3.f));
}

TEST_F(TweenTest, EndlessLoopsKeepRunning) {
    Transform& box = Make("box");
    Tween tween = Tweens::MoveY(box, 1.f, 0.2f).SetLoops(-1, LoopType::Yoyo);
    Seconds(10.f);
    EXPECT_TRUE(tween.IsActive());
    // Duration() counts the loops and is infinite when they are endless; passing false gives the
    // length of a single loop.
    EXPECT_TRUE(std::isinf(tween.Duration()));
    EXPECT_FLOAT_EQ(tween.Duration(false), 0.2f);
}

TEST_F(TweenTest, KillByIdOrTargetWithAndWithoutCompleting) {
    struct Case {
        const char* name;
        bool byId;
        // Read when byId is false; with both flags false the case kills by transform.
        bool byGameObject;
        bool complete;
    };
    const Case cases[] = {
        {"id", true, false, false},
        {"id, complete", true, false, true},
        {"transform", false, false, false},
        {"transform, complete", false, false, true},
        {"game object, complete", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Transform& box = Make("box");
        Transform& other = Make("other");
        int completed = 0, otherCompleted = 0;
        Tweens::MoveX(box, 10.f, 1.f).SetEase(Ease::Linear).SetId("Hop").OnComplete([&] { ++completed; });
        // The delay outlasts the 0.25 s before the kill, so this tween is caught while still
        // waiting.
        Tweens::Scale(box, 3.f, 1.f).SetDelay(0.5f).SetId("Hop"); // not started yet: completes all the same
        // It shares neither id nor target with the others, so no kill in the loop may reach it.
        Tween survivor = Tweens::MoveX(other, 10.f, 1.f).SetId("Other").OnComplete([&] { ++otherCompleted; });
        Seconds(0.25f);
        ASSERT_TRUE(Tweens::IsTweening("Hop"));
        ASSERT_TRUE(Tweens::IsTweening(box));

        // The same two tweens are reached through three overloads: by id, by game object and by
        // transform.
        int killed = c.byId           ? Tweens::Kill("Hop", c.complete)
                     : c.byGameObject ? Tweens::Kill(box.gameObject(), c.complete)
                                      : Tweens::Kill(Ref<Transform>(box), c.complete);
        // The move and the waiting scale both count, although the scale has not changed anything
        // yet.
        EXPECT_EQ(killed, 2);
        EXPECT_FALSE(Tweens::IsTweening("Hop"));
        EXPECT_FALSE(Tweens::IsTweening(box));
        // Completing jumps to the end values at once, without a frame in between, and that
        // includes the scale that was still in its delay.
        if (c.complete) {
            EXPECT_EQ(box.position().x, 10.f);
            EXPECT_EQ(box.localScale, glm::vec3(3.f));
            EXPECT_EQ(completed, 1);
        } else {
            // A plain kill leaves the target where it was: a quarter of 10 after 0.25 s, with the
            // scale untouched because its delay was still running.
            EXPECT_NEAR(box.position().x, 2.5f, 1e-3f);
            EXPECT_EQ(box.localScale, glm::vec3(1.f));
            EXPECT_EQ(completed, 0);
        }
        const float x = box.position().x;
        // The killed move would have finished within this second, so any leftover motion or
        // callback would show. The survivor reaches its 1 s here as well.
        Seconds(1.f);
        EXPECT_EQ(box.position().x, x) << "a killed tween never moves its target again";
        EXPECT_EQ(completed, c.complete ? 1 : 0);
        EXPECT_FALSE(survivor.IsActive());
        EXPECT_EQ(otherCompleted, 1) << "other tweens are untouched";
        // The next case creates objects with the same names. Destruction takes effect at the end
        // of a frame, so one frame is run before the loop goes on.
        Destroy(box.gameObject());
        Destroy(other.gameObject());
        Frames(1);
    }
    // An id that no tween carries is not an error; the count is simply zero.
    EXPECT_EQ(Tweens::Kill("NeverUsed"), 0);
}

TEST_F(TweenTest, CompleteByIdFiresOnCompleteThatMayStartTheNextTween) {
    Transform& coin = Make("coin");
    int landed = 0;
    // The hop of a coin: up, and on completion down; completing the first must chain properly.
    Tweens::MoveY(coin, 4.f, 0.1f).SetId("Up").OnComplete([&] {
        // By the time the callback runs, the finished tween can no longer be found by its id, so a
        // chained tween could take the same one.
        EXPECT_FALSE(Tweens::IsTweening("Up"));
        Tweens::MoveY(coin, 0.5f, 0.1f).SetId("Down").OnComplete([&] { ++landed; });
    });
    // The count is 1 although the callback starts another tween: the new one is neither completed
    // nor counted. All of this happens inside the call, before a frame is run, so the next two
    // checks see the coin at 4 and "Down" already active.
    EXPECT_EQ(Tweens::Complete("Up"), 1);
    EXPECT_EQ(coin.position().y, 4.f);
    EXPECT_TRUE(Tweens::IsTweening("Down"));
    Seconds(0.2f);
    EXPECT_EQ(coin.position().y, 0.5f);
    EXPECT_EQ(landed, 1);
}

TEST_F(TweenTest, DestroyedTargetEndsQuietly) {
    Transform& box = Make("box");
    Transform& bystander = Make("bystander");
    GameObject& holder = engine.CreateGameObject("holder");
    Counter& counter = holder.AddComponent<Counter>();
    int callbacks = 0, setterCalls = 0, updates = 0;
    Tween move =
        Tweens::Move(box, {5.f, 0.f, 0.f}, 1.f).OnComplete([&] { ++callbacks; }).OnUpdate([&] { ++updates; });
    // The getter and setter refer to the counter directly, so the tween must stop once the
    // component is gone. The last argument, &counter, is what ties the two together; without it
    // the setter would write to a destroyed object.
    Tween value = Tweens::Float([&] { return counter.value; },
                                [&](float v) {
                                    ++setterCalls;
                                    counter.value = v;
                                },
                                1.f, 1.f, &counter)
                      .OnComplete([&] { ++callbacks; });
    Tweens::MoveX(bystander, 2.f, 1.f);
    Seconds(0.3f);
    Destroy(box.gameObject());
    Destroy(holder);
    Frames(1); // destroys happen at the end of the frame
    // Taken after the frame that carries out the destruction, because the tweens may still have
    // been stepped earlier in that same frame.
    const int callsBefore = setterCalls, updatesBefore = updates;
    Seconds(1.f);
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(value.IsActive());
    EXPECT_EQ(callbacks, 0);
    EXPECT_EQ(setterCalls, callsBefore);
    EXPECT_EQ(updates, updatesBefore);
    EXPECT_EQ(bystander.position().x, 2.f) << "the engine and the other tweens keep running";
    // The bystander's tween of 1 s has run out by now too, so nothing may be left over from the
    // two lost targets.
    EXPECT_EQ(Tweens::ActiveCount(), 0);
    // Starting on a target that is already gone starts nothing.
    EXPECT_FALSE(Tweens::Move(Ref<Transform>(), {1.f, 0.f, 0.f}, 1.f).IsActive());
}

TEST_F(TweenTest, ScaledTimeStopsAtTimeScaleZeroAndRealtimeKeepsGoing) {
    Transform& scaled = Make("scaled");
    Transform& realtime = Make("realtime");
    Tweens::MoveX(scaled, 1.f, 0.5f);
    // SetUpdate(true) puts the tween on real time, so a time scale of zero does not hold it.
    Tween rt = Tweens::MoveX(realtime, 1.f, 0.5f).SetUpdate(true);
    Time::timeScale = 0.f;
    Seconds(0.6f);
    EXPECT_EQ(scaled.position().x, 0.f);
    EXPECT_EQ(realtime.position().x, 1.f);
    EXPECT_FALSE(rt.IsActive());
    Time::timeScale = 0.5f;
    Seconds(0.5f); // half the game time: one quarter second of the tween
    // Half the progress, which OutQuad turns into 1 - 0.5 * 0.5 = 0.75.
    EXPECT_NEAR(scaled.position().x, Evaluate(Ease::OutQuad, 0.5f), 1e-3f);
}

TEST_F(TweenTest, PauseHoldsAndPlayResumes) {
    Transform& box = Make("box");
    // Paused before the first frame, so it exists but has not moved anything.
    Tween tween = Tweens::MoveX(box, 1.f, 1.f).SetEase(Ease::Linear).Pause();
    EXPECT_TRUE(tween.IsActive());
    EXPECT_FALSE(tween.IsPlaying());
    EXPECT_TRUE(Tweens::IsTweening(box));
    // With true as the second argument, a paused tween does not count.
    EXPECT_FALSE(Tweens::IsTweening(box, true));
    Seconds(0.5f);
    EXPECT_EQ(box.position().x, 0.f);
    tween.Play();
    // The half second spent paused is not made up: the box is at 0.5 and not at the end.
    Seconds(0.5f);
    EXPECT_NEAR(box.position().x, 0.5f, 1e-3f);
}

TEST_F(TweenTest, PunchScaleSwingsAndReturnsToTheStartScale) {
    Transform& label = Make("label");
    label.localScale = glm::vec3(2.f);
    // Starting values outside the expected swing, so the first update replaces both.
    float widest = 0.f, narrowest = 10.f;
    Tweens::PunchScale(label, glm::vec3(1.f), 0.5f, 4, 0.5f).OnUpdate([&] {
        widest = std::max(widest, label.localScale.x);
        narrowest = std::min(narrowest, label.localScale.x);
    });
    Seconds(0.5f);
    Frames(1);
    EXPECT_EQ(label.localScale, glm::vec3(2.f));
    // The punch adds up to 1 to a scale of 2, and at least 0.4 of that must be seen at the frames
    // sampled.
    EXPECT_GT(widest, 2.4f);
    EXPECT_LT(narrowest, 1.95f) << "it swings back past the start";
    // If the widest scale were 2.8, for example, the narrowest would have to stay above 1.2.
    EXPECT_GT(narrowest, 2.f - (widest - 2.f)) << "elasticity 0.5 keeps the swing back smaller";
}

TEST_F(TweenTest, EndlessPunchPausedAfterEachRepeatPlaysAgainOnDemand) {
    // The coin counter's punch: built paused, played on each change, paused again after one punch.
    Transform& label = Make("label");
    const glm::vec3 rest = label.localScale;
    int punches = 0;
    // Endless loops keep the tween alive after each punch, so the same handle can be played again.
    // OnStepComplete marks the end of one punch.
    Tween punch = Tweens::PunchScale(label, 0.5f * rest, 0.15f, 2, 1.f).SetLoops(-1).Pause();
    // The handle is captured by value, while the counter, the label and its rest scale are
    // captured by reference and must outlive the tween's callbacks.
    punch.OnStepComplete([&, punch] {
        ++punches;
        // Pausing inside the callback keeps the next repeat from running on; the scale is then set
        // back, so that the label rests exactly at its start.
        punch.Pause();
        label.localScale = rest;
    });
    Seconds(0.5f);
    EXPECT_EQ(punches, 0);
    for (int round = 1; round <= 2; ++round) {
        punch.Play();
        // Three frames are 0.05 s, a third of the punch, so the scale is visibly off its rest.
        Frames(3);
        EXPECT_NE(label.localScale, rest);
        punch.Play(); // a change during a punch does not restart it
        Seconds(0.2f);
        EXPECT_EQ(punches, round);
        EXPECT_FALSE(punch.IsPlaying());
        EXPECT_EQ(label.localScale, rest);
    }
}

TEST_F(TweenTest, RotateTurnsTheShortWayAndLandsOnTheTarget) {
    Transform& car = Make("car");
    car.SetEulerAngles({0.f, 170.f, 0.f});
    Tweens::Rotate(car, glm::vec3(0.f, -170.f, 0.f), 0.5f).SetEase(Ease::Linear);
    Seconds(0.25f);
    // Halfway through the 20-degree turn faces straight back (-Z), not forward through 0.
    EXPECT_LT(car.forward().z, -0.99f);
    Seconds(0.25f);
    Frames(1);
    // A quaternion and its negative describe the same rotation, so the absolute value of the dot
    // product is compared with 1.
    EXPECT_NEAR(std::abs(glm::dot(car.rotation(), Transform::EulerToQuaternion({0.f, -170.f, 0.f}))), 1.f,
                1e-6f);

    Transform& seat = Make("seat");
    Transform& driver = Make("driver");
    // With a parent in place, the second half checks the rotation relative to it.
    driver.SetParent(&seat);
    driver.localRotation = Transform::EulerToQuaternion({0.f, 90.f, 0.f});
    // The quaternion's constructor takes w first, so this is the identity: the driver turns from
    // 90 degrees back to its seat's direction.
    Tweens::LocalRotate(driver, glm::quat(1.f, 0.f, 0.f, 0.f), 0.3f);
    Seconds(0.3f);
    Frames(1);
    EXPECT_EQ(driver.localRotation, glm::quat(1.f, 0.f, 0.f, 0.f));
}

TEST_F(TweenTest, JumpArcsOverTheLineAndLands) {
    Transform& cone = Make("cone");
    // Height 2, two jumps, 1 s in all: each jump takes half a second and covers 2 units of x, with
    // its top a quarter second in.
    Tweens::Jump(cone, {4.f, 0.f, 0.f}, 2.f, 2, 1.f).SetEase(Ease::Linear);
    Seconds(0.25f); // top of the first jump
    ExpectNear(cone.position(), {1.f, 2.f, 0.f});
    Seconds(0.25f); // between the jumps it touches the line
    ExpectNear(cone.position(), {2.f, 0.f, 0.f});
    Seconds(0.5f);
    Frames(1);
    EXPECT_EQ(cone.position(), glm::vec3(4.f, 0.f, 0.f));
}

TEST_F(TweenTest, PathMovesAtEvenSpeedFromTheCurrentPositionThroughThePoints) {
    Transform& cone = Make("cone", {0.f, 0.f, 0.f});
    // Straight up 3, then 4 across: 7 units in 70 frames, a tenth of a unit a frame.
    Tweens::Path(cone, {{0.f, 3.f, 0.f}, {4.f, 3.f, 0.f}}, 70 * kFrame).SetEase(Ease::Linear);
    // Twenty frames at a tenth of a unit make 2 units, still on the way up.
    Frames(20);
    ExpectNear(cone.position(), {0.f, 2.f, 0.f});
    // After 50 frames 5 units are done: 3 up and 2 across.
    Frames(30);
    ExpectNear(cone.position(), {2.f, 3.f, 0.f});
    Frames(21);
    EXPECT_EQ(cone.position(), glm::vec3(4.f, 3.f, 0.f));

    Transform& curved = Make("curved");
    Tweens::Path(curved, {{2.f, 2.f, 0.f}, {4.f, 0.f, 0.f}}, 0.5f, PathType::CatmullRom)
        .SetEase(Ease::Linear);
    float highest = 0.f;
    // The move takes 30 frames, so frame 15 falls on the middle point and the last ten make sure
    // the end is reached.
    for (int i = 0; i < 40; ++i) {
        Frames(1);
        highest = std::max(highest, curved.position().y);
    }
    // Symmetric about the middle point, so the curve peaks right at it.
    EXPECT_NEAR(highest, 2.f, 0.02f);
    // The curve may not bulge above its middle point; the small allowance is for rounding.
    EXPECT_LE(highest, 2.f + 1e-4f);
    EXPECT_EQ(curved.position(), glm::vec3(4.f, 0.f, 0.f));
}

TEST_F(TweenTest, RelativeTargetsAreOffsetsFromTheStart) {
    Transform& box = Make("box", {1.f, 1.f, 1.f});
    // The vector is added to the position at the start, giving (1, 3, 1); as an absolute target it
    // would have been (0, 2, 0). The scale works the same way, from 1 to 1.5.
    Tweens::Move(box, {0.f, 2.f, 0.f}, 0.2f).SetRelative();
    Tweens::Scale(box, 0.5f, 0.2f).SetRelative();
    Seconds(0.3f);
    EXPECT_EQ(box.position(), glm::vec3(1.f, 3.f, 1.f));
    EXPECT_EQ(box.localScale, glm::vec3(1.5f));
}

TEST_F(TweenTest, FloatsFillsAndFadesReachTheirTargets) {
    GameObject& ui = engine.CreateGameObject("ui");
    FakeImage& image = ui.AddComponent<FakeImage>();
    FakeCanvasGroup& group = ui.AddComponent<FakeCanvasGroup>();
    Counter& counter = ui.AddComponent<Counter>();
    counter.value = 2.f;
    std::vector<float> seen;
    Tweens::Fill(Ref<FakeImage>(image), 1.f, 1.f).SetEase(Ease::Linear).SetId("RadialFill");
    Tweens::Fade(Ref<FakeImage>(image), 0.f, 0.5f);
    Tweens::Fade(Ref<FakeCanvasGroup>(group), 0.25f, 0.5f);
    Tweens::Float([&] { return counter.value; }, [&](float v) { counter.value = v; }, 5.f, 0.5f, &counter)
        .SetEase(Ease::Linear);
    // This one has no target at all; the values go nowhere but to the callback.
    Tweens::To(10.f, 20.f, 0.5f, [&](float v) { seen.push_back(v); }).SetEase(Ease::Linear);
    Seconds(0.25f);
    EXPECT_NEAR(image.fillAmount, 0.25f, 1e-3f);
    // Halfway from the 2 it held at the start to 5.
    EXPECT_NEAR(counter.value, 3.5f, 1e-3f);
    ASSERT_FALSE(seen.empty());
    EXPECT_NEAR(seen.back(), 15.f, 1e-3f);
    Seconds(0.75f);
    Frames(1);
    EXPECT_EQ(image.fillAmount, 1.f);
    EXPECT_EQ(image.color, glm::vec4(1.f, 1.f, 1.f, 0.f));
    EXPECT_EQ(group.alpha, 0.25f);
    EXPECT_EQ(counter.value, 5.f);
    EXPECT_EQ(seen.back(), 20.f);
    // Fields of one component are all "tweens on that component".
    Tweens::Fill(Ref<FakeImage>(image), 0.f, 1.f);
    // The earlier fill and fade on this image have finished, so the new fill is the one tween
    // found.
    EXPECT_EQ(Tweens::Kill(image), 1);
}

TEST_F(TweenTest, LoadingASceneEndsTweensTiedToTheOldOne) {
    // The loader adds nothing, so the new scene stays empty and no scene data is needed.
    engine.sceneLoader = [](Engine&, int, Scene&) {};
    Transform& kept = Make("kept");
    DontDestroyOnLoad(kept.gameObject());
    Transform& box = Make("box");
    int values = 0;
    // It has no target whose destruction could stop it, so its end must come from the scene change
    // itself. The same goes for the sequence below.
    Tween free = Tweens::To(0.f, 1.f, 5.f, [&](float) { ++values; });
    Tween sequence = Tweens::Sequence().AppendInterval(5.f);
    // Each tween here lasts 5 s and the test runs for a few frames, so an inactive one was ended
    // by the load and not by its duration.
    Tween onBox = Tweens::MoveX(box, 3.f, 5.f);
    Tween onKept = Tweens::MoveX(kept, 3.f, 5.f);
    Frames(1);
    SceneManager::LoadScene(1);
    Frames(1);
    // The count is taken after the frame that follows the load request; from then on the callback
    // must stay silent.
    const int valuesAtUnload = values;
    Frames(5);
    EXPECT_FALSE(free.IsActive());
    EXPECT_FALSE(sequence.IsActive());
    EXPECT_FALSE(onBox.IsActive());
    EXPECT_EQ(values, valuesAtUnload);
    EXPECT_TRUE(onKept.IsActive()) << "tweens on objects kept across loads go on";
}

} // namespace
} // namespace shoreline
