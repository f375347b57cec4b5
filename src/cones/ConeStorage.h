// The source of cones: a batch of one colour on fixed slots, handed to the player one per 0.05 s while
// the player stands in it, taken by helpers one at a time, and refilled from the pool once it is empty.
#pragma once

#include "core/IZone.h"
#include "core/SceneSingleton.h"
#include "platform/data/FieldRegistry.h"
#include "platform/time/Routine.h"
#include "player/IStackableItem.h"

#include <vector>

namespace shoreline {

class ConePool;
class IUpgradeLevelSource;
class PlayerStackManager;
class RadialMeter;

class ConeStorage : public IZone, public SceneSingleton<ConeStorage> {
    SHORELINE_COMPONENT_TYPE(ConeStorage)
public:
    static constexpr float TIME_GIVE_CONE = 0.05f;
    static constexpr float TIME_REFILL_STORAGE = 1.0f;
    static constexpr float TIME_LAY_CONE = 0.1f;

    ConeType m_ConeType = ConeType::ORANGE;
    int m_StartingCapacity = 0;
    Ref<Transform> m_ConeParent;
    std::vector<Ref<Transform>> m_Arrangements;
    Ref<Transform> m_HelperPosition;
    Ref<RadialMeter> m_RadialMeter;
    // The linked upgrade zone; its level multiplies the starting capacity.
    Ref<IZone> m_LinkedUpgradeZone;

    static void Describe(Fields<ConeStorage>& f) {
        f("m_ConeType", &ConeStorage::m_ConeType)("m_StartingCapacity", &ConeStorage::m_StartingCapacity);
        f("m_ConeParent", &ConeStorage::m_ConeParent)("m_Arrangements", &ConeStorage::m_Arrangements);
        f("m_HelperPosition", &ConeStorage::m_HelperPosition)("m_RadialMeter", &ConeStorage::m_RadialMeter);
        f("m_LinkedUpgradeZone", &ConeStorage::m_LinkedUpgradeZone);
        f.State("cones",
                [](const ConeStorage& s) { return static_cast<int>(s.m_ConesInStorageList.size()); });
        f.State("capacity", [](const ConeStorage& s) { return s.m_MaxCapacity; });
        f.State("refilling", [](const ConeStorage& s) { return s.m_IsRefilling; });
    }

    void BeginZoneInteraction() override;
    void EndZoneInteraction() override;
    // The last cone, unchanged (active, in its slot); null when the storage is empty.
    IStackableItem* Helper_GiveCone();
    Transform* GetHelperPosition() const { return m_HelperPosition.Get(); }

    int MaxCapacity() const { return m_MaxCapacity; }
    bool IsRefilling() const { return m_IsRefilling; }
    bool IsHandingOut() const { return m_StartTransfer; }
    // In the order laid; the last one goes first.
    const std::vector<Ref<IStackableItem>>& ConesInStorage() const { return m_ConesInStorageList; }

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    int LinkedLevel() const;
    IUpgradeLevelSource* LinkedZone() const;
    void Subscribe();
    void OnLinkedZoneUpgraded();
    void StartRefill();
    Routine RefillStorage();
    Transform* Slot(int index) const;
    // The first slot from `from` on that holds no cone, wrapping to the first free one.
    int NextFreeSlot(int from) const;
    void LayCone(IStackableItem& cone, int slot, bool byLocalPose);
    PlayerStackManager* PlayerStack();

    int m_MaxCapacity = 0;
    std::vector<Ref<IStackableItem>> m_ConesInStorageList;
    // The slot of each cone in m_ConesInStorageList, kept in step with it.
    std::vector<int> m_SlotOfCone;
    int m_ArrangementCounter = 0;
    bool m_StartTransfer = false;
    float m_Timer = 0.f;
    bool m_IsRefilling = false;
    RoutineId m_RefillRoutine;
    Ref<PlayerStackManager> m_PlayerStackManager;
    Ref<ConePool> m_ConePool;
};

} // namespace shoreline
