// The convertor's two cone lists, its one-at-a-time conversion cycle, capacities and indicators.
#include "cones/ConvertorMachine.h"

#include "cones/ConePool.h"
#include "cones/IUpgradeLevelSource.h"
#include "platform/anim/Animator.h"
#include "platform/base/Log.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Text.h"
#include "presentation/RadialMeter.h"

#include <algorithm>
#include <string>

namespace shoreline {

// Takes cones from the waiting list one at a time, swaps each for a pooled cone of the production
// colour and stacks that in the pickup list. The cycle runs IDLE, MOVING_IN, CONVERTING,
// MOVING_OUT and back to IDLE, driven by tween callbacks and one timed routine. There is no
// polling: a drop, a pickup and the end of a cycle each call CheckIfBottlesAreInWaitingList, which
// starts the next cone if it can. m_StartFilling stays set for the whole cycle and keeps a second
// cone out. Both lists are stacks, and their arrangement counters move with them to give the next
// slot.
SHORELINE_REGISTER_COMPONENT(ConvertorMachine);

void ConvertorMachine::Start() {
    m_DropArrangementCounter = 0;
    m_PickupArrangementCounter = 0;
    m_StartFilling = false;
    m_ConePool = ConePool::FromScene();
    UpdateCapacity();
    const size_t largest = static_cast<size_t>(m_MaxDropCapacity);
    if (m_DropArrangements.size() < largest || m_PickupArrangements.size() < largest)
        Log::Warn("ConvertorMachine " + gameObject().Path() + ": fewer slots than its capacity of " +
                  std::to_string(largest) + "; extra cones share the last slot");
    Subscribe();
}

void ConvertorMachine::OnEnable() {
    // The first enable comes before Start, which does the subscribing and capacity work itself.
    if (!hasStarted()) return;
    Subscribe();
    UpdateCapacity();
    // Switched off mid-conversion: the cone inside is converted from the start again.
    if (m_State == ConvertorState::CONVERTING && !m_RefillRunning)
        m_RefillRoutine = StartCoroutine(RefillProcess());
}

void ConvertorMachine::OnDisable() {
    if (IUpgradeLevelSource* zone = LinkedZone()) zone->ItemUpgradedEvent().Remove(this);
    // Routines end with the object but not with the component; end it in both cases alike.
    if (m_RefillRunning) StopCoroutine(m_RefillRoutine);
    // m_State stays CONVERTING, and together with this cleared flag it tells OnEnable to start the
    // routine again.
    m_RefillRunning = false;
}

void ConvertorMachine::Subscribe() {
    IUpgradeLevelSource* zone = LinkedZone();
    // Start and OnEnable both come here; the Contains test keeps the machine from being registered
    // twice.
    if (!zone || zone->ItemUpgradedEvent().Contains(this)) return;
    zone->ItemUpgradedEvent().Add(this, [this] { UpdateCapacity(); });
}

IUpgradeLevelSource* ConvertorMachine::LinkedZone() const {
    return dynamic_cast<IUpgradeLevelSource*>(m_LinkedUpgradeZone.Get());
}

void ConvertorMachine::ChangeState(ConvertorState newState) {
    if (newState == m_State) return;
    // Set before the switch because MoveActiveItemTo can call its arrival method at once, which
    // enters ChangeState again. With no active cone, MOVING_IN reaches CONVERTING inside this same
    // call.
    m_State = newState;
    switch (newState) {
    case ConvertorState::IDLE:
        m_ActiveItem.Reset();
        m_StartFilling = false;
        break;
    case ConvertorState::MOVING_IN:
        m_StartFilling = true;
        MoveActiveItemTo(m_CenterRefillPosition, &ConvertorMachine::FinishMoveIn);
        break;
    case ConvertorState::CONVERTING:
        // A disabled machine resumes the conversion when it is enabled again.
        if (isActiveAndEnabled()) m_RefillRoutine = StartCoroutine(RefillProcess());
        break;
    case ConvertorState::MOVING_OUT:
        MoveActiveItemTo(m_PickupZonePosition, &ConvertorMachine::AddActiveBottleToPickupZone);
        break;
    }
}

bool ConvertorMachine::HasSpaceInDropZone() const {
    // The cone inside the machine has already left this list, so it takes up no drop space.
    return static_cast<int>(m_WaitingForRefillList.size()) < m_MaxDropCapacity;
}

bool ConvertorMachine::HasSPaceInPickupCapacity() const {
    return static_cast<int>(m_WaitingForPickupList.size()) < m_MaxPickupCapacity;
}

bool ConvertorMachine::HasConesAvailableForHelper() const {
    return static_cast<int>(m_WaitingForPickupList.size()) >= HELPER_PICKUP_MINIMUM;
}

glm::vec3 ConvertorMachine::GetHelperDropPoint() const { return PositionOf(m_HelperDropPosition); }
glm::vec3 ConvertorMachine::GetHelperPickupPoint() const { return PositionOf(m_HelperPickupPosition); }

glm::vec3 ConvertorMachine::PositionOf(const Ref<Transform>& t) const {
    return t ? t->position() : transform().position();
}

// Capacity is 10 per level, so level 3 allows 30 cones in each zone. Without a linked zone the
// level counts as 1.
void ConvertorMachine::UpdateCapacity() {
    IUpgradeLevelSource* zone = LinkedZone();
    const int level = zone ? zone->GetLevelOfUpgrade() : 1;
    m_MaxDropCapacity = CAPACITY_PER_LEVEL * level;
    m_MaxPickupCapacity = CAPACITY_PER_LEVEL * level;
    SetMaxTextForDrop(false);
    SetMaxTextForPickup(false);
    UpdateCapacityText();
}

void ConvertorMachine::UpdateCapacityText() {
    if (Text* label = m_DropCapacityText.Get())
        label->text = std::to_string(m_WaitingForRefillList.size()) + "/" + std::to_string(m_MaxDropCapacity);
}

void ConvertorMachine::AddBottleToRefillWaitList(IStackableItem& item) { DropCone(item); }

void ConvertorMachine::Helper_DropBottleInMachine(IStackableItem& item) {
    if (!HasSpaceInDropZone()) return;
    DropCone(item);
}

// The counter is read before it is raised, so the first cone lands on slot 0. On an idle machine
// with pickup space the new cone can be taken in at once, which is why fullness and the label are
// worked out only after that check.
void ConvertorMachine::DropCone(IStackableItem& item) {
    m_WaitingForRefillList.emplace_back(item);
    item.DeactivateRB();
    item.transform().SetParent(m_Parent.Get(), true);
    if (Transform* slot = Slot(m_DropArrangements, m_DropArrangementCounter))
        AnimateBottleToPos(item, slot->position(), slot->eulerAngles());
    m_DropArrangementCounter += 1;
    CheckIfBottlesAreInWaitingList();
    if (!HasSpaceInDropZone()) SetMaxTextForDrop(true);
    UpdateCapacityText();
}

void ConvertorMachine::CheckIfBottlesAreInWaitingList() {
    // Pickup space is tested before a cone goes in, not when it comes out. As only one cone is in
    // the cycle, 9 waiting with a capacity of 10 lets one more start, and it brings the zone to
    // exactly 10.
    if (HasSPaceInPickupCapacity() && !m_StartFilling && !m_WaitingForRefillList.empty()) PickBottleToFill();
}

void ConvertorMachine::PickBottleToFill() {
    SetMaxTextForDrop(false);
    // Takes the top of the stack, the cone dropped last, so the slots below stay filled without
    // gaps.
    IStackableItem* cone = m_WaitingForRefillList.back().Get();
    m_WaitingForRefillList.pop_back();
    m_DropArrangementCounter -= 1;
    UpdateCapacityText();
    // The empty entry is already popped and m_StartFilling is still false, so each retry shortens
    // the list and the recursion ends when it is empty.
    if (!cone) {
        // Destroyed while it waited: nothing to convert, try the next one.
        CheckIfBottlesAreInWaitingList();
        return;
    }
    // Must be set before the state changes, since MOVING_IN moves whatever m_ActiveItem holds.
    m_ActiveItem = Ref<IStackableItem>(*cone);
    // Its landing in the drop zone may still run; the move into the machine replaces it.
    Tweens::Kill(cone->transform());
    cone->transform().SetPosition(PositionOf(m_DropZonePosition));
    ChangeState(ConvertorState::MOVING_IN);
}

// Moves the active cone to the target and then calls onArrived, which carries the cycle to its
// next state.
void ConvertorMachine::MoveActiveItemTo(const Ref<Transform>& target, void (ConvertorMachine::*onArrived)()) {
    IStackableItem* cone = m_ActiveItem.Get();
    Ref<ConvertorMachine> self(this);
    // Without a cone there is no tween to report arrival, so the step is finished directly;
    // otherwise m_StartFilling would stay set and block the machine.
    if (!cone) {
        (this->*onArrived)();
        return;
    }
    Tweens::Move(Ref<Transform>(cone->transform()), PositionOf(target), m_MoveTime)
        .SetEase(Ease::Linear)
        .OnComplete([self, onArrived] {
            if (ConvertorMachine* machine = self.Get()) (machine->*onArrived)();
        });
}

void ConvertorMachine::FinishMoveIn() { ChangeState(ConvertorState::CONVERTING); }

Routine ConvertorMachine::RefillProcess() {
    m_RefillRunning = true;
    if (RadialMeter* meter = m_RadialMeter.Get()) {
        meter->OpenRadialTimer();
        meter->CirculateRadialTimer(m_CleaningTime);
    }
    SetFill(true);
    co_await WaitForSeconds{m_CleaningTime};
    m_RefillRunning = false;
    FinishRefill();
}

// Returns the used cone to the pool and puts a produced one in its place at the centre. If the
// pool gives none, m_ActiveItem stays empty and MOVING_OUT runs straight through to IDLE without
// adding to the pickup list.
void ConvertorMachine::FinishRefill() {
    if (IStackableItem* used = m_ActiveItem.Get()) {
        // A tween left running would go on moving the cone after the pool hands it to someone
        // else.
        Tweens::Kill(used->transform());
        if (ConePool* pool = m_ConePool.Get()) pool->ReturnItemToPool(*used);
    }
    m_ActiveItem.Reset();
    ConePool* pool = m_ConePool.Get();
    IStackableItem* produced = pool ? pool->GetItemFromPool(m_ConeTypeProduction) : nullptr;
    if (produced) {
        Transform& t = produced->transform();
        // A pooled cone may still hang under the last station that held it.
        t.SetParent(m_Parent.Get(), true);
        t.localScale = glm::vec3(1.f);
        produced->DeactivateRB();
        t.SetPosition(PositionOf(m_CenterRefillPosition));
        // Activating the cone is what makes it count as in use for the pool; it is done after
        // placing, so the cone does not show at its old spot.
        produced->gameObject().SetActive(true);
        m_ActiveItem = Ref<IStackableItem>(*produced);
    }
    SetFill(false);
    if (RadialMeter* meter = m_RadialMeter.Get()) meter->CloseRadialTimer();
    ChangeState(ConvertorState::MOVING_OUT);
}

void ConvertorMachine::AddActiveBottleToPickupZone() {
    if (IStackableItem* cone = m_ActiveItem.Get()) {
        // The list takes the cone before the change to IDLE, which clears m_ActiveItem.
        m_WaitingForPickupList.emplace_back(*cone);
        if (Transform* slot = Slot(m_PickupArrangements, m_PickupArrangementCounter))
            AnimateBottleToPos(*cone, slot->position(), slot->eulerAngles());
        m_PickupArrangementCounter += 1;
    }
    // IDLE has to come first: it clears m_StartFilling, without which the check below would never
    // start the next cone.
    ChangeState(ConvertorState::IDLE);
    CheckIfBottlesAreInWaitingList();
}

IStackableItem* ConvertorMachine::GetBottleFromPickupList() { return TakeFromPickupZone(); }
IStackableItem* ConvertorMachine::Helper_GetFilledDrinkFromMachine() { return TakeFromPickupZone(); }

IStackableItem* ConvertorMachine::TakeFromPickupZone() {
    if (m_WaitingForPickupList.empty()) return nullptr;
    SetMaxTextForPickup(false);
    IStackableItem* cone = m_WaitingForPickupList.back().Get();
    m_WaitingForPickupList.pop_back();
    m_PickupArrangementCounter -= 1;
    // A machine that stopped on a full pickup zone starts again here: at capacity 10, taking one
    // leaves 9 and a waiting cone can go in.
    CheckIfBottlesAreInWaitingList();
    return cone;
}

// Lands a cone in an arc. X, Z and rotation run for the full 0.2 s while Y goes up for 0.1 s and
// down for 0.1 s. A cone at height 1 bound for a slot at height 2 rises to 6 first. Older tweens
// are killed so that they do not pull against the new ones.
void ConvertorMachine::AnimateBottleToPos(IStackableItem& item, const glm::vec3& position,
                                          const glm::vec3& eulerAngles) {
    Ref<Transform> t(item.transform());
    Tweens::Kill(item.transform());
    Tweens::Rotate(t, eulerAngles, LAND_TIME);
    Tweens::MoveX(t, position.x, LAND_TIME).SetEase(Ease::InOutSine);
    Tweens::MoveZ(t, position.z, LAND_TIME).SetEase(Ease::InOutSine);
    Ref<ConvertorMachine> self(this);
    const float landY = position.y;
    Tweens::MoveY(t, item.transform().position().y + LAND_HOP, LAND_TIME / 2.f)
        .SetEase(Ease::InOutSine)
        .OnComplete([t, landY, self] {
            // The cone may be destroyed during the rise, so it is tested before the second half
            // starts.
            if (!t) return;
            Tweens::MoveY(t, landY, LAND_TIME / 2.f).SetEase(Ease::InOutSine).OnComplete([self] {
                // Waiting for the landing keeps the indicator hidden while the cone that fills the
                // pickup zone is still in the air. Drop zone landings run this too, so the test
                // reads the pickup list itself.
                if (ConvertorMachine* machine = self.Get(); machine && !machine->HasSPaceInPickupCapacity())
                    machine->SetMaxTextForPickup(true);
            });
        });
}

void ConvertorMachine::SetMaxTextForDrop(bool show) {
    ShowIndicator(m_MaxIndicatorForDropZone.Get(), m_WaitingForRefillList, m_DropArrangements, show);
}

void ConvertorMachine::SetMaxTextForPickup(bool show) {
    ShowIndicator(m_MaxIndicatorForPickupZone.Get(), m_WaitingForPickupList, m_PickupArrangements, show);
}

void ConvertorMachine::ShowIndicator(GameObject* indicator, const std::vector<Ref<IStackableItem>>& zone,
                                     const std::vector<Ref<Transform>>& slots, bool show) {
    if (!indicator) return;
    indicator->SetActive(show);
    if (!show || zone.empty()) return;
    // Above where the top cone lands, not where it still flies.
    const Transform* top = Slot(slots, static_cast<int>(zone.size()) - 1);
    const IStackableItem* cone = zone.back().Get();
    if (!top && !cone) return;
    // Only the height follows the stack: a top slot at height 3 puts the indicator at 7, with X
    // and Z unchanged. The cone's own height serves only when there is no slot.
    const float height = top ? top->position().y : cone->transform().position().y;
    Transform& t = indicator->transform();
    const glm::vec3 at = t.position();
    t.SetPosition({at.x, height + MAX_INDICATOR_HEIGHT, at.z});
}

void ConvertorMachine::SetFill(bool filling) {
    if (Animator* animator = m_Animator.Get()) animator->SetBool(FILL_PARAMETER, filling);
}

Transform* ConvertorMachine::Slot(const std::vector<Ref<Transform>>& slots, int index) const {
    if (slots.empty()) return nullptr;
    const int last = static_cast<int>(slots.size()) - 1;
    // Indices past the end share the last slot: with 10 slots, index 12 gives slot 9.
    return slots[static_cast<size_t>(std::clamp(index, 0, last))].Get();
}

} // namespace shoreline
