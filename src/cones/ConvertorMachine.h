// A machine that turns cones of one colour into another, one at a time: a drop zone of waiting cones,
// the conversion inside, and a pickup zone of converted cones, both sized by its linked upgrade zone.
#pragma once

#include "core/IZone.h"
#include "platform/data/FieldRegistry.h"
#include "platform/object/Component.h"
#include "platform/time/Routine.h"
#include "player/IStackableItem.h"

#include <glm/glm.hpp>

#include <vector>

namespace shoreline {

class Animator;
class ConePool;
class IUpgradeLevelSource;
class RadialMeter;
class Text;

class ConvertorMachine : public Component {
    SHORELINE_COMPONENT_TYPE(ConvertorMachine)
public:
    // Where one cone of the drop zone is in the machine's cycle.
    enum class ConvertorState { IDLE, MOVING_IN, CONVERTING, MOVING_OUT };

    static constexpr int CAPACITY_PER_LEVEL = 10;
    // A helper fetches converted cones only once this many wait.
    static constexpr int HELPER_PICKUP_MINIMUM = 5;
    static constexpr float LAND_TIME = 0.2f;
    static constexpr float LAND_HOP = 5.f;
    static constexpr float MAX_INDICATOR_HEIGHT = 4.f;
    static constexpr const char* FILL_PARAMETER = "Fill";

    ConeType m_ConeTypeRequired = ConeType::ORANGE;
    ConeType m_ConeTypeProduction = ConeType::BLUE;
    // Parent of every cone the machine holds.
    Ref<Transform> m_Parent;
    std::vector<Ref<Transform>> m_DropArrangements;
    std::vector<Ref<Transform>> m_PickupArrangements;
    Ref<Transform> m_DropZonePosition;
    Ref<Transform> m_CenterRefillPosition;
    Ref<Transform> m_PickupZonePosition;
    float m_MoveTime = 0.f;
    float m_CleaningTime = 0.f;
    Ref<RadialMeter> m_RadialMeter;
    Ref<GameObject> m_MaxIndicatorForDropZone;
    Ref<GameObject> m_MaxIndicatorForPickupZone;
    Ref<Text> m_DropCapacityText;
    Ref<Animator> m_Animator;
    Ref<Transform> m_HelperDropPosition;
    Ref<Transform> m_HelperPickupPosition;
    // The linked upgrade zone; its level sets both capacities.
    Ref<IZone> m_LinkedUpgradeZone;

    static void Describe(Fields<ConvertorMachine>& f) {
        f("m_ConeTypeRequired", &ConvertorMachine::m_ConeTypeRequired);
        f("m_ConeTypeProduction", &ConvertorMachine::m_ConeTypeProduction);
        f("m_Parent", &ConvertorMachine::m_Parent);
        f("m_DropArrangements", &ConvertorMachine::m_DropArrangements);
        f("m_PickupArrangements", &ConvertorMachine::m_PickupArrangements);
        f("m_DropZonePosition", &ConvertorMachine::m_DropZonePosition);
        f("m_CenterRefillPosition", &ConvertorMachine::m_CenterRefillPosition);
        f("m_PickupZonePosition", &ConvertorMachine::m_PickupZonePosition);
        f("m_MoveTime", &ConvertorMachine::m_MoveTime)("m_CleaningTime", &ConvertorMachine::m_CleaningTime);
        f("m_RadialMeter", &ConvertorMachine::m_RadialMeter);
        f("m_MaxIndicatorForDropZone", &ConvertorMachine::m_MaxIndicatorForDropZone);
        f("m_MaxIndicatorForPickupZone", &ConvertorMachine::m_MaxIndicatorForPickupZone);
        f("m_DropCapacityText", &ConvertorMachine::m_DropCapacityText);
        f("m_Animator", &ConvertorMachine::m_Animator);
        f("m_HelperDropPosition", &ConvertorMachine::m_HelperDropPosition);
        f("m_HelperPickupPosition", &ConvertorMachine::m_HelperPickupPosition);
        f("m_LinkedUpgradeZone", &ConvertorMachine::m_LinkedUpgradeZone);
    }

    bool HasSpaceInDropZone() const;
    bool HasSPaceInPickupCapacity() const;
    bool HasBottleAvailableForPickup() const { return !m_WaitingForPickupList.empty(); }
    bool HasConesAvailableForHelper() const;
    glm::vec3 GetHelperDropPoint() const;
    glm::vec3 GetHelperPickupPoint() const;
    ConeType GetConeTypeRequired() const { return m_ConeTypeRequired; }
    ConeType GetConeTypeProduction() const { return m_ConeTypeProduction; }
    // The cone inside the machine during a conversion, null otherwise.
    IStackableItem* GetActiveBottle() const { return m_ActiveItem.Get(); }

    // The player's drop; the caller checks HasSpaceInDropZone first.
    void AddBottleToRefillWaitList(IStackableItem& item);
    // A helper's drop; ignored when the drop zone is full (the helper keeps the cone).
    void Helper_DropBottleInMachine(IStackableItem& item);
    // The top converted cone, out of the pickup zone; null when it is empty.
    IStackableItem* GetBottleFromPickupList();
    IStackableItem* Helper_GetFilledDrinkFromMachine();

    ConvertorState GetConvertorState() const { return m_State; }
    bool IsConverting() const { return m_StartFilling; }
    int MaxDropCapacity() const { return m_MaxDropCapacity; }
    int MaxPickupCapacity() const { return m_MaxPickupCapacity; }
    // Bottom first; the last entry is the top.
    const std::vector<Ref<IStackableItem>>& ConesInDropZone() const { return m_WaitingForRefillList; }
    const std::vector<Ref<IStackableItem>>& ConesInPickupZone() const { return m_WaitingForPickupList; }

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void ChangeState(ConvertorState newState);
    void Subscribe();
    IUpgradeLevelSource* LinkedZone() const;
    void UpdateCapacity();
    void UpdateCapacityText();
    void DropCone(IStackableItem& item);
    void CheckIfBottlesAreInWaitingList();
    void PickBottleToFill();
    void FinishMoveIn();
    Routine RefillProcess();
    void FinishRefill();
    void MoveBottleToPickupZone();
    void AddActiveBottleToPickupZone();
    IStackableItem* TakeFromPickupZone();
    void AnimateBottleToPos(IStackableItem& item, const glm::vec3& position, const glm::vec3& eulerAngles);
    void SetMaxTextForDrop(bool show);
    void SetMaxTextForPickup(bool show);
    void ShowIndicator(GameObject* indicator, const std::vector<Ref<IStackableItem>>& zone,
                       const std::vector<Ref<Transform>>& slots, bool show);
    void SetFill(bool filling);
    Transform* Slot(const std::vector<Ref<Transform>>& slots, int index) const;
    glm::vec3 PositionOf(const Ref<Transform>& t) const;
    void MoveActiveItemTo(const Ref<Transform>& target, void (ConvertorMachine::*onArrived)());

    std::vector<Ref<IStackableItem>> m_WaitingForRefillList;
    std::vector<Ref<IStackableItem>> m_WaitingForPickupList;
    int m_DropArrangementCounter = 0;
    int m_PickupArrangementCounter = 0;
    int m_MaxDropCapacity = CAPACITY_PER_LEVEL;
    int m_MaxPickupCapacity = CAPACITY_PER_LEVEL;
    bool m_StartFilling = false;
    ConvertorState m_State = ConvertorState::IDLE;
    Ref<IStackableItem> m_ActiveItem;
    Ref<ConePool> m_ConePool;
    RoutineId m_RefillRoutine;
    bool m_RefillRunning = false;
};

} // namespace shoreline
