// Builds the low-poly triangle lists of the procedural meshes.
// Round shapes are lathed from a profile; faces keep their own normal for the flat-shaded look.
#include "platform/render/MeshBuilder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace shoreline {

namespace {

// Eight sides read as low-poly on purpose, and software GL is bound by vertex work.
constexpr int kSegments = 8;
constexpr float kPi = 3.14159265358979f;

void AddTriangle(std::vector<MeshVertex>& out, glm::vec3 a, glm::vec3 b, glm::vec3 c, bool convex) {
    glm::vec3 n = glm::cross(b - a, c - a);
    float len = glm::length(n);
    if (len < 1e-7f) return; // degenerate at the poles of a lathe
    n /= len;
    // Every solid here is convex around the origin, so outward means away from it.
    if (convex && glm::dot(n, (a + b + c) / 3.f) < 0.f) {
        std::swap(b, c);
        n = -n;
    }
    out.push_back({a, n});
    out.push_back({b, n});
    out.push_back({c, n});
}

glm::vec3 RingPoint(float radius, float y, int s) {
    const float a = 2.f * kPi * float(s % kSegments) / kSegments;
    return {radius * std::cos(a), y, radius * std::sin(a)};
}

// Sweeps (radius, y) profile points around the Y axis.
std::vector<MeshVertex> Lathe(const std::vector<glm::vec2>& profile) {
    std::vector<MeshVertex> out;
    for (size_t i = 0; i + 1 < profile.size(); ++i) {
        glm::vec2 p0 = profile[i], p1 = profile[i + 1];
        if (p0.y == p1.y && (p0.x == 0.f || p1.x == 0.f)) {
            // A flat cap: the ring's polygon in two triangles fewer than a fan from its centre, and
            // one vertex fewer. Software GL pays per triangle and per vertex.
            const float radius = std::max(p0.x, p1.x);
            for (int s = 1; s + 1 < kSegments; ++s)
                AddTriangle(out, RingPoint(radius, p0.y, 0), RingPoint(radius, p0.y, s),
                            RingPoint(radius, p0.y, s + 1), true);
            continue;
        }
        for (int s = 0; s < kSegments; ++s) {
            float a0 = 2.f * kPi * s / kSegments, a1 = 2.f * kPi * ((s + 1) % kSegments) / kSegments;
            glm::vec3 a{p0.x * std::cos(a0), p0.y, p0.x * std::sin(a0)};
            glm::vec3 b{p0.x * std::cos(a1), p0.y, p0.x * std::sin(a1)};
            glm::vec3 c{p1.x * std::cos(a1), p1.y, p1.x * std::sin(a1)};
            glm::vec3 d{p1.x * std::cos(a0), p1.y, p1.x * std::sin(a0)};
            AddTriangle(out, a, b, c, true);
            AddTriangle(out, a, c, d, true);
        }
    }
    return out;
}

// Half an ellipse from the equator (t = 0) to a pole (t = 1), as (radius, height) pairs.
void AddCap(std::vector<glm::vec2>& profile, float centreY, float height, int rings, bool up) {
    for (int i = 0; i <= rings; ++i) {
        float t = up ? float(i) / rings : 1.f - float(i) / rings;
        float angle = t * kPi * 0.5f;
        // Exactly on the axis at the pole, so the fan there closes without slivers.
        const float radius = (up ? i == rings : i == 0) ? 0.f : 0.5f * std::cos(angle);
        profile.push_back({radius, centreY + (up ? 1.f : -1.f) * height * std::sin(angle)});
    }
}

std::vector<MeshVertex> Box() {
    std::vector<MeshVertex> out;
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {-1.f, 1.f}) {
            glm::vec3 n{0.f};
            n[axis] = sign;
            glm::vec3 u{0.f}, v{0.f};
            u[(axis + 1) % 3] = 0.5f;
            v[(axis + 2) % 3] = 0.5f;
            glm::vec3 c = n * 0.5f;
            AddTriangle(out, c - u - v, c + u - v, c + u + v, true);
            AddTriangle(out, c - u - v, c + u + v, c - u + v, true);
        }
    return out;
}

} // namespace

std::vector<MeshVertex> MeshBuilder::Build(MeshShape shape) {
    switch (shape) {
    case MeshShape::Box:
        return Box();
    case MeshShape::Cylinder:
        return Lathe({{0.f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {0.f, 0.5f}});
    case MeshShape::Cone:
    case MeshShape::BandedCone: // its bands are painted, not built
        return Lathe({{0.f, -0.5f}, {0.5f, -0.5f}, {0.f, 0.5f}});
    case MeshShape::Sphere: {
        std::vector<glm::vec2> profile;
        AddCap(profile, 0.f, 0.5f, 2, false);
        profile.pop_back(); // the equator is shared with the upper cap
        AddCap(profile, 0.f, 0.5f, 2, true);
        return Lathe(profile);
    }
    case MeshShape::Capsule: {
        // Caps are squashed to a quarter of the height so the capsule fills the unit box.
        std::vector<glm::vec2> profile;
        AddCap(profile, -0.25f, 0.25f, 2, false);
        AddCap(profile, 0.25f, 0.25f, 2, true);
        return Lathe(profile);
    }
    case MeshShape::Plane:
        return Grid(1);
    }
    return Box();
}

std::vector<MeshVertex> MeshBuilder::Grid(int cells) {
    std::vector<MeshVertex> out;
    out.reserve(size_t(cells) * cells * 6);
    const glm::vec3 up{0.f, 1.f, 0.f};
    for (int z = 0; z < cells; ++z)
        for (int x = 0; x < cells; ++x) {
            float x0 = float(x) / cells - 0.5f, x1 = float(x + 1) / cells - 0.5f;
            float z0 = float(z) / cells - 0.5f, z1 = float(z + 1) / cells - 0.5f;
            // Counter-clockwise seen from above (+Y).
            out.push_back({{x0, 0.f, z0}, up});
            out.push_back({{x1, 0.f, z1}, up});
            out.push_back({{x1, 0.f, z0}, up});
            out.push_back({{x0, 0.f, z0}, up});
            out.push_back({{x0, 0.f, z1}, up});
            out.push_back({{x1, 0.f, z1}, up});
        }
    return out;
}

IndexedMesh MeshBuilder::Index(const std::vector<MeshVertex>& triangles) {
    IndexedMesh mesh;
    // The corners at each position; a corner is claimed once it carries some face's normal.
    std::map<std::array<float, 3>, std::vector<uint16_t>> at;
    std::vector<bool> claimed;
    auto corners = [&](glm::vec3 p) -> std::vector<uint16_t>& {
        auto [it, added] = at.try_emplace(std::array<float, 3>{p.x, p.y, p.z});
        if (added) {
            it->second.push_back(uint16_t(mesh.vertices.size()));
            mesh.vertices.push_back({p, glm::vec3(0.f)});
            claimed.push_back(false);
        }
        return it->second;
    };
    const auto sameFace = [](glm::vec3 a, glm::vec3 b) { return glm::dot(a, b) > 0.9999f; };
    // How many triangles of the same face touch a position: the best corner to claim is one the
    // face's other triangles can reuse.
    auto sharedBy = [&](size_t first, glm::vec3 p, glm::vec3 n) {
        int count = 0;
        for (size_t t = first; t + 2 < triangles.size(); t += 3)
            if (sameFace(triangles[t].normal, n))
                for (int k = 0; k < 3; ++k)
                    count += triangles[t + k].position == p;
        return count;
    };
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const glm::vec3 n = triangles[t].normal;
        int provoking = -1;
        uint16_t carrier = 0;
        // A corner that already carries this face's normal, else the free corner most shared
        // within the face, else a copy of the first corner.
        for (int k = 0; k < 3 && provoking < 0; ++k)
            for (uint16_t v : corners(triangles[t + k].position))
                if (claimed[v] && sameFace(mesh.vertices[v].normal, n)) {
                    provoking = k;
                    carrier = v;
                    break;
                }
        if (provoking < 0) {
            int best = 0;
            for (int k = 0; k < 3; ++k)
                for (uint16_t v : corners(triangles[t + k].position))
                    if (!claimed[v]) {
                        const int shared = sharedBy(t, triangles[t + k].position, n);
                        if (shared > best) {
                            best = shared;
                            provoking = k;
                            carrier = v;
                        }
                    }
        }
        if (provoking < 0) {
            provoking = 0;
            carrier = uint16_t(mesh.vertices.size());
            corners(triangles[t].position).push_back(carrier);
            mesh.vertices.push_back({triangles[t].position, n});
            claimed.push_back(false);
        }
        claimed[carrier] = true;
        mesh.vertices[carrier].normal = n;
        // Rotated so the carrier comes last: the winding stays.
        for (int k = 1; k <= 3; ++k) {
            const int corner = (provoking + k) % 3;
            mesh.indices.push_back(corner == provoking ? carrier
                                                       : corners(triangles[t + corner].position).front());
        }
    }
    return mesh;
}

float MeshBuilder::BoundingRadius(MeshShape shape) {
    switch (shape) {
    case MeshShape::Box:
        return 0.8661f; // half the cube's diagonal
    case MeshShape::Plane:
        return 0.7072f;
    case MeshShape::Sphere:
        return 0.5f;
    default:
        return 0.7072f; // round shapes: radius 0.5 and half-height 0.5
    }
}

} // namespace shoreline
