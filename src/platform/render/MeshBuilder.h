// Builds the low-poly triangle lists of the procedural meshes, with one normal per face for the
// flat-shaded look. Pure CPU data, so the shapes can be checked without a GL context.
#pragma once

#include "platform/render/MeshShape.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

namespace shoreline {

struct MeshVertex {
    glm::vec3 position;
    glm::vec3 normal;
};

// Triangles over shared corners. The last corner of every triangle (GL's provoking vertex) carries
// that triangle's face normal, so a flat varying lights the face from its vertex shader.
struct IndexedMesh {
    std::vector<MeshVertex> vertices;
    std::vector<uint16_t> indices;
};

class MeshBuilder {
public:
    // Counter-clockwise triangles seen from outside; every shape fits the box [-0.5, 0.5]^3
    // (the plane lies in y = 0 and faces +Y; the cone's base is at y = -0.5, its tip at +0.5).
    static std::vector<MeshVertex> Build(MeshShape shape);
    // A flat grid of cells×cells quads over [-0.5, 0.5]^2 in y = 0, facing +Y; the sea is one.
    static std::vector<MeshVertex> Grid(int cells);
    // Shares corners between faces (software GL shades each distinct index once per instance); a
    // corner gets a copy only where no corner of a triangle is free to carry its normal.
    static IndexedMesh Index(const std::vector<MeshVertex>& triangles);
    // Radius of the sphere around the origin that holds the unit shape, for culling.
    static float BoundingRadius(MeshShape shape);
};

} // namespace shoreline
