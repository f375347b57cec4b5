// A visible stack of coins on a parent: each new coin hops onto the top, and on request the stack is
// flown away from the top, wholly or by a number of coins, to a point in the world. A scene singleton.
#pragma once

#include "core/SceneSingleton.h"
#include "platform/data/FieldRegistry.h"
#include "platform/object/Component.h"
#include "platform/time/Routine.h"

#include <vector>

namespace shoreline {

class CoinStackManager : public Component, public SceneSingleton<CoinStackManager> {
    SHORELINE_COMPONENT_TYPE(CoinStackManager)
public:
    Ref<GameObject> m_CoinPrefab;
    Ref<Transform> _CoinParent;
    // Height of one coin in the stack, in the parent's local units.
    float m_UpwardsDelta = 0.f;

    static void Describe(Fields<CoinStackManager>& f) {
        f("m_CoinPrefab", &CoinStackManager::m_CoinPrefab)("_CoinParent", &CoinStackManager::_CoinParent)(
            "m_UpwardsDelta", &CoinStackManager::m_UpwardsDelta);
    }

    void SpawnAndMoveCoinInStack(Ref<Transform> coinSpawnPosition);
    // Both are dropped, not queued, while a clear runs.
    void ClearAllCoinStack(glm::vec3 endPos);
    void ClearUpto(int count, glm::vec3 endPos);

    int StackCounter() const { return m_StackCounter; }
    const std::vector<Ref<Transform>>& ActiveCoinStack() const { return m_ActiveCoinStack; }
    bool IsClearing() const { return static_cast<bool>(m_Coroutine); }

protected:
    void Awake() override { RegisterInstance(*this); }
    void OnDisable() override;

private:
    glm::vec3 GetNextStackLocation() const {
        return {0.f, m_UpwardsDelta * static_cast<float>(m_StackCounter), 0.f};
    }
    void AnimateToStack(Transform& coin, glm::vec3 slot);
    void AnimateCoinToEndPos(Transform& coin, glm::vec3 endPos);
    Routine InternalClearAll(glm::vec3 endPos);
    Routine InternalClearUpto(int count, glm::vec3 endPos);
    void ResetStack();

    int m_StackCounter = 0;
    std::vector<Ref<Transform>> m_ActiveCoinStack;
    RoutineId m_Coroutine;
    bool m_ClearingAll = false;
};

} // namespace shoreline
