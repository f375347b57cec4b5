// Draws one procedural mesh with a flat colour at its object's transform; prefabs stack several on
// child objects to build cars, characters, cones and signs.
#pragma once

#include "platform/data/FieldRegistry.h"
#include "platform/object/Component.h"
#include "platform/render/MeshShape.h"

#include <glm/glm.hpp>

namespace shoreline {

class MeshRenderer : public Component {
    SHORELINE_COMPONENT_TYPE(MeshRenderer)
public:
    MeshShape shape = MeshShape::Box;
    glm::vec4 color{1.f};
    // Extent of the mesh in the object's local space, and where its centre sits.
    glm::vec3 size{1.f};
    glm::vec3 offset{0.f};
    bool castShadows = true;

    static void Describe(Fields<MeshRenderer>& f) {
        f("shape", &MeshRenderer::shape)("color", &MeshRenderer::color)("size", &MeshRenderer::size);
        f("offset", &MeshRenderer::offset)("castShadows", &MeshRenderer::castShadows);
    }

    // Object-to-world matrix of the unit mesh: the transform, then offset and size.
    glm::mat4 MeshToWorld() const;
    // The same from the object's own world matrix, when the caller already knows it.
    glm::mat4 MeshToWorld(const glm::mat4& objectToWorld) const;

    // The renderer's memory of this mesh between frames, not scene data: a caster that has kept
    // still for a while is drawn once into the cached shadow map instead of every frame.
    struct ShadowTrack {
        glm::mat4 lastMatrix{0.f};
        MeshShape lastShape = MeshShape::Box;
        int stillFrames = 0;
        unsigned bakedInto = 0; // the cached map's generation that holds this caster, 0 for none
    };
    ShadowTrack shadowTrack;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace shoreline
