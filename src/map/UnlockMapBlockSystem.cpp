// The block's price: loaded at start, paid frame by frame while the player stands on the trigger, kept
// when the player steps off or runs out of coins. The trigger grows while paying and shrinks back after.
#include "map/UnlockMapBlockSystem.h"

#include "core/CurrencyManager.h"
#include "core/GameSDK.h"
#include "map/BaseMapBlock.h"
#include "platform/time/Time.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Text.h"

#include <string>

namespace shoreline {

SHORELINE_REGISTER_COMPONENT(UnlockMapBlockSystem);

void UnlockMapBlockSystem::Start() {
    if (m_Started) return;
    if (GameSDK* sdk = GameSDK::Instance(); sdk && sdk->CurrencyManager())
        m_CurrencyManager = Ref<CurrencyManager>(*sdk->CurrencyManager());
    BaseMapBlock* block = m_BaseMap.Get();
    if (Transform* holder = block ? block->GetUnlockUIHolder().Get() : nullptr)
        m_StartingScale = holder->localScale;
    m_Payment.startDelay = m_InteractionStartDelay;
    m_Payment.stepCount = m_CoinReductionStepCount;
    // The block opens inside the completing frame, before that frame's coins are committed, so the
    // bought flag and the last coins are stored together.
    m_Payment.onPaid = [this] {
        if (BaseMapBlock* paid = m_BaseMap.Get()) paid->Unlock();
    };
    m_Payment.Load(block ? block->UniqueId() : std::string(), m_BaseCost);
    m_TotalCost = m_Payment.Remaining();
    ShowPrice(m_TotalCost);
    m_Started = true;
}

CurrencyManager* UnlockMapBlockSystem::Ledger() const { return m_CurrencyManager.Get(); }

void UnlockMapBlockSystem::StartCoinReduction() {
    // The trigger may be stepped on in the frame it wakes, before this component's own start.
    if (!m_Started) Start();
    CurrencyManager* ledger = Ledger();
    if (!ledger) return;
    if (BaseMapBlock* block = m_BaseMap.Get()) {
        Ref<Transform> holder = block->GetUnlockUIHolder();
        Tweens::Kill(holder);
        Tweens::Scale(holder, m_StartingScale * kTriggerScaleWhilePaying, kTriggerScaleSeconds)
            .SetEase(Ease::InOutSine);
    }
    m_Payment.Begin(ledger->GetCurrencyCount(Currencies::COINS), Time::time());
}

void UnlockMapBlockSystem::StopCoinReduction() {
    if (!m_Started) return;
    m_Payment.End();
    if (BaseMapBlock* block = m_BaseMap.Get()) {
        Ref<Transform> holder = block->GetUnlockUIHolder();
        Tweens::Kill(holder);
        Tweens::Scale(holder, m_StartingScale, kTriggerScaleSeconds).SetEase(Ease::InOutSine);
    }
    if (m_Payment.Remaining() > 0) m_TotalCost = m_Payment.Remaining();
}

void UnlockMapBlockSystem::Update() {
    CurrencyManager* ledger = Ledger();
    if (!ledger || !m_Payment.IsOngoing()) return;
    const int before = m_Payment.Remaining();
    m_Payment.Update(*ledger, Time::time());
    if (m_Payment.Remaining() != before) ShowPrice(m_Payment.Remaining());
}

void UnlockMapBlockSystem::ShowPrice(int price) {
    if (Text* label = m_CostText.Get()) label->text = std::to_string(price);
}

} // namespace shoreline
