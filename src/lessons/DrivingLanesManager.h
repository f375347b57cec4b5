// Every lane of the level, in a fixed order, and the two questions the helper dispatcher asks of them:
// which lane needs cones for a waiting customer, and which lane can take another customer.
#pragma once

#include "lessons/DrivingLane.h"
#include "platform/data/FieldRegistry.h"
#include "platform/object/Component.h"

#include <vector>

namespace shoreline {

class DrivingLanesManager : public Component {
    SHORELINE_COMPONENT_TYPE(DrivingLanesManager)
public:
    std::vector<Ref<DrivingLane>> m_AllLanesInLevel;

    static void Describe(Fields<DrivingLanesManager>& f) {
        f("m_AllLanesInLevel", &DrivingLanesManager::m_AllLanesInLevel);
    }

    // The first lane in list order that is active in the hierarchy, has a customer at its car or in its
    // queue, is not ready and has no helper; null when none qualifies.
    DrivingLane* GetLaneWithCustomerWaiting() const;
    // One lane at random among those active in the hierarchy with an empty queue and no helper; null when
    // none qualifies.
    DrivingLane* GetLaneWithNoCustomers() const;
};

} // namespace shoreline
