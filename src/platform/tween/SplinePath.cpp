// A course through points set in the object's local space, walked by distance in world units.
// The curve is built in world space, so lengths and speeds along it are what the player sees.
#include "platform/tween/SplinePath.h"

#include "platform/object/Transform.h"

namespace shoreline {

SHORELINE_REGISTER_COMPONENT(SplinePath);

const SplineCurve& SplinePath::Curve() const {
    const glm::mat4 matrix = transform().localToWorldMatrix();
    if (m_built && m_builtClosed == closed && m_builtMatrix == matrix && m_builtPoints == points)
        return m_curve;
    m_builtPoints = points;
    m_builtClosed = closed;
    m_builtMatrix = matrix;
    m_built = true;
    m_worldPoints.clear();
    for (const glm::vec3& p : points)
        m_worldPoints.push_back(glm::vec3(matrix * glm::vec4(p, 1.f)));
    m_curve.Build(m_worldPoints, closed, true);
    return m_curve;
}

glm::vec3 SplinePath::Evaluate(float distance) const {
    const SplineCurve& c = Curve();
    return c.Empty() ? transform().position() : c.Evaluate(distance);
}

glm::vec3 SplinePath::Tangent(float distance) const { return Curve().Tangent(distance); }

float SplinePath::Length() const { return Curve().Length(); }

} // namespace shoreline
