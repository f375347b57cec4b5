// Anything the player can carry on the back stack; cones are the only kind.
// Carried and pooled items are frozen, placed ones are free physics bodies.
#pragma once

#include "platform/object/Component.h"
#include "player/ConeType.h"

namespace shoreline {

class Rigidbody;

class IStackableItem : public Component {
public:
    virtual Rigidbody* GetRB() const = 0;
    // A free physics object: collider on, body dynamic and awake.
    virtual void ActivateRB() = 0;
    // Frozen for carrying and pooling: body kinematic and still, collider off.
    virtual void DeactivateRB() = 0;
    virtual ConeType GetConeType() const = 0;
};

} // namespace shoreline
