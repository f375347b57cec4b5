// Pools of currency items and the routines that launch them, the first alone, then three every 0.1 s.
#include "cash/CurrencyMover.h"

#include "cash/InventoryPanelManager.h"
#include "platform/audio/Audio.h"
#include "platform/object/Engine.h"
#include "presentation/HapticManager.h"

namespace shoreline {

// Launches bursts of pooled items in either direction and tells the inventory panels about those
// flying in. A request starts a routine that takes one inactive item at a time from the currency's
// pool, sets it up and activates it; the item then flies by itself and becomes free again by
// deactivating. For flights into the panel, the mover reports each departure through
// ExpectIncoming, and the callback placed on the item at pool creation reports its landing through
// ItemLanded. Pools are built once, on whichever comes first, Start or a request.
SHORELINE_REGISTER_COMPONENT(CurrencyMover);

void CurrencyMover::Start() { EnsurePools(); }

// The flag is set before the work, so this runs once; configs added to m_Configs afterwards get no
// map entry and no pool. The map holds indices into m_Configs, so that vector must not be
// reordered once the pools exist.
void CurrencyMover::EnsurePools() {
    if (m_PoolsBuilt) return;
    m_PoolsBuilt = true;
    m_CurrencyToConfigDict.clear();
    for (size_t i = 0; i < m_Configs.size(); ++i) {
        // A currency listed twice keeps its first entry, so one pool serves it.
        if (!m_CurrencyToConfigDict.emplace(m_Configs[i].Currency, i).second) continue;
        CreatePool(m_Configs[i].Currency);
    }
}

const CurrencyMover::Config* CurrencyMover::ConfigFor(Currencies currency) const {
    auto it = m_CurrencyToConfigDict.find(currency);
    return it == m_CurrencyToConfigDict.end() ? nullptr : &m_Configs[it->second];
}

CurrencyItem* CurrencyMover::GetCurrencyPrefabToBeSpawned(Currencies currency) const {
    const Config* config = ConfigFor(currency);
    return config ? config->CurrencyPrefab.Get() : nullptr;
}

// Builds the pool aside and stores it at the end, replacing a previous list. Without a prefab the
// list ends up empty, and requests for the currency then launch nothing.
void CurrencyMover::CreatePool(Currencies currency) {
    auto it = m_CurrencyToConfigDict.find(currency);
    if (it == m_CurrencyToConfigDict.end()) return;
    Config& config = m_Configs[it->second];
    std::vector<Ref<CurrencyItem>> pool;
    PoolMembers& free = m_FreeItems[it->second];
    free.Clear();
    if (CurrencyItem* prefab = GetCurrencyPrefabToBeSpawned(currency)) {
        Transform* parent = m_PoolParent.Get() ? m_PoolParent.Get() : &transform();
        const glm::vec3 at = parent->position();
        for (int i = 0; i < kPoolSize; ++i) {
            GameObject& copy =
                Instantiate(prefab->gameObject(), glm::vec3(0.f), glm::quat(1.f, 0.f, 0.f, 0.f), parent);
            copy.transform().SetPosition(at);
            copy.transform().SetRotation(glm::quat(1.f, 0.f, 0.f, 0.f));
            copy.SetActive(false);
            // The list and the free marks grow together, and a copy without the component enters
            // neither. This keeps index i in both pointing at the same object, which
            // GetObjectFromPool depends on.
            if (CurrencyItem* item = copy.GetComponent<CurrencyItem>()) {
                Ref<CurrencyMover> self(*this);
                item->onLandedInPanel = [self, currency] {
                    if (CurrencyMover* mover = self.Get())
                        if (InventoryPanelManager* panels = mover->Panels()) panels->ItemLanded(currency);
                };
                pool.emplace_back(*item);
                free.Add(copy);
            }
        }
    }
    config.PoolList = std::move(pool);
}

InventoryPanelManager* CurrencyMover::Panels() {
    if (!m_Panels) m_Panels = FindObjectOfType<InventoryPanelManager>();
    return m_Panels.Get();
}

// The item is handed out still inactive and nothing reserves it. The caller must activate it
// before asking again, or the same item could be returned twice.
CurrencyItem* CurrencyMover::GetObjectFromPool(Currencies currency) {
    EnsurePools();
    auto it = m_CurrencyToConfigDict.find(currency);
    if (it == m_CurrencyToConfigDict.end()) return nullptr;
    m_CurrentCurrencyConfig = static_cast<int>(it->second);
    const std::vector<Ref<CurrencyItem>>& list = m_Configs[it->second].PoolList;
    // The marks answer for the pool the mover made; a list put in its place is scanned.
    auto marks = m_FreeItems.find(it->second);
    // Equal sizes and the same first object are taken as proof that the marks describe this list;
    // otherwise their indices would mean nothing for it.
    if (marks != m_FreeItems.end() && marks->second.size() == list.size() && !list.empty() && list[0] &&
        &list[0]->gameObject() == marks->second.At(0)) {
        const size_t i = marks->second.FirstFree();
        return i == PoolMembers::kNone ? nullptr : list[i].Get();
    }
    for (auto& ref : list)
        if (CurrencyItem* item = ref.Get(); item && !item->gameObject().activeInHierarchy()) return item;
    return nullptr;
}

void CurrencyMover::MoveObjectToCanvas(Currencies currency, Ref<Transform> startingTarget, int count) {
    // An inactive mover runs no routines; the counts never depended on it.
    if (!isActiveAndEnabled()) return;
    StartCoroutine(InternalMoveObjectToCanvas(currency, startingTarget, count));
}

void CurrencyMover::MoveObjectFromCanvas(Currencies currency, Ref<Transform> endTarget, int count) {
    if (!isActiveAndEnabled()) return;
    StartCoroutine(InternalMoveObjectFromCanvas(currency, endTarget, count));
}

// The wait follows items 0, 3, 6 and so on. For a count of 7, item 0 leaves at once, items 1 to 3
// about 0.1 s later and items 4 to 6 about 0.1 s after those.
Routine CurrencyMover::InternalMoveObjectToCanvas(Currencies currency, Ref<Transform> startingTarget,
                                                  int count) {
    EnsurePools();
    const Config* config = ConfigFor(currency);
    if (!config) co_return;
    // Copied into the routine, so `config` isn't needed after the first wait.
    Ref<Transform> end = config->UIPanelImage;
    // Later items leave from where the start was last seen, should it be gone by then.
    glm::vec3 from = startingTarget ? startingTarget->position() : transform().position();
    for (int i = 0; i < count; ++i) {
        CurrencyItem* item = GetObjectFromPool(currency);
        // An exhausted pool ends the burst and drops the remaining items. Only launched items are
        // announced to the panel, so the rise is shared among those that really fly.
        if (!item) co_return;
        if (Transform* start = startingTarget.Get()) from = start->position();
        item->transform().SetPosition(from);
        item->transform().SetEulerAngles(glm::vec3(-60.f, 90.f, -90.f));
        // Activation precedes the setup here because the setup starts a coroutine on the item, and
        // an inactive component can't run one.
        item->gameObject().SetActive(true);
        item->SetupCurrencyToCanvas(startingTarget, end);
        if (InventoryPanelManager* panels = Panels()) panels->ExpectIncoming(currency);
        // One chime as a burst leaves; each coin ticks again as it lands in the counter.
        if (i == 0) Audio::Play(Sound::CoinPickup);
        AddHaptic();
        if (i % 3 == 0) co_await WaitForSeconds{0.1f};
    }
}

Routine CurrencyMover::InternalMoveObjectFromCanvas(Currencies currency, Ref<Transform> endTarget,
                                                    int count) {
    EnsurePools();
    const Config* config = ConfigFor(currency);
    if (!config) co_return;
    Ref<Transform> start = config->UIPanelImage;
    for (int i = 0; i < count; ++i) {
        CurrencyItem* item = GetObjectFromPool(currency);
        if (!item) co_return;
        // The reverse order of the other flight: this setup uses a tween and no coroutine, so the
        // item can be placed under the icon before it becomes visible. The panel isn't told, as
        // nothing lands in it.
        item->SetupCurrencyFromCanvas(start, endTarget);
        item->gameObject().SetActive(true);
        AddHaptic();
        if (i % 3 == 0) co_await WaitForSeconds{0.1f};
    }
}

void CurrencyMover::AddHaptic() {
    if (HapticManager* haptics = HapticManager::Instance()) haptics->AddToContinuousHapticCount();
}

} // namespace shoreline
