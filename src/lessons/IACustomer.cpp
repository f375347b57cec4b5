// The customer's state machine: entry actions on every change, arrival polled each frame, and the
// picker followed after the frame's updates.
#include "lessons/IACustomer.h"

#include "lessons/CarController.h"
#include "lessons/CustomerDropPoint.h"
#include "lessons/CustomerSpawner.h"
#include "lessons/DrivingLane.h"
#include "platform/anim/Animator.h"
#include "platform/anim/CharacterRig.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/object/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/time/Time.h"
#include "player/PlayerController.h"

#include <cmath>
#include <limits>

namespace shoreline {

// Moves a customer along its route by pairing entry actions with polling. Outside calls such as
// AssignWaitingPoint, AddToWaitingQueue and AssignCashCounter store their targets first and then
// change state, and the entry action reads those targets to start the walk. Update watches the
// walking states and moves on once HasArrived says so, while waiting and driving last until
// another object calls in. Following a picker is the exception: LateUpdate renews that destination
// and no arrival ends it.
SHORELINE_REGISTER_COMPONENT(IACustomer);
SHORELINE_REGISTER_REF_TYPE(ICustomerPickup);
SHORELINE_REGISTER_REF_TYPE(ICustomerCashPoint);

void IACustomer::ChangeState(CustomerStates newState) {
    if (newState == m_CurrentCustomerState) return;
    // Stored before the entry actions run, because those may call ChangeState again. A return
    // without a pay point passes through RETURN_TO_LANE, DROP_MONEY and RETURN_TO_EXIT inside a
    // single outer call.
    m_CurrentCustomerState = newState;
    RunEntryActions(newState);
}

void IACustomer::RunEntryActions(CustomerStates state) {
    switch (state) {
    case CustomerStates::IDLE:
    case CustomerStates::DROPPED_IN_CAR:
    case CustomerStates::DROPPED_IN_WAITPOINT:
        break;
    case CustomerStates::MOVE_TO_WAITING_QUEUE:
        SetStoppingDistance(m_SDWaitPoint);
        MoveToPoint(m_WaitingPoint.Get());
        PlayRunAnimation();
        break;
    case CustomerStates::WAITING:
        PlayIdleAnimation();
        m_IsAvailableForPickup = true;
        SetPickupCollider(true);
        break;
    case CustomerStates::PICKED_UP:
        m_IsAvailableForPickup = false;
        // Set for the player's pick as well as a helper's, since both arrive through this state.
        HasHelperAssigned = true;
        SetSpeed(m_SpeedFollowing);
        // Only the first destination; LateUpdate replaces it each frame while the customer
        // follows.
        MoveToPoint(m_PlayerFollowTransform.Get());
        SetStoppingDistance(m_SDPlayerFollow);
        SetPickupCollider(false);
        break;
    case CustomerStates::DROPPED_MIDWAY:
        transform().SetParent(nullptr, true);
        PlayRunAnimation();
        SetStoppingDistance(m_SDWaitPoint);
        MoveToPoint(m_WaitingPoint.Get());
        // Available again during the walk back, but the pickup collider that PICKED_UP switched
        // off comes on only with WAITING.
        m_IsAvailableForPickup = true;
        break;
    case CustomerStates::MOVE_TO_DROPPOINT:
        // Undoes the following speed set by PICKED_UP; with the defaults the walk drops from 10
        // back to 5.
        SetSpeed(m_SpeedNormal);
        SetStoppingDistance(m_SDNormal);
        MoveToPoint(m_QueueDropPoint.Get());
        PlayRunAnimation();
        break;
    case CustomerStates::WAITING_IN_DROPPOINT:
        PlayIdleAnimation();
        SetAgentEnabled(false);
        break;
    case CustomerStates::MOVE_TO_CAR:
        // WAITING_IN_DROPPOINT disabled the agent, so it is enabled again before MoveToPoint gives
        // it the door as destination.
        SetAgentEnabled(true);
        PlayRunAnimation();
        MoveToPoint(m_CarDoorPoint.Get());
        break;
    case CustomerStates::DRIVING:
        SetAgentEnabled(false);
        SetPickupCollider(false);
        SetDriveAnimation(true);
        break;
    case CustomerStates::RETURN_TO_LANE: {
        SetDriveAnimation(false);
        SetAgentEnabled(true);
        PlayRunAnimation();
        SetStoppingDistance(m_SDNormal);
        Transform* payAt = nullptr;
        // The pay point stays null both when there is no counter and when the counter returns no
        // position; the two cases share the fallback below.
        if (ICustomerCashPoint* counter = m_CashCounter.Get()) payAt = counter->GetCustomerPosition();
        if (payAt) {
            MoveToPoint(payAt);
        } else {
            // Nowhere to walk to: pay where it stands (or not at all) and leave.
            ChangeState(CustomerStates::DROP_MONEY);
        }
        break;
    }
    case CustomerStates::DROP_MONEY:
        PlayIdleAnimation();
        // The nested change finishes before the coins are spawned, so the counter is called with
        // the customer already in RETURN_TO_EXIT. DROP_MONEY therefore never lasts until the next
        // Update, and the idle animation gives way to running at once.
        ChangeState(CustomerStates::RETURN_TO_EXIT);
        if (ICustomerCashPoint* counter = m_CashCounter.Get())
            counter->SpawnCoinsOnCounter(m_CashToPay, transform().position());
        break;
    case CustomerStates::RETURN_TO_EXIT:
        // It may come from a state that parked the agent (waiting at a drop point that is gone).
        SetAgentEnabled(true);
        SetStoppingDistance(m_SDExit);
        PlayRunAnimation();
        MoveToPoint(m_ExitPoint.Get());
        break;
    case CustomerStates::EXIT:
        // A customer with a home spawner is handed back for reuse; one without is destroyed, so
        // nothing after this may rely on the object.
        if (CustomerSpawner* home = m_HomeSpawner.Get())
            home->ReturnCustomer(*this);
        else
            Destroy(gameObject());
        break;
    }
}

void IACustomer::ResetForReuse(CustomerSpawner* home) {
    // Written directly instead of through ChangeState, so no entry action runs. Leaving IDLE here
    // also lets the next AssignWaitingPoint count as a real change and start the walk.
    m_CurrentCustomerState = CustomerStates::IDLE;
    m_PlayerFollowTransform.Reset();
    m_WaitingPoint.Reset();
    m_ExitPoint.Reset();
    m_QueueDropPoint.Reset();
    m_CarDoorPoint.Reset();
    m_CashCounter.Reset();
    m_CashToPay = 0;
    m_AssignedDropPoint.Reset();
    m_AssignedDrivingLane.Reset();
    m_AssignedCar.Reset();
    m_BestRemaining = 0.f;
    m_StallTimer = 0.f;
    m_HomeSpawner = home;
    if (Animator* animator = m_Animator.Get()) animator->ResetParameters();
    if (CharacterRig* rig = gameObject().GetComponent<CharacterRig>()) rig->ResetPose();
}

// The points are stored before the state change because the entry action walks to m_WaitingPoint
// at once. The player becomes the default follow target, which PickedByHelper may replace later.
void IACustomer::AssignWaitingPoint(Transform* waitingPoint, Transform* exitPoint) {
    m_WaitingPoint = waitingPoint;
    m_ExitPoint = exitPoint;
    if (PlayerController* player = PlayerController::Instance())
        m_PlayerFollowTransform = player->transform();
    ChangeState(CustomerStates::MOVE_TO_WAITING_QUEUE);
}

void IACustomer::OnPickedFromQueue() {
    if (OnCustomerPickedByPlayerEvent.HasSubscribers()) OnCustomerPickedByPlayerEvent.Raise(*this);
}

bool IACustomer::CanBePickedByHelper() const {
    // Only from the waiting side: a customer that already follows the player stays the player's.
    const CustomerStates s = m_CurrentCustomerState;
    // IDLE and the walk to the waiting point count too, so a helper can take a customer before it
    // has reached WAITING. From PICKED_UP onwards the answer is no.
    return s == CustomerStates::IDLE || s == CustomerStates::MOVE_TO_WAITING_QUEUE ||
           s == CustomerStates::WAITING || s == CustomerStates::DROPPED_MIDWAY;
}

bool IACustomer::PickedByHelper(Transform& helper) {
    if (!CanBePickedByHelper()) return false;
    // The follow target must be set before PICKED_UP, whose entry action walks to it. The event is
    // raised in between, so subscribers see the new target but still the old state.
    m_PlayerFollowTransform = helper;
    OnPickedFromQueue();
    ChangeState(CustomerStates::PICKED_UP);
    return true;
}

// A customer already in PICKED_UP keeps its present target, so this call cannot take it from a
// helper. Unlike PickedByHelper, it does not raise the picked event; that is left to the caller.
void IACustomer::ChangeStateToPickedUp() {
    // The player's pick: follow the player even if a helper was the last picker.
    if (m_CurrentCustomerState != CustomerStates::PICKED_UP)
        if (PlayerController* player = PlayerController::Instance())
            m_PlayerFollowTransform = player->transform();
    ChangeState(CustomerStates::PICKED_UP);
}

void IACustomer::AddToWaitingQueue(Transform* waitPoint, CustomerDropPoint& customerDropPoint) {
    m_AssignedDropPoint = customerDropPoint;
    m_QueueDropPoint = waitPoint;
    ChangeState(CustomerStates::MOVE_TO_DROPPOINT);
}

void IACustomer::MoveUpToQueueSlot(Transform* waitPoint) {
    m_QueueDropPoint = waitPoint;
    // In other states only the stored slot changes. For a walking customer, MoveToPoint also
    // restarts the headway measurement, so the new route gets its full STUCK_TIME.
    if (m_CurrentCustomerState == CustomerStates::MOVE_TO_DROPPOINT) MoveToPoint(waitPoint);
}

void IACustomer::AssignCarDoorPoint(Transform* carDoor, DrivingLane* drivingLane, CarController& car) {
    m_CarDoorPoint = carDoor;
    m_AssignedDrivingLane = drivingLane;
    m_AssignedCar = car;
    ChangeState(CustomerStates::MOVE_TO_CAR);
}

void IACustomer::AssignCashCounter(ICustomerCashPoint* cashCounter, int cashToPay) {
    // Both values must be in place before the state change, which may run straight through payment
    // and on towards the exit before this method returns.
    m_CashCounter = cashCounter;
    m_CashToPay = cashToPay;
    ChangeState(CustomerStates::RETURN_TO_LANE);
}

void IACustomer::Update() {
    // States not listed here wait for a call from outside, or in the case of PICKED_UP are handled
    // by LateUpdate.
    switch (m_CurrentCustomerState) {
    case CustomerStates::MOVE_TO_WAITING_QUEUE:
    case CustomerStates::DROPPED_MIDWAY:
        if (HasArrived()) ChangeState(CustomerStates::WAITING);
        break;
    case CustomerStates::MOVE_TO_DROPPOINT:
        if (HasArrived()) {
            // Changed before the drop point is told, so any call it makes back into this customer
            // starts from WAITING_IN_DROPPOINT and is not overwritten afterwards.
            ChangeState(CustomerStates::WAITING_IN_DROPPOINT);
            if (CustomerDropPoint* dropPoint = m_AssignedDropPoint.Get())
                dropPoint->OnCustomerReachDropPoint();
            else
                ChangeState(CustomerStates::RETURN_TO_EXIT); // the lane is gone: nothing to wait for
        }
        break;
    case CustomerStates::MOVE_TO_CAR:
        if (HasArrived()) {
            CarController* car = m_AssignedCar.Get();
            if (!car) {
                ChangeState(CustomerStates::RETURN_TO_EXIT); // the car is gone: leave instead of waiting
                break;
            }
            // The order matters: DRIVING switches the agent off, then the car takes the driver in,
            // and only then does the lane hear of it. A lane that already has its cones starts the
            // car inside AddCustomerToLane, so the customer must be seated by then.
            ChangeState(CustomerStates::DRIVING);
            car->MoveDriverIntoTheCar();
            if (DrivingLane* lane = m_AssignedDrivingLane.Get())
                lane->AddCustomerToLane(Ref<IACustomer>(this));
        }
        break;
    case CustomerStates::RETURN_TO_LANE:
        if (HasArrived()) ChangeState(CustomerStates::DROP_MONEY);
        break;
    case CustomerStates::RETURN_TO_EXIT:
        if (HasArrived()) ChangeState(CustomerStates::EXIT);
        break;
    default:
        break;
    }
}

void IACustomer::LateUpdate() {
    if (m_CurrentCustomerState != CustomerStates::PICKED_UP) return;
    NavMeshAgent* agent = m_AIAgent.Get();
    Transform* picker = m_PlayerFollowTransform.Get();
    if (!agent || !picker) return;
    agent->SetDestination(picker->position());
    // Run is set first and withdrawn again if the agent stands still, so a customer waiting within
    // the following distance ends the call idle.
    PlayRunAnimation();
    if (!IsAgentMoving()) PlayIdleAnimation();
}

bool IACustomer::IsAgentMoving() const {
    const NavMeshAgent* agent = m_AIAgent.Get();
    // No usable agent means not moving, which HasArrived reads as arrival. Such a customer passes
    // through its walking states without walking instead of hanging in one.
    if (!agent || !agent->isActiveAndEnabled()) return false;
    // While a path is still being computed the distance says nothing about the new destination, so
    // the walk counts as under way; otherwise a fresh order could look like an arrival.
    if (agent->pathPending()) return true;
    const float remaining = agent->remainingDistance();
    if (std::isinf(remaining) || remaining > agent->stoppingDistance) return true;
    if (!agent->hasPath()) return false;
    // Within the stopping distance an agent with a path still counts as moving until its velocity
    // is exactly zero, so arrival means standing, not just being near.
    return agent->velocity() != glm::vec3(0.f);
}

bool IACustomer::HasArrived() {
    if (!IsAgentMoving()) return true;
    // Headway is measured along the path, so circling in a crowd around the point counts as no headway.
    const float remaining = m_AIAgent ? m_AIAgent->remainingDistance() : 0.f;
    // Only a gain of more than STUCK_PROGRESS over the best distance restarts the clock. With a
    // best of 10, a reading of 9.8 lets the timer run on, while 9.7 becomes the new best and
    // clears it. The best stays put on small gains, so slow steady progress still adds up.
    if (remaining < m_BestRemaining - STUCK_PROGRESS) {
        m_BestRemaining = remaining;
        m_StallTimer = 0.f;
        return false;
    }
    // An infinite distance never beats the infinite starting value, so a walk with no known length
    // also ends as arrived after STUCK_TIME.
    m_StallTimer += Time::deltaTime();
    return m_StallTimer >= STUCK_TIME;
}

void IACustomer::MoveToPoint(Transform* point) {
    // Infinity makes the first finite reading count as headway, whatever the previous walk left
    // behind. This runs even when the agent or point is missing; in that case no new destination
    // is given.
    m_BestRemaining = std::numeric_limits<float>::infinity();
    m_StallTimer = 0.f;
    NavMeshAgent* agent = m_AIAgent.Get();
    if (!agent || !point) return;
    if (agent->isStopped) agent->isStopped = false;
    agent->SetDestination(point->position());
}

void IACustomer::SetStoppingDistance(float distance) {
    if (NavMeshAgent* agent = m_AIAgent.Get()) agent->stoppingDistance = distance;
}

void IACustomer::SetSpeed(float speed) {
    if (NavMeshAgent* agent = m_AIAgent.Get()) agent->speed = speed;
}

void IACustomer::SetAgentEnabled(bool value) {
    if (NavMeshAgent* agent = m_AIAgent.Get()) agent->SetEnabled(value);
}

void IACustomer::SetPickupCollider(bool value) {
    if (Collider* collider = m_PickupCollider.Get()) collider->SetEnabled(value);
}

void IACustomer::PlayRunAnimation() {
    // Writes the parameter only when it differs, as LateUpdate calls this every frame while
    // following.
    if (Animator* animator = m_Animator.Get(); animator && !animator->GetBool("Run"))
        animator->SetBool("Run", true);
}

void IACustomer::PlayIdleAnimation() {
    if (Animator* animator = m_Animator.Get(); animator && animator->GetBool("Run"))
        animator->SetBool("Run", false);
}

void IACustomer::SetDriveAnimation(bool value) {
    if (Animator* animator = m_Animator.Get()) animator->SetBool("Drive", value);
}

} // namespace shoreline
