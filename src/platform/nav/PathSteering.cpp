// Corner following with a turning-circle check; everything is on the ground plane (y ignored).
#include "platform/nav/PathSteering.h"

#include <cmath>

namespace shoreline {

namespace {
glm::vec2 Flat(glm::vec3 v) { return {v.x, v.z}; }
} // namespace

float PathSteering::TurnRadius(const Body& body) {
    const float omega = glm::radians(body.turnDegreesPerSecond);
    return omega > 0.f ? body.speed / omega : 0.f;
}

void PathSteering::SetPath(std::vector<glm::vec3> corners, glm::vec3 target) {
    m_Corners = std::move(corners);
    m_Target = target;
    m_Next = m_Corners.empty() ? 0 : 1;
}

void PathSteering::ClearPath() {
    m_Corners.clear();
    m_Next = 0;
}

glm::vec2 PathSteering::Steer(const Body& body, glm::vec3 target, float arriveRadius) {
    const glm::vec2 pos = Flat(body.position);
    const glm::vec2 goal = Flat(target);
    if (glm::length(goal - pos) <= arriveRadius) return glm::vec2(0.f);

    const float turnRadius = TurnRadius(body);
    const glm::vec2 fwd =
        glm::length(Flat(body.forward)) > 1e-4f ? glm::normalize(Flat(body.forward)) : glm::vec2(0.f, 1.f);
    const glm::vec2 right(fwd.y, -fwd.x);
    auto insideTurn = [&](glm::vec2 p) {
        return glm::length(p - (pos + right * turnRadius)) < turnRadius * 0.95f ||
               glm::length(p - (pos - right * turnRadius)) < turnRadius * 0.95f;
    };

    // Advance past corners already reached, or overshot (the body is beyond the corner along the leg).
    while (m_Next < m_Corners.size()) {
        const glm::vec2 c = Flat(m_Corners[m_Next]);
        const bool last = m_Next + 1 == m_Corners.size();
        if (last) break;
        const glm::vec2 prev = Flat(m_Corners[m_Next - 1]);
        const glm::vec2 leg = c - prev;
        const bool reached = glm::length(c - pos) < kCornerRadius || insideTurn(c);
        const bool overshot = glm::dot(leg, leg) > 1e-6f && glm::dot(pos - c, leg) > 0.f;
        if (!reached && !overshot) break;
        ++m_Next;
    }
    glm::vec2 aim = goal;
    if (m_Next < m_Corners.size() && m_Next + 1 < m_Corners.size()) aim = Flat(m_Corners[m_Next]);

    // The goal sits inside a circle the body cannot turn tighter than: walk on until it is outside.
    if (aim == goal && insideTurn(goal)) return fwd;
    const glm::vec2 d = aim - pos;
    const float len = glm::length(d);
    return len > 1e-5f ? d / len : glm::vec2(0.f);
}

float PathSteering::RemainingLength(glm::vec3 position, glm::vec3 target) const {
    glm::vec2 at = Flat(position);
    float total = 0.f;
    for (size_t i = m_Next; i + 1 < m_Corners.size(); ++i) {
        total += glm::length(Flat(m_Corners[i]) - at);
        at = Flat(m_Corners[i]);
    }
    return total + glm::length(Flat(target) - at);
}

} // namespace shoreline
