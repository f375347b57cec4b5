// Carving obstacles: closing and reopening a corridor, moving, switching on late (the parked car), and
// keeping their cut through a rebuild of the tiles under them.
#include "NavTestScene.h"

#include <cmath>
#include <vector>

namespace shoreline::navtest {
namespace {

class NavMeshObstacleTest : public NavTest {
protected:
    // Two rooms joined by a 4 m wide corridor along x.
    void Rooms() {
        Ground("West", {-10.f, 0.f, 0.f}, {10.f, 10.f});
        Ground("East", {10.f, 0.f, 0.f}, {10.f, 10.f});
        Ground("Corridor", {0.f, 0.f, 0.f}, {12.f, 4.f});
        Build();
    }
    NavMeshObstacle& Obstacle(glm::vec3 at, glm::vec3 size, int shape = NavMeshObstacle::Box) {
        engine.BeginBatch();
        GameObject& go = engine.CreateGameObject("Car");
        go.transform().localPosition = at;
        NavMeshObstacle& o = go.AddComponent<NavMeshObstacle>();
        o.size = size;
        o.shape = shape;
        engine.EndBatch();
        return o;
    }
    bool Open() {
        std::vector<glm::vec3> corners;
        return World().CalculatePath(kWest, kEast, corners);
    }
    const glm::vec3 kWest{-10.f, 0.f, 0.f}, kEast{10.f, 0.f, 0.f};
};

TEST_F(NavMeshObstacleTest, CarvingClosesTheCorridorAndRemovingItReopens) {
    Rooms();
    for (int shape : {NavMeshObstacle::Box, NavMeshObstacle::Cylinder}) {
        SCOPED_TRACE(shape);
        NavMeshObstacle& car = Obstacle({0.f, 0.75f, 0.f}, {3.5f, 1.5f, 3.5f}, shape);
        EXPECT_TRUE(Open()) << "a non-carving obstacle leaves the surface alone";
        car.SetCarving(true);
        EXPECT_TRUE(car.isCarved());
        EXPECT_FALSE(Open()) << "blocked at once, without a frame step";
        car.SetCarving(false);
        EXPECT_TRUE(Open());
        // The field alone is picked up on the next frame.
        car.carving = true;
        Frame();
        EXPECT_FALSE(Open());
        engine.Destroy(car.gameObject());
        Frame();
        EXPECT_TRUE(Open()) << "a destroyed obstacle takes its cut with it";
    }
}

TEST_F(NavMeshObstacleTest, ARotatedBoxCutsAlongItsOwnAxes) {
    Rooms();
    // 6 m long and 0.2 m thin: lying along z it closes the corridor, turned 90 degrees it lies along it.
    NavMeshObstacle& bar = Obstacle({0.f, 0.75f, 0.f}, {0.2f, 1.5f, 6.f});
    bar.SetCarving(true);
    EXPECT_FALSE(Open());
    bar.transform().SetEulerAngles({0.f, 90.f, 0.f});
    Frame();
    EXPECT_TRUE(Open());
    bar.transform().SetEulerAngles({0.f, 45.f, 0.f}); // diagonal, still spans the corridor
    Frame();
    EXPECT_FALSE(Open());
}

TEST_F(NavMeshObstacleTest, MovingACarvingObstacleMovesTheCut) {
    Rooms();
    NavMeshObstacle& car = Obstacle({0.f, 0.75f, 0.f}, {2.f, 1.5f, 4.f});
    car.SetCarving(true);
    ASSERT_FALSE(Open());
    car.transform().SetPosition({-10.f, 0.75f, 3.f}); // parks in the west room instead
    Frame();
    EXPECT_TRUE(Open());
    glm::vec3 out;
    EXPECT_FALSE(World().SamplePosition({-10.f, 0.f, 3.f}, 0.2f, out)) << "its new place is cut";
    // A nudge below the move threshold is not worth a rebuild.
    car.transform().SetPosition({-10.05f, 0.75f, 3.f});
    Frame();
    EXPECT_FALSE(World().SamplePosition({-10.f, 0.f, 3.f}, 0.2f, out));
}

TEST_F(NavMeshObstacleTest, CarvingSwitchedOnLateReroutesAWalkingAgent) {
    // Two routes east: the short corridor and a long detour to the north.
    Rooms();
    Ground("North", {0.f, 0.f, 8.f}, {30.f, 3.f});
    Ground("NorthWest", {-10.f, 0.f, 6.f}, {3.f, 4.f});
    Ground("NorthEast", {10.f, 0.f, 6.f}, {3.f, 4.f});
    Build();
    NavMeshObstacle& car = Obstacle({0.f, 0.75f, 0.f}, {3.5f, 1.5f, 3.5f});
    car.gameObject().AddComponent<NavMeshAgent>().SetEnabled(false); // harmless neighbour
    car.Invoke(
        "MakeObstacleCarvingLate", [&car] { car.carving = true; }, 0.5f);

    NavMeshAgent& walker = Agent("Walker", kWest);
    ASSERT_TRUE(walker.SetDestination(kEast));
    EXPECT_NEAR(walker.remainingDistance(), 20.f, 0.5f);
    bool touchedCar = false;
    const float took = RunUntil(
        [&] {
            const glm::vec3 p = walker.transform().position();
            touchedCar = touchedCar || (std::fabs(p.x) < 1.75f && std::fabs(p.z) < 1.75f);
            return !IsMoving(walker);
        },
        30.f);
    ASSERT_GT(took, 0.f);
    EXPECT_FALSE(touchedCar);
    EXPECT_LT(Flat(walker.transform().position(), kEast), 0.2f);
    EXPECT_GT(took, 20.f / walker.speed + 1.f) << "went the long way";
}

TEST_F(NavMeshObstacleTest, CutSurvivesARebuildOfTheTilesUnderIt) {
    Rooms();
    NavMeshObstacle& car = Obstacle({0.f, 0.75f, 0.f}, {3.5f, 1.5f, 3.5f});
    car.SetCarving(true);
    ASSERT_FALSE(Open());
    // A new block right next to the corridor rebuilds the tiles the car stands on.
    Ground("Kiosk", {0.f, 0.f, -3.5f}, {4.f, 3.f});
    Build();
    ASSERT_GT(Surface().lastBuild().tilesBuilt, 0);
    glm::vec3 out;
    EXPECT_TRUE(World().SamplePosition({0.f, 0.f, -4.f}, 0.2f, out)) << "the new block is there";
    EXPECT_FALSE(World().SamplePosition({0.f, 0.f, 0.f}, 0.2f, out)) << "and the car is still cut out";
    Surface().RemoveData();
    Build();
    EXPECT_FALSE(World().SamplePosition({0.f, 0.f, 0.f}, 0.2f, out)) << "also after a build from nothing";
    car.SetCarving(false);
    EXPECT_TRUE(World().SamplePosition({0.f, 0.f, 0.f}, 0.2f, out));
}

// A car parks on a small character: its polygon is cut away and the nearest surface is further than the
// crowd itself looks for it (twice the agent radius). It is put beside the cut, standing or walking, and
// walks on to where it was going.
TEST_F(NavMeshObstacleTest, ACharacterACarParksOnIsPutBesideItAndWalksOn) {
    Rooms();
    for (bool walking : {false, true}) {
        SCOPED_TRACE(walking ? "walking" : "standing");
        NavMeshAgent& walker = Agent("Walker", {-12.f, 0.f, 0.f});
        walker.radius = 0.4f;
        walker.speed = 1.f;
        const glm::vec3 goal = walking ? kEast : glm::vec3(-10.f, 0.f, 0.f);
        ASSERT_TRUE(walker.SetDestination(goal));
        ASSERT_GT(RunUntil(
                      [&] {
                          return Flat(walker.transform().position(), {-10.f, 0.f, 0.f}) < 0.3f;
                      },
                      5.f),
                  0.f);
        NavMeshObstacle& car = Obstacle({-10.f, 0.75f, 0.f}, {3.f, 1.5f, 3.f});
        car.SetCarving(true);
        glm::vec3 out;
        ASSERT_FALSE(World().SamplePosition({-10.f, 0.f, 0.f}, 1.f, out)) << "its ground is gone";
        Frame();
        const glm::vec3 p = walker.transform().position();
        EXPECT_FALSE(std::fabs(p.x + 10.f) < 1.5f && std::fabs(p.z) < 1.5f) << "beside the car, not in it";
        ASSERT_TRUE(walker.isOnNavMesh());
        if (!walking) {
            ASSERT_TRUE(walker.SetDestination(kEast));
        }
        ASSERT_GT(RunUntil([&] { return !IsMoving(walker); }, 40.f), 0.f);
        EXPECT_LT(Flat(walker.transform().position(), kEast), 0.2f);
        engine.Destroy(walker.gameObject());
        engine.Destroy(car.gameObject());
        Frame();
    }
}

} // namespace
} // namespace shoreline::navtest
