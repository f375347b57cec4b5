// Hiring at the posts and the periodic round of job handing.
#include "helpers/HelperManager.h"

#include "cones/ConeStorage.h"
#include "cones/ConvertorMachine.h"
#include "core/DevMode.h"
#include "core/GameSDK.h"
#include "core/MachinesManager.h"
#include "helpers/HelperAI.h"
#include "lessons/CustomerSpawner.h"
#include "lessons/DrivingLanesManager.h"
#include "lessons/IACustomer.h"
#include "platform/input/Input.h"
#include "platform/object/Engine.h"
#include "platform/time/Time.h"
#include "upgrades/GetUpgrades.h"
#include "upgrades/UpgradeManager.h"

#include <vector>

namespace shoreline {

SHORELINE_REGISTER_COMPONENT(HelperManager);

namespace {

// Hides some lanes from the lanes manager's queries for one question, by lending them the helper mark the
// queries already skip; the marks are given back when the question is answered.
class LaneMask {
public:
    void Hide(DrivingLane* lane) {
        if (lane && !lane->LaneHasHelperAssigned) {
            lane->LaneHasHelperAssigned = true;
            m_Hidden.emplace_back(lane);
        }
    }
    ~LaneMask() {
        for (const Ref<DrivingLane>& ref : m_Hidden)
            if (DrivingLane* lane = ref.Get()) lane->LaneHasHelperAssigned = false;
    }

private:
    std::vector<Ref<DrivingLane>> m_Hidden;
};

} // namespace

void HelperManager::Start() {
    m_GetUpgrades = GetUpgrades::Instance();
    // Helpers bought in an earlier session are back at their posts.
    CheckForHelpersUnlock();
    m_CheckForHelpers = true;
    Subscribe();
}

void HelperManager::OnEnable() {
    if (hasStarted()) Subscribe();
}

void HelperManager::OnDisable() {
    if (GetUpgrades* upgrades = m_GetUpgrades.Get()) {
        upgrades->OnHelperUpgradeEvent.Remove(this);
        upgrades->OnHelperTWOUpgradeEvent.Remove(this);
        upgrades->OnHelperTHREEUpgradeEvent.Remove(this);
    }
}

void HelperManager::Subscribe() {
    GetUpgrades* upgrades = m_GetUpgrades.Get();
    if (!upgrades || upgrades->OnHelperUpgradeEvent.Contains(this)) return;
    upgrades->OnHelperUpgradeEvent.Add(this, [this] { GetUpgrades_OnHelperUpgraded(); });
    upgrades->OnHelperTWOUpgradeEvent.Add(this, [this] { GetUpgrades_OnHelperUpgraded(); });
    upgrades->OnHelperTHREEUpgradeEvent.Add(this, [this] { GetUpgrades_OnHelperUpgraded(); });
}

void HelperManager::CheckForHelpersUnlock() {
    const GetUpgrades* upgrades = m_GetUpgrades.Get();
    if (!upgrades) return;
    // Level 1 is the level before any purchase.
    if (upgrades->GetHelperUpgradeLevel() > 1 && !m_HelperONE)
        m_HelperONE = Spawn(m_HelperONEPosition.Get(), "HelperONE");
    if (upgrades->GetHelperTWOUpgradeLevel() > 1 && !m_HelperTWO)
        m_HelperTWO = Spawn(m_HelperTWOPosition.Get(), "HelperTWO");
    if (upgrades->GetHelperTHREEUpgradeLevel() > 1 && !m_HelperTHREE)
        m_HelperTHREE = Spawn(m_HelperTHREEPosition.Get(), "HelperTHREE");
}

HelperAI* HelperManager::Spawn(Transform* position, const char* name) {
    const HelperAI* prefab = m_HelperPrefab.Get();
    if (!prefab) return nullptr;
    const glm::vec3 at = position ? position->position() : transform().position();
    GameObject& copy = Instantiate(prefab->gameObject(), at, glm::quat(1.f, 0.f, 0.f, 0.f));
    copy.name = name;
    // The template is kept inactive in the scene; a hired helper is live.
    copy.SetActive(true);
    HelperAI* helper = copy.GetComponent<HelperAI>();
    if (helper) helper->SetIdlePoint(position);
    return helper;
}

void HelperManager::Update() {
    if (DevMode::DebugKeysActive() && Input::GetKeyDown(KeyCode::H)) DebugHireNextHelper();
    if (!m_CheckForHelpers) return;
    m_Timer += Time::deltaTime();
    if (m_Timer >= TIME_CHECK_FOR_HELPERS) {
        m_Timer = 0.f;
        CheckForHelpers();
    }
}

void HelperManager::CheckForHelpers() {
    for (const Ref<HelperAI>* slot : {&m_HelperONE, &m_HelperTWO, &m_HelperTHREE}) {
        HelperAI* helper = slot->Get();
        if (!helper || !helper->IsAvailable) continue;
        if (GiveJob(*helper)) return;
    }
}

bool HelperManager::GiveJob(HelperAI& helper) {
    const DrivingLanesManager* lanes = m_DrivingLanesManager.Get();
    if (!lanes) return false;
    DrivingLane* unreachable = helper.UnreachableLane();
    {
        LaneMask mask;
        mask.Hide(unreachable);
        for (const Ref<DrivingLane>& ref : lanes->m_AllLanesInLevel)
            if (DrivingLane* lane = ref.Get(); lane && !CanFillLane(*lane)) mask.Hide(lane);
        DrivingLane* lane = lanes->GetLaneWithCustomerWaiting();
        ConeStorage* storage = m_ConeStorage.Get();
        if (lane && storage) {
            CheckForConvertorMachine(helper, *lane);
            helper.HelpConePlacement(*lane, *storage);
            return false;
        }
    }
    DrivingLane* lane = nullptr;
    {
        LaneMask mask;
        mask.Hide(unreachable);
        lane = lanes->GetLaneWithNoCustomers();
    }
    if (!lane) return false;
    CustomerSpawner* spawner = m_CustomerSpawner.Get();
    IACustomer* customer = spawner ? spawner->GetAvailableCustomer() : nullptr;
    if (!customer) return false;
    helper.HelpCustomers(*lane, lane->AssignedCustomerDropPoint(), *customer);
    // One customer job per round: the helpers after this one wait for the next check.
    return true;
}

ConvertorMachine* HelperManager::MachineFor(const DrivingLane& lane) const {
    const MachinesManager* machines = m_MachinesManeger.Get();
    if (!machines) return nullptr;
    switch (lane.GetDrivingLaneType()) {
    case DrivingLaneType::NORMAL:
        return nullptr;
    case DrivingLaneType::CONVERTOR_BLUE:
        return dynamic_cast<ConvertorMachine*>(machines->GetConvertorMachine_Blue());
    case DrivingLaneType::CONVERTOR_YELLOW:
        return dynamic_cast<ConvertorMachine*>(machines->GetConvertorMachine_Yellow());
    }
    return nullptr;
}

void HelperManager::CheckForConvertorMachine(HelperAI& helper, const DrivingLane& lane) const {
    // A normal lane leaves the last machine in place; its job does not use it.
    if (lane.GetDrivingLaneType() != DrivingLaneType::NORMAL)
        helper.AssigneConvertorMachine(MachineFor(lane));
}

bool HelperManager::CanFillLane(const DrivingLane& lane) const {
    if (lane.GetDrivingLaneType() == DrivingLaneType::NORMAL) return true;
    // Coloured cones come only out of the lane's convertor, which must be on the open beach.
    const ConvertorMachine* machine = MachineFor(lane);
    return machine && machine->gameObject().activeInHierarchy();
}

bool HelperManager::DebugHireNextHelper() {
    GameSDK* sdk = GameSDK::Instance();
    UpgradeManager* catalogue = sdk ? sdk->UpgradeManager() : nullptr;
    GetUpgrades* upgrades = m_GetUpgrades ? m_GetUpgrades.Get() : GetUpgrades::Instance();
    if (!catalogue || !upgrades) return false;
    if (catalogue->GetCurrentLevelForUpgradable(Upgradable::HELPER) <= 1) {
        catalogue->IncrementUpgradableLevel(Upgradable::HELPER);
        upgrades->UpdateHelperLevel();
    } else if (catalogue->GetCurrentLevelForUpgradable(Upgradable::HELPER_TWO) <= 1) {
        catalogue->IncrementUpgradableLevel(Upgradable::HELPER_TWO);
        upgrades->UpdateHelperTWOLevel();
    } else if (catalogue->GetCurrentLevelForUpgradable(Upgradable::HELPER_THREE) <= 1) {
        catalogue->IncrementUpgradableLevel(Upgradable::HELPER_THREE);
        upgrades->UpdateHelperTHREELevel();
    } else {
        return false;
    }
    // Heard through the upgrade events once subscribed; before that (or without a hub), spawn directly.
    CheckForHelpersUnlock();
    return true;
}

} // namespace shoreline
