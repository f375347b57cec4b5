// Keeps a world-space label or icon facing the way the camera looks.
// RenderWorld calls FaceCamera in PostLate, after every LateUpdate and the camera brain.
#include "platform/anim/Billboard.h"

#include "platform/render/RenderView.h"
#include "platform/render/RenderWorld.h"

#include <cmath>

namespace shoreline {

SHORELINE_REGISTER_COMPONENT(Billboard);

void Billboard::OnEnable() { RenderWorld::Join(RenderWorld::Get().billboards, this); }

void Billboard::OnDisable() {
    if (RenderWorld* world = RenderWorld::Find()) RenderWorld::Leave(world->billboards, this);
}

void Billboard::FaceCamera() {
    glm::vec3 forward;
    if (Transform* cam = m_CamTarget.Get()) {
        forward = cam->forward();
    } else {
        RenderView view;
        if (!RenderView::Main(view)) return;
        forward = view.forward;
    }
    // Straight up or down has no heading; keep the last one rather than spin.
    if (std::abs(forward.y) > 0.9999f) return;
    Transform& t = transform();
    t.LookAt(t.position() + forward);
}

} // namespace shoreline
