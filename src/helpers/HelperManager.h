// Hires and directs the helpers: spawns each of the three at its post once its upgrade is bought (also
// after a restart), and every 0.3 s gives each idle helper one job: cones for a lane where customers
// wait, else a waiting customer for a lane with an empty queue.
#pragma once

#include "platform/data/FieldRegistry.h"
#include "platform/object/Component.h"

namespace shoreline {

class ConeStorage;
class ConvertorMachine;
class CustomerSpawner;
class DrivingLane;
class DrivingLanesManager;
class GetUpgrades;
class HelperAI;
class MachinesManager;

class HelperManager : public Component {
    SHORELINE_COMPONENT_TYPE(HelperManager)
public:
    static constexpr float TIME_CHECK_FOR_HELPERS = 0.3f;

    Ref<HelperAI> m_HelperPrefab;
    Ref<DrivingLanesManager> m_DrivingLanesManager;
    Ref<CustomerSpawner> m_CustomerSpawner;
    Ref<MachinesManager> m_MachinesManeger;
    Ref<Transform> m_HelperONEPosition;
    Ref<Transform> m_HelperTWOPosition;
    Ref<Transform> m_HelperTHREEPosition;
    Ref<ConeStorage> m_ConeStorage;

    static void Describe(Fields<HelperManager>& f) {
        f("m_HelperPrefab", &HelperManager::m_HelperPrefab)("m_DrivingLanesManager",
                                                            &HelperManager::m_DrivingLanesManager);
        f("m_CustomerSpawner", &HelperManager::m_CustomerSpawner)("m_MachinesManeger",
                                                                  &HelperManager::m_MachinesManeger);
        f("m_HelperONEPosition", &HelperManager::m_HelperONEPosition)("m_HelperTWOPosition",
                                                                      &HelperManager::m_HelperTWOPosition)(
            "m_HelperTHREEPosition", &HelperManager::m_HelperTHREEPosition);
        f("m_ConeStorage", &HelperManager::m_ConeStorage);
    }

    HelperAI* HelperONE() const { return m_HelperONE.Get(); }
    HelperAI* HelperTWO() const { return m_HelperTWO.Get(); }
    HelperAI* HelperTHREE() const { return m_HelperTHREE.Get(); }
    float Timer() const { return m_Timer; }

    // Spawns every bought helper that is not there yet. Also the handler of the three upgrade events.
    void CheckForHelpersUnlock();
    // One round of job handing (normally every TIME_CHECK_FOR_HELPERS).
    void CheckForHelpers();
    // Debug: buys the next helper slot that is not bought yet, as the shop would. False when all three are.
    bool DebugHireNextHelper();

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void Subscribe();
    void GetUpgrades_OnHelperUpgraded() { CheckForHelpersUnlock(); }
    HelperAI* Spawn(Transform* position, const char* name);
    // Returns true when the check must end here (a customer job was given).
    bool GiveJob(HelperAI& helper);
    void CheckForConvertorMachine(HelperAI& helper, const DrivingLane& lane) const;
    ConvertorMachine* MachineFor(const DrivingLane& lane) const;
    // Whether the lane's cones can be brought at all (a coloured lane needs its machine on the beach).
    bool CanFillLane(const DrivingLane& lane) const;

    Ref<GetUpgrades> m_GetUpgrades;
    Ref<HelperAI> m_HelperONE;
    Ref<HelperAI> m_HelperTWO;
    Ref<HelperAI> m_HelperTHREE;
    float m_Timer = 0.f;
    bool m_CheckForHelpers = false;
};

} // namespace shoreline
