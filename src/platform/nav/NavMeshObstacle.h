// A box or upright cylinder that walking characters route around once carving is on.
// Carving cuts the shape out of the surface through the tile cache; moving it updates the cut.
#pragma once

#include "platform/data/FieldRegistry.h"
#include "platform/nav/NavigationWorld.h"
#include "platform/object/Component.h"

#include <glm/glm.hpp>

namespace shoreline {

class NavMeshObstacle : public Component {
    SHORELINE_COMPONENT_TYPE(NavMeshObstacle)
public:
    enum Shape { Box = 0, Cylinder = 1 };
    int shape = Box;
    glm::vec3 center{0.f}; // local space
    glm::vec3 size{1.f};   // local space; a cylinder's diameter is the larger of x and z
    bool carving = false;  // read every frame; SetCarving applies at once
    float moveThreshold = 0.1f;

    static void Describe(Fields<NavMeshObstacle>& f) {
        f("shape", &NavMeshObstacle::shape)("center", &NavMeshObstacle::center)("size",
                                                                                &NavMeshObstacle::size);
        f("carving", &NavMeshObstacle::carving)("moveThreshold", &NavMeshObstacle::moveThreshold);
    }

    // Switches carving and brings the surface up to date before returning.
    void SetCarving(bool value);
    // Whether the surface currently has this obstacle cut out.
    bool isCarved() const { return m_carvedRef != 0; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class NavigationWorld;
    friend struct NavigationWorld::Impl;
    unsigned int m_carvedRef = 0; // tile-cache obstacle id
    glm::vec3 m_carvedCenter{0.f};
    glm::vec3 m_carvedHalf{0.f};
    float m_carvedYaw = 0.f;
    int m_carvedShape = -1;
    bool m_registered = false;
};

} // namespace shoreline
