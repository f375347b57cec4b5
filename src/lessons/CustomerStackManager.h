// The customers following the player, in pickup order: a capacity with a full-stack marker, handed out
// first-in, first-out to the drop points. The customers walk on their own; this only counts and orders them.
#pragma once

#include "platform/data/FieldRegistry.h"
#include "player/ICustomerCarrier.h"

#include <vector>

namespace shoreline {

class Animator;
class HapticManager;
class IACustomer;
class PlayerStackManager;

class CustomerStackManager : public ICustomerCarrier {
    SHORELINE_COMPONENT_TYPE(CustomerStackManager)
public:
    static constexpr const char* kCustomerCarryParameter = "CustomerCarry";

    int m_StartingCapacity = 0;
    float m_UpwardsDelta = 0.f;
    Ref<GameObject> m_MaxText;
    // Scene references that no rule reads.
    Ref<Transform> m_StackParent;
    Ref<PlayerStackManager> m_PlayerStackManager;

    // Earliest pickup first.
    std::vector<Ref<IACustomer>> m_ActiveStackList;
    bool HasReachedMaxLimit = false;

    static void Describe(Fields<CustomerStackManager>& f) {
        f("m_StartingCapacity", &CustomerStackManager::m_StartingCapacity)(
            "m_UpwardsDelta", &CustomerStackManager::m_UpwardsDelta)("m_MaxText",
                                                                     &CustomerStackManager::m_MaxText);
        f("m_StackParent", &CustomerStackManager::m_StackParent)("m_PlayerStackManager",
                                                                 &CustomerStackManager::m_PlayerStackManager);
        f.State("count", [](const CustomerStackManager& s) { return s.m_StackCounter; });
        f.State("capacity", [](const CustomerStackManager& s) { return s.m_MaxStackCounter; });
    }

    int CurrentStackCounter() const { return m_StackCounter; }
    int MaxStackCounter() const { return m_MaxStackCounter; }

    // The caller has checked the customer's availability and HasReachedMaxLimit and made it PICKED_UP.
    void AAddCustomerInStack(IACustomer& customer);
    // A customer whose pick has already been announced (a helper's pick raises the picked event itself)
    // joins without announcing it again. A customer already in the group is not counted twice.
    void AddFollower(IACustomer& customer);
    bool Contains(const IACustomer& customer) const;
    // The earliest picked live customer, already out of the stack; null when the stack is empty.
    IACustomer* GetCustomerFromStack();
    void RemoveCustomerFromStack(IACustomer& customer);
    // Forgets every customer without touching them.
    void ClearStack();
    // Every customer walks back to the waiting point and can be picked up again.
    void DropAllCustomersDown();

    // The player's routing.
    bool IsCustomerStackFull() const override { return HasReachedMaxLimit; }
    void AddPickedCustomer(ICustomerPickup& customer) override;

protected:
    void Start() override;

private:
    void ShowMarker();
    void HideMarker();
    void QueueHaptic();
    void SetCustomerCarry(bool carry);
    // The animator of the character this stack belongs to: the player's, or a helper's own.
    Animator* PlayerAnimator() const;

    Ref<HapticManager> m_HapticManager;
    int m_StackCounter = 0;
    int m_MaxStackCounter = 1;
};

} // namespace shoreline
