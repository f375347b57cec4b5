// Hub creation and the order in which its services come up.
#include "core/GameSDK.h"

#include "core/CurrencyManager.h"
#include "core/DBManager.h"
#include "core/ISdkService.h"
#include "platform/base/Log.h"

namespace shoreline {

void GameSDK::Describe(Fields<GameSDK>& f) {
    f("m_InitOnAwake", &GameSDK::m_InitOnAwake)("m_DBManager", &GameSDK::m_DBManager)(
        "m_CurrencyManager", &GameSDK::m_CurrencyManager)("m_UpgradeManager", &GameSDK::m_UpgradeManager);
}

SHORELINE_REGISTER_COMPONENT(GameSDK);

// The upgrade manager lives above core; the hub reaches it as a service, through its handle.
ISdkService* GameSDK::UpgradeService() const {
    return dynamic_cast<ISdkService*>(ObjectSlots::Resolve(m_UpgradeManager.handle()));
}

void GameSDK::Awake() {
    SingletonInstance<GameSDK>::Awake();
    if (!IsRegisteredInstance()) return; // a duplicate: its object is on its way out
    // The services live as long as the hub. Ones placed on their own root objects go along with it;
    // ones under the hub already do.
    for (Component* service :
         {static_cast<Component*>(m_DBManager.Get()), static_cast<Component*>(m_CurrencyManager.Get()),
          static_cast<Component*>(UpgradeService())})
        if (service && !service->transform().parent()) DontDestroyOnLoad(service->gameObject());
    if (m_InitOnAwake) Init();
}

const SaveFile* GameSDK::ExistingSaveFile() {
    GameSDK* sdk = ExistingInstance();
    return sdk && sdk->DBManager() ? sdk->DBManager()->Cache() : nullptr;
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
    if (ISdkService* upgrades = UpgradeService())
        upgrades->Init();
    else
        Log::Error("GameSDK: m_UpgradeManager is not set");
}

} // namespace shoreline
