// Brings customers in: at random intervals it instantiates one at the entrance and sends it to the waiting
// point, while fewer than the cap wait. Helpers reserve waiting customers from its list.
#pragma once

#include "platform/data/FieldRegistry.h"
#include "platform/object/Component.h"

#include <glm/glm.hpp>

#include <vector>

namespace shoreline {

class IACustomer;

class CustomerSpawner : public Component {
    SHORELINE_COMPONENT_TYPE(CustomerSpawner)
public:
    std::vector<Ref<IACustomer>> m_CustomerPrefabs;
    Ref<Transform> m_EntryPoint;
    Ref<Transform> m_SingleWaitPoint;
    Ref<Transform> m_ExitPoint;
    glm::vec2 m_RandomSpawnTime{2.f, 5.f};
    int m_MaxQueueCapacity = 5;

    static void Describe(Fields<CustomerSpawner>& f) {
        f("m_CustomerPrefabs", &CustomerSpawner::m_CustomerPrefabs)("m_EntryPoint",
                                                                    &CustomerSpawner::m_EntryPoint);
        f("m_SingleWaitPoint", &CustomerSpawner::m_SingleWaitPoint)("m_ExitPoint",
                                                                    &CustomerSpawner::m_ExitPoint);
        f("m_RandomSpawnTime", &CustomerSpawner::m_RandomSpawnTime)("m_MaxQueueCapacity",
                                                                    &CustomerSpawner::m_MaxQueueCapacity);
    }

    // The oldest waiting customer not yet reserved, now reserved for a helper; null when there is none.
    IACustomer* GetAvailableCustomer();

    int CustomersInQueue() const { return m_CustomersInQueue; }
    bool CanSpawn() const { return m_CanSpawn; }
    float TimeToSpawnNextCustomer() const { return m_TimeToSpawnNextCustomer; }
    const std::vector<Ref<IACustomer>>& CustomersWaitingList() const { return m_CustomersWaitingList; }

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void SpawnCustomer();
    void Customer_PickedFromQueue(IACustomer& customer);

    int m_CustomersInQueue = 0;
    float m_TimeToSpawnNextCustomer = 0.f;
    float m_Timer = 0.f;
    bool m_CanSpawn = false;
    std::vector<Ref<IACustomer>> m_CustomersWaitingList;
};

} // namespace shoreline
