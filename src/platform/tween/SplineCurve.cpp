// A curve through points, walked by distance: straight segments or a centripetal Catmull-Rom spline.
// Arc length comes from a sample table per segment; between samples the parameter is interpolated.
#include "platform/tween/SplineCurve.h"

#include <algorithm>
#include <cmath>

namespace shoreline {

namespace {

// Dense enough that equal distances stay within a fraction of a percent of equal spacing.
constexpr int kCurvedSamples = 48;

float Knot(float t, const glm::vec3& a, const glm::vec3& b) {
    // Centripetal: the square root of the chord length; a floor keeps coincident phantoms finite.
    return t + std::max(std::sqrt(glm::length(b - a)), 1e-4f);
}

// Barry and Goldman's pyramid for the Catmull-Rom segment between p1 and p2.
glm::vec3 CatmullRom(const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2, const glm::vec3& p3,
                     float u) {
    const float t0 = 0.f;
    const float t1 = Knot(t0, p0, p1);
    const float t2 = Knot(t1, p1, p2);
    const float t3 = Knot(t2, p2, p3);
    const float t = t1 + (t2 - t1) * u;
    const glm::vec3 a1 = (t1 - t) / (t1 - t0) * p0 + (t - t0) / (t1 - t0) * p1;
    const glm::vec3 a2 = (t2 - t) / (t2 - t1) * p1 + (t - t1) / (t2 - t1) * p2;
    const glm::vec3 a3 = (t3 - t) / (t3 - t2) * p2 + (t - t2) / (t3 - t2) * p3;
    const glm::vec3 b1 = (t2 - t) / (t2 - t0) * a1 + (t - t0) / (t2 - t0) * a2;
    const glm::vec3 b2 = (t3 - t) / (t3 - t1) * a2 + (t - t1) / (t3 - t1) * a3;
    return (t2 - t) / (t2 - t1) * b1 + (t - t1) / (t2 - t1) * b2;
}

} // namespace

void SplineCurve::Clear() {
    m_points.clear();
    m_distances.clear();
}

void SplineCurve::Reserve(size_t points, bool curved) {
    m_points.reserve(points);
    // A closed curve has as many segments as points; a sample table holds one more entry than samples.
    m_distances.reserve(points * static_cast<size_t>(curved ? kCurvedSamples : 1) + 1);
}

void SplineCurve::Build(const std::vector<glm::vec3>& points, bool closed, bool curved,
                        const glm::vec3* lead) {
    Clear();
    // At most one allocation per buffer when the room is short, instead of one per doubling.
    Reserve(points.size() + (lead ? 1 : 0), curved);
    if (lead) m_points.push_back(*lead);
    for (const glm::vec3& p : points)
        if (m_points.empty() || glm::length(p - m_points.back()) > 1e-6f) m_points.push_back(p);
    if (closed && m_points.size() > 2 && glm::length(m_points.front() - m_points.back()) <= 1e-6f)
        m_points.pop_back();
    m_closed = closed && m_points.size() > 2;
    m_curved = curved && m_points.size() > 2;
    m_samplesPerSegment = m_curved ? kCurvedSamples : 1;

    const int segments = SegmentCount();
    if (m_points.empty()) return;
    m_distances.push_back(0.f);
    float total = 0.f;
    for (int s = 0; s < segments; ++s) {
        glm::vec3 prev = Point(s, 0.f);
        for (int k = 1; k <= m_samplesPerSegment; ++k) {
            const glm::vec3 p = Point(s, static_cast<float>(k) / m_samplesPerSegment);
            total += glm::length(p - prev);
            m_distances.push_back(total);
            prev = p;
        }
    }
}

int SplineCurve::SegmentCount() const {
    const int n = static_cast<int>(m_points.size());
    if (n < 2) return 0;
    return m_closed ? n : n - 1;
}

glm::vec3 SplineCurve::Point(int segment, float u) const {
    const int n = static_cast<int>(m_points.size());
    const glm::vec3& p1 = m_points[segment];
    const glm::vec3& p2 = m_points[(segment + 1) % n];
    if (!m_curved) return u >= 1.f ? p2 : p1 + (p2 - p1) * u;
    glm::vec3 p0, p3;
    if (m_closed) {
        p0 = m_points[(segment + n - 1) % n];
        p3 = m_points[(segment + 2) % n];
    } else {
        // Reflected phantom ends keep the first and last segments heading straight at their neighbours.
        p0 = segment > 0 ? m_points[segment - 1] : 2.f * p1 - p2;
        p3 = segment + 2 < n ? m_points[segment + 2] : 2.f * p2 - p1;
    }
    if (u <= 0.f) return p1;
    if (u >= 1.f) return p2;
    return CatmullRom(p0, p1, p2, p3, u);
}

void SplineCurve::Locate(float distance, int& segment, float& u) const {
    const int samples = static_cast<int>(m_distances.size()) - 1;
    const float d = std::clamp(distance, 0.f, Length());
    // First sample at or beyond d; the sample before it starts the span that holds d.
    auto it = std::lower_bound(m_distances.begin() + 1, m_distances.end(), d);
    int k = static_cast<int>(it - m_distances.begin());
    if (k > samples) k = samples;
    const float d0 = m_distances[k - 1];
    const float d1 = m_distances[k];
    const float frac = d1 > d0 ? (d - d0) / (d1 - d0) : 1.f;
    const float g = (static_cast<float>(k - 1) + frac) / m_samplesPerSegment;
    segment = std::min(static_cast<int>(g), SegmentCount() - 1);
    u = std::clamp(g - static_cast<float>(segment), 0.f, 1.f);
}

glm::vec3 SplineCurve::Evaluate(float distance) const {
    if (m_points.empty()) return glm::vec3(0.f);
    if (m_points.size() == 1) return m_points.front();
    if (distance >= Length()) return m_closed ? m_points.front() : m_points.back();
    int segment;
    float u;
    Locate(distance, segment, u);
    return Point(segment, u);
}

glm::vec3 SplineCurve::Tangent(float distance) const {
    if (m_points.size() < 2) return glm::vec3(0.f);
    int segment;
    float u;
    Locate(distance, segment, u);
    glm::vec3 d;
    if (!m_curved) {
        d = m_points[(segment + 1) % m_points.size()] - m_points[segment];
    } else {
        constexpr float h = 1e-3f;
        const float a = std::max(u - h, 0.f);
        const float b = std::min(u + h, 1.f);
        d = Point(segment, b) - Point(segment, a);
    }
    const float len = glm::length(d);
    return len > 1e-9f ? d / len : glm::vec3(0.f);
}

} // namespace shoreline
