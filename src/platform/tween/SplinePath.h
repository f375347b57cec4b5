// A course through points set in the object's local space: a centripetal Catmull-Rom spline,
// walked by distance in world units. Rebuilt lazily whenever the points or the object's placement change.
#pragma once

#include "platform/data/FieldRegistry.h"
#include "platform/object/Component.h"
#include "platform/tween/SplineCurve.h"

#include <glm/glm.hpp>

#include <vector>

namespace shoreline {

class SplinePath : public Component {
    SHORELINE_COMPONENT_TYPE(SplinePath)
public:
    std::vector<glm::vec3> points; // local space
    bool closed = false;           // the curve runs on from the last point back to the first

    static void Describe(Fields<SplinePath>& f) {
        f("points", &SplinePath::points)("closed", &SplinePath::closed);
    }

    // World position at a distance along the path, clamped to [0, Length()].
    glm::vec3 Evaluate(float distance) const;
    // World direction of travel at that distance (unit length; zero for a path of one point).
    glm::vec3 Tangent(float distance) const;
    float Length() const;

private:
    const SplineCurve& Curve() const;

    mutable SplineCurve m_curve;
    mutable std::vector<glm::vec3> m_builtPoints;
    mutable std::vector<glm::vec3> m_worldPoints;
    mutable glm::mat4 m_builtMatrix{0.f};
    mutable bool m_builtClosed = false;
    mutable bool m_built = false;
};

} // namespace shoreline
