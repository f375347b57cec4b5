// Buying a station's levels by standing: the price from the curve, the shared standing payment, the
// level stored with the coins that paid for it, the labels, the marker and MAX.
#include "cones/LinkedUpgradeZone.h"

#include "core/CurrencyManager.h"
#include "core/GameSDK.h"
#include "platform/audio/Audio.h"
#include "platform/base/Log.h"
#include "platform/store/SettingsStore.h"
#include "platform/time/Time.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Text.h"
#include "presentation/HapticManager.h"
#include "upgrades/CostFunctions.h"

#include <string>

namespace shoreline {

// Turns time spent standing on the zone into a stored level. Start restores the level and the
// unpaid price; entering begins a payment, Update advances it against the ledger frame by frame,
// and leaving ends it. When the price is met, the payment's callback stores the level and sets the
// next price, then OnPurchaseCompleted refreshes the labels and notifies subscribers. The level is
// read from the settings store whenever it is needed, while m_CanBeUpgraded is a cached answer
// that MaximumCheck has to renew after a purchase.
SHORELINE_REGISTER_COMPONENT(LinkedUpgradeZone);

void LinkedUpgradeZone::Awake() {
    // Shared or missing keys would mix two zones' levels, or a zone's with another rule's.
    if (KEY_UPRGADE_ITEM_NAME.empty() || KEY_UPRGADE_ITEM_REMAINING_COST.empty() ||
        KEY_UPRGADE_ITEM_NAME == KEY_UPRGADE_ITEM_REMAINING_COST)
        Log::Error("LinkedUpgradeZone " + gameObject().Path() +
                   ": needs two distinct keys of its own; its level is not kept");
}

int LinkedUpgradeZone::GetLevelOfUpgrade() {
    SettingsStore* store = SettingsStore::Instance();
    if (!store || KEY_UPRGADE_ITEM_NAME.empty()) return 1;
    return store->GetInt(KEY_UPRGADE_ITEM_NAME, 1);
}

int LinkedUpgradeZone::PriceOfLevel(int level) const {
    switch (m_CostType) {
    case CostType::Linear:
        return CostFunctions::LinearCost(m_BaseCost, level, m_LinearGrowth);
    case CostType::Exponential:
        break;
    }
    // Also reached by a cost type outside the two cases, so every path returns a price.
    return CostFunctions::ToWholeCoins(
        CostFunctions::ExponentialCost(m_BaseCost, level, m_ExponentialMulitplier));
}

void LinkedUpgradeZone::Start() {
    if (GameSDK* sdk = GameSDK::Instance()) m_CurrencyManager = sdk->CurrencyManager();
    m_Payment.startDelay = m_InteractionStartDelay;
    m_Payment.stepCount = m_CoinReductionStepCount;
    m_Payment.onPaid = [this] { StoreNextLevel(); };
    const int level = GetLevelOfUpgrade();
    m_Payment.Load(KEY_UPRGADE_ITEM_REMAINING_COST, PriceOfLevel(level));
    m_TotalCost = m_Payment.Remaining();
    ShowCost(m_TotalCost);
    ShowLevel(level);
    if (Transform* ui = m_ZoneUI.Get()) m_StartingScale = ui->localScale;
    // Has to come after ShowCost, since on a maxed zone it replaces the price just written with
    // MAX.
    MaximumCheck();
}

void LinkedUpgradeZone::BeginZoneInteraction() {
    CurrencyManager* ledger = m_CurrencyManager.Get();
    // Start sets the payment's delay, step count and callback, so an entry before it is ignored.
    // The ledger test here is also what lets StartPayment use m_CurrencyManager without a check of
    // its own.
    if (!hasStarted() || !m_CanBeUpgraded || !ledger || ledger->GetCurrencyCount(Currencies::COINS) <= 0)
        return;
    StartPayment();
}

void LinkedUpgradeZone::EndZoneInteraction() { StopPayment(); }

void LinkedUpgradeZone::StartPayment() {
    ScaleZoneUI(ZONE_UI_SCALE);
    m_Payment.Begin(m_CurrencyManager->GetCurrencyCount(Currencies::COINS), Time::time());
}

void LinkedUpgradeZone::StopPayment() {
    if (!hasStarted()) return;
    const bool wasPaying = m_Payment.IsOngoing();
    // Done before the early return, so the marker shrinks back even when the payment has already
    // ended.
    ScaleZoneUI(1.f);
    // Stepping off a maxed zone, or one the player never paid on, stores nothing.
    if (!wasPaying) return;
    m_Payment.End();
    if (m_Payment.Remaining() > 0) m_TotalCost = m_Payment.Remaining();
}

void LinkedUpgradeZone::Update() {
    CurrencyManager* ledger = m_CurrencyManager.Get();
    if (!ledger || !m_Payment.IsOngoing()) return;
    switch (m_Payment.Update(*ledger, Time::time())) {
    case StandingPayment::Step::Idle:
    case StandingPayment::Step::Waiting:
        break;
    case StandingPayment::Step::Paid:
        ShowCost(m_Payment.Remaining());
        break;
    case StandingPayment::Step::OutOfCoins:
        m_TotalCost = m_Payment.Remaining();
        ShowCost(m_TotalCost);
        break;
    case StandingPayment::Step::Completed:
        OnPurchaseCompleted();
        break;
    }
}

void LinkedUpgradeZone::StoreNextLevel() {
    const int level = GetLevelOfUpgrade() + 1;
    // No Save here: the coin commit that follows flushes the store through the ledger's
    // WriteThrough, which puts the new level and the lower coin count in one save.
    if (SettingsStore* store = SettingsStore::Instance(); store && !KEY_UPRGADE_ITEM_NAME.empty())
        store->SetInt(KEY_UPRGADE_ITEM_NAME, level);
    m_TotalCost = PriceOfLevel(level);
    m_Payment.SetRemaining(m_TotalCost);
    Audio::Play(Sound::Purchase);
}

void LinkedUpgradeZone::OnPurchaseCompleted() {
    ShowCost(m_TotalCost);
    ShowLevel(GetLevelOfUpgrade());
    if (OnItemUpgradedEvent.HasSubscribers()) OnItemUpgradedEvent.Raise();
    if (HapticManager* haptics = HapticManager::Instance()) haptics->PlayHaptic(HapticKind::LightImpact);
    MaximumCheck();
}

void LinkedUpgradeZone::MaximumCheck() {
    // With a maximum of 5, level 4 still allows one purchase and level 5 allows none.
    m_CanBeUpgraded = GetLevelOfUpgrade() < m_MaxLevel;
    if (!m_CanBeUpgraded)
        if (Text* label = m_CostText.Get()) label->text = "MAX";
}

void LinkedUpgradeZone::ShowCost(int cost) {
    if (Text* label = m_CostText.Get()) label->text = std::to_string(cost);
}

void LinkedUpgradeZone::ShowLevel(int level) {
    if (Text* label = m_UpgradeLevelText.Get()) label->text = "Lvl \n" + std::to_string(level);
}

void LinkedUpgradeZone::ScaleZoneUI(float factor) {
    Transform* ui = m_ZoneUI.Get();
    if (!ui) return;
    // A tween still running is killed first, or it would keep pulling the marker toward its old
    // target. The new one scales from the saved size, not the current one, so entering twice gives
    // 1.25 again and not 1.5625.
    Tweens::Kill(*ui);
    Tweens::Scale(Ref<Transform>(*ui), m_StartingScale * factor, ZONE_UI_TWEEN_TIME).SetEase(Ease::InBack);
}

} // namespace shoreline
