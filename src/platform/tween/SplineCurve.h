// A curve through points, walked by distance: straight segments or a centripetal Catmull-Rom spline.
// Shared by path tweens and SplinePath; rebuilding reuses its buffers, so steady use allocates nothing.
#pragma once

#include <glm/glm.hpp>

#include <vector>

namespace shoreline {

class SplineCurve {
public:
    // Consecutive duplicate points are dropped (they would give zero-length knots).
    // lead, if given, goes before the points (a path tween's start position).
    void Build(const std::vector<glm::vec3>& points, bool closed, bool curved,
               const glm::vec3* lead = nullptr);
    void Clear();
    // Room for a curve through up to `points` points (the lead counted), so building one allocates nothing.
    void Reserve(size_t points, bool curved);

    float Length() const { return m_distances.empty() ? 0.f : m_distances.back(); }
    bool Empty() const { return m_points.empty(); }
    // distance is clamped to [0, Length()].
    glm::vec3 Evaluate(float distance) const;
    // Unit direction of travel; zero for a curve of fewer than two distinct points.
    glm::vec3 Tangent(float distance) const;

private:
    int SegmentCount() const;
    glm::vec3 Point(int segment, float u) const;
    // Finds the segment and its local parameter for a distance along the curve.
    void Locate(float distance, int& segment, float& u) const;

    std::vector<glm::vec3> m_points;
    std::vector<float> m_distances; // cumulative, one entry per sample, first is 0
    int m_samplesPerSegment = 1;
    bool m_closed = false;
    bool m_curved = false;
};

} // namespace shoreline
