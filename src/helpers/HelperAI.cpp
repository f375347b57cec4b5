// The helper's jobs, walks, carried cones and led customer, and the per-frame step that notices arrival,
// a blocked way and a station that is gone.
#include "helpers/HelperAI.h"

#include "cones/ConeStorage.h"
#include "cones/ConvertorMachine.h"
#include "helpers/HelperStates.h"
#include "lessons/ConePlaceholder.h"
#include "lessons/CustomerDropPoint.h"
#include "lessons/CustomerStackManager.h"
#include "lessons/DrivingLane.h"
#include "lessons/IACustomer.h"
#include "platform/anim/Animator.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/time/Time.h"
#include "platform/tween/Tweens.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace shoreline {

// Carries a helper through one job at a time: leading a customer to a drop point, or fetching
// cones for a lane, by way of a convertor machine when the lane's type asks for it. A job starts
// by storing its stations and entering its first walking state. Update watches the walk and enters
// the matching action state on arrival; the action methods do the work and choose the next state.
// A job's end must release the lane's LaneHasHelperAssigned flag and leave no cones on the stack.
// SetDestination, Follow and CheckWalk share the walk target, best distance and stall timer.
SHORELINE_REGISTER_COMPONENT(HelperAI);

namespace {
constexpr const char* kRun = "Run";
constexpr const char* kCarry = "Carry";
// Index of the animator layer that holds the carrying pose; its weight is switched between 0 and 1
// together with the kCarry parameter.
constexpr int kCarryLayer = 1;
// Headway along the path below this does not count as getting anywhere.
constexpr float kHeadway = 0.25f;

// Distance on the ground plane, ignoring height: from (0, 0, 0) to (3, 7, 4) it is 5.
float Flat(glm::vec3 a, glm::vec3 b) { return glm::distance(glm::vec2(a.x, a.z), glm::vec2(b.x, b.z)); }

// A station of the job that still exists and is part of the open beach.
template <class T> bool Open(const Ref<T>& station) {
    // The reference reads null once the station is destroyed, and activeInHierarchy also turns
    // false when a parent of the station is switched off.
    const T* s = station.Get();
    return s && s->gameObject().activeInHierarchy();
}
} // namespace

// Without a state component the helper counts as IDLE, so JobStationsOpen reports true and Update
// has nothing to do.
HelperState HelperAI::GetCurrentHelperState() const {
    const HelperStates* states = m_HelperStateManager.Get();
    return states ? states->GetCurrentHelperState() : HelperState::IDLE;
}

void HelperAI::ChangeState(HelperState state) {
    if (HelperStates* states = m_HelperStateManager.Get()) states->ChangeState(state);
}

// Jobs

void HelperAI::HelpCustomers(DrivingLane& drivingLane, CustomerDropPoint* customerDropPoint,
                             IACustomer& customer) {
    // All job fields are filled before ChangeState, because the walk that belongs to the new state
    // reads them. The drop point may be null here; JobStationsOpen then fails and the next Update
    // abandons the job.
    IsAvailable = false;
    m_AssignedDrivingLane = drivingLane;
    drivingLane.LaneHasHelperAssigned = true;
    m_AssignedCustomerDropPoint = customerDropPoint;
    m_AssignedCustomer = customer;
    ChangeState(HelperState::MOVE_TO_CUSTOMER);
}

void HelperAI::HelpConePlacement(DrivingLane& drivingLane, ConeStorage& coneStorage) {
    IsAvailable = false;
    m_AssignedDrivingLane = drivingLane;
    drivingLane.LaneHasHelperAssigned = true;
    m_AssignedConeStorage = coneStorage;
    ChangeState(HelperState::MOVE_TO_CONE_STORAGE);
}

// The machine is kept apart from the job's own stations: AbandonJob and the normal job endings
// leave it assigned, so it carries over to later cone jobs.
void HelperAI::AssigneConvertorMachine(ConvertorMachine* convertorMachine) {
    m_AssignedConvertorMachine = convertorMachine;
}

void HelperAI::ResetDrivingLane() {
    // The flag is cleared while the lane is still referenced; the other way round it would stay
    // set with no helper on the lane. A destroyed lane just has its reference dropped.
    if (DrivingLane* lane = m_AssignedDrivingLane.Get()) lane->LaneHasHelperAssigned = false;
    m_AssignedDrivingLane = nullptr;
}

DrivingLane* HelperAI::UnreachableLane() const {
    // The lane given up last, until its cooldown has passed. Given up at second 100 with a
    // cooldown of 10, it is reported up to but not including second 110, then null.
    return Time::time() < m_UnreachableUntil ? m_UnreachableLane.Get() : nullptr;
}

// Navigation

void HelperAI::SetDestination(glm::vec3 position) {
    // Starts a fresh walk: with the best distance at infinity, the first finite remaining distance
    // counts as headway.
    m_WalkTarget = position;
    m_BestRemaining = std::numeric_limits<float>::infinity();
    m_StallTimer = 0.f;
    Follow(position);
}

// Moves the target of the current walk without resetting its stall tracking. Update calls this
// every frame for a customer; SetDestination there would zero the stall timer each time, and a
// blocked way would never be noticed.
void HelperAI::Follow(glm::vec3 position) {
    m_WalkTarget = position;
    NavMeshAgent* agent = m_AIAgent.Get();
    if (!agent) return;
    // StopAIAgent may have halted the agent, and a new destination alone does not lift that.
    if (agent->isStopped) agent->isStopped = false;
    agent->SetDestination(position);
}

void HelperAI::SetAgentStoppingDistance(float distance) {
    if (NavMeshAgent* agent = m_AIAgent.Get()) agent->stoppingDistance = distance;
}

void HelperAI::StopAIAgent() {
    if (NavMeshAgent* agent = m_AIAgent.Get()) agent->isStopped = true;
}

void HelperAI::SetAgentStatus(bool status) {
    if (NavMeshAgent* agent = m_AIAgent.Get()) agent->SetEnabled(status);
}

bool HelperAI::IsAgentMoving() const {
    const NavMeshAgent* agent = m_AIAgent.Get();
    if (!agent || !agent->isActiveAndEnabled()) return false;
    // A pending path counts as moving, since its remaining distance says nothing yet. After that,
    // an infinite or too long distance means under way, and inside the stopping distance the agent
    // moves until its path is gone or its velocity is zero.
    if (agent->pathPending()) return true;
    const float remaining = agent->remainingDistance();
    if (std::isinf(remaining) || remaining > agent->stoppingDistance) return true;
    if (!agent->hasPath()) return false;
    return agent->velocity() != glm::vec3(0.f);
}

// Judges the current walk once per frame and advances the stall timer, so a second call in the
// same frame would count the frame's time twice.
HelperAI::Walk HelperAI::CheckWalk() {
    const NavMeshAgent* agent = m_AIAgent.Get();
    if (IsAgentMoving()) {
        // IsAgentMoving returns false without an agent, so the pointer is not null in this branch.
        const float remaining = agent->remainingDistance();
        // The best distance drops only when beaten by more than kHeadway, so slow progress still
        // adds up. With a best of 5.0, a remaining 4.8 keeps the timer running, while 4.7 becomes
        // the new best and resets it.
        if (remaining < m_BestRemaining - kHeadway) {
            m_BestRemaining = remaining;
            m_StallTimer = 0.f;
            return Walk::Walking;
        }
        // An infinite distance is no headway either, so a path that never resolves also runs into
        // m_BlockedTime.
        m_StallTimer += Time::deltaTime();
        if (m_StallTimer < m_BlockedTime) return Walk::Walking;
    }
    // Standing, or going nowhere: there, or as near as the way allows.
    const float stopping = agent ? agent->stoppingDistance : 0.f;
    // Measured from the real position to the wanted target, not along the path: the agent may have
    // stopped at the end of a partial path, which must not pass for arrival.
    if (Flat(transform().position(), m_WalkTarget) <= stopping + m_ArrivalTolerance) return Walk::Arrived;
    return Walk::Blocked;
}

// Animation

void HelperAI::_PlayRunAnimations() {
    if (Animator* animator = m_Animator.Get()) animator->SetBool(kRun, true);
}

void HelperAI::_PlayIdleAnimation() {
    if (Animator* animator = m_Animator.Get()) animator->SetBool(kRun, false);
}

void HelperAI::_PlayHandsOutAnimation() {
    if (Animator* animator = m_Animator.Get()) {
        // Both are needed: the parameter selects the pose, but a layer at weight 0 does not show
        // it.
        animator->SetBool(kCarry, true);
        animator->SetLayerWeight(kCarryLayer, 1.f);
    }
}

void HelperAI::_StopHandsOutAnimation() {
    if (Animator* animator = m_Animator.Get()) {
        animator->SetBool(kCarry, false);
        animator->SetLayerWeight(kCarryLayer, 0.f);
    }
}

// Walks

void HelperAI::WalkToCustomer() {
    // With the customer gone no walk is started; Update then sees the missing customer and goes
    // straight to PICKUP_CUSTOMER, where the job ends.
    if (IACustomer* customer = m_AssignedCustomer.Get()) SetDestination(customer->transform().position());
}

void HelperAI::WalkToDropPoint() {
    // Prefers the station's own stop point and falls back to its centre. With no drop point the
    // old target stays, and JobStationsOpen ends the job.
    const CustomerDropPoint* dropPoint = m_AssignedCustomerDropPoint.Get();
    if (Transform* stop = dropPoint ? dropPoint->GetHelperStopPoint() : nullptr)
        SetDestination(stop->position());
    else if (dropPoint)
        SetDestination(dropPoint->transform().position());
}

void HelperAI::WalkToConeStorage() {
    const ConeStorage* storage = m_AssignedConeStorage.Get();
    if (Transform* at = storage ? storage->GetHelperPosition() : nullptr)
        SetDestination(at->position());
    else if (storage)
        SetDestination(storage->transform().position());
}

void HelperAI::WalkToIdlePoint() {
    // Without a post the helper's own position is the target, so the walk counts as arrived and
    // MOVE_TO_IDLE can finish.
    if (Transform* post = m_IdlePoint.Get())
        SetDestination(post->position());
    else
        SetDestination(transform().position());
}

void HelperAI::WalkToConvertorDrop() {
    if (const ConvertorMachine* machine = m_AssignedConvertorMachine.Get())
        SetDestination(machine->GetHelperDropPoint());
}

void HelperAI::WalkToConvertorPickup() {
    if (const ConvertorMachine* machine = m_AssignedConvertorMachine.Get())
        SetDestination(machine->GetHelperPickupPoint());
}

// Customer job

void HelperAI::PickupCustomer() {
    IACustomer* customer = m_AssignedCustomer.Get();
    // The pick is refused when the customer has gone (the player took it, or it left): the job is over
    // before it began, and the helper is free for the next one.
    if (!customer || !customer->PickedByHelper(transform())) {
        ++m_PicksRefused;
        m_AssignedCustomer = nullptr;
        m_AssignedCustomerDropPoint = nullptr;
        ResetDrivingLane();
        ChangeState(HelperState::IDLE);
        return;
    }
    // From here on the customer is in the follower group, which is how AbandonJob tells a led
    // customer from one that is merely reserved.
    if (CustomerStackManager* group = m_CustomerStackManager.Get()) group->AddFollower(*customer);
    ChangeState(HelperState::MOVE_TO_CAR_DROP);
}

void HelperAI::DropCustomer() {
    IACustomer* customer = m_AssignedCustomer.Get();
    CustomerDropPoint* dropPoint = m_AssignedCustomerDropPoint.Get();
    if (customer) {
        // The customer leaves the follower group before the queue is tried, so that it is not in
        // both at once.
        if (CustomerStackManager* group = m_CustomerStackManager.Get())
            group->RemoveCustomerFromStack(*customer);
        // A missing or full drop point, or a refused add, all end in DROPPED_MIDWAY, so the
        // customer is not left in a following state without a leader.
        const bool queued = dropPoint && !dropPoint->HasReachedMaxCapacity() &&
                            dropPoint->Helper_AddCustomerInQueue(*customer);
        if (!queued) customer->ChangeState(CustomerStates::DROPPED_MIDWAY);
    }
    m_AssignedCustomer = nullptr;
    m_AssignedCustomerDropPoint = nullptr;
    ResetDrivingLane();
    ChangeState(HelperState::IDLE);
}

// Cone job

void HelperAI::PickupCones() {
    // The counter is the slot index for the next cone and has to match the stack size before
    // AnimateConeToStack is called.
    m_ConeArrangementCounter = static_cast<int>(m_ConesInStackList.size());
    if (ConeStorage* storage = m_AssignedConeStorage.Get()) {
        // This counts requests, not cones carried, so the load limit relies on the stack being
        // empty on arrival; ChooseNextPlaceholder clears it before sending the helper back here.
        for (int i = 0; i < MAX_CONES_CARRIED; ++i) {
            IStackableItem* cone = storage->Helper_GiveCone();
            if (!cone) continue;
            AnimateConeToStack(*cone);
            m_ConesInStackList.emplace_back(*cone);
        }
    }
    DrivingLane* lane = m_AssignedDrivingLane.Get();
    // The lane is checked after the cones are taken, so when it has gone, ClearConeStack returns
    // the cones just collected.
    if (m_ConesInStackList.empty() || !lane) {
        // The storage had nothing to give: the lane is free again and may come back on the next check.
        ClearConeStack();
        ResetDrivingLane();
        ChangeState(HelperState::IDLE);
        return;
    }
    _PlayHandsOutAnimation();
    // A normal lane gets its cones straight from the storage; for the convertor types they pass
    // through the machine first, and Convertor_PickupCone then joins the same placeholder walk.
    switch (lane->GetDrivingLaneType()) {
    case DrivingLaneType::NORMAL:
        ChangeState(HelperState::MOVE_TO_CONE_PLACEHOLDER);
        break;
    case DrivingLaneType::CONVERTOR_BLUE:
    case DrivingLaneType::CONVERTOR_YELLOW:
        ChangeState(HelperState::MOVE_TO_CONVERTOR_DROP);
        break;
    }
}

bool HelperAI::CarriesConeFor(const ConePlaceholder& placeholder) const {
    return TopConeOf(placeholder.GetConeTypeRequired()) != nullptr;
}

// Decides what follows each placed cone: finish when the lane has no empty slot, fetch again when
// the stack lacks the slot's colour, otherwise walk to the slot. The last case keeps the current
// state and just sets a new destination.
void HelperAI::ChooseNextPlaceholder() {
    DrivingLane* lane = m_AssignedDrivingLane.Get();
    ConePlaceholder* next = lane ? lane->Helper_GetEmptyConePlaceholder() : nullptr;
    if (!next) {
        // Every slot has its cone: left-over cones go back to the pool.
        m_AssignedConePlaceholder = nullptr;
        ClearConeStack();
        ResetDrivingLane();
        ChangeState(HelperState::IDLE);
        return;
    }
    if (!CarriesConeFor(*next)) {
        // Nothing of the slot's colour on the stack (a slot is never given a cone of another colour).
        m_AssignedConePlaceholder = nullptr;
        // The lane is not released here, because the same job goes on with another trip to the
        // storage.
        ClearConeStack();
        ChangeState(HelperState::MOVE_TO_CONE_STORAGE);
        return;
    }
    m_AssignedConePlaceholder = next;
    SetDestination(next->transform().position());
}

void HelperAI::DropConeInPlaceholder() {
    ConePlaceholder* placeholder = m_AssignedConePlaceholder.Get();
    // Filled by the player meanwhile: the helper keeps its cone for the next slot.
    if (placeholder && !placeholder->HasConeInPlace()) {
        if (IStackableItem* cone = TopConeOf(placeholder->GetConeTypeRequired())) {
            // Taken off first, since TakeConeOffStack kills the cone's tweens; in the reverse
            // order that would also end any movement begun by the placeholder.
            TakeConeOffStack(*cone);
            placeholder->AddConeInPlace(*cone, false);
        }
    }
    if (m_ConesInStackList.empty()) _StopHandsOutAnimation();
    m_AssignedConePlaceholder = nullptr;
    // The walk state is entered even with an empty stack, leaving it to ChooseNextPlaceholder
    // whether the job is done or needs another load.
    ChangeState(HelperState::MOVE_TO_CONE_PLACEHOLDER);
}

void HelperAI::Convertor_DropCone() {
    if (ConvertorMachine* machine = m_AssignedConvertorMachine.Get()) {
        // Space is asked for again before each cone. Carrying four matching cones with room for
        // three, the helper hands over three and the fourth is cleared below.
        while (machine->HasSpaceInDropZone()) {
            IStackableItem* cone = TopConeOf(machine->GetConeTypeRequired());
            if (!cone) break;
            TakeConeOffStack(*cone);
            machine->Helper_DropBottleInMachine(*cone);
        }
    }
    // What did not fit (or is not for this machine) goes back to the pool.
    if (!m_ConesInStackList.empty())
        ClearConeStack();
    else
        _StopHandsOutAnimation();
    // Also entered when nothing was handed over; WaitForConvertor then finds out whether the
    // machine still has anything to offer.
    ChangeState(HelperState::WAIT_FOR_CONVERTOR);
}

// Polled each frame while the helper waits. It leaves the state for a full load, for a smaller
// rest the lane can still use, or because nothing more will come.
void HelperAI::WaitForConvertor() {
    ConvertorMachine* machine = m_AssignedConvertorMachine.Get();
    if (!machine) return;
    if (machine->HasConesAvailableForHelper()) {
        ChangeState(HelperState::MOVE_TO_CONVERTOR_PICKUP);
        return;
    }
    // Fewer than a full load are ready and no more are coming: with nobody else feeding the machine the
    // helper would wait for ever, so it takes what there is, or ends the job when there is nothing.
    const bool moreComing = machine->IsConverting() || !machine->ConesInDropZone().empty();
    if (moreComing) return;
    const DrivingLane* lane = m_AssignedDrivingLane.Get();
    // A lane that no longer exists counts as needing nothing.
    const bool laneNeedsCones = lane && lane->Helper_GetEmptyConePlaceholder();
    if (machine->HasBottleAvailableForPickup() && laneNeedsCones) {
        ChangeState(HelperState::MOVE_TO_CONVERTOR_PICKUP);
        return;
    }
    // No cones need clearing, as Convertor_DropCone emptied the stack before the wait began.
    ResetDrivingLane();
    ChangeState(HelperState::IDLE);
}

void HelperAI::Convertor_PickupCone() {
    if (ConvertorMachine* machine = m_AssignedConvertorMachine.Get()) {
        m_ConeArrangementCounter = static_cast<int>(m_ConesInStackList.size());
        // Bounded by the stack size, so cones already held count towards the limit; the first
        // empty answer ends the loading.
        while (static_cast<int>(m_ConesInStackList.size()) < MAX_CONES_CARRIED) {
            IStackableItem* cone = machine->Helper_GetFilledDrinkFromMachine();
            if (!cone) break;
            AnimateConeToStack(*cone);
            m_ConesInStackList.emplace_back(*cone);
        }
    }
    if (!m_ConesInStackList.empty()) {
        _PlayHandsOutAnimation();
        ChangeState(HelperState::MOVE_TO_CONE_PLACEHOLDER);
        return;
    }
    // The player took them first.
    _StopHandsOutAnimation();
    ResetDrivingLane();
    ChangeState(HelperState::IDLE);
}

// Searches from the top down, so that taking the result moves as few cones as possible. The
// decrement inside the condition visits 2, 1, 0 for three cones without wrapping the unsigned
// index. Entries whose cone is destroyed are skipped.
IStackableItem* HelperAI::TopConeOf(ConeType colour) const {
    for (size_t i = m_ConesInStackList.size(); i-- > 0;)
        if (IStackableItem* cone = m_ConesInStackList[i].Get(); cone && cone->GetConeType() == colour)
            return cone;
    return nullptr;
}

void HelperAI::TakeConeOffStack(IStackableItem& cone) {
    auto it = std::find_if(m_ConesInStackList.begin(), m_ConesInStackList.end(),
                           [&](const Ref<IStackableItem>& r) { return r.Get() == &cone; });
    if (it == m_ConesInStackList.end()) return;
    const size_t index = static_cast<size_t>(it - m_ConesInStackList.begin());
    m_ConesInStackList.erase(it);
    m_ConeArrangementCounter = static_cast<int>(m_ConesInStackList.size());
    // The flight onto the stack may still be running and would go on pulling the cone after it has
    // been handed over.
    Tweens::Kill(cone.transform());
    // Cones above a taken one drop into the slots below.
    for (size_t i = index; i < m_ConesInStackList.size(); ++i) {
        IStackableItem* above = m_ConesInStackList[i].Get();
        const Transform* slot = i < m_ConeArrangements.size() ? m_ConeArrangements[i].Get() : nullptr;
        if (!above || !slot) continue;
        // An unfinished tween would carry this cone back to its former slot after the snap.
        Tweens::Kill(above->transform());
        above->transform().localPosition = slot->localPosition;
        above->transform().localRotation = slot->localRotation;
    }
}

void HelperAI::AnimateConeToStack(IStackableItem& cone) {
    Transform& t = cone.transform();
    // Parented first, because the path below starts from localPosition and ends at a slot, and
    // both must be in the stack's space.
    t.SetParent(m_ConeStackParent.Get(), true);
    glm::vec3 slotPosition{0.f};
    glm::quat slotRotation{1.f, 0.f, 0.f, 0.f};
    if (!m_ConeArrangements.empty()) {
        // Cones beyond the last arrangement share its slot: with three arrangements, a counter of
        // 4 gives index 2. With none at all the cone goes to the parent's origin, unrotated.
        const size_t index =
            std::min(static_cast<size_t>(m_ConeArrangementCounter), m_ConeArrangements.size() - 1);
        if (const Transform* slot = m_ConeArrangements[index].Get()) {
            slotPosition = slot->localPosition;
            slotRotation = slot->localRotation;
        }
    }
    Tweens::Kill(t);
    const Ref<Transform> ref(t);
    Tweens::LocalPath(ref, {t.localPosition + glm::vec3(0.f, CONE_STACK_RISE, 0.f), slotPosition},
                      CONE_STACK_TIME)
        .SetEase(Ease::InOutSine);
    Tweens::LocalRotate(ref, slotRotation, CONE_STACK_TIME);
    m_ConeArrangementCounter += 1;
}

void HelperAI::ClearConeStack() {
    // Each pass erases the front entry whether or not its cone still exists, so the loop ends even
    // with destroyed cones in the list.
    while (!m_ConesInStackList.empty()) {
        if (IStackableItem* cone = m_ConesInStackList.front().Get()) {
            Tweens::Kill(cone->transform());
            // Detached before being switched off, so that the cone does not remain a child of this
            // helper while it waits for reuse.
            cone->transform().SetParent(nullptr, true);
            cone->gameObject().SetActive(false);
        }
        m_ConesInStackList.erase(m_ConesInStackList.begin());
    }
    m_ConeArrangementCounter = 0;
    _StopHandsOutAnimation();
}

// Giving up

bool HelperAI::JobStationsOpen() const {
    // Each state needs just the stations of its remaining steps. Both idle states need none, which
    // lets Update send the helper home without failing the same check again next frame.
    switch (GetCurrentHelperState()) {
    case HelperState::IDLE:
    case HelperState::MOVE_TO_IDLE:
        return true;
    case HelperState::MOVE_TO_CUSTOMER:
    case HelperState::PICKUP_CUSTOMER:
    case HelperState::MOVE_TO_CAR_DROP:
    case HelperState::DROP_CUSTOMER:
        return Open(m_AssignedDrivingLane) && Open(m_AssignedCustomerDropPoint);
    case HelperState::MOVE_TO_CONE_STORAGE:
    case HelperState::PICKUP_CONES:
        return Open(m_AssignedDrivingLane) && Open(m_AssignedConeStorage);
    case HelperState::MOVE_TO_CONE_PLACEHOLDER:
    case HelperState::DROP_CONE:
        return Open(m_AssignedDrivingLane);
    case HelperState::MOVE_TO_CONVERTOR_DROP:
    case HelperState::DROP_IN_CONVERTOR:
    case HelperState::MOVE_TO_CONVERTOR_PICKUP:
    case HelperState::PICKUP_CONVERTOR:
    case HelperState::WAIT_FOR_CONVERTOR:
        return Open(m_AssignedDrivingLane) && Open(m_AssignedConvertorMachine);
    }
    return true;
}

void HelperAI::AbandonJob() {
    if (IACustomer* customer = m_AssignedCustomer.Get()) {
        CustomerStackManager* group = m_CustomerStackManager.Get();
        // A customer already being led is set down where it stands, leaving the group before its
        // state changes.
        if (group && group->Contains(*customer)) {
            group->RemoveCustomerFromStack(*customer);
            customer->ChangeState(CustomerStates::DROPPED_MIDWAY);
        } else if (customer->CanBePickedByHelper() && customer->GetFollowTransform() != &transform()) {
            // Reserved but never reached: another helper may have it.
            customer->HasHelperAssigned = false;
        }
    }
    m_AssignedCustomer = nullptr;
    m_AssignedCustomerDropPoint = nullptr;
    m_AssignedConeStorage = nullptr;
    m_AssignedConePlaceholder = nullptr;
    if (!m_ConesInStackList.empty()) ClearConeStack();
    ResetDrivingLane();
}

void HelperAI::GiveUpUnreachable() {
    ++m_GivenUpUnreachable;
    if (DrivingLane* lane = m_AssignedDrivingLane.Get()) {
        // Remembered before AbandonJob, which clears m_AssignedDrivingLane.
        m_UnreachableLane = lane;
        m_UnreachableUntil = Time::time() + m_UnreachableLaneCooldown;
    }
    AbandonJob();
    ChangeState(HelperState::IDLE);
}

// Per frame

void HelperAI::Update() {
    // Read once and kept, because ChangeState calls further down may alter the live state within
    // this frame.
    const HelperState state = GetCurrentHelperState();
    // Checked before the switch, so the cases below run with the stations of their state present
    // and active.
    if (!JobStationsOpen()) {
        // The lane, its drop point, the storage or the machine went away: home to the post.
        ++m_GivenUpStationGone;
        AbandonJob();
        ChangeState(HelperState::MOVE_TO_IDLE);
        return;
    }
    switch (state) {
    case HelperState::MOVE_TO_CUSTOMER: {
        IACustomer* customer = m_AssignedCustomer.Get();
        // Taken by someone else or gone: ask at once, and the refused pick ends the job.
        if (!customer || !customer->CanBePickedByHelper()) {
            ChangeState(HelperState::PICKUP_CUSTOMER);
            break;
        }
        // The customer may be moving, so the target is refreshed before the walk is judged against
        // it.
        Follow(customer->transform().position());
        const Walk walk = CheckWalk();
        if (walk == Walk::Arrived)
            ChangeState(HelperState::PICKUP_CUSTOMER);
        else if (walk == Walk::Blocked)
            GiveUpUnreachable();
        break;
    }
    case HelperState::MOVE_TO_CAR_DROP:
    case HelperState::MOVE_TO_CONE_STORAGE:
    case HelperState::MOVE_TO_CONE_PLACEHOLDER:
    case HelperState::MOVE_TO_CONVERTOR_DROP:
    case HelperState::MOVE_TO_CONVERTOR_PICKUP: {
        const Walk walk = CheckWalk();
        if (walk == Walk::Blocked) {
            GiveUpUnreachable();
            break;
        }
        if (walk != Walk::Arrived) break;
        // These tests use the saved state, so one arrival causes one transition; against the live
        // state, a later test could match the state just entered.
        if (state == HelperState::MOVE_TO_CAR_DROP) ChangeState(HelperState::DROP_CUSTOMER);
        if (state == HelperState::MOVE_TO_CONE_STORAGE) ChangeState(HelperState::PICKUP_CONES);
        if (state == HelperState::MOVE_TO_CONE_PLACEHOLDER) ChangeState(HelperState::DROP_CONE);
        if (state == HelperState::MOVE_TO_CONVERTOR_DROP) ChangeState(HelperState::DROP_IN_CONVERTOR);
        if (state == HelperState::MOVE_TO_CONVERTOR_PICKUP) ChangeState(HelperState::PICKUP_CONVERTOR);
        break;
    }
    case HelperState::MOVE_TO_IDLE:
        // Home, or as near as the way allows.
        if (CheckWalk() != Walk::Walking) ChangeState(HelperState::IDLE);
        break;
    case HelperState::WAIT_FOR_CONVERTOR:
        WaitForConvertor();
        break;
    // Idle, pick-up and drop states have no walk to watch.
    default:
        break;
    }
}

} // namespace shoreline
