// Drives its object along a SplinePath at followSpeed units a second, facing along the path.
// Raises onEndReached once on arriving at the end, then stops following.
#pragma once

#include "platform/data/FieldRegistry.h"
#include "platform/event/Event.h"
#include "platform/object/Component.h"
#include "platform/object/Ref.h"
#include "platform/tween/SplinePath.h"

namespace shoreline {

class SplineFollower : public Component {
    SHORELINE_COMPONENT_TYPE(SplineFollower)
public:
    Ref<SplinePath> path;
    float followSpeed = 5.f;
    bool follow = false;
    float startPosition = 0.f; // distance along the path where a new path is taken up
    Event<> onEndReached;

    static void Describe(Fields<SplineFollower>& f) {
        f("path", &SplineFollower::path)("followSpeed", &SplineFollower::followSpeed)(
            "follow", &SplineFollower::follow)("startPosition", &SplineFollower::startPosition);
    }

    // Takes up the path at startPosition; the object moves there with the next step.
    void SetPath(Ref<SplinePath> newPath);
    void StartFollowing() { follow = true; }
    void StopFollowing() { follow = false; }
    void Follow(bool value) { follow = value; }
    float currentPosition() const { return m_position; }
    // Places the object at that distance now; raises nothing.
    void SetCurrentPosition(float distance);

protected:
    void Start() override;
    void Update() override;

private:
    void Place();
    float m_position = 0.f;
};

} // namespace shoreline
