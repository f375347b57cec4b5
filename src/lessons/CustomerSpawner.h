// Brings customers in: at random intervals it sends one from the entrance to the waiting point, while
// fewer than the cap wait. Helpers reserve waiting customers from its list. Customers who leave come
// back to its pool and are sent out again, put back as a fresh copy of their template would be.
#pragma once

#include "platform/data/FieldRegistry.h"
#include "platform/object/Component.h"
#include "platform/object/PoolMembers.h"

#include <glm/glm.hpp>

#include <memory>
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

    CustomerSpawner();
    ~CustomerSpawner() override;

    // The oldest waiting customer not yet reserved, now reserved for a helper; null when there is none.
    IACustomer* GetAvailableCustomer();

    // A live customer of template `prefabIndex` standing at `position`, not yet sent anywhere: one who
    // left earlier when there is one, otherwise a new copy. Null for a missing template.
    IACustomer* TakeCustomer(int prefabIndex, glm::vec3 position);
    // A customer at the exit: hidden and kept for TakeCustomer. One this spawner did not make is destroyed.
    void ReturnCustomer(IACustomer& customer);
    // Customers made so far, in use or waiting in the pool.
    int PooledCustomerCount() const;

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

    // Every customer made from one template, index for index with its free marks.
    struct TemplatePool;
    TemplatePool& PoolOf(int prefabIndex);
    std::vector<std::unique_ptr<TemplatePool>> m_Pools;
};

} // namespace shoreline
