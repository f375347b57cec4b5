// The currency ledger: the player's count of every currency, written through to the settings store
// and shown on the on-screen panels at every change. It also starts currency flights, which never
// change a count.
#pragma once

#include "core/Currencies.h"
#include "core/ICurrencyMover.h"
#include "core/ICurrencyPanels.h"
#include "core/SaveKeys.h"
#include "platform/data/FieldRegistry.h"
#include "platform/object/Component.h"

#include <map>
#include <string>

namespace shoreline {

class CurrencyManager : public Component {
    SHORELINE_COMPONENT_TYPE(CurrencyManager)
public:
    static constexpr std::string_view KEY_PREFIX_CURRENCY_MANAGER_CURRENCY_COUNT =
        SaveKeys::KEY_PREFIX_CURRENCY_MANAGER_CURRENCY_COUNT;

    Ref<ICurrencyPanels> m_InventoryManager;
    Ref<ICurrencyMover> m_CurrencyMover;

    static void Describe(Fields<CurrencyManager>& f) {
        f("m_InventoryManager", &CurrencyManager::m_InventoryManager)("m_CurrencyMover",
                                                                      &CurrencyManager::m_CurrencyMover);
    }

    // Called once by the hub, after the save store: loads every count and shows it.
    void Init();

    int GetCurrencyCount(Currencies currency) const;
    // Each change updates the count, writes it, flushes the store and shows it, in that order.
    void SetCurrencyCount(Currencies currency, int value);
    void IncrementCurrencyCountBy(Currencies currency, int value);
    // No sufficiency check: the caller checks first, so a count can go below zero.
    void ReduceCurrencyCountBy(Currencies currency, int value);

    // Start a flight and return at once; counts are untouched.
    void MoveCoinToCanvas(Currencies currency, Ref<Transform> fromPosition, int count);
    void MoveToCanvas(Currencies currency, Ref<Transform> fromPosition, int count);
    void MoveFromCanvas(Currencies currency, Ref<Transform> toPosition, int count);

    // Debug button: +100 coins.
    void _CHEATBUTTON();

protected:
    void Update() override;

private:
    void FetchCurrencies();
    void WriteThrough(Currencies currency, long long value);
    // Built once per currency: every coin writes its count, and a key string per write added up.
    const std::string& GetDBKey(Currencies currency) const;

    std::map<Currencies, int> m_CurrencyToCountDict;
    mutable std::map<Currencies, std::string> m_DBKeys;
};

} // namespace shoreline
