// A map block's price and its payment by standing: the price still to pay lives in the settings store
// under the block's id and on the trigger's label, and the block opens when it reaches zero.
#pragma once

#include "core/StandingPayment.h"
#include "platform/data/FieldRegistry.h"
#include "platform/object/Component.h"
#include "platform/object/GameObject.h"

#include <glm/glm.hpp>

namespace shoreline {

class BaseMapBlock;
class CurrencyManager;
class Text;

class UnlockMapBlockSystem : public Component {
    SHORELINE_COMPONENT_TYPE(UnlockMapBlockSystem)
public:
    Ref<BaseMapBlock> m_BaseMap;
    int m_BaseCost = 100;
    Ref<Text> m_CostText;
    float m_InteractionStartDelay = 0.5f;
    int m_CoinReductionStepCount = 20;
    Ref<GameObject> m_NotEnoughCoinsPanel; // not driven by code

    static void Describe(Fields<UnlockMapBlockSystem>& f) {
        f("m_BaseMap", &UnlockMapBlockSystem::m_BaseMap)("m_BaseCost", &UnlockMapBlockSystem::m_BaseCost)(
            "m_CostText", &UnlockMapBlockSystem::m_CostText);
        f("m_InteractionStartDelay", &UnlockMapBlockSystem::m_InteractionStartDelay)(
            "m_CoinReductionStepCount", &UnlockMapBlockSystem::m_CoinReductionStepCount)(
            "m_NotEnoughCoinsPanel", &UnlockMapBlockSystem::m_NotEnoughCoinsPanel);
    }

    void StartCoinReduction();
    void StopCoinReduction();
    void ShowNotEnoughCoinsPanel() {}

    // The price at start (the full price, or what was left of it).
    int TotalCost() const { return m_TotalCost; }
    int RemainingCoinValue() const { return m_Payment.Remaining(); }
    bool IsInteractionOngoing() const { return m_Payment.IsOngoing(); }
    // Coins taken on each paying frame of the current payment.
    int CoinReductionValue() const { return m_Payment.StepValue(); }
    float InteractionTime() const { return m_Payment.StartTime(); }

    // Seconds of the trigger's grow and shrink.
    static constexpr float kTriggerScaleSeconds = 0.3f;
    static constexpr float kTriggerScaleWhilePaying = 1.25f;

protected:
    void Start() override;
    void Update() override;

private:
    void ShowPrice(int price);

    CurrencyManager* Ledger() const;

    StandingPayment m_Payment;
    Ref<CurrencyManager> m_CurrencyManager;
    int m_TotalCost = 0;
    glm::vec3 m_StartingScale{1.f};
    bool m_Started = false;
};

} // namespace shoreline
