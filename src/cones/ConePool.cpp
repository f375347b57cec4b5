// Building the per-colour cone inventories and handing copies out and back.
#include "cones/ConePool.h"

#include "cones/WorldPool.h"
#include "platform/base/Log.h"
#include "platform/object/Engine.h"

namespace shoreline {

// Keeps one growing inventory per colour. Awake indexes the configs by colour and fills each with
// a first batch; GetItemFromPool looks for a free copy and calls Fill again only when none is
// left. PoolList and the colour's free marks share their indices, so the two must grow together.
SHORELINE_REGISTER_COMPONENT(ConePool);

void ConePool::Awake() {
    m_ConeDictionary.clear();
    m_Free.clear();
    for (Config& config : m_Configs) {
        if (m_ConeDictionary.count(config.ConeType)) {
            // Two templates for one colour would split its inventory; the first one serves.
            Log::Error("ConePool: more than one config for " + EnumName(config.ConeType) +
                       "; the first is used");
            continue;
        }
        // Points into m_Configs, so that vector must not be resized or reordered after Awake.
        m_ConeDictionary[config.ConeType] = &config;
        config.PoolList.clear();
        Fill(config);
    }
}

void ConePool::Fill(Config& config) {
    IStackableItem* prefab = config.ConePrefab.Get();
    if (!prefab) {
        Log::Error("ConePool: no ConePrefab for " + EnumName(config.ConeType));
        return;
    }
    const glm::vec3 at = transform().position();
    config.PoolList.reserve(config.PoolList.size() + BATCH_SIZE);
    PoolMembers& free = m_Free[config.ConeType];
    for (int i = 0; i < BATCH_SIZE; ++i) {
        GameObject& copy =
            Instantiate(prefab->gameObject(), at, glm::quat(1.f, 0.f, 0.f, 0.f), m_Parent.Get());
        copy.SetActive(false);
        config.PoolList.emplace_back(copy.GetComponent<IStackableItem>());
        free.Add(copy);
    }
}

// Nothing here marks the copy as taken. It counts as free until it is activated, so a caller
// activates it before asking for another of that colour.
IStackableItem* ConePool::GetItemFromPool(ConeType coneType) {
    auto it = m_ConeDictionary.find(coneType);
    if (it == m_ConeDictionary.end()) return nullptr;
    Config& config = *it->second;
    PoolMembers& free = m_Free[coneType];
    for (size_t i = free.FirstFree(); i != PoolMembers::kNone; i = free.FirstFree()) {
        if (IStackableItem* item = config.PoolList[i].Get()) return item;
        free.Forget(i); // a copy whose cone part is gone is no use
    }
    const size_t firstNew = config.PoolList.size();
    Fill(config);
    // With 50 copies all in use, firstNew is 50 and Fill grows the list to 100, so entry 50 is the
    // first new copy. Without a template the size stays the same and the result is null.
    return firstNew < config.PoolList.size() ? config.PoolList[firstNew].Get() : nullptr;
}

void ConePool::ReturnItemToPool(IStackableItem& item) {
    item.DeactivateRB();
    item.gameObject().SetActive(false);
    item.transform().localScale = glm::vec3(1.f);
}

ConePool* ConePool::FromScene() {
    if (WorldPool* registry = WorldPool::Instance())
        if (auto* pool = dynamic_cast<ConePool*>(registry->GetConePool())) return pool;
    return FindObjectOfType<ConePool>();
}

const std::vector<Ref<IStackableItem>>& ConePool::Inventory(ConeType coneType) const {
    static const std::vector<Ref<IStackableItem>> kNone;
    auto it = m_ConeDictionary.find(coneType);
    return it == m_ConeDictionary.end() ? kNone : it->second->PoolList;
}

} // namespace shoreline
