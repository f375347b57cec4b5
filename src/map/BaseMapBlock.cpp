// Opening a block, by purchase or by restore, and handing the player's standing to its payment.
// Restore and purchase leave the same scene; only a purchase animates and raises OnMapUnlocked.
#include "map/BaseMapBlock.h"

#include "core/Currencies.h"
#include "core/CurrencyManager.h"
#include "core/GameSDK.h"
#include "lessons/FeedbackCues.h"
#include "map/UnlockMapBlockSystem.h"
#include "platform/physics/Collider.h"
#include "platform/tween/Tweens.h"

#include <vector>

namespace shoreline {

SHORELINE_REGISTER_COMPONENT(BaseMapBlock);

Ref<Transform> BaseMapBlock::GetUnlockUIHolder() const {
    GameObject* trigger = m_UnlockTrigger.Get();
    return trigger ? Ref<Transform>(trigger->transform()) : Ref<Transform>{};
}

void BaseMapBlock::StartInteraction() {
    UnlockMapBlockSystem* payment = m_UnlockSystem.Get();
    if (!payment) return;
    GameSDK* sdk = GameSDK::Instance();
    CurrencyManager* ledger = sdk ? sdk->CurrencyManager() : nullptr;
    if (!ledger || ledger->GetCurrencyCount(Currencies::COINS) <= 0) {
        payment->ShowNotEnoughCoinsPanel();
        return;
    }
    payment->StartCoinReduction();
}

void BaseMapBlock::EndInteraction() {
    if (UnlockMapBlockSystem* payment = m_UnlockSystem.Get()) payment->StopCoinReduction();
}

void BaseMapBlock::MarkReadyForUnlock() {
    IMapBlock::MarkReadyForUnlock();
    if (!m_HasBeenUnlocked)
        if (GameObject* trigger = m_UnlockTrigger.Get()) trigger->SetActive(true);
}

void BaseMapBlock::MarkAvailable() {
    IMapBlock::MarkAvailable();
    ShowOpened();
    OpenConnectedBlocks();
}

void BaseMapBlock::Unlock() {
    ShowOpened();
    OpenConnectedBlocks();
    if (OnMapUnlocked.HasSubscribers()) OnMapUnlocked.Raise(*this);
    // After the listeners: the navigation rebuild they run must see the block's obstacles at full size,
    // not shrunk to nothing for the pop-in. Nothing is drawn in between.
    PopIn();
    GameObject* display = m_DisplayParent.Get();
    FeedbackCues::BlockOpened(display ? display->transform().position() : transform().position());
}

void BaseMapBlock::ShowOpened() {
    m_HasBeenUnlocked = true;
    if (Transform* sign = m_PlaceholderCanvas.Get()) sign->gameObject().SetActive(false);
    if (GameObject* display = m_DisplayParent.Get()) display->SetActive(true);
    if (GameObject* surface = m_SurfaceCollider.Get()) surface->SetActive(true);
}

void BaseMapBlock::PopIn() {
    for (const Ref<Transform>& t : m_TweenDisplayObject) {
        Transform* target = t.Get();
        if (!target) continue;
        target->localScale = glm::vec3(0.f);
        // Colliders take their size when they enter the physics world, which here is at scale 0: give them
        // their full size once the pop-in ends, or the block's zones and counters would never be touched.
        // OutBack overshoots and settles: the block's bounce as it opens.
        Tweens::Scale(t, 1.f, kPopInSeconds).SetEase(Ease::OutBack).OnComplete([t] {
            Transform* grown = t.Get();
            if (!grown) return;
            std::vector<Collider*> colliders;
            grown->gameObject().GetComponentsInChildren<Collider>(colliders);
            for (Collider* c : colliders)
                c->Refresh();
        });
    }
}

void BaseMapBlock::OpenConnectedBlocks() {
    for (const Ref<IMapBlock>& connected : m_ConnectedMapBlocks)
        if (IMapBlock* block = connected.Get()) block->MarkReadyForUnlock();
}

} // namespace shoreline
