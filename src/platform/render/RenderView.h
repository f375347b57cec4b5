// Where the frame is seen from: the main camera's matrices for the current screen size.
// Renderer, billboards and the UI drawing read the camera through this one place.
#pragma once

#include <glm/glm.hpp>

namespace shoreline {

struct RenderView {
    glm::mat4 view{1.f};
    glm::mat4 projection{1.f};
    glm::vec3 position{0.f};
    glm::vec3 forward{0.f, 0.f, 1.f};
    glm::vec3 up{0.f, 1.f, 0.f};
    glm::vec3 right{1.f, 0.f, 0.f};
    float nearPlane = 0.3f;
    float farPlane = 1000.f;

    // The main camera's view; false when no camera is live.
    static bool Main(RenderView& out);
};

} // namespace shoreline
