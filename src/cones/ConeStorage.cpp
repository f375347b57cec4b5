// Hand-out of stored cones to the player and to helpers, and the timed refill from the cone pool.
#include "cones/ConeStorage.h"

#include "cones/ConePool.h"
#include "cones/IUpgradeLevelSource.h"
#include "platform/base/Log.h"
#include "platform/object/Engine.h"
#include "platform/time/Time.h"
#include "player/PlayerStackManager.h"
#include "presentation/RadialMeter.h"

#include <algorithm>

namespace shoreline {

SHORELINE_REGISTER_COMPONENT(ConeStorage);
// The linked zone is named by its IZone base.
SHORELINE_REGISTER_REF_TYPE(IZone);

void ConeStorage::Awake() { RegisterInstance(*this); }

void ConeStorage::Start() {
    m_PlayerStackManager = PlayerStack();
    m_ConePool = ConePool::FromScene();
    m_MaxCapacity = LinkedLevel() * m_StartingCapacity;
    if (static_cast<int>(m_Arrangements.size()) < m_MaxCapacity)
        Log::Warn("ConeStorage: " + std::to_string(m_Arrangements.size()) + " slots for a capacity of " +
                  std::to_string(m_MaxCapacity) + "; extra cones share the last slot");
    if (ConePool* pool = m_ConePool.Get()) {
        for (int i = 0; i < m_MaxCapacity; ++i) {
            IStackableItem* cone = pool->GetItemFromPool(m_ConeType);
            if (!cone) break;
            LayCone(*cone, m_ArrangementCounter, true);
            m_ArrangementCounter += 1;
        }
    }
    Subscribe();
}

void ConeStorage::OnEnable() {
    if (!hasStarted()) return;
    Subscribe();
    // A refill cut short by switching off would otherwise leave the storage short for good.
    if (!m_IsRefilling && static_cast<int>(m_ConesInStorageList.size()) < m_MaxCapacity) StartRefill();
}

void ConeStorage::OnDisable() {
    if (IUpgradeLevelSource* zone = LinkedZone()) zone->ItemUpgradedEvent().Remove(this);
    // Routines stop with the object but not with the component: stop it here in both cases, so a refill
    // never runs on unseen and the one started at the next enable is the only one.
    if (m_IsRefilling) StopCoroutine(m_RefillRoutine);
    m_IsRefilling = false;
}

void ConeStorage::Subscribe() {
    IUpgradeLevelSource* zone = LinkedZone();
    if (!zone || zone->ItemUpgradedEvent().Contains(this)) return;
    zone->ItemUpgradedEvent().Add(this, [this] { OnLinkedZoneUpgraded(); });
}

IUpgradeLevelSource* ConeStorage::LinkedZone() const {
    return dynamic_cast<IUpgradeLevelSource*>(m_LinkedUpgradeZone.Get());
}

int ConeStorage::LinkedLevel() const {
    IUpgradeLevelSource* zone = LinkedZone();
    return zone ? zone->GetLevelOfUpgrade() : 1;
}

PlayerStackManager* ConeStorage::PlayerStack() { return PlayerStackManager::OfPlayer(); }

void ConeStorage::BeginZoneInteraction() { m_StartTransfer = true; }

void ConeStorage::EndZoneInteraction() {
    m_StartTransfer = false;
    m_Timer = 0.f;
}

void ConeStorage::Update() {
    if (!m_StartTransfer || !(Time::time() > m_Timer)) return;
    m_StartTransfer = false;
    m_Timer = Time::time() + TIME_GIVE_CONE;
    PlayerStackManager* stack = m_PlayerStackManager.Get();
    if (!stack) stack = (m_PlayerStackManager = PlayerStack()).Get();
    if (!stack || stack->HasReachedMaxLimit || m_ConesInStorageList.empty()) return;

    IStackableItem* cone = m_ConesInStorageList.back().Get();
    m_ConesInStorageList.pop_back();
    m_SlotOfCone.pop_back();
    if (cone) stack->AddItemInStack(*cone);
    if (!stack->HasReachedMaxLimit && !m_ConesInStorageList.empty()) m_StartTransfer = true;
    if (m_ConesInStorageList.empty() && !m_IsRefilling) StartRefill();
}

IStackableItem* ConeStorage::Helper_GiveCone() {
    if (m_ConesInStorageList.empty()) return nullptr;
    IStackableItem* cone = m_ConesInStorageList.back().Get();
    m_ConesInStorageList.pop_back();
    m_SlotOfCone.pop_back();
    if (m_ConesInStorageList.empty() && !m_IsRefilling) StartRefill();
    return cone;
}

void ConeStorage::OnLinkedZoneUpgraded() {
    m_MaxCapacity = LinkedLevel() * m_StartingCapacity;
    if (!m_IsRefilling) StartRefill();
}

void ConeStorage::StartRefill() {
    if (!isActiveAndEnabled()) return;
    m_RefillRoutine = StartCoroutine(RefillStorage());
}

Routine ConeStorage::RefillStorage() {
    m_IsRefilling = true;
    if (RadialMeter* meter = m_RadialMeter.Get()) {
        meter->OpenRadialTimer();
        meter->CirculateRadialTimer(TIME_REFILL_STORAGE);
    }
    co_await WaitForSeconds{TIME_REFILL_STORAGE};
    if (RadialMeter* meter = m_RadialMeter.Get()) meter->CloseRadialTimer();
    m_ArrangementCounter = 0;
    // Tops up to the capacity: from empty that is a full batch on slots 0, 1, 2, ...; after an upgrade
    // with cones left it fills the free slots instead of piling a second batch onto the first.
    // The capacity is read again before every cone, so one bought during the laying is laid too;
    // cones taken meanwhile are not replaced (the storage refills once it is empty).
    const int held = static_cast<int>(m_ConesInStorageList.size());
    for (int laid = 0; laid < m_MaxCapacity - held; ++laid) {
        ConePool* pool = m_ConePool.Get();
        IStackableItem* cone = pool ? pool->GetItemFromPool(m_ConeType) : nullptr;
        if (!cone) break;
        const int slot = NextFreeSlot(m_ArrangementCounter);
        LayCone(*cone, slot, false);
        m_ArrangementCounter = slot + 1;
        co_await WaitForSeconds{TIME_LAY_CONE};
    }
    m_IsRefilling = false;
    // Emptied while the last cone was being laid: nothing else would ever start the next refill.
    if (m_ConesInStorageList.empty() && m_MaxCapacity > 0) StartRefill();
}

void ConeStorage::LayCone(IStackableItem& cone, int slot, bool byLocalPose) {
    Transform& t = cone.transform();
    Transform* arrangement = Slot(slot);
    if (byLocalPose) {
        t.SetParent(m_ConeParent.Get(), true);
        t.localScale = glm::vec3(1.f);
        if (arrangement) {
            t.localPosition = arrangement->localPosition;
            t.localRotation = arrangement->localRotation;
        }
    } else {
        // A returned cone may still hang under a lane's placeholder; keep stored cones under the storage.
        t.SetParent(m_ConeParent.Get(), true);
        t.localScale = glm::vec3(1.f);
        if (arrangement) {
            t.SetPosition(arrangement->position());
            t.SetRotation(arrangement->rotation());
        }
    }
    cone.gameObject().SetActive(true);
    m_ConesInStorageList.emplace_back(cone);
    m_SlotOfCone.push_back(slot);
}

Transform* ConeStorage::Slot(int index) const {
    if (m_Arrangements.empty()) return nullptr;
    const int last = static_cast<int>(m_Arrangements.size()) - 1;
    return m_Arrangements[static_cast<size_t>(std::clamp(index, 0, last))].Get();
}

int ConeStorage::NextFreeSlot(int from) const {
    auto taken = [&](int slot) {
        return std::find(m_SlotOfCone.begin(), m_SlotOfCone.end(), slot) != m_SlotOfCone.end();
    };
    const int slots = std::max(static_cast<int>(m_Arrangements.size()), m_MaxCapacity);
    for (int i = from; i < slots; ++i)
        if (!taken(i)) return i;
    for (int i = 0; i < from && i < slots; ++i)
        if (!taken(i)) return i;
    return from;
}

} // namespace shoreline
