// Adding, taking and clearing the player's carried cones, with their fly-in and the full marker.
#include "player/PlayerStackManager.h"

#include "platform/anim/Animator.h"
#include "platform/object/Engine.h"
#include "platform/tween/Tweens.h"
#include "player/PlayerController.h"
#include "presentation/HapticManager.h"
#include "upgrades/GetUpgrades.h"
#include "upgrades/ProgresionUpgradesManager.h"
#include "upgrades/ProgressionTracker.h"

#include <algorithm>

namespace shoreline {

// Keeps carried items in a list from bottom to top, beside a counter that picks the next slot and
// is compared with the capacity. Adding an item flies it to its slot and raises the full flag and
// marker at the limit; removing one closes the gap by lowering those above it. The list, counter,
// flag, marker, carry animation and carrying report describe one state, so a new way in or out of
// the stack must update them together. Capacity is recomputed from the upgrade levels, not
// accumulated.
SHORELINE_REGISTER_COMPONENT(PlayerStackManager);

namespace {
constexpr const char* kCarry = "Carry";
constexpr int kCarryLayer = 1;
constexpr int kCapacityPerLevel = 2;
} // namespace

// Prefers the stack the player component refers to; the scene search is a fallback and may find a
// stack that is not the player's.
PlayerStackManager* PlayerStackManager::OfPlayer() {
    if (PlayerController* player = PlayerController::Instance())
        if (PlayerStackManager* stack = player->PlayerStackManager()) return stack;
    return FindObjectOfType<PlayerStackManager>();
}

void PlayerStackManager::Start() {
    // Set first, because both RefreshCapacity and Subscribe read it.
    m_GetUpgrades = GetUpgrades::Instance();
    RefreshCapacity();
    Subscribe();
    ReportCarrying(!m_ActiveStackList.empty());
}

void PlayerStackManager::OnEnable() {
    // Re-enabled after start: listen again and take the level bought meanwhile.
    if (!hasStarted()) return;
    Subscribe();
    RefreshCapacity();
    ReportCarrying(!m_ActiveStackList.empty());
}

void PlayerStackManager::OnDisable() {
    if (GetUpgrades* upgrades = m_GetUpgrades.Get()) upgrades->OnStackCapacityUpgradeEvent.Remove(this);
    // Ends the carrying report while disabled. The list is kept, so OnEnable can report again from
    // what is still carried.
    ReportCarrying(false);
}

bool PlayerStackManager::IsPlayersStack() const {
    const PlayerController* player = PlayerController::Instance();
    return player && player->PlayerStackManager() == this;
}

void PlayerStackManager::ReportCarrying(bool carrying) {
    // Only the player's own carrying earns free levels.
    if (!IsPlayersStack()) carrying = false;
    // Callers report after each change, for example for every added cone; this lets through just
    // the switches between empty-handed and carrying.
    if (carrying == m_ReportedCarrying) return;
    m_ReportedCarrying = carrying;
    ProgresionUpgradesManager* progression = ProgresionUpgradesManager::Instance();
    ProgressionTracker* tracker = progression ? progression->ProgressionTracker() : nullptr;
    if (!tracker) return;
    if (carrying)
        tracker->StartedStacking();
    else
        tracker->StoppedStacking();
}

void PlayerStackManager::Subscribe() {
    GetUpgrades* upgrades = m_GetUpgrades.Get();
    // Start and OnEnable both subscribe; the check keeps it to one handler.
    if (!upgrades || upgrades->OnStackCapacityUpgradeEvent.Contains(this)) return;
    upgrades->OnStackCapacityUpgradeEvent.Add(this, [this] { RefreshCapacity(); });
}

void PlayerStackManager::RefreshCapacity() {
    // Full stays full until an item leaves, even when the new capacity has room.
    const GetUpgrades* upgrades = m_GetUpgrades.Get();
    const int bought = upgrades ? upgrades->GetStackCapacityUpgradeLevel() : 1;
    // The carrying progression's free levels add to the bought ones (the player's stack only).
    const ProgresionUpgradesManager* progression = ProgresionUpgradesManager::Instance();
    const int earned = progression && IsPlayersStack() ? progression->GetStackingCapacityDelta() : 0;
    // With a starting capacity of 4, bought level 3 and 1 earned, the limit is 4 + 2 * 3 + 1 = 11.
    // Without the catalogue level 1 is assumed, which still adds 2.
    m_MaxStackCounter = m_StartingCapacity + kCapacityPerLevel * bought + earned;
}

// Does not refuse an item when full, so callers look at HasReachedMaxLimit first.
void PlayerStackManager::AddItemInStack(IStackableItem& item) {
    // Parented before the fly-in, whose start and target are in the parent's local space.
    item.transform().SetParent(m_StackParent.Get(), true);
    // Read before the counter goes up: the first item gets slot 0, so slot and list index agree,
    // as RemoveItemFromStack expects.
    const glm::vec3 target = SlotPosition(m_StackCounter);
    FlyIn(item, target);
    m_ActiveStackList.emplace_back(item);
    m_StackCounter += 1;
    ReportCarrying(true);
    QueueHaptic();
    if (Animator* animator = PlayerAnimator(); animator && !animator->GetBool(kCarry)) SetCarry(true, true);
    if (m_StackCounter >= m_MaxStackCounter) {
        if (GameObject* marker = m_MaxText.Get()) {
            // With a limit of 4, the fourth item sits in slot 3, the counter is 4 and the marker
            // goes to slot 5, leaving slot 4 as a gap.
            marker->transform().localPosition = SlotPosition(m_StackCounter + 1);
            marker->SetActive(true);
        }
        HasReachedMaxLimit = true;
    }
}

void PlayerStackManager::FlyIn(IStackableItem& item, const glm::vec3& target) {
    Ref<Transform> t(item.transform());
    Tweens::Kill(item.transform());
    Tweens::MoveLocalX(t, target.x, 0.2f).SetEase(Ease::InOutSine);
    Tweens::MoveLocalZ(t, target.z, 0.2f).SetEase(Ease::InOutSine);
    // The hop rises 8 above the start in 0.1 s and drops to the slot in another 0.1 s, landing
    // together with the 0.2 s sideways moves.
    const float hopY = item.transform().localPosition.y + 8.f;
    Tweens::MoveLocalY(t, hopY, 0.1f).SetEase(Ease::InOutSine).OnComplete([t, target] {
        // The item may be destroyed during the rise, so the reference is tested again.
        if (t) Tweens::MoveLocalY(t, target.y, 0.1f).SetEase(Ease::InOutSine);
    });
    Tweens::LocalRotate(t, glm::quat(1.f, 0.f, 0.f, 0.f), 0.2f).SetEase(Ease::InOutSine);
}

void PlayerStackManager::RemoveItemFromStack(IStackableItem& item) {
    auto it = std::find_if(m_ActiveStackList.begin(), m_ActiveStackList.end(),
                           [&](const Ref<IStackableItem>& r) { return r.Get() == &item; });
    // Not carried here: removing it would corrupt the count.
    if (it == m_ActiveStackList.end()) return;
    // Taken before the erase, which invalidates the iterator.
    const size_t index = static_cast<size_t>(it - m_ActiveStackList.begin());
    const size_t count = m_ActiveStackList.size();
    m_StackCounter -= 1;
    m_ActiveStackList.erase(it);
    if (index != count - 1) {
        // Removing index 1 of 4 moves the items at 2 and 3 to 1 and 2, and each goes down one
        // slot.
        for (size_t i = index; i < m_ActiveStackList.size(); ++i) {
            IStackableItem* above = m_ActiveStackList[i].Get();
            if (!above) continue;
            Transform& t = above->transform();
            if (Tweens::IsTweening(t)) {
                // Still flying in: its tweens aim at the old slot, so send it to the new one instead.
                Tweens::Kill(t);
                const glm::vec3 slot = SlotPosition(static_cast<int>(i));
                Tweens::MoveLocal(Ref<Transform>(t), slot, 0.1f).SetEase(Ease::InOutSine);
                Tweens::LocalRotate(Ref<Transform>(t), glm::quat(1.f, 0.f, 0.f, 0.f), 0.1f)
                    .SetEase(Ease::InOutSine);
            } else {
                // An item at rest is lowered directly, which relies on slots being m_UpwardsDelta
                // apart.
                t.localPosition -= glm::vec3(0.f, m_UpwardsDelta, 0.f);
            }
        }
    }
    HasReachedMaxLimit = false;
    HideMarker();
    if (m_ActiveStackList.empty()) {
        SetCarry(false, true);
        ReportCarrying(false);
    }
    QueueHaptic();
}

// Searches from the top, so the last added cone of the colour leaves first and few others have to
// move. The cone returned is still a child of the stack parent and may still be flying in; the
// caller places it.
IStackableItem* PlayerStackManager::GetItemFromStack(ConeType coneType) {
    for (size_t i = m_ActiveStackList.size(); i-- > 0;) {
        IStackableItem* item = m_ActiveStackList[i].Get();
        if (item && item->GetConeType() == coneType) {
            RemoveItemFromStack(*item);
            return item;
        }
    }
    return nullptr;
}

// Forgets the items without touching their objects, which stay active and parented as they were.
void PlayerStackManager::ClearStack() {
    m_ActiveStackList.clear();
    m_StackCounter = 0;
    HasReachedMaxLimit = false;
    HideMarker();
    SetCarry(false, true);
    ReportCarrying(false);
}

// Unlike ClearStack, also detaches the items and switches their objects off.
void PlayerStackManager::ClearEntireStack() {
    for (const Ref<IStackableItem>& ref : m_ActiveStackList) {
        if (IStackableItem* item = ref.Get()) {
            item->transform().SetParent(nullptr, true);
            item->gameObject().SetActive(false);
        }
    }
    m_ActiveStackList.clear();
    HasReachedMaxLimit = false;
    HideMarker();
    m_StackCounter = 0;
    // Resets the parameter but leaves the animator layer's weight as it is.
    SetCarry(false, false);
    ReportCarrying(false);
}

void PlayerStackManager::SetCarry(bool carry, bool touchLayer) {
    Animator* animator = PlayerAnimator();
    if (!animator) return;
    animator->SetBool(kCarry, carry);
    if (touchLayer) animator->SetLayerWeight(kCarryLayer, carry ? 1.f : 0.f);
}

void PlayerStackManager::HideMarker() {
    if (GameObject* marker = m_MaxText.Get()) marker->SetActive(false);
}

void PlayerStackManager::QueueHaptic() {
    if (HapticManager* haptics = HapticManager::Instance()) haptics->AddToContinuousHapticCount();
}

Animator* PlayerStackManager::PlayerAnimator() const {
    if (PlayerController* player = PlayerController::Instance())
        if (Animator* animator = player->PlayerAnimator()) return animator;
    // A stack outside a full player (tests, tools) uses the nearest animator it belongs to.
    if (Animator* own = GetComponentInParent<Animator>()) return own;
    // Searching from the root also reaches an animator on a sibling branch.
    return gameObject().transform().root()->gameObject().GetComponentInChildren<Animator>(true);
}

} // namespace shoreline
