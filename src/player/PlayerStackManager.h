// The cones on the player's back: a vertical stack with a capacity that grows with the carry upgrade,
// a full-stack marker, and the carry pose of the player's animator.
#pragma once

#include "platform/data/FieldRegistry.h"
#include "platform/object/Component.h"
#include "player/IStackableItem.h"

#include <vector>

namespace shoreline {

class Animator;
class GetUpgrades;

class PlayerStackManager : public Component {
    SHORELINE_COMPONENT_TYPE(PlayerStackManager)
public:
    // The player's own stack (stations that hand cones to the player look it up once at start).
    static PlayerStackManager* OfPlayer();

    Ref<Transform> m_StackParent;
    float m_UpwardsDelta = 0.f;
    int m_StartingCapacity = 0;
    Ref<GameObject> m_MaxText;

    // Bottom first: index i sits in slot i.
    std::vector<Ref<IStackableItem>> m_ActiveStackList;
    // m_StartingCapacity + 2 per bought capacity level + the carrying progression's free levels.
    int m_MaxStackCounter = 0;
    bool HasReachedMaxLimit = false;

    static void Describe(Fields<PlayerStackManager>& f) {
        f("m_StackParent", &PlayerStackManager::m_StackParent)("m_UpwardsDelta",
                                                               &PlayerStackManager::m_UpwardsDelta);
        f("m_StartingCapacity", &PlayerStackManager::m_StartingCapacity)("m_MaxText",
                                                                         &PlayerStackManager::m_MaxText);
        f.State("count", [](const PlayerStackManager& s) { return s.m_StackCounter; });
        f.State("capacity", [](const PlayerStackManager& s) { return s.m_MaxStackCounter; });
    }

    int CurrentStackCounter() const { return m_StackCounter; }

    // Suppliers check HasReachedMaxLimit first; the stack itself never refuses.
    void AddItemInStack(IStackableItem& item);
    // The top-most item of that colour, already out of the stack; the caller takes it over.
    IStackableItem* GetItemFromStack(ConeType coneType);
    void RemoveItemFromStack(IStackableItem& item);
    // Forgets every item without touching it.
    void ClearStack();
    // Detaches and hides every item, then forgets them.
    void ClearEntireStack();

    // Recomputes m_MaxStackCounter: at start, after a capacity purchase, after a carrying award and when
    // re-enabled. A raised capacity leaves a full stack full until an item leaves.
    void RefreshCapacity();

    // Local position of slot i under m_StackParent.
    glm::vec3 SlotPosition(int index) const { return {0.f, static_cast<float>(index) * m_UpwardsDelta, 0.f}; }

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void FlyIn(IStackableItem& item, const glm::vec3& target);
    void SetCarry(bool carry, bool touchLayer);
    void HideMarker();
    bool IsPlayersStack() const;
    void ReportCarrying(bool carrying);
    void QueueHaptic();
    Animator* PlayerAnimator() const;
    void Subscribe();

    Ref<GetUpgrades> m_GetUpgrades;
    int m_StackCounter = 0;
    bool m_ReportedCarrying = false;
};

} // namespace shoreline
