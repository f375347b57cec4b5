// The lane queries of the helper dispatcher.
#include "lessons/DrivingLanesManager.h"

#include "lessons/CustomerDropPoint.h"
#include "lessons/ILaneCar.h"
#include "platform/base/Random.h"

namespace shoreline {

SHORELINE_REGISTER_COMPONENT(DrivingLanesManager);

namespace {

// Lanes of map blocks still hidden are inactive and offer no work.
DrivingLane* ActiveLane(const Ref<DrivingLane>& ref) {
    DrivingLane* lane = ref.Get();
    return lane && lane->gameObject().activeInHierarchy() ? lane : nullptr;
}

bool HasQueue(const DrivingLane& lane) {
    const CustomerDropPoint* drop = lane.AssignedCustomerDropPoint();
    return drop && drop->HasCustomersWaitingInQueue();
}

} // namespace

DrivingLane* DrivingLanesManager::GetLaneWithCustomerWaiting() const {
    for (const Ref<DrivingLane>& ref : m_AllLanesInLevel) {
        DrivingLane* lane = ActiveLane(ref);
        if (!lane || lane->IsLaneReadyWithCones() || lane->LaneHasHelperAssigned) continue;
        const ILaneCar* car = lane->AssignedCarController();
        if ((car && car->HasCustomerWaiting()) || HasQueue(*lane)) return lane;
    }
    return nullptr;
}

DrivingLane* DrivingLanesManager::GetLaneWithNoCustomers() const {
    std::vector<DrivingLane*> open;
    for (const Ref<DrivingLane>& ref : m_AllLanesInLevel) {
        DrivingLane* lane = ActiveLane(ref);
        if (lane && !HasQueue(*lane) && !lane->LaneHasHelperAssigned) open.push_back(lane);
    }
    if (open.empty()) return nullptr;
    return open[static_cast<size_t>(Random::Range(0, static_cast<int>(open.size())))];
}

} // namespace shoreline
