// Runs the flights of currency items: bursts out of a world place into the currency's panel icon, and out
// of the icon to a world point. One fixed pool of 20 items per currency; no count is ever changed here.
#pragma once

#include "cash/CurrencyItem.h"
#include "core/ICurrencyMover.h"
#include "platform/data/FieldRegistry.h"
#include "platform/object/PoolMembers.h"
#include "platform/time/Routine.h"

#include <map>
#include <vector>

namespace shoreline {

class InventoryPanelManager;

class CurrencyMover : public ICurrencyMover {
    SHORELINE_COMPONENT_TYPE(CurrencyMover)
public:
    struct Config {
        Currencies Currency = Currencies::COINS;
        Ref<CurrencyItem> CurrencyPrefab;
        // Filled at start with the pool the mover creates.
        std::vector<Ref<CurrencyItem>> PoolList;
        // The currency's icon on the on-screen panel; its screen point is where items fly.
        Ref<Transform> UIPanelImage;

        static void Describe(Fields<Config>& f) {
            f("Currency", &Config::Currency)("CurrencyPrefab",
                                             &Config::CurrencyPrefab)("UIPanelImage", &Config::UIPanelImage);
        }
    };

    static constexpr int kPoolSize = 20;

    std::vector<Config> m_Configs;
    Ref<Transform> m_PoolParent;

    static void Describe(Fields<CurrencyMover>& f) {
        f("m_Configs", &CurrencyMover::m_Configs)("m_PoolParent", &CurrencyMover::m_PoolParent);
    }

    void MoveObjectToCanvas(Currencies currency, Ref<Transform> startingTarget, int count) override;
    void MoveObjectFromCanvas(Currencies currency, Ref<Transform> endTarget, int count) override;
    // A free item of that currency, or null when all are in the air.
    CurrencyItem* GetObjectFromPool(Currencies currency);
    void CreatePool(Currencies currency);
    CurrencyItem* GetCurrencyPrefabToBeSpawned(Currencies currency) const;

    const Config* ConfigFor(Currencies currency) const;
    // The scene's inventory panels, told of every item that sets off into and lands in them.
    InventoryPanelManager* Panels();

protected:
    void Start() override;

private:
    // The map and pools, built at start or at the first flight if that comes earlier.
    void EnsurePools();
    Routine InternalMoveObjectToCanvas(Currencies currency, Ref<Transform> startingTarget, int count);
    Routine InternalMoveObjectFromCanvas(Currencies currency, Ref<Transform> endTarget, int count);
    void AddHaptic();

    std::map<Currencies, size_t> m_CurrencyToConfigDict; // index into m_Configs
    // Free marks of each pool the mover created, index for index with its PoolList, by config index.
    std::map<size_t, PoolMembers> m_FreeItems;
    int m_CurrentCurrencyConfig = -1;
    bool m_PoolsBuilt = false;
    Ref<InventoryPanelManager> m_Panels;
};

} // namespace shoreline
