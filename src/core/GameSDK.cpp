// Hub creation and the order in which its services come up.
#include "core/GameSDK.h"

#include "core/CurrencyManager.h"
#include "core/DBManager.h"
#include "platform/app/Log.h"
#include "upgrades/UpgradeManager.h"

namespace shoreline {

void GameSDK::Describe(Fields<GameSDK>& f) {
    f("m_InitOnAwake", &GameSDK::m_InitOnAwake)("m_DBManager", &GameSDK::m_DBManager)(
        "m_CurrencyManager", &GameSDK::m_CurrencyManager)("m_UpgradeManager", &GameSDK::m_UpgradeManager);
}

SHORELINE_REGISTER_COMPONENT(GameSDK);

void GameSDK::Awake() {
    SingletonInstance<GameSDK>::Awake();
    if (!IsRegisteredInstance()) return; // a duplicate: its object is on its way out
    if (m_InitOnAwake) Init();
}

void GameSDK::Init() {
    // A missing service is a scene mistake; say which one instead of failing on first use.
    if (auto* db = m_DBManager.Get())
        db->Init();
    else
        Log::Error("GameSDK: m_DBManager is not set; nothing will be saved");
    if (auto* currency = m_CurrencyManager.Get())
        currency->Init();
    else
        Log::Error("GameSDK: m_CurrencyManager is not set");
    if (auto* upgrades = m_UpgradeManager.Get())
        upgrades->Init();
    else
        Log::Error("GameSDK: m_UpgradeManager is not set");
}

} // namespace shoreline
