// Pouch creation from the stored flag, the emptying run and its completion when cut short.
#include "cash/CoinPouch.h"

#include "cash/CoinPickup.h"
#include "core/CurrencyManager.h"
#include "platform/object/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/store/SettingsStore.h"
#include "platform/tween/Tweens.h"
#include "player/PlayerTag.h"
#include "presentation/HapticManager.h"

#include <algorithm>
#include <climits>

namespace shoreline {

SHORELINE_REGISTER_COMPONENT(CoinPouch);

void CoinPouch::Start() {
    SettingsStore* store = SettingsStore::Instance();
    if (store && store->GetInt(KEY_COIN_POUCH_STATUS, 0) != 0) {
        Destroy(gameObject());
        return;
    }
    m_CoinsInPouch.clear();
    CoinPickup* prefab = m_SpecialCoinPrefab.Get();
    if (!prefab) return;
    for (int i = 0; i < m_CoinsToSpawn; ++i) {
        // A pouch with fewer poses than coins still holds all its coins, the extra ones at its centre.
        Transform* pose =
            i < static_cast<int>(m_CoinArrangements.size()) ? m_CoinArrangements[i].Get() : nullptr;
        const glm::vec3 pos = pose ? pose->position() : transform().position();
        const glm::quat rot = pose ? pose->rotation() : transform().rotation();
        GameObject& copy = Instantiate(prefab->gameObject(), pos, rot, &transform());
        copy.SetActive(true);
        // Instantiate places the copy in the parent's frame; the poses are world poses.
        copy.transform().SetPosition(pos);
        copy.transform().SetRotation(rot);
        if (CoinPickup* coin = copy.GetComponent<CoinPickup>()) m_CoinsInPouch.emplace_back(*coin);
    }
}

void CoinPouch::OnTriggerEnter(Collider& other) {
    if (m_HasPickedUpAll || !IsPlayerBody(other)) return;
    PickupAllCoins();
}

void CoinPouch::PickupAllCoins() {
    m_HasPickedUpAll = true;
    // The flag and the whole pouch go into the store in one commit (the ledger saves at once): a crash
    // while the coins are still flying can neither lose the rest of the pouch nor bring it back.
    if (SettingsStore* store = SettingsStore::Instance()) store->SetInt(KEY_COIN_POUCH_STATUS, 1);
    long long total = 0;
    for (auto& coin : m_CoinsInPouch)
        if (coin && coin->IsAvailableForPickup) total += coin->CoinValue;
    if (CurrencyManager* ledger = CoinPickup::Ledger())
        ledger->IncrementCurrencyCountBy(Currencies::COINS,
                                         static_cast<int>(std::clamp<long long>(total, 0, INT_MAX)));
    if (HapticManager* haptics = HapticManager::Instance()) haptics->PlayHaptic(HapticKind::Success);
    m_NextCoin = 0;
    m_Emptying = true;
    m_Routine = StartCoroutine(InternalPickupAllCoins());
}

void CoinPouch::ShowCoinTaken(CoinPickup& coin) {
    if (!coin.IsAvailableForPickup) return;
    coin.IsAvailableForPickup = false;
    CoinPickup::OnCoinPickedUpEvent.Raise(coin);
    if (coin.gameObject().IsDestroyed()) return;
    if (CurrencyManager* ledger = CoinPickup::Ledger())
        ledger->MoveCoinToCanvas(Currencies::COINS, coin.transform(), 1);
    Tweens::Kill(coin.transform());
    coin.gameObject().SetActive(false);
}

Routine CoinPouch::InternalPickupAllCoins() {
    while (m_NextCoin < m_CoinsInPouch.size()) {
        const size_t i = m_NextCoin++;
        if (CoinPickup* coin = m_CoinsInPouch[i].Get()) ShowCoinTaken(*coin);
        co_await WaitForSeconds{0.0075f};
    }
    m_Emptying = false;
    co_await WaitForSeconds{0.5f};
    Destroy(gameObject());
}

void CoinPouch::FinishNow() {
    if (!m_Emptying) return;
    m_Emptying = false;
    StopCoroutine(m_Routine);
    for (size_t i = m_NextCoin; i < m_CoinsInPouch.size(); ++i)
        if (CoinPickup* coin = m_CoinsInPouch[i].Get()) ShowCoinTaken(*coin);
    m_NextCoin = m_CoinsInPouch.size();
    // An emptied pouch has no reason to come back if its object is switched on again.
    if (!gameObject().IsDestroyed()) Destroy(gameObject());
}

void CoinPouch::OnDisable() { FinishNow(); }

void CoinPouch::OnApplicationQuit() { FinishNow(); }

} // namespace shoreline
