// Three helpers run the test beach for half an hour of game time while the player stands still: lessons
// keep coming, no helper is ever stuck while work waits, and every cone stays accounted for.
#include "autoplay/RunWatcher.h"
#include "helpers/HelperScene.h"

#include <cstdio>

namespace shoreline::test {
namespace {

std::string Join(const std::vector<WatchBreak>& breaks) {
    std::string out;
    for (const WatchBreak& b : breaks)
        out += b.Line() + "\n";
    return out;
}

class HelpersIdleTest : public HelperSceneTest {};

TEST_F(HelpersIdleTest, ThreeHelpersKeepEveryLaneRunningForHalfAnHourWithThePlayerIdle) {
    Boot(11);
    // Hired before the watch starts: a hire through the debug path costs nothing, which the books would
    // take for a purchase never paid.
    Hire(3);
    RunWatcher loop;
    ASSERT_TRUE(loop.Attach(*session));
    constexpr float kMinutes = 30.f;
    // The player never walks to a counter: no coin reaches the ledger by design.
    loop.limits.progressLimit = kMinutes * 60.f + 1.f;
    const float start = Time::time();
    int lessonsAtTen = 0;
    int perLane[2] = {0, 0};
    int drivesLeft[2] = {lane1->NumberOfDrivesLeft(), lane2->NumberOfDrivesLeft()};
    // No stick, no keys: the player stands where the game put it.
    while (Time::time() < start + kMinutes * 60.f && !session->failed()) {
        session->Step(kStep);
        loop.AfterFrame();
        for (int i = 0; i < 2; ++i) {
            const int left = (i == 0 ? lane1 : lane2)->NumberOfDrivesLeft();
            if (left < drivesLeft[i]) perLane[i] += drivesLeft[i] - left;
            drivesLeft[i] = left;
        }
        if (lessonsAtTen == 0 && Time::time() >= start + 600.f) lessonsAtTen = std::max(loop.lessons, 1);
    }
    ASSERT_FALSE(session->failed()) << session->error();
    loop.CheckCones("at the end");
    loop.CheckCarriedCones();

    const float perMinute = static_cast<float>(loop.lessons) / kMinutes;
    std::printf(
        "helpers idle run: %d lessons in %.0f min (%.2f per minute), %d paid, %d stuck, %d state changes, "
        "%d carried cones checked, %d censuses; longest idle with work %.1f s, longest walk to the "
        "storage %.1f s, longest customer wait %.0f s; Lane1 %d, Lane2 %d lessons\n",
        loop.lessons, static_cast<double>(kMinutes), static_cast<double>(perMinute), loop.paid,
        loop.helpersStuck, loop.helperChanges, loop.conesSeenCarried, loop.censuses,
        static_cast<double>(loop.LongestHelperIn(HelperState::IDLE)),
        static_cast<double>(loop.LongestHelperIn(HelperState::MOVE_TO_CONE_STORAGE)),
        static_cast<double>(loop.LongestIn(CustomerStates::WAITING)), perLane[0], perLane[1]);
    EXPECT_EQ(loop.helpersStuck, 0) << Join(loop.breaks);
    EXPECT_TRUE(loop.breaks.empty()) << Join(loop.breaks);
    EXPECT_GE(loop.censuses, 50);
    // The player placed nothing: every cone on a slot came from a helper, and paid nothing.
    EXPECT_EQ(loop.helperFills, loop.fills);
    EXPECT_GT(loop.conesSeenCarried, 0) << "the cone checks saw helpers carrying";
    // Both lanes serve, and keep serving in the second half as in the first.
    EXPECT_GT(perMinute, 1.f);
    EXPECT_GT(loop.lessons - lessonsAtTen, lessonsAtTen) << "lessons dried up after ten minutes";
    EXPECT_GT(perLane[0], 10) << "Lane1";
    EXPECT_GT(perLane[1], 10) << "Lane2";
}

} // namespace
} // namespace shoreline::test
