// A lane's cash counter: a paying customer's coins hop onto its places, and the player walking up to it
// collects them all, each coin flying to the on-screen counter. Coin objects are pooled per counter.
#pragma once

#include "lessons/ICustomerCashPoint.h"
#include "platform/data/FieldRegistry.h"
#include "platform/object/PoolMembers.h"
#include "platform/time/Routine.h"

#include <vector>

namespace shoreline {

class CoinPickup;
class HapticManager;

class CashCounter : public ICustomerCashPoint {
    SHORELINE_COMPONENT_TYPE(CashCounter)
public:
    Ref<Transform> m_CustomerPosition;
    // Coin places in filling order; with n places at most n - 1 coins are shown.
    std::vector<Ref<Transform>> m_Arrangements;
    Ref<CoinPickup> m_CoinPrefab;
    Ref<Transform> m_PoolParent;

    static void Describe(Fields<CashCounter>& f) {
        f("m_CustomerPosition", &CashCounter::m_CustomerPosition)("m_Arrangements",
                                                                  &CashCounter::m_Arrangements)(
            "m_CoinPrefab", &CashCounter::m_CoinPrefab)("m_PoolParent", &CashCounter::m_PoolParent);
    }

    Transform* GetCustomerPosition() const override { return m_CustomerPosition.Get(); }
    // A customer pays `count` coins at the world point `spawnPos`.
    void SpawnCoinsOnCounter(int count, glm::vec3 spawnPos) override;
    // 30 coins, inactive, under the pool parent; run at creation.
    void CreateCoinPool();
    // The first free coin, growing the pool by 20 when none is free.
    CoinPickup* GetCoinFromPool();

    const std::vector<Ref<CoinPickup>>& CoinPoolList() const { return m_CoinPoolList; }
    const std::vector<Ref<CoinPickup>>& CoinsOnCounter() const { return m_CoinsOnCounter; }
    int TotalCoins() const { return m_TotalCoins; }
    int ArrangementCounterIndex() const { return m_ArrangementCounterIndex; }
    bool CanPickup() const { return m_CanPickup; }
    bool HasPlayer() const { return m_HasPlayer; }
    // Coins taken off the counter whose turn to fly has not come yet.
    int CoinsWaitingToFly() const { return static_cast<int>(m_CoinsBeingCollected.size() - m_NextToCollect); }

protected:
    void Awake() override;
    void Start() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
    void OnDisable() override;
    void OnApplicationQuit() override;

private:
    struct PlacedCoin {
        Ref<CoinPickup> coin;
        int place = 0;
    };
    struct CollectedCoin {
        Ref<CoinPickup> coin;
        int value = 0; // counted in its stead if the coin object is gone before its turn
    };

    void CreateCoinsSpontaneously(int count, glm::vec3 spawnPos);
    void AddCoinsByValue(int k);
    Routine InternalSPawnCoinsByCustoemr(int token);
    void PickAllCash();
    Routine InternalPickAllCash();
    void SpawnExtraIfNeeded();
    void AddToPool(int count);
    // A collection cut short still counts every coin it took off the counter, at once.
    void FinishCollectionNow();
    void PlaySuccessHaptic();

    std::vector<Ref<CoinPickup>> m_CoinPoolList;
    // Free marks, index for index with m_CoinPoolList.
    PoolMembers m_FreeCoins;
    std::vector<Ref<CoinPickup>> m_CoinsOnCounter;
    std::vector<Ref<CoinPickup>> m_CoinsBySingleCustomer;
    int m_TotalCoins = 0;
    // The place the next shown coin takes. It is handed out when a coin is placed, so overlapping
    // payments and collections never point past the last place.
    int m_ArrangementCounterIndex = 0;
    bool m_CanPickup = false;
    bool m_HasPlayer = false;
    int m_PlayerContacts = 0;
    // Value paid while no shown coin could carry it (a counter with fewer than two places).
    int m_UnshownValue = 0;
    Ref<HapticManager> m_HapticManager;

    struct LayoutRun {
        int token = 0; // 0: a free record
        RoutineId id;
        std::vector<PlacedCoin> coins;
    };
    // A free record for a new layout, its coin list emptied and with room for a payment on every place.
    size_t TakeLayoutRun();
    LayoutRun* FindLayoutRun(int token);
    bool LayoutsRunning() const;
    void EndAllLayouts();

    // Layout records, running or free. A running one ends itself before it may start a collection, which
    // stops the others. Records are kept with their coin lists, so later payments reuse their room.
    std::vector<LayoutRun> m_LayoutRoutines;
    int m_NextLayoutToken = 0;
    std::vector<CollectedCoin> m_CoinsBeingCollected;
    size_t m_NextToCollect = 0;
    RoutineId m_CollectRoutine;
};

} // namespace shoreline
