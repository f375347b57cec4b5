// A hired worker on the navigation surface: holds its job (a customer to bring to a lane, or a lane to
// fill with cones, through a convertor for coloured lanes), walks, carries and leads, and performs the
// actions its state machine's entry actions call. The dispatcher only hands it jobs.
#pragma once

#include "helpers/HelperState.h"
#include "platform/data/FieldRegistry.h"
#include "platform/object/Component.h"
#include "player/IStackableItem.h"

#include <glm/glm.hpp>

#include <vector>

namespace shoreline {

class Animator;
class ConePlaceholder;
class ConeStorage;
class CustomerDropPoint;
class ConvertorMachine;
class CustomerStackManager;
class DrivingLane;
class HelperStates;
class IACustomer;
class NavMeshAgent;

class HelperAI : public Component {
    SHORELINE_COMPONENT_TYPE(HelperAI)
public:
    // Cones taken from a storage or a machine in one visit.
    static constexpr int MAX_CONES_CARRIED = 5;
    static constexpr float CONE_STACK_TIME = 0.2f;
    static constexpr float CONE_STACK_RISE = 3.5f;

    Ref<Animator> m_Animator;
    Ref<NavMeshAgent> m_AIAgent;
    Ref<HelperStates> m_HelperStateManager;
    Ref<Transform> m_ConeStackParent;
    // Bottom first; a carried cone sits at its slot's local pose.
    std::vector<Ref<Transform>> m_ConeArrangements;
    float m_StoppingDistanceCustomerPick = 5.f;
    float m_StoppingDistanceNormal = 1.f;
    // The helper's own customer group, the same stack the player leads with.
    Ref<CustomerStackManager> m_CustomerStackManager;
    // A walk that makes no headway for this long, or ends farther than this tolerance beyond the stopping
    // distance from where it was going, has no way through: the job is given up.
    float m_BlockedTime = 3.f;
    float m_ArrivalTolerance = 1.5f;
    // How long the dispatcher keeps offering this helper other lanes than the one it could not reach.
    float m_UnreachableLaneCooldown = 20.f;

    // The current job; each is none while the job does not need it.
    Ref<DrivingLane> m_AssignedDrivingLane;
    Ref<IACustomer> m_AssignedCustomer;
    Ref<ConeStorage> m_AssignedConeStorage;
    Ref<ConePlaceholder> m_AssignedConePlaceholder;
    Ref<CustomerDropPoint> m_AssignedCustomerDropPoint;
    // The convertor machine of a coloured lane; kept from one job to the next.
    Ref<ConvertorMachine> m_AssignedConvertorMachine;

    // May be given a new job.
    bool IsAvailable = true;

    static void Describe(Fields<HelperAI>& f) {
        f("m_Animator", &HelperAI::m_Animator)("m_AIAgent", &HelperAI::m_AIAgent)(
            "m_HelperStateManager", &HelperAI::m_HelperStateManager);
        f("m_ConeStackParent", &HelperAI::m_ConeStackParent)("m_ConeArrangements",
                                                             &HelperAI::m_ConeArrangements);
        f("m_StoppingDistanceCustomerPick", &HelperAI::m_StoppingDistanceCustomerPick)(
            "m_StoppingDistanceNormal", &HelperAI::m_StoppingDistanceNormal);
        f("m_CustomerStackManager", &HelperAI::m_CustomerStackManager);
        f("m_BlockedTime", &HelperAI::m_BlockedTime)("m_ArrivalTolerance", &HelperAI::m_ArrivalTolerance)(
            "m_UnreachableLaneCooldown", &HelperAI::m_UnreachableLaneCooldown);
        f("IsAvailable", &HelperAI::IsAvailable);
    }

    // Jobs, given by the dispatcher while IsAvailable.
    void HelpCustomers(DrivingLane& drivingLane, CustomerDropPoint* customerDropPoint, IACustomer& customer);
    void HelpConePlacement(DrivingLane& drivingLane, ConeStorage& coneStorage);
    void AssigneConvertorMachine(ConvertorMachine* convertorMachine);
    // Releases the lane: its helper mark is cleared and the job forgets it.
    void ResetDrivingLane();

    // Navigation.
    void SetDestination(glm::vec3 position);
    void SetAgentStoppingDistance(float distance);
    void StopAIAgent();
    void SetAgentStatus(bool status);
    void SetIdlePoint(Transform* idlePoint) { m_IdlePoint = idlePoint; }
    Transform* GetIdlePoint() const { return m_IdlePoint.Get(); }

    // Animation.
    void _PlayRunAnimations();
    void _PlayIdleAnimation();
    void _PlayHandsOutAnimation();
    void _StopHandsOutAnimation();

    // Actions of the entry actions.
    void WalkToCustomer();
    void WalkToDropPoint();
    void WalkToConeStorage();
    void WalkToIdlePoint();
    void WalkToConvertorDrop();
    void WalkToConvertorPickup();
    void PickupCustomer();
    void DropCustomer();
    void PickupCones();
    void ChooseNextPlaceholder();
    void DropConeInPlaceholder();
    void Convertor_DropCone();
    void Convertor_PickupCone();
    // Discards every carried cone back to the pool (detached and deactivated).
    void ClearConeStack();

    // Read-only accessors.
    Animator* GetAnimator() const { return m_Animator.Get(); }
    NavMeshAgent* GetAIAGent() const { return m_AIAgent.Get(); }
    const std::vector<Ref<IStackableItem>>& GetConesInStackList() const { return m_ConesInStackList; }
    float GetStoppingDistanceForCustomerPick() const { return m_StoppingDistanceCustomerPick; }
    float GetStoppingDistanceNormal() const { return m_StoppingDistanceNormal; }
    int ConeArrangementCounter() const { return m_ConeArrangementCounter; }
    HelperState GetCurrentHelperState() const;
    // The lane this helper last failed to reach, while the dispatcher should offer it others; else null.
    DrivingLane* UnreachableLane() const;
    // Jobs given up, by reason, since the helper was hired.
    int JobsGivenUpUnreachable() const { return m_GivenUpUnreachable; }
    int JobsGivenUpStationGone() const { return m_GivenUpStationGone; }
    int PicksRefused() const { return m_PicksRefused; }

protected:
    void Update() override;

private:
    enum class Walk { Walking, Arrived, Blocked };

    void ChangeState(HelperState state);
    // Where a walk stands this frame; tracks headway so a blocked walk is noticed.
    Walk CheckWalk();
    bool IsAgentMoving() const;
    void Follow(glm::vec3 position);
    // The stations of the current job that must still be there and open.
    bool JobStationsOpen() const;
    // Ends the job early: a led customer goes back to waiting, a reserved one is released for another
    // helper, carried cones go back to the pool, the lane is released.
    void AbandonJob();
    void GiveUpUnreachable();
    void AnimateConeToStack(IStackableItem& cone);
    // The top-most carried cone of that colour, or null.
    IStackableItem* TopConeOf(ConeType colour) const;
    void TakeConeOffStack(IStackableItem& cone);
    bool CarriesConeFor(const ConePlaceholder& placeholder) const;
    // At the machine: fetch the converted cones once enough wait, or once the machine has nothing more on
    // the way for this helper; give the job up when nothing will come or the lane needs nothing more.
    void WaitForConvertor();

    Ref<Transform> m_IdlePoint;
    int m_ConeArrangementCounter = 0;
    std::vector<Ref<IStackableItem>> m_ConesInStackList;

    glm::vec3 m_WalkTarget{0.f};
    float m_BestRemaining = 0.f;
    float m_StallTimer = 0.f;
    Ref<DrivingLane> m_UnreachableLane;
    float m_UnreachableUntil = -1.f;
    int m_GivenUpUnreachable = 0;
    int m_GivenUpStationGone = 0;
    int m_PicksRefused = 0;
};

} // namespace shoreline
