// Pickup order, capacity and the full-stack marker of the customers following the player.
#include "lessons/CustomerStackManager.h"

#include "lessons/IACustomer.h"
#include "platform/anim/Animator.h"
#include "player/PlayerController.h"
#include "presentation/HapticManager.h"

#include <algorithm>

namespace shoreline {

// Keeps the customers following a character in pickup order and hands them out oldest first. The
// list, m_StackCounter, HasReachedMaxLimit and the marker describe one state, so a method that
// changes the list must update the others too. A destroyed customer reads as null but stays
// counted until it reaches the front in GetCustomerFromStack or the whole list is emptied.
SHORELINE_REGISTER_COMPONENT(CustomerStackManager);
SHORELINE_REGISTER_REF_TYPE(ICustomerCarrier);

void CustomerStackManager::Start() {
    // One above the starting capacity: with 3, the limit is 4, and the stack is marked full when
    // the counter reaches 4.
    m_MaxStackCounter = m_StartingCapacity + 1;
    m_HapticManager = HapticManager::Instance();
}

void CustomerStackManager::AAddCustomerInStack(IACustomer& customer) {
    customer.OnPickedFromQueue();
    AddFollower(customer);
}

void CustomerStackManager::AddFollower(IACustomer& customer) {
    // A second add of the same customer would count it twice and leave a stale entry after its
    // removal.
    if (Contains(customer)) return;
    m_ActiveStackList.emplace_back(customer);
    m_StackCounter += 1;
    QueueHaptic();
    // Leading learners shows in the pose, as carrying cones does.
    SetCustomerCarry(true);
    // The limit is only flagged here, not enforced: a further customer would still be added.
    if (m_StackCounter >= m_MaxStackCounter) {
        ShowMarker();
        HasReachedMaxLimit = true;
    }
}

bool CustomerStackManager::Contains(const IACustomer& customer) const {
    return std::find(m_ActiveStackList.begin(), m_ActiveStackList.end(), &customer) !=
           m_ActiveStackList.end();
}

void CustomerStackManager::AddPickedCustomer(ICustomerPickup& customer) {
    // A pickup that is not an IACustomer is ignored.
    if (auto* agent = dynamic_cast<IACustomer*>(&customer)) AAddCustomerInStack(*agent);
}

IACustomer* CustomerStackManager::GetCustomerFromStack() {
    // A customer destroyed while following is forgotten, never handed out.
    while (!m_ActiveStackList.empty() && !m_ActiveStackList.front()) {
        m_ActiveStackList.erase(m_ActiveStackList.begin());
        m_StackCounter = std::max(m_StackCounter - 1, 0);
        HasReachedMaxLimit = false;
        HideMarker();
    }
    if (m_ActiveStackList.empty()) {
        // Needed when the loop above dropped the last entries, since that path skips
        // RemoveCustomerFromStack, which otherwise ends the pose.
        SetCustomerCarry(false);
        return nullptr;
    }
    IACustomer* customer = m_ActiveStackList.front().Get();
    RemoveCustomerFromStack(*customer);
    return customer;
}

void CustomerStackManager::RemoveCustomerFromStack(IACustomer& customer) {
    auto it = std::find(m_ActiveStackList.begin(), m_ActiveStackList.end(), &customer);
    // A customer that is not in the stack leaves the count alone.
    if (it == m_ActiveStackList.end()) return;
    m_StackCounter -= 1;
    m_ActiveStackList.erase(it);
    HasReachedMaxLimit = false;
    HideMarker();
    if (m_ActiveStackList.empty()) SetCustomerCarry(false);
    QueueHaptic();
}

// Only forgets the followers; their state and position stay as they are, unlike in
// DropAllCustomersDown.
void CustomerStackManager::ClearStack() {
    m_ActiveStackList.clear();
    m_StackCounter = 0;
    HasReachedMaxLimit = false;
    HideMarker();
    if (Animator* animator = PlayerAnimator()) {
        animator->SetBool(kCustomerCarryParameter, false);
        animator->SetLayerWeight(1, 0.f);
    }
}

void CustomerStackManager::DropAllCustomersDown() {
    // A copy: dropping a customer may reach back into this list.
    const std::vector<Ref<IACustomer>> customers = m_ActiveStackList;
    for (const Ref<IACustomer>& ref : customers) {
        IACustomer* customer = ref.Get();
        if (!customer) continue;
        Transform& t = customer->transform();
        t.SetParent(nullptr, true);
        const glm::vec3 p = t.position();
        // Puts the customer at height zero where it stands: (3, 0.8, 5) becomes (3, 0, 5). This is
        // done before the state change, so the new state starts from the final position.
        t.SetPosition({p.x, 0.f, p.z});
        customer->ChangeState(CustomerStates::DROPPED_MIDWAY);
    }
    HasReachedMaxLimit = false;
    m_ActiveStackList.clear();
    m_StackCounter = 0;
    HideMarker();
    SetCustomerCarry(false);
}

void CustomerStackManager::ShowMarker() {
    if (GameObject* marker = m_MaxText.Get()) {
        // The height grows with the count: at 4 followers the marker sits 5 times m_UpwardsDelta
        // up.
        marker->transform().localPosition = {0.f, static_cast<float>(m_StackCounter + 1) * m_UpwardsDelta,
                                             0.f};
        marker->SetActive(true);
    }
}

void CustomerStackManager::HideMarker() {
    if (GameObject* marker = m_MaxText.Get()) marker->SetActive(false);
}

void CustomerStackManager::QueueHaptic() {
    // Fetched again if there was no manager at Start; without one the haptic is skipped.
    if (!m_HapticManager) m_HapticManager = HapticManager::Instance();
    if (HapticManager* haptics = m_HapticManager.Get()) haptics->AddToContinuousHapticCount();
}

void CustomerStackManager::SetCustomerCarry(bool carry) {
    if (Animator* animator = PlayerAnimator()) animator->SetBool(kCustomerCarryParameter, carry);
}

Animator* CustomerStackManager::PlayerAnimator() const {
    // A player among the parents decides the result, even when its animator is null. The global
    // player is the last resort, for a stack with neither a player nor an animator above it.
    if (PlayerController* player = GetComponentInParent<PlayerController>()) return player->PlayerAnimator();
    // A helper leads with a stack of its own, posed on its own character.
    if (Animator* own = GetComponentInParent<Animator>()) return own;
    PlayerController* player = PlayerController::Instance();
    return player ? player->PlayerAnimator() : nullptr;
}

} // namespace shoreline
