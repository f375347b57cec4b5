// A patch beside a station where the player buys the station's next level by standing on it; the level
// sizes the station, the price of each level comes from a cost curve, and a partly paid price is kept.
#pragma once

#include "cones/IUpgradeLevelSource.h"
#include "core/IZone.h"
#include "core/StandingPayment.h"
#include "core/Upgradable.h"
#include "platform/data/FieldRegistry.h"
#include "platform/event/Event.h"

#include <glm/glm.hpp>

#include <string>

namespace shoreline {

class CurrencyManager;
class Text;

class LinkedUpgradeZone : public IZone, public IUpgradeLevelSource {
    SHORELINE_COMPONENT_TYPE(LinkedUpgradeZone)
public:
    using OnItemUpgradedDelegate = Event<>;

    static constexpr float ZONE_UI_SCALE = 1.25f;
    static constexpr float ZONE_UI_TWEEN_TIME = 0.3f;

    // Settings-store keys of the level and of the price still to pay; each zone has keys of its own.
    std::string KEY_UPRGADE_ITEM_NAME;
    std::string KEY_UPRGADE_ITEM_REMAINING_COST;
    CostType m_CostType = CostType::Exponential;
    int m_BaseCost = 100;
    float m_ExponentialMulitplier = 1.25f;
    int m_LinearGrowth = 10;
    // At this level or above nothing more can be bought.
    int m_MaxLevel = 5;
    float m_InteractionStartDelay = 0.3f;
    // A price is paid in about this many frames.
    int m_CoinReductionStepCount = 20;
    Ref<Text> m_CostText;
    Ref<Text> m_UpgradeLevelText;
    // The zone's marker, enlarged while the player pays.
    Ref<Transform> m_ZoneUI;
    Ref<GameObject> m_NotEnoughCoinsPanel;
    Ref<GameObject> m_Arrow;

    // Raised after each purchase, once the new level is readable.
    OnItemUpgradedDelegate OnItemUpgradedEvent;

    static void Describe(Fields<LinkedUpgradeZone>& f) {
        f("KEY_UPRGADE_ITEM_NAME", &LinkedUpgradeZone::KEY_UPRGADE_ITEM_NAME);
        f("KEY_UPRGADE_ITEM_REMAINING_COST", &LinkedUpgradeZone::KEY_UPRGADE_ITEM_REMAINING_COST);
        f("m_CostType", &LinkedUpgradeZone::m_CostType)("m_BaseCost", &LinkedUpgradeZone::m_BaseCost);
        f("m_ExponentialMulitplier", &LinkedUpgradeZone::m_ExponentialMulitplier);
        f("m_LinearGrowth", &LinkedUpgradeZone::m_LinearGrowth)("m_MaxLevel", &LinkedUpgradeZone::m_MaxLevel);
        f("m_InteractionStartDelay", &LinkedUpgradeZone::m_InteractionStartDelay);
        f("m_CoinReductionStepCount", &LinkedUpgradeZone::m_CoinReductionStepCount);
        f("m_CostText", &LinkedUpgradeZone::m_CostText)("m_UpgradeLevelText",
                                                        &LinkedUpgradeZone::m_UpgradeLevelText);
        f("m_ZoneUI", &LinkedUpgradeZone::m_ZoneUI);
        f("m_NotEnoughCoinsPanel", &LinkedUpgradeZone::m_NotEnoughCoinsPanel)("m_Arrow",
                                                                              &LinkedUpgradeZone::m_Arrow);
    }

    // The stored level, 1 before any purchase.
    int GetLevelOfUpgrade() override;
    Event<>& ItemUpgradedEvent() override { return OnItemUpgradedEvent; }
    void BeginZoneInteraction() override;
    void EndZoneInteraction() override;

    // The price of buying the level after `level`.
    int PriceOfLevel(int level) const;
    int TotalCost() const { return m_TotalCost; }
    int RemainingCoinValue() const { return m_Payment.Remaining(); }
    bool CanBeUpgraded() const { return m_CanBeUpgraded; }
    bool IsInteractionOngoing() const { return m_Payment.IsOngoing(); }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void StartPayment();
    void StopPayment();
    // Inside the completing frame, before the ledger commits its coins.
    void StoreNextLevel();
    void OnPurchaseCompleted();
    void MaximumCheck();
    void ShowCost(int cost);
    void ShowLevel(int level);
    void ScaleZoneUI(float factor);

    Ref<CurrencyManager> m_CurrencyManager;
    StandingPayment m_Payment;
    int m_TotalCost = 0;
    bool m_CanBeUpgraded = false;
    glm::vec3 m_StartingScale{1.f};
};

} // namespace shoreline
