// Turns a walking path into the joystick direction of one frame, for a body that only walks forward and
// turns at a limited rate: corners are taken in order, and a goal inside the turning circle is first
// walked away from so the body does not circle it for ever. A turn rate of 0 means the body turns at once.
// The autoplay and the scripts' `walk` both steer the player with it.
#pragma once

#include <glm/glm.hpp>

#include <vector>

namespace shoreline {

class PathSteering {
public:
    struct Body {
        glm::vec3 position{0.f};
        glm::vec3 forward{0.f, 0.f, 1.f};
        float speed = 7.f;                  // metres per second
        float turnDegreesPerSecond = 360.f; // the body's turn rate
    };
    // A corner closer than this counts as passed.
    static constexpr float kCornerRadius = 0.45f;

    // A new route to `target`; corners as the navigation returns them (the first near the body).
    void SetPath(std::vector<glm::vec3> corners, glm::vec3 target);
    void ClearPath();
    bool hasPath() const { return !m_Corners.empty(); }
    glm::vec3 pathTarget() const { return m_Target; }
    const std::vector<glm::vec3>& corners() const { return m_Corners; }

    // The stick for this frame, zero once within arriveRadius of `target`. Walks straight at it when
    // there is no path.
    glm::vec2 Steer(const Body& body, glm::vec3 target, float arriveRadius);

    // The path length still to walk from `position`, through the corners not yet passed.
    float RemainingLength(glm::vec3 position, glm::vec3 target) const;

    static float TurnRadius(const Body& body);

private:
    std::vector<glm::vec3> m_Corners;
    glm::vec3 m_Target{0.f};
    size_t m_Next = 0;
};

} // namespace shoreline
