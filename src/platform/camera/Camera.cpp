// Perspective camera math. The engine's world has +X right with +Z forward, so the view mirrors Z into
// GL's looking-down-minus-Z convention; screen conversions go through the same matrices the renderer uses.
#include "platform/camera/Camera.h"

#include "platform/base/Screen.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace shoreline {

SHORELINE_REGISTER_COMPONENT(Camera);

namespace {
// Enabled cameras in the order they were enabled; destroyed ones read null and are skipped.
std::vector<Ref<Camera>>& Cameras() {
    static std::vector<Ref<Camera>> cameras;
    return cameras;
}
} // namespace

float Camera::aspect() const {
    const int h = std::max(Screen::height(), 1);
    return static_cast<float>(std::max(Screen::width(), 1)) / static_cast<float>(h);
}

glm::mat4 Camera::ViewMatrix() const {
    const Transform& t = transform();
    const glm::mat4 cameraToWorld =
        glm::translate(glm::mat4(1.f), t.position()) * glm::mat4_cast(t.rotation());
    return glm::scale(glm::mat4(1.f), glm::vec3(1.f, 1.f, -1.f)) * glm::inverse(cameraToWorld);
}

glm::mat4 Camera::ProjectionMatrix() const {
    // Explicitly -1..1 depth: the build defines GLM's zero-to-one switch (to 0), which GLM treats as set.
    return glm::perspectiveRH_NO(glm::radians(fieldOfView), aspect(), nearClipPlane, farClipPlane);
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    const glm::vec4 view = ViewMatrix() * glm::vec4(world, 1.f);
    const float depth = -view.z;
    const glm::vec4 clip = ProjectionMatrix() * view;
    // Points on the camera plane have no projection; nudge them so callers get finite numbers.
    const float w = std::abs(clip.w) < 1e-6f ? (clip.w < 0.f ? -1e-6f : 1e-6f) : clip.w;
    const glm::vec2 ndc = glm::vec2(clip) / w;
    return glm::vec3((ndc.x + 1.f) * 0.5f * static_cast<float>(Screen::width()),
                     (ndc.y + 1.f) * 0.5f * static_cast<float>(Screen::height()), depth);
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
    const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
    const float ndcX = screen.x / static_cast<float>(std::max(Screen::width(), 1)) * 2.f - 1.f;
    const float ndcY = screen.y / static_cast<float>(std::max(Screen::height(), 1)) * 2.f - 1.f;
    // In the camera's own axes (+Z forward): the point at depth z under that pixel.
    const glm::vec3 local(ndcX * tanHalf * aspect() * screen.z, ndcY * tanHalf * screen.z, screen.z);
    const Transform& t = transform();
    return t.position() + t.rotation() * local;
}

Ray Camera::ScreenPointToRay(const glm::vec2& screen) const {
    const glm::vec3 nearPoint = ScreenToWorldPoint(glm::vec3(screen, nearClipPlane));
    const glm::vec3 farPoint = ScreenToWorldPoint(glm::vec3(screen, nearClipPlane + 1.f));
    return Ray{nearPoint, glm::normalize(farPoint - nearPoint)};
}

Camera* Camera::main() {
    auto& cameras = Cameras();
    Camera* first = nullptr;
    for (const Ref<Camera>& ref : cameras) {
        Camera* c = ref.Get();
        if (!c || !c->isActiveAndEnabled()) continue;
        if (c->gameObject().CompareTag("MainCamera")) return c;
        if (!first) first = c;
    }
    return first;
}

void Camera::OnEnable() {
    auto& cameras = Cameras();
    std::erase_if(cameras, [](const Ref<Camera>& r) { return !r; });
    cameras.push_back(Ref<Camera>(*this));
}

void Camera::OnDisable() { std::erase(Cameras(), Ref<Camera>(*this)); }

} // namespace shoreline
