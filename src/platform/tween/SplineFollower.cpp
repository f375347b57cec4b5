// Drives its object along a SplinePath at followSpeed units a second, facing along the path.
// The end is reached by distance, so a speed change mid-course (an acceleration tween) is exact.
#include "platform/tween/SplineFollower.h"

#include "platform/object/Transform.h"
#include "platform/time/Time.h"

#include <algorithm>
#include <cmath>

namespace shoreline {

SHORELINE_REGISTER_COMPONENT(SplineFollower);

void SplineFollower::Start() { m_position = startPosition; }

void SplineFollower::SetPath(Ref<SplinePath> newPath) {
    path = newPath;
    m_position = startPosition;
}

void SplineFollower::SetCurrentPosition(float distance) {
    m_position = std::max(distance, 0.f);
    Place();
}

void SplineFollower::Update() {
    SplinePath* p = path.Get();
    if (!follow || !p) return;
    const float length = p->Length();
    m_position = std::clamp(m_position + followSpeed * Time::deltaTime(), 0.f, length);
    Place();
    if (m_position >= length && followSpeed > 0.f) {
        follow = false;
        if (onEndReached.HasSubscribers()) onEndReached.Raise();
    }
}

void SplineFollower::Place() {
    SplinePath* p = path.Get();
    if (!p) return;
    Transform& t = transform();
    const glm::vec3 at = p->Evaluate(m_position);
    t.SetPosition(at);
    const glm::vec3 tangent = p->Tangent(m_position);
    // Straight up or down has no heading; keep the last one.
    if (glm::length(glm::vec3(tangent.x, 0.f, tangent.z)) > 1e-4f) t.LookAt(at + tangent);
}

} // namespace shoreline
