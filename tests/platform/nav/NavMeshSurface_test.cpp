// The surface build: which colliders count, holes and slopes, map blocks opening, and that an incremental
// rebuild gives exactly what a build from nothing gives, whatever the number of threads.
#include "NavTestScene.h"

#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace shoreline::navtest {
namespace {

// Builds small box-collider scenes, bakes them into a walkable surface and checks the result
// through point samples, path lengths and the debug triangles. Most scenes come from Map, which
// ends with a build, so a test that changes a collider or setting afterwards has to call Build
// again before it queries. Rebuilds are compared with a reference made by RemoveData followed by
// Build, since a plain Build on unchanged input rebuilds no tiles. The build counters belong to
// the latest build and must be read before the next one.
class NavMeshSurfaceTest : public NavTest {
protected:
    bool OnSurface(glm::vec3 p, float within = 0.2f) {
        glm::vec3 out;
        return World().SamplePosition(p, within, out);
    }
    // Path lengths between every pair of a grid of points; infinity where there is no full path.
    std::vector<float> QueryGrid(float half, int steps) {
        std::vector<glm::vec3> points;
        for (int i = 0; i < steps; ++i)
            for (int j = 0; j < steps; ++j)
                points.emplace_back(-half + 2.f * half * i / (steps - 1), 0.f,
                                    -half + 2.f * half * j / (steps - 1));
        std::vector<float> lengths;
        for (const glm::vec3& a : points)
            for (const glm::vec3& b : points)
                lengths.push_back(World().PathLength(a, b));
        return lengths;
    }
    // Triangles in a canonical order: tiles land in different slots depending on build history.
    std::vector<glm::vec3> SortedTriangles() {
        std::vector<glm::vec3> flat;
        World().GetDebugTriangles(flat);
        std::vector<std::array<float, 9>> tris(flat.size() / 3);
        for (size_t i = 0; i < tris.size(); ++i)
            for (int k = 0; k < 3; ++k)
                for (int c = 0; c < 3; ++c)
                    tris[i][k * 3 + c] = flat[i * 3 + k][c];
        std::sort(tris.begin(), tris.end());
        std::vector<glm::vec3> out;
        for (const auto& t : tris)
            for (int k = 0; k < 3; ++k)
                out.emplace_back(t[k * 3], t[k * 3 + 1], t[k * 3 + 2]);
        return out;
    }
    // A small map: a main square, two blocks to open later, walls and a closed pen.
    void Map() {
        Ground("Main", {0.f, 0.f, 0.f}, {24.f, 24.f});
        // Main ends at x = 24 / 2 = 12 and the block spans 20 - 8 = 12 to 28, so the two slabs
        // share an edge and join into one surface once the block is active. It is switched off
        // before the first build, which therefore leaves it out.
        block = &Ground("Block", {20.f, 0.f, 0.f}, {16.f, 10.f});
        block->SetActive(false);
        Wall("WallA", {-4.f, 0.f, 3.f}, {10.f, 2.f, 1.f});
        Wall("WallB", {5.f, 0.f, -5.f}, {1.f, 2.f, 8.f}, 30.f);
        Wall("Pen", {-7.f, 0.f, -7.f}, {5.f, 3.f, 5.f});
        Build();
    }
    // Null until Map has run; the engine owns the object.
    GameObject* block = nullptr;
};

TEST_F(NavMeshSurfaceTest, GroundIsWalkableAndSolidCollidersCutHolesKeepingTheAgentRadiusClear) {
    Map();
    ASSERT_TRUE(Surface().hasData());
    EXPECT_TRUE(OnSurface({0.f, 0.f, 0.f}));
    // The pen is 5 m wide, so its centre is 2.5 m from the nearest face and a 1 m search cannot
    // reach the floor outside.
    EXPECT_FALSE(OnSurface({-7.f, 0.f, -7.f}, 1.f)) << "no walkable inside a solid building";
    EXPECT_FALSE(OnSurface({-4.f, 2.f, 3.f}, 0.5f)) << "nor on its roof";
    // The wall is 1 m deep around z = 3, which puts its face at 3.5. This point is 0.3 m from it
    // and the next one 1 m, so the surface has to begin between them.
    EXPECT_FALSE(OnSurface({-4.f, 0.f, 3.8f}, 0.1f)) << "within a radius of the wall";
    EXPECT_TRUE(OnSurface({-4.f, 0.f, 4.5f}, 0.1f));
    EXPECT_FALSE(OnSurface({11.8f, 0.f, 0.f}, 0.1f)) << "the ground's edge is pulled in by the radius";
    EXPECT_FALSE(OnSurface({20.f, 0.f, 0.f}, 1.f)) << "an inactive block is not ground";

    glm::vec3 on;
    ASSERT_TRUE(World().SamplePosition({1.f, 0.7f, 1.f}, 1.f, on));
    EXPECT_NEAR(on.y, 0.f, 0.02f) << "heights come out at the ground's own height";
}

TEST_F(NavMeshSurfaceTest, OnlyActiveSolidStaticCollidersOfTheRightLayersCount) {
    Ground("Main", {0.f, 0.f, 0.f}, {20.f, 20.f});
    auto make = [&](const char* name, glm::vec3 at, int layer, auto&& setup) {
        engine.BeginBatch();
        GameObject& go = engine.CreateGameObject(name);
        go.layer = layer;
        go.transform().localPosition = at;
        auto& c = go.AddComponent<BoxCollider>();
        c.size = {2.f, 2.f, 2.f};
        // Runs inside the batch, so the trigger flag, body or disabled state is in place before
        // the batch ends.
        setup(go, c);
        engine.EndBatch();
        return &go;
    };
    make("Trigger", {-5.f, 1.f, -5.f}, kWallLayer, [](GameObject&, BoxCollider& c) { c.isTrigger = true; });
    make("Body", {5.f, 1.f, -5.f}, kWallLayer,
         [](GameObject& go, BoxCollider&) { go.AddComponent<Rigidbody>(); });
    make("Off", {5.f, 1.f, 5.f}, kWallLayer, [](GameObject&, BoxCollider& c) { c.SetEnabled(false); });
    make("Ignored", {-5.f, 1.f, 5.f}, 7, [](GameObject&, BoxCollider&) {});
    // The control case: the same box on the same layer as the first three, with nothing to exempt
    // it. Without it the four checks for intact ground would also pass if no box ever cut a hole.
    make("Rock", {0.f, 1.f, 0.f}, kWallLayer, [](GameObject&, BoxCollider&) {});
    // Clears bit 7 alone, so the wall layer still counts. It has to be set before the build that
    // should use it.
    Surface().obstacleLayerMask = ~(1 << 7);
    Build();
    EXPECT_TRUE(OnSurface({-5.f, 0.f, -5.f})) << "triggers are not solid";
    EXPECT_TRUE(OnSurface({5.f, 0.f, -5.f})) << "moving bodies are not part of the surface";
    EXPECT_TRUE(OnSurface({5.f, 0.f, 5.f})) << "disabled colliders are skipped";
    EXPECT_TRUE(OnSurface({-5.f, 0.f, 5.f})) << "layers outside the obstacle mask are skipped";
    EXPECT_FALSE(OnSurface({0.f, 0.f, 0.f}, 0.5f));

    // Any collider shape on a walkable layer is ground: a sphere gives a (square) top.
    engine.BeginBatch();
    GameObject& ball = engine.CreateGameObject("Ball");
    // Centre at -2 plus radius 2 puts the top at y = 0. Main ends at x = 10, so a hit at x = 30
    // can only come from the ball.
    ball.transform().localPosition = {30.f, -2.f, 0.f};
    ball.AddComponent<SphereCollider>().radius = 2.f;
    engine.EndBatch();
    Build();
    EXPECT_TRUE(OnSurface({30.f, 0.f, 0.f}));
}

TEST_F(NavMeshSurfaceTest, SlopesUpToTheLimitAreWalkable) {
    struct Case {
        float degrees;
        bool walkable;
    };
    for (const Case c : {Case{15.f, true}, Case{30.f, true}, Case{55.f, false}}) {
        SCOPED_TRACE(c.degrees);
        Engine local; // a fresh world per ramp
        local.BeginBatch();
        GameObject& ramp = local.CreateGameObject("Ramp");
        ramp.transform().SetEulerAngles({0.f, 0.f, c.degrees});
        ramp.AddComponent<BoxCollider>().size = {8.f, 0.2f, 6.f};
        NavMeshSurface& surface = local.CreateGameObject("Surface").AddComponent<NavMeshSurface>();
        local.EndBatch();
        surface.BuildNavMesh();
        glm::vec3 on;
        // Height of the ramp's top face at x = 1. The face lies half the 0.2 m thickness from the
        // centre along its normal, which is 0.1 / cos measured vertically, and the slope adds tan
        // x 1 m. At 30 degrees that is 0.577 + 0.115 = 0.693.
        const float y = std::tan(glm::radians(c.degrees)) * 1.f + 0.1f / std::cos(glm::radians(c.degrees));
        EXPECT_EQ(local.GetModule<NavigationWorld>().SamplePosition({1.f, y, 0.f}, 0.4f, on), c.walkable);
    }
}

TEST_F(NavMeshSurfaceTest, OpeningABlockRebuildsOnlyItsTilesAndMatchesAFullBuild) {
    Map();
    const glm::vec3 inBlock(24.f, 0.f, 0.f);
    EXPECT_TRUE(std::isinf(World().PathLength({0.f, 0.f, 0.f}, inBlock)));
    const int tilesBefore = Surface().lastBuild().tilesBuilt;

    block->SetActive(true); // the map block's surface collider is switched on
    Build();
    const NavBuildStats incremental = Surface().lastBuild();
    EXPECT_GT(incremental.tilesBuilt, 0);
    EXPECT_LT(incremental.tilesBuilt, tilesBefore) << "untouched tiles are kept";
    EXPECT_GT(incremental.tilesKept, 0);
    const float toBlock = World().PathLength({0.f, 0.f, 0.f}, inBlock);
    EXPECT_NEAR(toBlock, 24.f, 0.5f) << "reachable, in a straight line through the seam";

    // Same input again: nothing to do.
    Build();
    EXPECT_EQ(Surface().lastBuild().tilesBuilt, 0);

    // Both snapshots must be taken before RemoveData, while the incrementally built surface still
    // exists. The grid reaches x = 14, beyond the seam at 12, so paths into the block are compared
    // too.
    const std::vector<glm::vec3> incrementalTris = SortedTriangles();
    const std::vector<float> incrementalPaths = QueryGrid(14.f, 7);
    Surface().RemoveData();
    EXPECT_FALSE(Surface().hasData());
    Build();
    EXPECT_EQ(Surface().lastBuild().tilesKept, 0) << "after RemoveData everything is built again";
    EXPECT_EQ(incrementalTris, SortedTriangles()) << "the very same triangles";
    const std::vector<float> fullPaths = QueryGrid(14.f, 7);
    ASSERT_EQ(incrementalPaths.size(), fullPaths.size());
    for (size_t i = 0; i < fullPaths.size(); ++i) {
        // Infinity gets its own branch because the difference of two infinities is NaN, which no
        // tolerance can judge.
        if (std::isinf(fullPaths[i]))
            EXPECT_TRUE(std::isinf(incrementalPaths[i])) << i;
        else
            EXPECT_NEAR(incrementalPaths[i], fullPaths[i], 1e-3f) << i;
    }

    // And closing it again takes the block away.
    block->SetActive(false);
    Build();
    // Closing may drop a tile or rebuild it with less ground, so either count is accepted.
    EXPECT_GT(Surface().lastBuild().tilesRemoved + Surface().lastBuild().tilesBuilt, 0);
    EXPECT_TRUE(std::isinf(World().PathLength({0.f, 0.f, 0.f}, inBlock)));
}

TEST_F(NavMeshSurfaceTest, AgentsKeepWalkingWhileTheTilesUnderThemAreRebuilt) {
    Map();
    // Its route runs through the tiles next to the block, which the rebuild replaces.
    NavMeshAgent& agent = Agent("Walker", {0.f, 0.f, 9.f});
    const glm::vec3 goal(11.f, 0.f, -9.f);
    ASSERT_TRUE(agent.SetDestination(goal));
    // One second of walking, so that the agent is under way when its tiles are replaced.
    for (int i = 0; i < 60; ++i)
        Frame();
    block->SetActive(true);
    Build();
    ASSERT_GT(Surface().lastBuild().tilesBuilt, 0);
    EXPECT_TRUE(agent.isOnNavMesh());
    // RunUntil gives -1 on timeout and at least 1/60 otherwise, so above zero means the agent
    // stopped in time. Where it stopped is checked separately, as IsMoving says nothing about the
    // place.
    ASSERT_GT(RunUntil([&] { return !IsMoving(agent); }, 15.f), 0.f);
    EXPECT_LT(Flat(agent.transform().position(), goal), 0.2f);

    // Now into the opened block.
    ASSERT_TRUE(agent.SetDestination({24.f, 0.f, 0.f}));
    EXPECT_TRUE(agent.pathComplete());
    ASSERT_GT(RunUntil([&] { return !IsMoving(agent); }, 15.f), 0.f);
    EXPECT_LT(Flat(agent.transform().position(), {24.f, 0.f, 0.f}), 0.2f);
}

TEST_F(NavMeshSurfaceTest, TheSurfaceDoesNotDependOnTheThreadCount) {
    Map();
    block->SetActive(true);
    std::vector<std::vector<glm::vec3>> results;
    for (int threads : {1, 3, 8}) {
        World().buildThreads = threads;
        // Without this the second and third passes would find unchanged input, build nothing and
        // compare the first result with itself.
        Surface().RemoveData();
        Build();
        results.push_back(SortedTriangles());
    }
    // Three empty lists would also be equal.
    ASSERT_FALSE(results[0].empty());
    EXPECT_EQ(results[0], results[1]);
    EXPECT_EQ(results[0], results[2]);
}

// Rebuilds run on the workers the first big build started: none is started again, and every rebuild gives
// the very mesh a one-thread build from nothing gives.
TEST_F(NavMeshSurfaceTest, RebuildsOnTheKeptWorkersMatchBuildsFromNothing) {
    // Must come before Map, which already builds: workers started there would upset the count of
    // threads started further down.
    World().buildThreads = 1;
    Map();
    auto fromNothing = [&](bool open) {
        block->SetActive(open);
        World().buildThreads = 1;
        Surface().RemoveData();
        Build();
        return SortedTriangles();
    };
    // The initialisers run left to right, so the block is left open, and the four-thread build
    // below relies on that when it is compared with the opened mesh.
    const std::vector<glm::vec3> closed = fromNothing(false), opened = fromNothing(true);
    ASSERT_NE(closed, opened);

    World().buildThreads = 4;
    Surface().RemoveData();
    Build();
    // Four threads are asked for and three started, the calling thread making up the fourth.
    EXPECT_EQ(Surface().lastBuild().threadsStarted, 3);
    EXPECT_EQ(SortedTriangles(), opened);
    for (int round = 0; round < 3; ++round) {
        block->SetActive(false);
        Build();
        EXPECT_EQ(Surface().lastBuild().threadsStarted, 0) << round;
        EXPECT_EQ(SortedTriangles(), closed) << round;
        block->SetActive(true);
        Build();
        EXPECT_EQ(Surface().lastBuild().threadsStarted, 0) << round;
        EXPECT_GT(Surface().lastBuild().threads, 1) << "the rebuild is shared out";
        EXPECT_EQ(SortedTriangles(), opened) << round;
    }
}

TEST_F(NavMeshSurfaceTest, ChangingTheAgentSizeRebuildsEverythingAndKeepsAgentsPlaced) {
    Map();
    NavMeshAgent& agent = Agent("Walker", {2.f, 0.f, 8.f});
    ASSERT_TRUE(agent.isOnNavMesh());
    EXPECT_TRUE(OnSurface({-4.f, 0.f, 4.5f}, 0.1f));
    Surface().agentRadius = 1.f;
    Build();
    EXPECT_EQ(Surface().lastBuild().tilesKept, 0);
    // The point is exactly 1 m from the wall face at z = 3.5. It was on the surface before the
    // radius changed, so this shows that the tiles were really rebuilt with the new size.
    EXPECT_FALSE(OnSurface({-4.f, 0.f, 4.5f}, 0.1f)) << "wider agents keep further from walls";
    Frame();
    EXPECT_TRUE(agent.isOnNavMesh());
    EXPECT_TRUE(agent.SetDestination({8.f, 0.f, 8.f}));
}

TEST_F(NavMeshSurfaceTest, DebugGeometryCoversTheWalkableArea) {
    Ground("Main", {0.f, 0.f, 0.f}, {10.f, 10.f});
    Build();
    std::vector<glm::vec3> tris;
    World().GetDebugTriangles(tris);
    ASSERT_EQ(tris.size() % 3, 0u);
    float area = 0.f;
    // Half the cross product's length is the triangle's area. The bounds below allow a side
    // between 8 and 9 m, which is an inset of 0.5 to 1 m at each edge.
    for (size_t i = 0; i < tris.size(); i += 3)
        area += 0.5f * glm::length(glm::cross(tris[i + 1] - tris[i], tris[i + 2] - tris[i]));
    // 10 x 10 m less the agent's radius all round, rounded out to whole cells.
    EXPECT_GT(area, 8.f * 8.f);
    EXPECT_LT(area, 9.f * 9.f);

    NavMeshAgent& agent = Agent("Walker", {-3.f, 0.f, -3.f});
    agent.SetDestination({3.f, 0.f, 3.f});
    std::vector<NavAgentPath> paths;
    // No frame is stepped after SetDestination, so the path has to be available at once.
    World().GetDebugAgentPaths(paths);
    ASSERT_EQ(paths.size(), 1u);
    ASSERT_GE(paths[0].corners.size(), 2u);
    EXPECT_LT(Flat(paths[0].corners.back(), {3.f, 0.f, 3.f}), 0.05f);
}

} // namespace
} // namespace shoreline::navtest
