// Coin hop, collection and the quiet count used when a collection is cut short.
#include "cash/CoinPickup.h"

#include "core/CurrencyManager.h"
#include "core/GameSDK.h"
#include "platform/physics/Rigidbody.h"
#include "platform/tween/Tweens.h"

namespace shoreline {

SHORELINE_REGISTER_COMPONENT(CoinPickup);

CurrencyManager* CoinPickup::Ledger() {
    GameSDK* sdk = GameSDK::ExistingInstance();
    return sdk ? sdk->CurrencyManager() : nullptr;
}

void CoinPickup::OnEnable() {
    IsAvailableForPickup = true;
    if (Rigidbody* rb = m_CoinRB.Get()) rb->SetIsKinematic(true);
}

void CoinPickup::MoveCoinToArrangement(Ref<Transform> arrangementPos) {
    Transform* place = arrangementPos.Get();
    if (!place) return;
    const glm::vec3 to = place->position();
    Ref<Transform> self(transform());
    Ref<CoinPickup> coin(*this);
    Tweens::MoveX(self, to.x, 0.2f).SetEase(Ease::InOutSine);
    Tweens::MoveZ(self, to.z, 0.2f).SetEase(Ease::InOutSine);
    Tweens::MoveY(self, transform().position().y + 4.f, 0.1f)
        .SetEase(Ease::InOutSine)
        .OnComplete([self, coin, y = to.y] {
            Tweens::MoveY(self, y, 0.1f).SetEase(Ease::InOutSine).OnComplete([coin] {
                if (CoinPickup* c = coin.Get())
                    if (Rigidbody* rb = c->m_CoinRB.Get()) rb->SetIsKinematic(false);
            });
        });
}

void CoinPickup::CoinPickedByPlayer() {
    if (!IsAvailableForPickup) return;
    IsAvailableForPickup = false;
    OnCoinPickedUpEvent.Raise(*this);
    CurrencyManager* ledger = Ledger();
    // One icon whatever the value; the count itself changes now, not when the icon lands.
    if (ledger && !gameObject().IsDestroyed()) ledger->MoveCoinToCanvas(Currencies::COINS, transform(), 1);
    if (ledger) ledger->IncrementCurrencyCountBy(Currencies::COINS, CoinValue);
    if (gameObject().IsDestroyed()) return;
    // A hop still under way would carry the hidden coin on and wake its body when it is reused.
    Tweens::Kill(transform());
    gameObject().SetActive(false);
}

void CoinPickup::CountWithoutFlight(const Ref<CoinPickup>& coin, int valueIfGone) {
    CoinPickup* c = coin.Get();
    if (!c) {
        if (CurrencyManager* ledger = Ledger())
            ledger->IncrementCurrencyCountBy(Currencies::COINS, valueIfGone);
        return;
    }
    if (!c->IsAvailableForPickup) return;
    c->IsAvailableForPickup = false;
    OnCoinPickedUpEvent.Raise(*c);
    if (CurrencyManager* ledger = Ledger()) ledger->IncrementCurrencyCountBy(Currencies::COINS, c->CoinValue);
    if (c->gameObject().IsDestroyed()) return;
    Tweens::Kill(c->transform());
    c->gameObject().SetActive(false);
}

} // namespace shoreline
