// Payments laid out as hopping coins, and the collection run when the player comes to the counter.
#include "cash/CashCounter.h"

#include "cash/CoinPickup.h"
#include "core/CurrencyManager.h"
#include "platform/base/Log.h"
#include "platform/object/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "player/PlayerTag.h"
#include "presentation/HapticManager.h"

#include <algorithm>
#include <limits>

namespace shoreline {

SHORELINE_REGISTER_COMPONENT(CashCounter);

void CashCounter::Awake() { CreateCoinPool(); }

void CashCounter::Start() { m_HapticManager = HapticManager::Instance(); }

void CashCounter::CreateCoinPool() { AddToPool(30); }

void CashCounter::AddToPool(int count) {
    CoinPickup* prefab = m_CoinPrefab.Get();
    if (!prefab) return;
    Transform* parent = m_PoolParent.Get() ? m_PoolParent.Get() : &transform();
    for (int i = 0; i < count; ++i) {
        GameObject& copy =
            Instantiate(prefab->gameObject(), glm::vec3(0.f), glm::quat(1.f, 0.f, 0.f, 0.f), parent);
        copy.transform().SetPosition(glm::vec3(0.f));
        copy.transform().SetRotation(glm::quat(1.f, 0.f, 0.f, 0.f));
        copy.SetActive(false);
        if (CoinPickup* coin = copy.GetComponent<CoinPickup>()) {
            m_CoinPoolList.emplace_back(*coin);
            m_FreeCoins.Add(copy);
        }
    }
}

CoinPickup* CashCounter::GetCoinFromPool() {
    for (int attempt = 0; attempt < 2; ++attempt) {
        for (size_t i = m_FreeCoins.FirstFree(); i != PoolMembers::kNone; i = m_FreeCoins.FirstFree()) {
            if (CoinPickup* coin = m_CoinPoolList[i].Get()) return coin;
            m_FreeCoins.Forget(i);
        }
        if (attempt == 0) SpawnExtraIfNeeded();
    }
    return nullptr;
}

void CashCounter::SpawnExtraIfNeeded() { AddToPool(20); }

void CashCounter::SpawnCoinsOnCounter(int count, glm::vec3 spawnPos) {
    CreateCoinsSpontaneously(count, spawnPos);
}

void CashCounter::CreateCoinsSpontaneously(int count, glm::vec3 spawnPos) {
    const int places = static_cast<int>(m_Arrangements.size());
    if (m_TotalCoins >= places) {
        AddCoinsByValue(count);
        // No layout will end to open the counter when it has no places at all: it opens now.
        if (count > 0 && !LayoutsRunning() && !m_CanPickup) {
            m_CanPickup = true;
            if (m_HasPlayer) PickAllCash();
        }
        return;
    }
    m_CoinsBySingleCustomer.clear();
    const size_t run = TakeLayoutRun();
    for (int i = 0; i < count; ++i) {
        CoinPickup* coin = GetCoinFromPool();
        if (!coin) continue;
        ++m_TotalCoins;
        if (m_TotalCoins >= places) {
            // This coin stays in the pool; what is left of the payment rides on the coins shown.
            AddCoinsByValue(count - i);
            break;
        }
        coin->CoinValue = 1;
        // Placed before it wakes, so its body appears there instead of sweeping across the counter.
        coin->transform().SetPosition(spawnPos);
        coin->gameObject().SetActive(true);
        m_CoinsBySingleCustomer.emplace_back(*coin);
        m_CoinsOnCounter.emplace_back(*coin);
        m_LayoutRoutines[run].coins.push_back({Ref<CoinPickup>(*coin), m_ArrangementCounterIndex++});
    }
    m_CoinsBySingleCustomer.clear();
    // Tokens stay positive (0 marks a free record), wrapping long before they could overflow.
    m_NextLayoutToken = m_NextLayoutToken >= std::numeric_limits<int>::max() ? 1 : m_NextLayoutToken + 1;
    const int token = m_NextLayoutToken;
    m_LayoutRoutines[run].token = token;
    const RoutineId id = StartCoroutine(InternalSPawnCoinsByCustoemr(token));
    // Not started (an inactive counter): the record goes back free, as if it never ran.
    if (LayoutRun* started = FindLayoutRun(token)) {
        if (id)
            started->id = id;
        else
            started->token = 0;
    }
}

size_t CashCounter::TakeLayoutRun() {
    size_t i = 0;
    while (i < m_LayoutRoutines.size() && m_LayoutRoutines[i].token != 0)
        ++i;
    if (i == m_LayoutRoutines.size()) {
        m_LayoutRoutines.emplace_back();
        m_LayoutRoutines.back().coins.reserve(m_Arrangements.size());
    }
    LayoutRun& run = m_LayoutRoutines[i];
    run.id = {};
    run.coins.clear();
    return i;
}

CashCounter::LayoutRun* CashCounter::FindLayoutRun(int token) {
    for (LayoutRun& run : m_LayoutRoutines)
        if (run.token == token) return &run;
    return nullptr;
}

bool CashCounter::LayoutsRunning() const {
    return std::any_of(m_LayoutRoutines.begin(), m_LayoutRoutines.end(),
                       [](const LayoutRun& run) { return run.token != 0; });
}

void CashCounter::EndAllLayouts() {
    for (LayoutRun& run : m_LayoutRoutines) {
        run.token = 0;
        run.coins.clear();
    }
}

void CashCounter::AddCoinsByValue(int k) {
    if (k <= 0) return;
    if (m_CoinsOnCounter.empty()) {
        m_UnshownValue += k;
        return;
    }
    // One unit per shown coin from the first, wrapping, so the value on the counter is what was paid.
    const size_t n = m_CoinsOnCounter.size();
    for (int unit = 0; unit < k; ++unit)
        if (CoinPickup* coin = m_CoinsOnCounter[unit % n].Get()) ++coin->CoinValue;
}

Routine CashCounter::InternalSPawnCoinsByCustoemr(int token) {
    // The coins are read from the record each hop: the record list may move while this waits.
    for (size_t k = 0;; ++k) {
        const LayoutRun* run = FindLayoutRun(token);
        if (!run || k >= run->coins.size()) break;
        const PlacedCoin placed = run->coins[k];
        CoinPickup* coin = placed.coin.Get();
        if (coin && coin->IsAvailableForPickup && placed.place < static_cast<int>(m_Arrangements.size()))
            coin->MoveCoinToArrangement(m_Arrangements[placed.place]);
        co_await WaitForSeconds{0.01f};
    }
    co_await WaitForSeconds{0.1f};
    if (LayoutRun* run = FindLayoutRun(token)) {
        run->token = 0;
        run->coins.clear();
    }
    m_CanPickup = true;
    if (m_HasPlayer) PickAllCash();
}

void CashCounter::OnTriggerEnter(Collider& other) {
    if (!IsPlayerBody(other)) return;
    ++m_PlayerContacts;
    m_HasPlayer = true;
    PickAllCash();
}

void CashCounter::OnTriggerExit(Collider& other) {
    if (!IsPlayerBody(other)) return;
    if (m_PlayerContacts > 0) --m_PlayerContacts;
    m_HasPlayer = m_PlayerContacts > 0;
}

void CashCounter::PickAllCash() {
    if (!m_CanPickup || (m_CoinsOnCounter.empty() && m_UnshownValue == 0)) return;
    Debug::Log("Picking all cash");
    // Every coin of a running layout is on the counter list, so it is collected now; its hops are moot.
    for (const LayoutRun& run : m_LayoutRoutines)
        if (run.token != 0) StopCoroutine(run.id);
    EndAllLayouts();
    for (auto& ref : m_CoinsOnCounter) {
        CoinPickup* coin = ref.Get();
        m_CoinsBeingCollected.push_back({ref, coin ? coin->CoinValue : 0});
    }
    m_CoinsOnCounter.clear();
    m_ArrangementCounterIndex = 0;
    m_TotalCoins = 0;
    m_CanPickup = false;
    PlaySuccessHaptic();
    if (m_UnshownValue > 0) {
        if (CurrencyManager* ledger = CoinPickup::Ledger()) {
            ledger->MoveCoinToCanvas(Currencies::COINS, transform(), 1);
            ledger->IncrementCurrencyCountBy(Currencies::COINS, m_UnshownValue);
        }
        m_UnshownValue = 0;
    }
    // A collection already under way takes the new coins in turn.
    if (!m_CollectRoutine) m_CollectRoutine = StartCoroutine(InternalPickAllCash());
}

Routine CashCounter::InternalPickAllCash() {
    while (m_NextToCollect < m_CoinsBeingCollected.size()) {
        CollectedCoin entry = m_CoinsBeingCollected[m_NextToCollect++];
        if (CoinPickup* coin = entry.coin.Get())
            coin->CoinPickedByPlayer();
        else
            CoinPickup::CountWithoutFlight(entry.coin, entry.value);
        co_await WaitForSeconds{0.02f};
    }
    m_CoinsBeingCollected.clear();
    m_NextToCollect = 0;
    m_CollectRoutine = {};
    PlaySuccessHaptic();
}

void CashCounter::FinishCollectionNow() {
    StopCoroutine(m_CollectRoutine);
    m_CollectRoutine = {};
    for (size_t i = m_NextToCollect; i < m_CoinsBeingCollected.size(); ++i)
        CoinPickup::CountWithoutFlight(m_CoinsBeingCollected[i].coin, m_CoinsBeingCollected[i].value);
    m_CoinsBeingCollected.clear();
    m_NextToCollect = 0;
}

void CashCounter::OnDisable() {
    FinishCollectionNow();
    // Layouts stop with the object; their coins must stay collectable when it comes back.
    if (LayoutsRunning()) {
        EndAllLayouts();
        m_CanPickup = !m_CoinsOnCounter.empty() || m_UnshownValue > 0;
    }
    m_PlayerContacts = 0;
    m_HasPlayer = false;
}

void CashCounter::OnApplicationQuit() { FinishCollectionNow(); }

void CashCounter::PlaySuccessHaptic() {
    HapticManager* haptics = m_HapticManager.Get() ? m_HapticManager.Get() : HapticManager::Instance();
    if (haptics) haptics->PlayHaptic(HapticKind::Success);
}

} // namespace shoreline
