// Draws one procedural mesh with a flat colour at its object's transform.
// It only registers itself; the Renderer batches every live one by shape.
#include "platform/render/MeshRenderer.h"

#include "platform/render/RenderWorld.h"

#include <glm/gtc/matrix_transform.hpp>

namespace shoreline {

SHORELINE_REGISTER_COMPONENT(MeshRenderer);

glm::mat4 MeshRenderer::MeshToWorld() const {
    glm::mat4 m = glm::translate(transform().localToWorldMatrix(), offset);
    return glm::scale(m, size);
}

void MeshRenderer::OnEnable() { RenderWorld::Join(RenderWorld::Get().meshes, this); }

void MeshRenderer::OnDisable() {
    if (RenderWorld* world = RenderWorld::Find()) RenderWorld::Leave(world->meshes, this);
}

} // namespace shoreline
