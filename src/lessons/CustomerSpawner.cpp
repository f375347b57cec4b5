// Spawn timing, the waiting count and the helpers' reservations.
#include "lessons/CustomerSpawner.h"

#include "lessons/IACustomer.h"
#include "platform/base/Random.h"
#include "platform/object/Engine.h"
#include "platform/time/Time.h"

#include <algorithm>

namespace shoreline {

SHORELINE_REGISTER_COMPONENT(CustomerSpawner);

struct CustomerSpawner::TemplatePool {
    struct Member {
        Ref<IACustomer> customer;
        std::unique_ptr<ReinstatePlan> plan;
    };
    PoolMembers free;
    std::vector<Member> members;
};

CustomerSpawner::CustomerSpawner() = default;
CustomerSpawner::~CustomerSpawner() = default;

CustomerSpawner::TemplatePool& CustomerSpawner::PoolOf(int prefabIndex) {
    const auto i = static_cast<size_t>(prefabIndex);
    if (m_Pools.size() <= i) m_Pools.resize(i + 1);
    if (!m_Pools[i]) m_Pools[i] = std::make_unique<TemplatePool>();
    return *m_Pools[i];
}

IACustomer* CustomerSpawner::TakeCustomer(int prefabIndex, glm::vec3 position) {
    if (prefabIndex < 0 || prefabIndex >= static_cast<int>(m_CustomerPrefabs.size())) return nullptr;
    IACustomer* prefab = m_CustomerPrefabs[static_cast<size_t>(prefabIndex)].Get();
    if (!prefab) return nullptr;
    TemplatePool& pool = PoolOf(prefabIndex);
    const glm::quat upright(1.f, 0.f, 0.f, 0.f);
    for (size_t i = pool.free.FirstFree(); i != PoolMembers::kNone; i = pool.free.FirstFree()) {
        IACustomer* customer = pool.members[i].customer.Get();
        if (!customer) {
            pool.free.Forget(i); // destroyed while in the pool
            continue;
        }
        // Put back as new when it came in; only where it appears is left to set.
        customer->transform().localPosition = position;
        customer->transform().localRotation = upright;
        customer->ResetForReuse(this);
        customer->gameObject().SetActive(true);
        return customer;
    }
    GameObject& copy = Instantiate(prefab->gameObject(), position, upright);
    // A template kept inactive in the scene gives an inactive copy; a spawned customer is live.
    copy.SetActive(true);
    IACustomer* customer = copy.GetComponent<IACustomer>();
    if (!customer) {
        Destroy(copy);
        return nullptr;
    }
    customer->ResetForReuse(this);
    auto plan = std::make_unique<ReinstatePlan>();
    // Made now, with the copy, so that its first return costs no more than any other.
    Engine::Current().PlanReinstate(copy, prefab->gameObject(), *plan);
    pool.members.push_back({Ref<IACustomer>(customer), std::move(plan)});
    pool.free.Add(copy);
    return customer;
}

void CustomerSpawner::ReturnCustomer(IACustomer& customer) {
    GameObject& object = customer.gameObject();
    for (size_t t = 0; t < m_Pools.size(); ++t) {
        TemplatePool* pool = m_Pools[t].get();
        if (!pool || object.pool() != &pool->free) continue;
        const size_t i = object.poolIndex();
        IACustomer* prefab = m_CustomerPrefabs.size() > t ? m_CustomerPrefabs[t].Get() : nullptr;
        object.transform().SetParent(nullptr, true);
        object.SetActive(false);
        // Back as a new copy at once: whoever still holds the customer sees it gone, as a destroy would
        // show them, and nothing of this walk follows it into the next.
        if (prefab && i < pool->members.size() &&
            Engine::Current().Reinstate(object, prefab->gameObject(), *pool->members[i].plan)) {
            pool->members[i].customer = object.GetComponent<IACustomer>();
            return;
        }
        pool->free.Forget(i);
        break;
    }
    Destroy(object);
}

int CustomerSpawner::PooledCustomerCount() const {
    int n = 0;
    for (const auto& pool : m_Pools)
        if (pool) n += static_cast<int>(pool->members.size());
    return n;
}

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
    const glm::vec3 at = m_EntryPoint ? m_EntryPoint->position() : glm::vec3(0.f);
    IACustomer* customer = TakeCustomer(index, at);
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
