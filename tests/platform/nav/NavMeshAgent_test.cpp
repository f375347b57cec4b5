// Agents on small box-built maps: walking around walls, arrival as the game polls it, unreachable points,
// sliding along edges, crowds, and being switched off while a character rides a car.
#include "NavTestScene.h"

#include <cmath>

namespace shoreline::navtest {
namespace {

// Builds small flat maps and runs frames to check how agents plan, walk, stop and recover. A test
// lays out ground and walls, calls Build to make the surface, then adds agents and steps frames,
// often through RunUntil, which gives the time taken or a value not above zero if the condition
// was not met. Two tests add agents where there is no surface yet, to check that they wait for
// one.
class NavMeshAgentTest : public NavTest {
protected:
    // 30 x 20 m of ground with a wall across the middle that leaves a 4 m gap at z > 6.
    void WalledField() {
        Ground("Ground", {0.f, 0.f, 0.f}, {30.f, 20.f});
        // Centred on z = -2 and 16 m long, the wall runs from z = -10, the edge of the ground, to
        // z = 6. That leaves one way round.
        Wall("Wall", {0.f, 0.f, -2.f}, {1.f, 2.f, 16.f});
        Build();
    }
};

struct ArrivalCase {
    float stoppingDistance;
    bool autoBraking;
};

// Joins the map helpers with the test parameter, so the body below runs once for each ArrivalCase.
class NavMeshAgentArrival : public NavMeshAgentTest, public ::testing::WithParamInterface<ArrivalCase> {};

TEST_P(NavMeshAgentArrival, WalksAroundTheWallAndStopsWithinStoppingDistance) {
    WalledField();
    NavMeshAgent& agent = Agent("Walker", {-8.f, 0.f, -6.f});
    agent.stoppingDistance = GetParam().stoppingDistance;
    agent.autoBraking = GetParam().autoBraking;
    const glm::vec3 goal(8.f, 0.f, -6.f);
    ASSERT_TRUE(agent.SetDestination(goal));

    // Known on the very frame the destination is set.
    EXPECT_FALSE(agent.pathPending());
    EXPECT_TRUE(agent.hasPath());
    // Asked of the world and not of the agent, as a second measure. The straight line is 16 m, but
    // past the wall's end at z = 6 there are two legs of about 14 m and 1 m across, some 29 m in
    // all, so the bound of 24 m rules out a path through the wall.
    const float planned = World().PathLength({-8.f, 0.f, -6.f}, goal);
    EXPECT_NEAR(agent.remainingDistance(), planned, 0.05f);
    EXPECT_GT(planned, 16.f + 8.f) << "the route goes round the wall's end";

    float lastRemaining = agent.remainingDistance();
    bool enteredWall = false;
    // The condition is run again and again during the walk, so it also watches the way there: the
    // end position alone would not show a shortcut through the wall.
    const float took = RunUntil(
        [&] {
            const glm::vec3 p = agent.transform().position();
            enteredWall = enteredWall || (std::fabs(p.x) < 0.5f && p.z < 6.f);
            EXPECT_LE(agent.remainingDistance(), lastRemaining + 0.1f) << "remaining distance only shrinks";
            lastRemaining = agent.remainingDistance();
            return !IsMoving(agent);
        },
        30.f);
    ASSERT_GT(took, 0.f) << "never arrived";
    EXPECT_FALSE(enteredWall);
    const glm::vec3 end = agent.transform().position();
    EXPECT_LE(Flat(end, goal), agent.stoppingDistance + 0.15f);
    // Has no force for a stopping distance of 0, where the bound is -1. For 2 and 4 it means the
    // agent must halt at least 1 m and 3 m from the goal.
    EXPECT_GE(Flat(end, goal), agent.stoppingDistance - 1.f) << "does not run far past the stopping distance";
    EXPECT_LE(agent.remainingDistance(), agent.stoppingDistance);
    EXPECT_NEAR(end.y, 0.f, 0.05f) << "stands on the ground";
    EXPECT_LT(took, planned / agent.speed + 4.f) << "walks at about its speed, no long creep at the end";

    // Stays put once there.
    for (int i = 0; i < 30; ++i)
        Frame();
    EXPECT_LT(Flat(agent.transform().position(), end), 0.05f);
    EXPECT_FALSE(IsMoving(agent));
}

INSTANTIATE_TEST_SUITE_P(Stops, NavMeshAgentArrival,
                         ::testing::Values(ArrivalCase{0.f, true}, ArrivalCase{2.f, true},
                                           ArrivalCase{0.f, false}, ArrivalCase{4.f, false}),
                         [](const auto& testCase) {
                             // Test names may not hold a decimal point, so the distance is cast to
                             // int, as in StopAt2Braking. The last word keeps the two cases that
                             // stop at 0 apart.
                             return "StopAt" +
                                    std::to_string(static_cast<int>(testCase.param.stoppingDistance)) +
                                    (testCase.param.autoBraking ? "Braking" : "Coasting");
                         });

TEST_F(NavMeshAgentTest, FacesWhereItWalksAtItsTurnRate) {
    Ground("Ground", {0.f, 0.f, 0.f}, {30.f, 30.f});
    Build();
    NavMeshAgent& agent = Agent("Walker", {0.f, 0.f, 0.f});
    // At 90 degrees a second, 30 frames of 1/60 s turn it by 45 degrees, half of the way. The 60
    // frames after that leave ample time for the rest.
    agent.angularSpeed = 90.f;
    ASSERT_TRUE(agent.SetDestination({-10.f, 0.f, 0.f})); // to its left: a 90 degree turn
    for (int i = 0; i < 30; ++i)
        Frame();
    const glm::vec3 f = agent.transform().forward();
    // Yaw is measured from +z, so atan2 takes x first, and facing -x reads as -90.
    const float yaw = glm::degrees(std::atan2(f.x, f.z));
    EXPECT_NEAR(yaw, -45.f, 5.f) << "half a second at 90 deg/s";
    for (int i = 0; i < 60; ++i)
        Frame();
    EXPECT_NEAR(glm::degrees(std::atan2(agent.transform().forward().x, agent.transform().forward().z)), -90.f,
                2.f);
}

TEST_F(NavMeshAgentTest, UnreachableDestinationLeadsToTheNearestReachablePoint) {
    Ground("Main", {0.f, 0.f, 0.f}, {10.f, 10.f});
    Ground("Island", {14.f, 0.f, 0.f}, {4.f, 4.f}); // 7 m of water between them
    Build();
    NavMeshAgent& agent = Agent("Walker", {-3.f, 0.f, 0.f});
    // True although the point cannot be reached: the agent has a path to follow, and pathComplete
    // tells whether it ends where it was asked to.
    ASSERT_TRUE(agent.SetDestination({14.f, 0.f, 0.f}));
    EXPECT_FALSE(agent.pathComplete());
    // Main ends at x = 5 and the walkable surface stops a little short of its rim, so the point
    // must lie between 4 and 5.
    EXPECT_LT(agent.destination().x, 5.f) << "the destination is moved onto the reachable ground";
    EXPECT_GT(agent.destination().x, 4.f) << "to its edge nearest the island";
    ASSERT_GT(RunUntil([&] { return !IsMoving(agent); }, 10.f), 0.f);
    const glm::vec3 p = agent.transform().position();
    EXPECT_NEAR(p.x, agent.destination().x, 0.1f);
    EXPECT_NEAR(p.z, 0.f, 0.3f);

    std::vector<glm::vec3> corners;
    // The world's own queries tell a partial route apart too: CalculatePath returns false but
    // still fills the corners, and PathLength gives infinity, so an unreachable point compares as
    // farther than any reachable one.
    EXPECT_FALSE(World().CalculatePath({-3.f, 0.f, 0.f}, {14.f, 0.f, 0.f}, corners));
    ASSERT_FALSE(corners.empty());
    EXPECT_NEAR(corners.back().x, agent.destination().x, 0.05f) << "the partial path ends at the same point";
    EXPECT_TRUE(std::isinf(World().PathLength({-3.f, 0.f, 0.f}, {14.f, 0.f, 0.f})));
}

TEST_F(NavMeshAgentTest, MoveSlidesAlongTheEdgeAndNeverLeavesTheSurface) {
    Ground("Platform", {0.f, 0.f, 0.f}, {10.f, 10.f}, 1.f);
    Build();
    NavMeshAgent& player = Agent("Player", {0.f, 1.f, 0.f});
    ASSERT_TRUE(player.isOnNavMesh());
    // The platform reaches 5 m from its centre, and the walkable surface ends one agent radius
    // inside that. The checks allow 0.35 m around this line.
    const float edge = 5.f - Surface().agentRadius;
    // Straight out, then diagonally into the same edge, as a joystick would.
    auto push = [&](glm::vec3 dir, int frames) {
        for (int i = 0; i < frames; ++i) {
            // Normalized so that a diagonal push also moves 0.1 m and not 0.14 m.
            player.Move(glm::normalize(dir) * 0.1f);
            const glm::vec3 p = player.transform().position();
            ASSERT_LE(std::fabs(p.x), edge + 0.35f) << "frame " << i;
            ASSERT_LE(std::fabs(p.z), edge + 0.35f) << "frame " << i;
            ASSERT_NEAR(p.y, 1.f, 0.05f);
            Frame();
            ASSERT_EQ(player.transform().position(), p) << "the crowd does not move a hand-moved agent";
        }
    };
    // 100 pushes of 0.1 m are 10 m, twice the distance to the rim, so the agent spends about half
    // of them pressed against the edge.
    push({1.f, 0.f, 0.f}, 100);
    EXPECT_GT(player.transform().position().x, edge - 0.35f);
    EXPECT_NEAR(player.transform().position().z, 0.f, 0.01f);
    push({1.f, 0.f, 1.f}, 20); // 1.4 m along z if it slides, nothing if it sticks
    EXPECT_GT(player.transform().position().x, edge - 0.35f);
    EXPECT_GT(player.transform().position().z, 1.f) << "slid along the edge instead of stopping dead";
    // Some 7 m along each axis: enough to leave the x edge and reach the one at +z.
    push({-1.f, 0.f, 1.f}, 100);
    EXPECT_GT(player.transform().position().z, edge - 0.35f);
    EXPECT_TRUE(player.isOnNavMesh());
}

TEST_F(NavMeshAgentTest, TwoAgentsCrossingHeadOnBothArriveWithoutWalkingThroughEachOther) {
    Ground("Ground", {0.f, 0.f, 0.f}, {30.f, 12.f});
    Build();
    NavMeshAgent& a = Agent("A", {-8.f, 0.f, 0.f});
    NavMeshAgent& b = Agent("B", {8.f, 0.f, 0.f});
    ASSERT_TRUE(a.SetDestination({8.f, 0.f, 0.f}));
    ASSERT_TRUE(b.SetDestination({-8.f, 0.f, 0.f}));
    // Starts above any gap these two can have, as they begin 16 m apart. The smallest one comes as
    // they pass, so it has to be followed during the walk.
    float closest = 100.f;
    const float took = RunUntil(
        [&] {
            closest = std::min(closest, Flat(a.transform().position(), b.transform().position()));
            return !IsMoving(a) && !IsMoving(b);
        },
        20.f);
    ASSERT_GT(took, 0.f);
    EXPECT_LT(Flat(a.transform().position(), {8.f, 0.f, 0.f}), 0.2f);
    EXPECT_LT(Flat(b.transform().position(), {-8.f, 0.f, 0.f}), 0.2f);
    // A little less than the sum of the radii, since avoidance may let them brush against each
    // other. Walking straight through would bring the gap near 0.
    EXPECT_GT(closest, 0.7f) << "they stepped round each other (radii sum to 1)";
}

TEST_F(NavMeshAgentTest, ACrowdOutgrowingItsFirstAllocationKeepsEveryoneWalking) {
    Ground("Ground", {0.f, 0.f, 0.f}, {60.f, 60.f});
    Build();
    std::vector<NavMeshAgent*> agents;
    // A grid of ten by ten, 5 m apart. Each agent walks 3 m along z and so stops short of where
    // the next row began, which keeps the goals clear of each other.
    for (int i = 0; i < 100; ++i) {
        agents.push_back(&Agent("A", {-25.f + (i % 10) * 5.f, 0.f, -25.f + (i / 10) * 5.f}));
        // Those planned before the crowd grows keep their destination across the regrowth.
        ASSERT_TRUE(
            agents.back()->SetDestination(agents.back()->transform().position() + glm::vec3(0.f, 0.f, 3.f)));
    }
    for (int i = 0; i < 240; ++i)
        Frame();
    for (NavMeshAgent* a : agents) {
        ASSERT_TRUE(a->isOnNavMesh());
        EXPECT_FALSE(IsMoving(*a)) << a->gameObject().name;
        EXPECT_LT(Flat(a->transform().position(), a->destination()), 0.3f);
    }
}

TEST_F(NavMeshAgentTest, AFollowerStopsShortOfItsMovingTargetAndWaitsIdle) {
    Ground("Ground", {0.f, 0.f, 0.f}, {40.f, 40.f});
    Build();
    NavMeshAgent& player = Agent("Player", {0.f, 0.f, 0.f});
    NavMeshAgent& follower = Agent("Follower", {-6.f, 0.f, 0.f});
    follower.stoppingDistance = 4.f;
    follower.speed = 10.f;
    for (int i = 0; i < 180; ++i) {
        // The player moves 9 m in the first 90 frames and then stands still. The follower's
        // destination is set again on each frame even so, and repeating the same point must not
        // set it walking again.
        if (i < 90) player.Move({0.f, 0.f, 0.1f});
        follower.SetDestination(player.transform().position());
        Frame();
    }
    const float gap = Flat(player.transform().position(), follower.transform().position());
    EXPECT_GT(gap, 3.5f);
    EXPECT_LT(gap, 5.f);
    EXPECT_FALSE(IsMoving(follower));
    EXPECT_EQ(follower.velocity(), glm::vec3(0.f));
}

TEST_F(NavMeshAgentTest, StoppedAgentBrakesButKeepsItsPath) {
    Ground("Ground", {0.f, 0.f, 0.f}, {40.f, 10.f});
    Build();
    NavMeshAgent& agent = Agent("Walker", {-15.f, 0.f, 0.f});
    ASSERT_TRUE(agent.SetDestination({15.f, 0.f, 0.f}));
    for (int i = 0; i < 60; ++i)
        Frame();
    // The first 60 frames bring it up to speed. The 60 after this line let it brake to rest, so
    // the position taken next can be compared exactly.
    agent.isStopped = true;
    for (int i = 0; i < 60; ++i)
        Frame();
    const glm::vec3 held = agent.transform().position();
    for (int i = 0; i < 30; ++i)
        Frame();
    EXPECT_EQ(agent.transform().position(), held);
    EXPECT_TRUE(agent.hasPath());
    EXPECT_TRUE(IsMoving(agent)) << "still far from the destination";
    agent.isStopped = false;
    ASSERT_GT(RunUntil([&] { return !IsMoving(agent); }, 15.f), 0.f);
    EXPECT_LT(Flat(agent.transform().position(), {15.f, 0.f, 0.f}), 0.2f);
}

TEST_F(NavMeshAgentTest, DisabledAgentLeavesTheTransformAloneAndResumesFromWhereItWasPut) {
    Ground("Ground", {0.f, 0.f, 0.f}, {30.f, 30.f});
    Build();
    NavMeshAgent& agent = Agent("Customer", {0.f, 0.f, 0.f});
    ASSERT_TRUE(agent.SetDestination({10.f, 0.f, 0.f}));
    for (int i = 0; i < 20; ++i)
        Frame();
    agent.SetEnabled(false); // gets into the car
    // Disabling takes the agent off the surface and drops its path, so it needs a new destination
    // after it is enabled again.
    EXPECT_FALSE(agent.isOnNavMesh());
    EXPECT_FALSE(agent.hasPath());
    agent.transform().SetPosition({-5.f, 1.2f, 7.f}); // the car carries it, seat above the ground
    for (int i = 0; i < 30; ++i)
        Frame();
    EXPECT_EQ(agent.transform().position(), glm::vec3(-5.f, 1.2f, 7.f));

    agent.transform().SetPosition({-5.f, 0.f, 8.f}); // set down after the drive
    agent.SetEnabled(true);
    EXPECT_TRUE(agent.isOnNavMesh());
    ASSERT_TRUE(agent.SetDestination({-5.f, 0.f, -8.f}));
    // From z = 8 to z = -8 is 16 m in a straight line. A path planned from where the agent was
    // switched off would have another length.
    EXPECT_NEAR(agent.remainingDistance(), 16.f, 0.1f) << "the path starts where it was put down";
    ASSERT_GT(RunUntil([&] { return !IsMoving(agent); }, 10.f), 0.f);
    EXPECT_LT(Flat(agent.transform().position(), {-5.f, 0.f, -8.f}), 0.2f);
}

TEST_F(NavMeshAgentTest, EnablingOffTheSurfaceSnapsWhenCloseAndWaitsWhenFar) {
    Ground("Ground", {0.f, 0.f, 0.f}, {10.f, 10.f});
    Build();
    NavMeshAgent& near = Agent("Near", {6.5f, 0.5f, 0.f}); // 1.5 m past the edge
    EXPECT_TRUE(near.isOnNavMesh());
    EXPECT_LT(near.transform().position().x, 5.f);
    EXPECT_NEAR(near.transform().position().y, 0.f, 0.05f);

    NavMeshAgent& far = Agent("Far", {30.f, 0.f, 0.f});
    EXPECT_FALSE(far.isOnNavMesh());
    // Off the surface there is nowhere to plan from, so the call is refused and the agent stays
    // exactly where it was put.
    EXPECT_FALSE(far.SetDestination({0.f, 0.f, 0.f}));
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_EQ(far.transform().position(), glm::vec3(30.f, 0.f, 0.f));

    // Ground built under it later picks it up.
    Ground("Extension", {28.f, 0.f, 0.f}, {10.f, 10.f});
    Build();
    Frame();
    EXPECT_TRUE(far.isOnNavMesh());
}

TEST_F(NavMeshAgentTest, AgentsMadeBeforeTheSurfaceArePlacedWhenItIsBuilt) {
    Ground("Ground", {0.f, 0.f, 0.f}, {10.f, 10.f});
    NavMeshAgent& agent = Agent("Early", {1.f, 0.f, 1.f});
    EXPECT_FALSE(agent.isOnNavMesh());
    Build();
    Frame();
    EXPECT_TRUE(agent.isOnNavMesh());
    // Once placed, an early agent takes a destination like one made after the surface.
    EXPECT_TRUE(agent.SetDestination({-3.f, 0.f, -3.f}));
}

TEST_F(NavMeshAgentTest, WarpJumpsAndDropsThePath) {
    Ground("Ground", {0.f, 0.f, 0.f}, {20.f, 20.f});
    Build();
    NavMeshAgent& agent = Agent("Walker", {0.f, 0.f, 0.f});
    ASSERT_TRUE(agent.SetDestination({8.f, 0.f, 8.f}));
    EXPECT_TRUE(agent.Warp({-6.f, 0.f, 5.f}));
    EXPECT_FALSE(agent.hasPath());
    // With the path gone the distance reads 0, not what was left of the old route.
    EXPECT_EQ(agent.remainingDistance(), 0.f);
    Frame();
    EXPECT_LT(Flat(agent.transform().position(), {-6.f, 0.f, 5.f}), 0.01f);
    EXPECT_FALSE(agent.Warp({60.f, 0.f, 0.f})) << "nowhere near the surface";
}

// Sent to a point beside someone standing still: the crowd's separation pushes away from them all the
// way in, and the braking final run used to creep ever closer without arriving, so the character stayed
// "moving" for good. Each gap is inside the walker's neighbour range (3.2 m).
TEST_F(NavMeshAgentTest, ArrivesBesideSomeoneStandingStill) {
    Ground("Ground", {0.f, 0.f, 0.f}, {40.f, 24.f});
    Build();
    const glm::vec3 goal(5.f, 0.f, 0.f);
    for (float gap : {1.2f, 2.f, 2.8f}) {
        SCOPED_TRACE(gap);
        // The gap runs along z while the walker comes in along x, so the one standing still is
        // beside the goal and not in the way.
        NavMeshAgent& standing = Agent("Standing", goal + glm::vec3(0.f, 0.f, gap));
        NavMeshAgent& walker = Agent("Walker", {-10.f, 0.f, 0.f});
        standing.radius = walker.radius = 0.4f;
        Frame();
        ASSERT_TRUE(walker.SetDestination(goal));
        EXPECT_GT(RunUntil([&] { return !IsMoving(walker); }, 20.f), 0.f);
        EXPECT_LT(Flat(walker.transform().position(), goal), 0.25f);
        EXPECT_EQ(walker.velocity(), glm::vec3(0.f));
        // Both must go before the next gap is tried, or the last walker would still be standing on
        // the goal.
        engine.Destroy(standing.gameObject());
        engine.Destroy(walker.gameObject());
        Frame();
    }
}

// The crowd finds each agent's neighbours in a grid whose cells are as wide as the neighbour query of the
// largest agent it holds (16 radii): a bigger agent, joining or growing, makes it anew without anyone
// losing their way.
TEST_F(NavMeshAgentTest, TheCrowdIsMadeForTheSizeOfItsAgents) {
    Ground("Ground", {0.f, 0.f, 0.f}, {40.f, 24.f});
    Build();
    // Position and radius are set before the batch ends, so the agent is complete by the time it
    // closes. The first cell size checked below depends on the radius given here.
    auto sized = [&](const std::string& name, glm::vec3 at, float radius) -> NavMeshAgent& {
        engine.BeginBatch();
        GameObject& go = engine.CreateGameObject(name);
        go.transform().localPosition = at;
        NavMeshAgent& a = go.AddComponent<NavMeshAgent>();
        a.radius = radius;
        engine.EndBatch();
        return a;
    };
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 6; ++i) {
        // Agent i goes from z = -10 + 4i to z = 10 - 4i, so all six lines cross in the middle of
        // the field and the agents have to give way to each other.
        agents.push_back(&sized("Small", {-15.f, 0.f, -10.f + 4.f * float(i)}, 0.4f));
        ASSERT_TRUE(agents.back()->SetDestination({15.f, 0.f, 10.f - 4.f * float(i)})); // crossing paths
    }
    Frame();
    // 16 radii of 0.4 m make 6.4 m.
    EXPECT_FLOAT_EQ(World().CrowdStats().gridCell, 6.4f);
    EXPECT_EQ(World().CrowdStats().agents, 6);
    for (int i = 0; i < 60; ++i)
        Frame();
    agents[0]->radius = 0.7f; // grows on the way
    for (int i = 0; i < 2; ++i)
        Frame();
    // One agent of 0.7 m is enough to widen the cells for all of them: 16 x 0.7 = 11.2.
    EXPECT_FLOAT_EQ(World().CrowdStats().gridCell, 11.2f);
    for (int i = 0; i < 60; ++i)
        Frame();
    // Joins while the others are under way, and with a radius of 1 m takes the cells to 16 m.
    agents.push_back(&sized("Big", {0.f, 0.f, -10.f}, 1.f));
    ASSERT_TRUE(agents.back()->SetDestination({0.f, 0.f, 10.f}));
    Frame();
    EXPECT_FLOAT_EQ(World().CrowdStats().gridCell, 16.f);
    EXPECT_EQ(World().CrowdStats().agents, 7);
    // Half a minute of frames, time for the widest crossing. The checks after it show that being
    // moved into a new crowd twice cost no agent its place or its destination.
    for (int i = 0; i < 30 * 60; ++i)
        Frame();
    for (NavMeshAgent* a : agents) {
        EXPECT_TRUE(a->isOnNavMesh()) << a->gameObject().name;
        EXPECT_FALSE(IsMoving(*a)) << a->gameObject().name;
        EXPECT_LT(Flat(a->transform().position(), a->destination()), 0.3f) << a->gameObject().name;
    }
}

} // namespace
} // namespace shoreline::navtest
