// Scene physics settings: gravity and the ignored layer pairs, applied when the scene wakes.
// Bad layer numbers come from data, so they are reported and skipped rather than trusted.
#include "platform/physics/PhysicsSettings.h"

#include "platform/base/Log.h"
#include "platform/physics/PhysicsWorld.h"

#include <cmath>
#include <string>

namespace shoreline {

SHORELINE_REGISTER_COMPONENT(PhysicsSettings);

void PhysicsSettings::Awake() { Apply(); }

void PhysicsSettings::Apply() const {
    PhysicsWorld& w = PhysicsWorld::Get();
    w.ResetLayerCollisions();
    w.SetGravity(gravity);
    for (const glm::vec2& p : ignoreLayerPairs) {
        const float a = std::round(p.x), b = std::round(p.y);
        if (a != p.x || b != p.y || a < 0 || a > 31 || b < 0 || b > 31) {
            Log::Error("PhysicsSettings on " + gameObject().Path() + ": ignoreLayerPairs entry (" +
                       std::to_string(p.x) + ", " + std::to_string(p.y) + ") is not a pair of layers 0-31");
            continue;
        }
        w.SetLayerCollision(static_cast<int>(a), static_cast<int>(b), false);
    }
}

} // namespace shoreline
