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
    // Counted, then the drawn one found again: the same draw as from a list, without making one.
    auto isFree = [](DrivingLane* lane) { return lane && !HasQueue(*lane) && !lane->LaneHasHelperAssigned; };
    int open = 0;
    for (const Ref<DrivingLane>& ref : m_AllLanesInLevel)
        open += isFree(ActiveLane(ref)) ? 1 : 0;
    if (open == 0) return nullptr;
    int pick = Random::Range(0, open);
    for (const Ref<DrivingLane>& ref : m_AllLanesInLevel)
        if (DrivingLane* lane = ActiveLane(ref); isFree(lane) && pick-- == 0) return lane;
    return nullptr;
}

} // namespace shoreline
