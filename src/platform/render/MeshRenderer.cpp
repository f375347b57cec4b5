// Draws one procedural mesh with a flat colour at its object's transform.
// It only registers itself; the Renderer batches every live one by shape.
#include "platform/render/MeshRenderer.h"

#include "platform/render/RenderWorld.h"

#include <glm/gtc/matrix_transform.hpp>

namespace shoreline {

SHORELINE_REGISTER_COMPONENT(MeshRenderer);

glm::mat4 MeshRenderer::MeshToWorld() const { return MeshToWorld(transform().localToWorldMatrix()); }

glm::mat4 MeshRenderer::MeshToWorld(const glm::mat4& objectToWorld) const {
    return glm::scale(glm::translate(objectToWorld, offset), size);
}

void MeshRenderer::OnEnable() {
    shadowTrack.stillFrames = 0; // it may come back somewhere else
    RenderWorld::Join(RenderWorld::Get().meshes, this);
}

void MeshRenderer::OnDisable() {
    RenderWorld* world = RenderWorld::Find();
    if (!world) return;
    // Its shadow is baked into the cached map: that map must be drawn again without it.
    if (shadowTrack.bakedInto != 0 && shadowTrack.bakedInto == world->shadowGeneration)
        world->shadowCacheStale = true;
    shadowTrack.bakedInto = 0;
    RenderWorld::Leave(world->meshes, this);
}

} // namespace shoreline
