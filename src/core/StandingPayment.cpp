// The frame-by-frame payment of a price by standing, and where its remaining price is kept.
// The ordering in Update is what keeps the coins and the price in one commit of the settings store.
#include "core/StandingPayment.h"

#include "core/Currencies.h"
#include "core/CurrencyManager.h"
#include "platform/store/SettingsStore.h"

#include <algorithm>

namespace shoreline {

void StandingPayment::Load(std::string_view remainingKey, int fullPrice) {
    m_Key = std::string(remainingKey);
    m_Remaining = fullPrice;
    if (SettingsStore* store = SettingsStore::Instance(); store && store->HasKey(m_Key))
        m_Remaining = store->GetInt(m_Key, fullPrice);
}

int StandingPayment::ShareFor(int remaining, int stepCount, int coinsOnHand) {
    const int perStep = stepCount > 0 ? remaining / stepCount : 0;
    return std::max(1, std::min(perStep, coinsOnHand));
}

void StandingPayment::Begin(int coinsOnHand, float gameTime) {
    m_StepValue = ShareFor(m_Remaining, stepCount, coinsOnHand);
    m_StartTime = gameTime;
    m_Ongoing = true;
}

void StandingPayment::End() {
    m_Ongoing = false;
    if (m_Remaining > 0) StoreRemaining();
}

StandingPayment::Step StandingPayment::Update(CurrencyManager& ledger, float gameTime) {
    if (!m_Ongoing) return Step::Idle;
    if (!(gameTime - m_StartTime > startDelay) || m_Remaining <= 0) return Step::Waiting;

    const int coins = ledger.GetCurrencyCount(Currencies::COINS);
    if (coins <= 0) {
        m_Ongoing = false;
        StoreRemaining();
        return Step::OutOfCoins;
    }

    const int share = std::min({m_StepValue, coins, m_Remaining});
    m_Remaining -= share;
    SettingsStore* store = SettingsStore::Instance();
    if (m_Remaining > 0) {
        StoreRemaining();
        // The ledger's change commits the store, the price written just above with it.
        ledger.ReduceCurrencyCountBy(Currencies::COINS, share);
        return Step::Paid;
    }

    m_Ongoing = false;
    if (store) store->DeleteKey(m_Key);
    if (onPaid) onPaid();
    ledger.ReduceCurrencyCountBy(Currencies::COINS, share);
    return Step::Completed;
}

void StandingPayment::StoreRemaining() const {
    if (SettingsStore* store = SettingsStore::Instance(); store && !m_Key.empty())
        store->SetInt(m_Key, m_Remaining);
}

} // namespace shoreline
