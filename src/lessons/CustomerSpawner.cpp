// Spawn timing, the waiting count and the helpers' reservations.
#include "lessons/CustomerSpawner.h"

#include "lessons/IACustomer.h"
#include "platform/base/Random.h"
#include "platform/object/Engine.h"
#include "platform/time/Time.h"

#include <algorithm>

namespace shoreline {

SHORELINE_REGISTER_COMPONENT(CustomerSpawner);

void CustomerSpawner::Start() {
    m_CanSpawn = true;
    m_TimeToSpawnNextCustomer = Random::Range(0.f, 1.f);
}

void CustomerSpawner::OnEnable() {
    IACustomer::OnCustomerPickedByPlayerEvent.Add(this,
                                                  [this](IACustomer& c) { Customer_PickedFromQueue(c); });
}

void CustomerSpawner::OnDisable() { IACustomer::OnCustomerPickedByPlayerEvent.Remove(this); }

void CustomerSpawner::Update() {
    if (!m_CanSpawn) return;
    m_Timer += Time::deltaTime();
    if (m_Timer >= m_TimeToSpawnNextCustomer) {
        m_CanSpawn = false;
        SpawnCustomer();
    }
}

void CustomerSpawner::SpawnCustomer() {
    m_Timer = 0.f;
    m_TimeToSpawnNextCustomer = Random::Range(m_RandomSpawnTime.x, m_RandomSpawnTime.y);
    const int index = Random::Range(0, static_cast<int>(m_CustomerPrefabs.size()));
    IACustomer* prefab =
        index < static_cast<int>(m_CustomerPrefabs.size()) ? m_CustomerPrefabs[index].Get() : nullptr;
    IACustomer* customer = nullptr;
    if (prefab) {
        const glm::vec3 at = m_EntryPoint ? m_EntryPoint->position() : glm::vec3(0.f);
        GameObject& copy = Instantiate(prefab->gameObject(), at, glm::quat(1.f, 0.f, 0.f, 0.f));
        // A template kept inactive in the scene gives an inactive copy; a spawned customer is live.
        copy.SetActive(true);
        customer = copy.GetComponent<IACustomer>();
    }
    if (customer) {
        customer->AssignWaitingPoint(m_SingleWaitPoint.Get(), m_ExitPoint.Get());
        m_CustomersWaitingList.emplace_back(*customer);
        m_CustomersInQueue += 1;
    }
    if (m_CustomersInQueue < m_MaxQueueCapacity || !customer) m_CanSpawn = true;
}

void CustomerSpawner::Customer_PickedFromQueue(IACustomer& customer) {
    auto it = std::find(m_CustomersWaitingList.begin(), m_CustomersWaitingList.end(), &customer);
    // Only a customer this spawner still counts frees a place: one dropped midway and picked again was
    // already taken off, and counting it twice would let the waiting area grow past the cap.
    if (it == m_CustomersWaitingList.end()) return;
    m_CanSpawn = true;
    m_CustomersWaitingList.erase(it);
    m_CustomersInQueue -= 1;
}

IACustomer* CustomerSpawner::GetAvailableCustomer() {
    for (const Ref<IACustomer>& ref : m_CustomersWaitingList) {
        IACustomer* customer = ref.Get();
        if (customer && !customer->HasHelperAssigned) {
            customer->HasHelperAssigned = true;
            return customer;
        }
    }
    return nullptr;
}

} // namespace shoreline
