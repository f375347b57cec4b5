// The procedural meshes: each fills the unit box, solids are closed and face outward, so culling
// and the instancing scale (size = extent) hold for every shape.
#include "platform/render/MeshBuilder.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <tuple>

namespace shoreline {
namespace {

using Key = std::tuple<float, float, float>;
// Turns a position into something std::set and std::map can order. Comparison is exact, so corners
// meant to coincide must be computed to the same floats; 0 and -0 still count as equal.
Key K(glm::vec3 p) { return {p.x, p.y, p.z}; }

class MeshShapes : public ::testing::TestWithParam<MeshShape> {};

TEST_P(MeshShapes, FillsTheUnitBoxExactly) {
    const auto vertices = MeshBuilder::Build(GetParam());
    ASSERT_FALSE(vertices.empty());
    // Build() returns a plain triangle list, three vertices for each face and no indices, and the
    // loops below step through it by threes.
    ASSERT_EQ(vertices.size() % 3, 0u);
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (const auto& v : vertices) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
        EXPECT_LE(glm::length(v.position), MeshBuilder::BoundingRadius(GetParam()) + 1e-4f)
            << "a vertex outside the culling sphere would pop out of view";
    }
    const bool flat = GetParam() == MeshShape::Plane;
    for (int axis = 0; axis < 3; ++axis) {
        // The plane has no height, so only its X and Z extents can reach half a unit.
        if (flat && axis == 1) continue;
        EXPECT_NEAR(lo[axis], -0.5f, 1e-5f) << "axis " << axis;
        EXPECT_NEAR(hi[axis], 0.5f, 1e-5f) << "axis " << axis;
    }
}

TEST_P(MeshShapes, TrianglesWindOutwardWithUnitFaceNormals) {
    const auto vertices = MeshBuilder::Build(GetParam());
    for (size_t i = 0; i < vertices.size(); i += 3) {
        const glm::vec3 a = vertices[i].position, b = vertices[i + 1].position, c = vertices[i + 2].position;
        // A triangle with no area would give NaN here, and the comparison with 0.999 would then
        // fail, so degenerate triangles are caught too.
        const glm::vec3 wound = glm::normalize(glm::cross(b - a, c - a));
        const glm::vec3 n = vertices[i].normal;
        EXPECT_NEAR(glm::length(n), 1.f, 1e-4f);
        EXPECT_GT(glm::dot(wound, n), 0.999f) << "triangle " << i / 3 << " winds against its normal";
        // All three corners share one normal, so the faces are flat shaded.
        EXPECT_EQ(vertices[i + 1].normal, n);
        EXPECT_EQ(vertices[i + 2].normal, n);
        // The plane's triangles lie around the origin, where the product with the centre would be
        // 0, so it is checked for facing up instead. For the other shapes the origin is inside,
        // and an outward normal points the same way as the face's centre.
        if (GetParam() == MeshShape::Plane)
            EXPECT_GT(n.y, 0.999f);
        else
            EXPECT_GT(glm::dot(n, (a + b + c) / 3.f), 0.f) << "triangle " << i / 3 << " faces inward";
    }
}

// The renderer lights a face once, at its triangles' last corners: each of them must carry the
// normal of its own face, and the shared corners must still give back every triangle as wound.
TEST_P(MeshShapes, IndexingKeepsEveryTriangleAndEndsEachOnItsOwnNormal) {
    const auto triangles = MeshBuilder::Build(GetParam());
    const IndexedMesh mesh = MeshBuilder::Index(triangles);
    ASSERT_EQ(mesh.indices.size(), triangles.size());
    std::set<Key> positions;
    for (const auto& v : triangles)
        positions.insert(K(v.position));
    // Sharing is bounded on both sides: fewer vertices than the plain list, but at least one for
    // each distinct position.
    EXPECT_LT(mesh.vertices.size(), triangles.size()) << "corners are shared between faces";
    EXPECT_GE(mesh.vertices.size(), positions.size());
    for (size_t t = 0; t < triangles.size(); t += 3) {
        SCOPED_TRACE("triangle " + std::to_string(t / 3));
        glm::vec3 got[3];
        for (int k = 0; k < 3; ++k) {
            ASSERT_LT(mesh.indices[t + size_t(k)], mesh.vertices.size());
            got[k] = mesh.vertices[mesh.indices[t + size_t(k)]].position;
        }
        // The same corners in the same turning order, started anywhere.
        int shift = -1;
        // A triangle A B C may come back as B C A, which gives shift 1, since that keeps its
        // winding. A C B matches no shift and leaves -1.
        for (int s = 0; s < 3; ++s)
            if (got[0] == triangles[t + size_t(s)].position &&
                got[1] == triangles[t + size_t((s + 1) % 3)].position &&
                got[2] == triangles[t + size_t((s + 2) % 3)].position)
                shift = s;
        EXPECT_GE(shift, 0) << "the triangle lost a corner or its winding";
        // Because the starting corner is free, the indexer can choose which corner ends a
        // triangle. The first two may carry a neighbour's normal; only the last is held to this
        // face.
        const glm::vec3 last = mesh.vertices[mesh.indices[t + 2]].normal;
        EXPECT_GT(glm::dot(last, triangles[t].normal), 0.9999f) << "the last corner carries another face";
    }
}

// Kept apart from MeshShapes because the plane is an open sheet: its border edges have no
// neighbour to supply the reverse.
class SolidShapes : public ::testing::TestWithParam<MeshShape> {};

TEST_P(SolidShapes, AreClosed) {
    // Every directed edge must meet its reverse exactly once: no holes, no flipped neighbours.
    std::map<std::pair<Key, Key>, int> edges;
    const auto vertices = MeshBuilder::Build(GetParam());
    // Counts edges by direction. Two triangles A B C and A C D share a diagonal, stored once as C
    // to A and once as A to C, which is the match looked for below. A seam whose two sides differ
    // by rounding would show up as open.
    for (size_t i = 0; i < vertices.size(); i += 3)
        for (int e = 0; e < 3; ++e)
            ++edges[{K(vertices[i + e].position), K(vertices[i + (e + 1) % 3].position)}];
    for (const auto& [edge, count] : edges) {
        EXPECT_EQ(count, 1) << "an edge is used twice in one direction";
        auto reverse = edges.find({edge.second, edge.first});
        EXPECT_TRUE(reverse != edges.end() && reverse->second == 1) << "an open or unmatched edge";
    }
}

INSTANTIATE_TEST_SUITE_P(All, MeshShapes,
                         ::testing::Values(MeshShape::Box, MeshShape::Cylinder, MeshShape::Cone,
                                           MeshShape::Sphere, MeshShape::Capsule, MeshShape::Plane,
                                           MeshShape::BandedCone),
                         [](const auto& testCase) { return EnumName(testCase.param); });

INSTANTIATE_TEST_SUITE_P(All, SolidShapes,
                         ::testing::Values(MeshShape::Box, MeshShape::Cylinder, MeshShape::Cone,
                                           MeshShape::Sphere, MeshShape::Capsule, MeshShape::BandedCone),
                         [](const auto& testCase) { return EnumName(testCase.param); });

TEST(MeshGrid, CoversTheSquareWithUpFacingCells) {
    const auto grid = MeshBuilder::Grid(4);
    // Each of the 4 x 4 cells is two triangles, so 6 vertices a cell and 96 in all.
    ASSERT_EQ(grid.size(), 4u * 4u * 6u);
    float area = 0.f;
    for (size_t i = 0; i < grid.size(); i += 3) {
        const glm::vec3 n =
            glm::cross(grid[i + 1].position - grid[i].position, grid[i + 2].position - grid[i].position);
        EXPECT_GT(n.y, 0.f);
        // The cross product's length is twice the triangle's area, hence the half. With all faces
        // up, a total of 1 means that the cells add up to the unit square.
        area += 0.5f * glm::length(n);
    }
    EXPECT_NEAR(area, 1.f, 1e-5f);
}

} // namespace
} // namespace shoreline
