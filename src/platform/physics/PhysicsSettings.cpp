// Scene physics settings: gravity and the ignored layer pairs, applied when the scene wakes.
// Bad layer names come from data, so they are reported and skipped rather than trusted.
#include "platform/physics/PhysicsSettings.h"

#include "platform/base/Log.h"
#include "platform/object/PhysicsLayers.h"
#include "platform/physics/PhysicsWorld.h"

#include <string>

namespace shoreline {

SHORELINE_REGISTER_COMPONENT(PhysicsSettings);

void PhysicsSettings::Awake() { Apply(); }

void PhysicsSettings::Apply() const {
    PhysicsWorld& w = PhysicsWorld::Get();
    w.ResetLayerCollisions();
    w.SetGravity(gravity);
    for (const std::vector<std::string>& p : ignoreLayerPairs) {
        const int a = p.size() == 2 ? PhysicsLayerFromName(p[0]) : -1;
        const int b = p.size() == 2 ? PhysicsLayerFromName(p[1]) : -1;
        if (a < 0 || b < 0) {
            std::string entry;
            for (const std::string& n : p)
                entry += (entry.empty() ? "\"" : ", \"") + n + "\"";
            Log::Error("PhysicsSettings on " + gameObject().Path() + ": ignoreLayerPairs entry [" + entry +
                       "] is not a pair of layer names; the layers are " + PhysicsLayerNames());
            continue;
        }
        w.SetLayerCollision(a, b, false);
    }
}

} // namespace shoreline
