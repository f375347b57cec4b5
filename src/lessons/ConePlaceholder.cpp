// Filling a course slot with a cone, paying for it, the car's knock, and taking the cone back.
#include "lessons/ConePlaceholder.h"

#include "cones/ConePool.h"
#include "core/CurrencyManager.h"
#include "core/GameSDK.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/tween/Tweens.h"

namespace shoreline {

SHORELINE_REGISTER_COMPONENT(ConePlaceholder);

void ConePlaceholder::Start() {
    m_CurrencyManager = GameSDK::Instance()->CurrencyManager();
    m_ConePool = ConePool::FromScene();
    SetOriginalSprite();
    // Cones placed here stay children, also once handed back to the pool (inactive) until the pool hands
    // them out again: on the full beach up to three at once. Room for four.
    transform().ReserveChildren(transform().childCount() + 4);
}

void ConePlaceholder::AddConeInPlace(IStackableItem& cone, bool playerCheck) {
    m_HasConeInPlace = true;
    m_ConeInPlace = Ref<IStackableItem>(cone);
    if (OnConeAddedDelegateEvent.HasSubscribers()) OnConeAddedDelegateEvent.Raise();
    m_PlayerCheck = playerCheck;
    TweenConeInPlace(cone);
}

void ConePlaceholder::TweenConeInPlace(IStackableItem& cone) {
    Transform& t = cone.transform();
    // Whatever still moves the cone (its hop onto a stack) would fight the flight here.
    Tweens::Kill(t);
    t.SetParent(&transform(), true);
    const Transform* arrangement = m_Arrangement.Get();
    const glm::vec3 end = arrangement ? arrangement->position() : transform().position();
    const glm::quat endRotation = arrangement ? arrangement->rotation() : transform().rotation();
    const glm::vec3 raised = t.position() + glm::vec3(0.f, PLACE_RISE, 0.f);

    Ref<ConePlaceholder> self(this);
    Ref<IStackableItem> placed(cone);
    Tweens::Path(Ref<Transform>(t), {raised, end}, PLACE_TIME, PathType::Linear)
        .SetEase(Ease::InOutSine)
        .OnComplete([self, placed] {
            if (ConePlaceholder* p = self.Get()) p->OnConeLanded(placed);
        });
    Tweens::Rotate(Ref<Transform>(t), endRotation, PLACE_TIME).SetEase(Ease::InOutSine);
}

void ConePlaceholder::OnConeLanded(const Ref<IStackableItem>& placed) {
    IStackableItem* cone = placed.Get();
    if (!cone) return;
    SetSprite(m_GreySprite);
    GiveMoneyReward();
    Ref<Transform> t(cone->transform());
    Tweens::Scale(t, 1.5f, 0.1f).SetEase(Ease::InOutSine).OnComplete([t] {
        if (t) Tweens::Scale(t, 1.f, 0.1f).SetEase(Ease::InOutSine);
    });
    cone->ActivateRB();
}

void ConePlaceholder::GiveMoneyReward() {
    if (!m_PlayerCheck) return;
    m_PlayerCheck = false;
    CurrencyManager* currency = m_CurrencyManager.Get();
    if (!currency) return;
    currency->IncrementCurrencyCountBy(Currencies::COINS, m_MoneyRewardCount);
    currency->MoveCoinToCanvas(Currencies::COINS, Ref<Transform>(transform()), m_MoneyRewardCount);
}

void ConePlaceholder::OnCarHit(const glm::vec3& hitDirection) {
    if (!m_HasConeInPlace || m_WasConeHitByCar) return;
    m_WasConeHitByCar = true;
    if (IStackableItem* cone = m_ConeInPlace.Get())
        if (Rigidbody* rb = cone->GetRB()) rb->AddForce(hitDirection * HIT_FORCE, ForceMode::Impulse);
}

void ConePlaceholder::OnCarClear() { SetSprite(m_GreenSprite); }

void ConePlaceholder::ReturnConeToPool() {
    SetOriginalSprite();
    m_HasConeInPlace = false;
    m_WasConeHitByCar = false;
    IStackableItem* cone = m_ConeInPlace.Get();
    if (!cone) {
        m_ConeInPlace.Reset();
        return;
    }
    // A cone still flying in must not land (and wake its body) after it was handed back.
    Tweens::Kill(cone->transform());
    Ref<ConePlaceholder> self(this);
    Ref<IStackableItem> returning(cone);
    Tweens::Scale(Ref<Transform>(cone->transform()), 0.f, SHRINK_TIME)
        .SetEase(Ease::InBack)
        .OnComplete([self, returning] {
            if (ConePlaceholder* p = self.Get()) p->OnConeShrunk(returning);
        });
}

void ConePlaceholder::OnConeShrunk(const Ref<IStackableItem>& returning) {
    IStackableItem* cone = returning.Get();
    if (!cone) return;
    if (ConePool* pool = m_ConePool.Get()) {
        pool->ReturnItemToPool(*cone);
    } else {
        // Without a pool the cone is still freed the same way, so it is never left half-hidden.
        cone->DeactivateRB();
        cone->gameObject().SetActive(false);
        cone->transform().localScale = glm::vec3(1.f);
    }
    // A cone placed during the shrink is the slot's new cone and stays.
    if (m_ConeInPlace == returning) m_ConeInPlace.Reset();
}

void ConePlaceholder::SetOriginalSprite() {
    switch (m_ConeTypeRequired) {
    case ConeType::ORANGE:
        SetSprite(m_OrangeSprite);
        break;
    case ConeType::BLUE:
        SetSprite(m_BlueSprite);
        break;
    case ConeType::YELLOW:
        SetSprite(m_YellowSprite);
        break;
    case ConeType::GREEN:
        break; // no picture of its own: the marker keeps what it shows
    }
}

void ConePlaceholder::SetSprite(const glm::vec4& sprite) {
    if (MeshRenderer* marker = m_ColorSpriteRenderer.Get()) marker->color = sprite;
}

} // namespace shoreline
