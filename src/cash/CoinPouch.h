// The one-time gift of coins lying on the new player's path: the first walk into it collects every coin
// in a quick run, and a flag in the settings store keeps it from coming back on later starts.
#pragma once

#include "core/SaveKeys.h"
#include "platform/data/FieldRegistry.h"
#include "platform/object/Component.h"
#include "platform/time/Routine.h"

#include <string_view>
#include <vector>

namespace shoreline {

class CoinPickup;

class CoinPouch : public Component {
    SHORELINE_COMPONENT_TYPE(CoinPouch)
public:
    // Int: 0 or absent, not taken yet; 1, taken.
    static constexpr std::string_view KEY_COIN_POUCH_STATUS = SaveKeys::KEY_COIN_POUCH_STATUS;

    int m_CoinsToSpawn = 20;
    std::vector<Ref<Transform>> m_CoinArrangements;
    Ref<CoinPickup> m_SpecialCoinPrefab;
    // The coins made for the pouch at start.
    std::vector<Ref<CoinPickup>> m_CoinsInPouch;

    static void Describe(Fields<CoinPouch>& f) {
        f("m_CoinsToSpawn", &CoinPouch::m_CoinsToSpawn)("m_CoinArrangements", &CoinPouch::m_CoinArrangements)(
            "m_SpecialCoinPrefab", &CoinPouch::m_SpecialCoinPrefab);
    }

    bool HasPickedUpAll() const { return m_HasPickedUpAll; }

protected:
    void Start() override;
    void OnTriggerEnter(Collider& other) override;
    void OnDisable() override;
    void OnApplicationQuit() override;

private:
    void PickupAllCoins();
    Routine InternalPickupAllCoins();
    // The run only shows coins already counted: one flies to the counter and hides.
    static void ShowCoinTaken(CoinPickup& coin);
    // A run cut short hides the coins it had not shown yet; they were counted at the first touch.
    void FinishNow();

    bool m_HasPickedUpAll = false;
    bool m_Emptying = false;
    size_t m_NextCoin = 0;
    RoutineId m_Routine;
};

} // namespace shoreline
