// The scene's physics setup as data: gravity and the layer pairs that never touch.
// A scene places one; it applies itself to the world when it wakes.
#pragma once

#include "platform/data/FieldRegistry.h"
#include "platform/object/Component.h"

#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace shoreline {

class PhysicsSettings : public Component {
    SHORELINE_COMPONENT_TYPE(PhysicsSettings)
public:
    glm::vec3 gravity{0.f, -9.81f, 0.f};
    // Each ["Player", "Cone"] is a pair of layers, by name, that do not collide or trigger.
    std::vector<std::vector<std::string>> ignoreLayerPairs;

    static void Describe(Fields<PhysicsSettings>& f) {
        f("gravity", &PhysicsSettings::gravity)("ignoreLayerPairs", &PhysicsSettings::ignoreLayerPairs);
    }
    // Resets the matrix to all-collide, then applies these settings.
    void Apply() const;

protected:
    void Awake() override;
};

} // namespace shoreline
