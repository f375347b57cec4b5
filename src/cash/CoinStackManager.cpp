// Coin stack growth by hops and its emptying by flights from the top.
#include "cash/CoinStackManager.h"

#include "platform/object/Engine.h"
#include "platform/tween/Tweens.h"
#include "presentation/HapticManager.h"

namespace shoreline {

SHORELINE_REGISTER_COMPONENT(CoinStackManager);

void CoinStackManager::SpawnAndMoveCoinInStack(Ref<Transform> coinSpawnPosition) {
    GameObject* prefab = m_CoinPrefab.Get();
    Transform* spawn = coinSpawnPosition.Get();
    if (!prefab || !spawn) return;
    const glm::vec3 pos = spawn->position();
    const glm::quat rot = spawn->rotation();
    GameObject& coin = Instantiate(*prefab, pos, rot);
    coin.SetActive(true);
    coin.transform().SetParent(_CoinParent.Get(), true);
    AnimateToStack(coin.transform(), GetNextStackLocation());
    m_ActiveCoinStack.emplace_back(coin.transform());
    ++m_StackCounter;
    if (HapticManager* haptics = HapticManager::Instance()) haptics->AddToContinuousHapticCount();
}

void CoinStackManager::AnimateToStack(Transform& coin, glm::vec3 slot) {
    Ref<Transform> self(coin);
    Tweens::MoveLocalX(self, slot.x, 0.5f).SetEase(Ease::InOutSine);
    Tweens::MoveLocalZ(self, slot.z, 0.5f).SetEase(Ease::InOutSine);
    // The rise is taken from where the coin sits in the stack's frame, so a raised stack parent does not
    // throw its coins higher.
    Tweens::MoveLocalY(self, coin.localPosition.y + 5.f, 0.25f).OnComplete([self, y = slot.y] {
        Tweens::MoveLocalY(self, y, 0.25f);
    });
    Tweens::LocalRotate(self, glm::vec3(0.f, 90.f, 0.f), 0.5f);
}

void CoinStackManager::AnimateCoinToEndPos(Transform& coin, glm::vec3 endPos) {
    coin.SetParent(nullptr, true);
    Ref<Transform> self(coin);
    // A coin still hopping onto the stack would fight the flight.
    Tweens::Kill(self);
    Tweens::MoveX(self, endPos.x, 0.4f).SetEase(Ease::OutQuart);
    Tweens::MoveZ(self, endPos.z, 0.4f).SetEase(Ease::OutQuart);
    Tweens::MoveY(self, coin.position().y + 8.f, 0.2f).OnComplete([self, y = endPos.y] {
        Tweens::MoveY(self, y, 0.2f).OnComplete([self] {
            if (Transform* t = self.Get()) t->gameObject().SetActive(false);
        });
    });
}

void CoinStackManager::ClearAllCoinStack(glm::vec3 endPos) {
    if (m_Coroutine) return;
    m_ClearingAll = true;
    m_Coroutine = StartCoroutine(InternalClearAll(endPos));
}

void CoinStackManager::ClearUpto(int count, glm::vec3 endPos) {
    if (m_Coroutine) return;
    m_Coroutine = StartCoroutine(InternalClearUpto(count, endPos));
}

Routine CoinStackManager::InternalClearAll(glm::vec3 endPos) {
    // Coins added meanwhile are not flown; the reset below drops them from the list where they sit.
    const int n = static_cast<int>(m_ActiveCoinStack.size());
    for (int i = n - 1; i >= 0; --i) {
        if (Transform* coin = m_ActiveCoinStack[i].Get()) AnimateCoinToEndPos(*coin, endPos);
        co_await WaitForSeconds{0.05f};
    }
    co_await WaitForSeconds{0.05f};
    ResetStack();
    m_Coroutine = {};
}

Routine CoinStackManager::InternalClearUpto(int count, glm::vec3 endPos) {
    int taken = 0;
    for (int i = static_cast<int>(m_ActiveCoinStack.size()) - 1; i >= 0; --i) {
        if (i >= static_cast<int>(m_ActiveCoinStack.size())) continue;
        if (Transform* coin = m_ActiveCoinStack[i].Get()) AnimateCoinToEndPos(*coin, endPos);
        m_ActiveCoinStack.erase(m_ActiveCoinStack.begin() + i);
        ++taken;
        --m_StackCounter;
        // Checked after the removal, so a count of 0 or less still takes the top coin.
        if (taken >= count) break;
        co_await WaitForSeconds{0.02f};
    }
    co_await WaitForSeconds{0.1f};
    m_Coroutine = {};
}

void CoinStackManager::ResetStack() {
    m_ActiveCoinStack.clear();
    m_StackCounter = 0;
    m_ClearingAll = false;
}

void CoinStackManager::OnDisable() {
    // Routines stop with the object; a clear must not stay "running" for ever after, and a full clear
    // that was cut short still ends with an empty stack.
    if (!m_Coroutine) return;
    m_Coroutine = {};
    if (m_ClearingAll) ResetStack();
}

} // namespace shoreline
