// Camera shots and the rule that picks the live one: highest priority, then the most recently activated,
// so switching shots is only a matter of activating and deactivating their objects.
#include "platform/camera/VirtualCamera.h"

#include "platform/object/Transform.h"

#include <algorithm>
#include <cmath>

namespace shoreline {

SHORELINE_REGISTER_COMPONENT(VirtualCamera);

namespace {
std::vector<Ref<VirtualCamera>>& Shots() {
    static std::vector<Ref<VirtualCamera>> shots;
    return shots;
}
uint64_t g_nextStamp = 0;
} // namespace

glm::vec3 VirtualCamera::ShotPosition() const {
    if (const Transform* f = follow.Get()) return f->position() + followOffset;
    return transform().position();
}

glm::vec3 VirtualCamera::LookAtPoint() const {
    if (const Transform* target = lookAt.Get()) return target->position() + lookAtOffset;
    return transform().position() + transform().forward();
}

glm::quat VirtualCamera::ShotRotation() const {
    if (lookAt) {
        const glm::vec3 dir = LookAtPoint() - ShotPosition();
        const float len = glm::length(dir);
        if (len > 1e-5f) {
            const glm::vec3 d = dir / len;
            // Looking straight up or down: any up that is not parallel will do.
            const glm::vec3 up = std::abs(d.y) > 0.999f ? glm::vec3(0.f, 0.f, 1.f) : glm::vec3(0.f, 1.f, 0.f);
            return glm::quatLookAtLH(d, up);
        }
    }
    return transform().rotation();
}

VirtualCamera* VirtualCamera::LiveShot() {
    VirtualCamera* best = nullptr;
    for (const Ref<VirtualCamera>& ref : Shots()) {
        VirtualCamera* v = ref.Get();
        if (!v || !v->IsLive()) continue;
        if (!best || v->priority > best->priority ||
            (v->priority == best->priority && v->m_stamp > best->m_stamp))
            best = v;
    }
    return best;
}

void VirtualCamera::OnEnable() {
    m_stamp = ++g_nextStamp;
    auto& shots = Shots();
    std::erase_if(shots, [](const Ref<VirtualCamera>& r) { return !r; });
    shots.push_back(Ref<VirtualCamera>(*this));
}

void VirtualCamera::OnDisable() { std::erase(Shots(), Ref<VirtualCamera>(*this)); }

} // namespace shoreline
