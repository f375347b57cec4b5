// Routines and delayed calls in game time: waits, nesting, time scale, and stopping with their object.
#include "platform/data/FieldRegistry.h"
#include "platform/object/Engine.h"
#include "platform/time/Routine.h"
#include "platform/time/Time.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace shoreline {
namespace {

// Runs coroutines and delayed calls through Engine::Step and checks the frame in which they
// resume. Runner's routines append an event name and Time::frameCount() to its log, so the tests
// compare whole frame numbers instead of times. Those numbers hold only because Time is shared
// state that SetUp resets before each test, and because Frames steps 0.1 s at a time. The stopping
// tests meet a routine's condition after the stop, or step well past its wait, so one still alive
// would show up in the log or the running count.
class Runner : public Component {
    SHORELINE_COMPONENT_TYPE(Runner)
public:
    std::vector<std::string> log;
    Routine Steps(float wait) {
        log.push_back("begin@" + std::to_string(Time::frameCount()));
        co_await WaitForSeconds{wait};
        log.push_back("waited@" + std::to_string(Time::frameCount()));
        co_await Child();
        log.push_back("after-child@" + std::to_string(Time::frameCount()));
    }
    Routine Child() {
        log.push_back("child@" + std::to_string(Time::frameCount()));
        co_await NextFrame{};
        log.push_back("child-done@" + std::to_string(Time::frameCount()));
    }
    Routine Realtime(float wait) {
        co_await WaitForSecondsRealtime{wait};
        log.push_back("realtime@" + std::to_string(Time::frameCount()));
    }
    // The predicate reads the flag through the pointer in later frames, so the bool must outlive
    // the routine.
    Routine Until(bool* flag) {
        co_await WaitUntil{[flag] { return *flag; }};
        log.push_back("until@" + std::to_string(Time::frameCount()));
    }
};
SHORELINE_REGISTER_COMPONENT(Runner);

class RoutineTest : public ::testing::Test {
protected:
    void SetUp() override { Time::Reset(); }
    Runner& Make() { return engine.CreateGameObject("r").AddComponent<Runner>(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.Step(0.1f);
    }
    Engine engine;
};

TEST_F(RoutineTest, RunsAtOnceToTheFirstWaitThenInGameTime) {
    Runner& r = Make();
    r.StartCoroutine(r.Steps(0.25f));
    EXPECT_EQ(r.log, (std::vector<std::string>{"begin@0"}));
    Frames(3); // 0.1, 0.2, 0.3 s
    // The wait ends in frame 3; the child starts in the same frame, finishes in the next one, and hands back
    // to its parent at once.
    EXPECT_EQ(r.log, (std::vector<std::string>{"begin@0", "waited@3", "child@3"}));
    Frames(1);
    EXPECT_EQ(r.log,
              (std::vector<std::string>{"begin@0", "waited@3", "child@3", "child-done@4", "after-child@4"}));
    // Asks the engine rather than the log: a routine that has ended must also leave the running
    // set, parent and child alike.
    EXPECT_EQ(engine.routines().RunningCount(), 0u);
}

struct ScaleCase {
    float timeScale;
    int framesUntilScaled; // -1: never within the run
    int framesUntilRealtime;
};

TEST_F(RoutineTest, TimeScaleSlowsScaledWaitsOnly) {
    // Real time gains 0.1 s a frame, so the 0.5 s realtime wait ends in frame 5 whatever the
    // scale. The delayed call gains 0.1 * timeScale: 0.05 s a frame at half speed gives frame 10,
    // and at 0 it never comes due. The 12 frames below leave room for the slowest finite case.
    for (ScaleCase c : {ScaleCase{1.f, 5, 5}, ScaleCase{0.5f, 10, 5}, ScaleCase{0.f, -1, 5}}) {
        Time::Reset();
        Engine local;
        Time::timeScale = c.timeScale;
        Runner& r = local.CreateGameObject("r").AddComponent<Runner>();
        int delayedAt = -1;
        r.Invoke(
            "Later", [&] { delayedAt = static_cast<int>(Time::frameCount()); }, 0.5f);
        r.StartCoroutine(r.Realtime(0.5f));
        for (int i = 0; i < 12; ++i)
            local.Step(0.1f);
        EXPECT_EQ(delayedAt, c.framesUntilScaled) << "time scale " << c.timeScale;
        ASSERT_FALSE(r.log.empty()) << "time scale " << c.timeScale;
        EXPECT_EQ(r.log[0], "realtime@" + std::to_string(c.framesUntilRealtime))
            << "time scale " << c.timeScale;
        // At scale 0 the call must still be pending, not dropped.
        EXPECT_EQ(r.IsInvoking("Later"), c.framesUntilScaled < 0);
    }
}

TEST_F(RoutineTest, StoppedByDeactivationAndDestroyButNotByDisabling) {
    Runner& r = Make();
    bool flag = false;
    r.StartCoroutine(r.Until(&flag));
    r.SetEnabled(false);
    flag = true;
    Frames(1);
    EXPECT_EQ(r.log.size(), 1u) << "a disabled component's routines keep going";

    flag = false;
    r.SetEnabled(true);
    r.StartCoroutine(r.Until(&flag));
    r.gameObject().SetActive(false);
    // Raised only after deactivation, so a routine that survived it would add a second log entry
    // in the next frames.
    flag = true;
    Frames(2);
    EXPECT_EQ(r.log.size(), 1u) << "deactivation stops routines";
    r.gameObject().SetActive(true);

    r.StartCoroutine(r.Steps(0.1f));
    r.InvokeRepeating(
        "Tick", [&] { r.log.push_back("tick"); }, 0.f, 0.1f);
    Destroy(r.gameObject());
    Frames(3); // must not touch the destroyed component
    // The component is gone by now, so r.log can't be read; the engine's count stands in for it.
    EXPECT_EQ(engine.routines().RunningCount(), 0u);
}

TEST_F(RoutineTest, RepeatingCallsCancelAndStopCoroutineById) {
    Runner& r = Make();
    int ticks = 0;
    r.InvokeRepeating(
        "Tick", [&] { ++ticks; }, 0.f, 0.2f);
    RoutineId id = r.StartCoroutine(r.Steps(1.f));
    Frames(5);
    EXPECT_EQ(ticks, 3); // at 0.1 (first, delay 0), 0.3, 0.5
    r.CancelInvoke("Tick");
    r.StopCoroutine(id);
    // The routine has waited 0.5 s of its 1 s. Two more seconds would finish that wait and bring
    // further ticks, so unchanged results show that both stops worked.
    Frames(20);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(r.log, (std::vector<std::string>{"begin@0"}));
    EXPECT_FALSE(r.IsInvoking("Tick"));
}

} // namespace
} // namespace shoreline
