// Currency counts, their persistence and the debug keys.
#include "core/CurrencyManager.h"

#include "core/DevMode.h"
#include "platform/base/Log.h"
#include "platform/input/Input.h"
#include "platform/store/SettingsStore.h"

#include <limits>

namespace shoreline {

// Keeps the counts in a map whose changes after loading pass through WriteThrough: memory first,
// then the settings store, then the panel. Init zeroes the map and FetchCurrencies fills it from
// the store, writing nothing back. Loading and saving both take their keys from GetDBKey, so they
// agree on them. The Move methods only forward to the mover, so a caller that wants a flight and a
// new count makes both calls.
SHORELINE_REGISTER_COMPONENT(CurrencyManager);
// The HUD's panels and flights are wired to the ledger from scene data.
SHORELINE_REGISTER_REF_TYPE(ICurrencyPanels);
SHORELINE_REGISTER_REF_TYPE(ICurrencyMover);

namespace {
SettingsStore* Store() {
    SettingsStore* store = SettingsStore::Instance();
    // Static, so a missing store is logged once per run and not at each coin.
    static bool reported = false;
    if (!store && !reported) {
        reported = true;
        Log::Error("CurrencyManager: no settings store; counts are kept in memory only");
    }
    return store;
}
} // namespace

void CurrencyManager::Init() {
    m_CurrencyToCountDict.clear();
    // Relies on the enumerators being numbered from 0 without gaps, as does the loop in
    // FetchCurrencies.
    for (int i = 0; i < EnumCount<Currencies>(); ++i)
        m_CurrencyToCountDict[static_cast<Currencies>(i)] = 0;
    FetchCurrencies();
}

void CurrencyManager::FetchCurrencies() {
    SettingsStore* store = Store();
    for (int i = 0; i < EnumCount<Currencies>(); ++i) {
        auto currency = static_cast<Currencies>(i);
        int count = store ? store->GetInt(GetDBKey(currency), 0) : 0;
        m_CurrencyToCountDict[currency] = count;
        if (ICurrencyPanels* panels = m_InventoryManager.Get()) {
            panels->EnableCurrencyPanelInLayout(currency);
            panels->UpdateCurrencyText(currency, count);
        }
    }
}

int CurrencyManager::GetCurrencyCount(Currencies currency) const {
    auto it = m_CurrencyToCountDict.find(currency);
    // A count not loaded yet reads as 0, so an increment of 5 made before Init would store 5 over
    // the saved count.
    return it == m_CurrencyToCountDict.end() ? 0 : it->second;
}

void CurrencyManager::SetCurrencyCount(Currencies currency, int value) { WriteThrough(currency, value); }

// Sums are widened and then clamped: a huge reward must not wrap a count around to a negative one.
void CurrencyManager::IncrementCurrencyCountBy(Currencies currency, int value) {
    WriteThrough(currency, static_cast<long long>(GetCurrencyCount(currency)) + value);
}

void CurrencyManager::ReduceCurrencyCountBy(Currencies currency, int value) {
    WriteThrough(currency, static_cast<long long>(GetCurrencyCount(currency)) - value);
}

void CurrencyManager::WriteThrough(Currencies currency, long long wide) {
    constexpr long long lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    // Clamped to the int range: 2147483600 plus 100 is stored as 2147483647, where int addition
    // would overflow.
    const int value = static_cast<int>(wide < lo ? lo : wide > hi ? hi : wide);
    m_CurrencyToCountDict[currency] = value;
    if (SettingsStore* store = Store()) {
        store->SetInt(GetDBKey(currency), value);
        // Saving at each change also flushes values other code has set in the same store, such as
        // a zone's new level.
        store->Save();
    }
    if (ICurrencyPanels* panels = m_InventoryManager.Get()) panels->UpdateCurrencyText(currency, value);
}

void CurrencyManager::MoveCoinToCanvas(Currencies currency, Ref<Transform> fromPosition, int count) {
    if (ICurrencyMover* mover = m_CurrencyMover.Get())
        mover->MoveObjectToCanvas(currency, fromPosition, count);
}

void CurrencyManager::MoveToCanvas(Currencies currency, Ref<Transform> fromPosition, int count) {
    MoveCoinToCanvas(currency, fromPosition, count);
}

void CurrencyManager::MoveFromCanvas(Currencies currency, Ref<Transform> toPosition, int count) {
    if (ICurrencyMover* mover = m_CurrencyMover.Get())
        mover->MoveObjectFromCanvas(currency, toPosition, count);
}

void CurrencyManager::_CHEATBUTTON() { IncrementCurrencyCountBy(Currencies::COINS, 100); }

void CurrencyManager::Update() {
    if (!DevMode::DebugKeysActive()) return;
    if (Input::GetKeyDown(KeyCode::C)) IncrementCurrencyCountBy(Currencies::COINS, 100);
    // The counts in memory and on screen stay; each key is written again at its next change.
    if (Input::GetKeyDown(KeyCode::X)) {
        // DeleteAll empties the whole settings store, so upgrade levels and partly paid prices
        // kept there go too, not only the counts.
        if (SettingsStore* store = Store()) {
            store->DeleteAll();
            store->Save();
        }
    }
}

const std::string& CurrencyManager::GetDBKey(Currencies currency) const {
    auto it = m_DBKeys.find(currency);
    // References handed out earlier stay valid when a key is added, because std::map does not move
    // its elements on insertion.
    if (it == m_DBKeys.end())
        it = m_DBKeys.emplace(currency, SaveKeys::CurrencyCountKey(EnumName(currency))).first;
    return it->second;
}

} // namespace shoreline
