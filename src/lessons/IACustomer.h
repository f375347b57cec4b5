// One learner driver: a walking character on a navigation agent, driven by the CustomerStates machine
// from the entrance through the waiting area, a lane's queue, the car and the cash counter to the exit.
#pragma once

#include "lessons/CustomerStates.h"
#include "lessons/ICustomerCashPoint.h"
#include "platform/data/FieldRegistry.h"
#include "platform/event/Event.h"
#include "player/ICustomerPickup.h"

#include <glm/glm.hpp>

namespace shoreline {

class Animator;
class CarController;
class Collider;
class CustomerDropPoint;
class CustomerSpawner;
class DrivingLane;
class NavMeshAgent;

class IACustomer : public ICustomerPickup {
    SHORELINE_COMPONENT_TYPE(IACustomer)
public:
    // One event for all customers, raised for every pick by the player or a helper.
    using OnCustomerPickedByPlayer = Event<IACustomer&>;
    static inline OnCustomerPickedByPlayer OnCustomerPickedByPlayerEvent;

    // A walk whose remaining distance shrinks by less than STUCK_PROGRESS metres in STUCK_TIME seconds counts
    // as arrived: a crowd standing on the point or a blocked way must not keep a customer walking for ever.
    static constexpr float STUCK_TIME = 2.f;
    static constexpr float STUCK_PROGRESS = 0.25f;

    Ref<NavMeshAgent> m_AIAgent;
    Ref<Animator> m_Animator;
    Ref<Collider> m_PickupCollider;
    float m_SDWaitPoint = 1.5f;
    float m_SDNormal = 0.3f;
    float m_SDExit = 1.f;
    float m_SDPlayerFollow = 4.f;
    float m_SpeedNormal = 5.f;
    float m_SpeedFollowing = 10.f;

    // Taken by a helper's reservation or by having been picked; never cleared.
    bool HasHelperAssigned = false;

    static void Describe(Fields<IACustomer>& f) {
        f("m_AIAgent", &IACustomer::m_AIAgent)("m_Animator", &IACustomer::m_Animator)(
            "m_PickupCollider", &IACustomer::m_PickupCollider);
        f("m_SDWaitPoint", &IACustomer::m_SDWaitPoint)("m_SDNormal", &IACustomer::m_SDNormal)(
            "m_SDExit", &IACustomer::m_SDExit)("m_SDPlayerFollow", &IACustomer::m_SDPlayerFollow);
        f("m_SpeedNormal", &IACustomer::m_SpeedNormal)("m_SpeedFollowing", &IACustomer::m_SpeedFollowing);
        f("IsAvailableForPickup", &IACustomer::m_IsAvailableForPickup)("HasHelperAssigned",
                                                                       &IACustomer::HasHelperAssigned);
        f.State("state", [](const IACustomer& c) { return c.m_CurrentCustomerState; });
    }

    CustomerStates GetCurrentState() const { return m_CurrentCustomerState; }
    // Stores a new state and runs its entry actions; a change to the current state does nothing.
    void ChangeState(CustomerStates newState);

    // Called by the spawner right after instantiation.
    void AssignWaitingPoint(Transform* waitingPoint, Transform* exitPoint);
    // The spawner taking the customer (new or back from its pool): every run-time value as a new copy
    // has it, the animator's parameters and the pose cleared; the customer goes back to `home` at
    // the exit instead of being destroyed.
    void ResetForReuse(CustomerSpawner* home);
    // Raises the shared picked event with this customer.
    void OnPickedFromQueue();
    // A helper has reached the customer. Refused (false, nothing changes) once the customer follows someone
    // or is further on its way, so a customer never has two pickers.
    bool PickedByHelper(Transform& helper);
    // Still on the waiting side, where a helper's pick would be taken.
    bool CanBePickedByHelper() const;
    // The drop point gives the customer its queue slot.
    void AddToWaitingQueue(Transform* waitPoint, CustomerDropPoint& customerDropPoint);
    // The queue moved up while the customer was still walking to its old slot: walk to the new one.
    void MoveUpToQueueSlot(Transform* waitPoint);
    // The car takes the customer: walk to its door.
    void AssignCarDoorPoint(Transform* carDoor, DrivingLane* drivingLane, CarController& car);
    // After the drive: walk to the counter and pay. Without a counter the customer goes straight out.
    void AssignCashCounter(ICustomerCashPoint* cashCounter, int cashToPay);

    // The player's contact routing: available in WAITING and from DROPPED_MIDWAY on.
    bool IsAvailableForPickup() const override { return m_IsAvailableForPickup; }
    // The player picks the customer: it follows the player from now on.
    void ChangeStateToPickedUp() override;

    // Whether the agent still walks toward its destination (see HasArrived for the stuck rule).
    bool IsAgentMoving() const;

    Transform* GetFollowTransform() const { return m_PlayerFollowTransform.Get(); }
    Transform* GetWaitingPoint() const { return m_WaitingPoint.Get(); }
    Transform* GetExitPoint() const { return m_ExitPoint.Get(); }
    Transform* GetQueueDropPoint() const { return m_QueueDropPoint.Get(); }
    Transform* GetCarDoorPoint() const { return m_CarDoorPoint.Get(); }
    CustomerDropPoint* GetAssignedDropPoint() const { return m_AssignedDropPoint.Get(); }
    DrivingLane* GetAssignedDrivingLane() const { return m_AssignedDrivingLane.Get(); }
    CarController* GetAssignedCar() const { return m_AssignedCar.Get(); }
    ICustomerCashPoint* GetCashCounter() const { return m_CashCounter.Get(); }
    int GetCashToPay() const { return m_CashToPay; }

protected:
    void Update() override;
    void LateUpdate() override;

private:
    void RunEntryActions(CustomerStates state);
    void MoveToPoint(Transform* point);
    void SetStoppingDistance(float distance);
    void SetSpeed(float speed);
    void SetAgentEnabled(bool value);
    void SetPickupCollider(bool value);
    void PlayRunAnimation();
    void PlayIdleAnimation();
    void SetDriveAnimation(bool value);
    // Not moving, or stuck (no headway for STUCK_TIME).
    bool HasArrived();

    CustomerStates m_CurrentCustomerState = CustomerStates::IDLE;
    bool m_IsAvailableForPickup = false;
    Ref<Transform> m_PlayerFollowTransform;
    Ref<Transform> m_WaitingPoint;
    Ref<Transform> m_ExitPoint;
    Ref<Transform> m_QueueDropPoint;
    Ref<Transform> m_CarDoorPoint;
    Ref<ICustomerCashPoint> m_CashCounter;
    int m_CashToPay = 0;
    Ref<CustomerDropPoint> m_AssignedDropPoint;
    Ref<DrivingLane> m_AssignedDrivingLane;
    Ref<CarController> m_AssignedCar;

    float m_BestRemaining = 0.f;
    float m_StallTimer = 0.f;
    Ref<CustomerSpawner> m_HomeSpawner;
};

} // namespace shoreline
