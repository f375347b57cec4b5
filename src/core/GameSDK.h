// The service hub: one persistent object that owns the save store, the currency ledger and the
// upgrade catalogue, and initialises them in that order at its creation, before any station starts.
#pragma once

#include "core/SingletonInstance.h"
#include "platform/data/FieldRegistry.h"

namespace shoreline {

class DBManager;
class CurrencyManager;
class UpgradeManager;
class ISdkService;
class SaveFile;

class GameSDK : public SingletonInstance<GameSDK> {
    SHORELINE_COMPONENT_TYPE(GameSDK)
public:
    bool m_InitOnAwake = false;
    Ref<shoreline::DBManager> m_DBManager;
    Ref<shoreline::CurrencyManager> m_CurrencyManager;
    Ref<shoreline::UpgradeManager> m_UpgradeManager;

    // Out of line: the service types are only forward-declared here.
    static void Describe(Fields<GameSDK>& f);

    // Save store, then ledger (it reads the settings store and shows the counts), then catalogue (it reads
    // the save store). Only the hub's creation step calls it.
    void Init();

    shoreline::DBManager* DBManager() const { return m_DBManager.Get(); }
    shoreline::CurrencyManager* CurrencyManager() const { return m_CurrencyManager.Get(); }
    shoreline::UpgradeManager* UpgradeManager() const { return m_UpgradeManager.Get(); }
    // The running hub's save file for state checkpoints, or null before the game scene brings its hub.
    // Never creates a hub: one made during boot would displace the scene's own, ledger and all.
    static const SaveFile* ExistingSaveFile();

protected:
    void Awake() override;

private:
    ISdkService* UpgradeService() const;
};

} // namespace shoreline
