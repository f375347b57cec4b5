// A shop row: its labels, its button state and the purchase it starts.
#include "upgrades/UpgradeItemUI.h"

#include "core/CurrencyManager.h"
#include "core/GameSDK.h"
#include "platform/audio/Audio.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "upgrades/CostFunctions.h"
#include "upgrades/UpgradeManager.h"
#include "upgrades/UpgradePanelManager.h"

namespace shoreline {

SHORELINE_REGISTER_COMPONENT(UpgradeItemUI);

void UpgradeItemUI::Start() {
    m_UpgradeManager = Catalogue();
    m_CurrencyManager = Ledger();
}

void UpgradeItemUI::OnEnable() {
    if (Button* button = CoinButton.Get()) {
        button->onClick.Remove(this);
        button->onClick.Add(this, [this] { HandleUpgradeBtnClick(); });
    }
}

void UpgradeItemUI::OnDisable() {
    if (Button* button = CoinButton.Get()) button->onClick.Remove(this);
}

// The panel fills a row before the row's own start runs, so both are found on first use too.
UpgradeManager* UpgradeItemUI::Catalogue() {
    if (!m_UpgradeManager)
        if (GameSDK* hub = GameSDK::Instance()) m_UpgradeManager = hub->UpgradeManager();
    return m_UpgradeManager.Get();
}

CurrencyManager* UpgradeItemUI::Ledger() {
    if (!m_CurrencyManager)
        if (GameSDK* hub = GameSDK::Instance()) m_CurrencyManager = hub->CurrencyManager();
    return m_CurrencyManager.Get();
}

void UpgradeItemUI::HandleUpgradeBtnClick() {
    UpgradeManager* catalogue = Catalogue();
    CurrencyManager* ledger = Ledger();
    UpgradePanelManager* panel = PanelManager.Get();
    if (!catalogue || !ledger || !panel) return;
    // A row the catalogue lacks would be priced by a default row, that is for nothing.
    if (!catalogue->HasConfigFor(m_Upgradable)) return;
    // The button may still be on for a moment after the purchase that reached the maximum.
    if (catalogue->GetCurrentLevelForUpgradable(m_Upgradable) >=
        catalogue->ConfigForUpgradable(m_Upgradable).MaxUpgradeLevel)
        return;
    const int price = CostFunctions::ToWholeCoins(catalogue->GetCostOfUpgradeFor(m_Upgradable));
    if (ledger->GetCurrencyCount(Currencies::COINS) < price) return;
    // The level is on disk before the coins leave the ledger: a crash in between keeps the coins and
    // the level, never the coins' loss without the level.
    panel->HandleUpgrade(m_Upgradable);
    ledger->ReduceCurrencyCountBy(Currencies::COINS, price);
    Audio::Play(Sound::Purchase);
    UpdateUI();
}

void UpgradeItemUI::UpdateUI() {
    UpgradeManager* catalogue = Catalogue();
    CurrencyManager* ledger = Ledger();
    if (!catalogue || !ledger) return;
    const int price = CostFunctions::ToWholeCoins(catalogue->GetCostOfUpgradeFor(m_Upgradable));
    SetLevelText(catalogue->GetCurrentLevelForUpgradable(m_Upgradable));
    SetPriceText("$" + std::to_string(price));
    SetButtonStatus(catalogue->HasConfigFor(m_Upgradable) &&
                    ledger->GetCurrencyCount(Currencies::COINS) >= price);
}

void UpgradeItemUI::SetButtonStatus(bool status) {
    if (Button* button = CoinButton.Get()) button->interactable = status;
}

void UpgradeItemUI::SetPriceText(const std::string& text) {
    if (Text* label = CoinTextPlaceholder.Get()) label->text = text;
}

void UpgradeItemUI::SetLevelText(int level) {
    if (Text* label = ItemLevelPlaceholder.Get()) label->text = "Level " + std::to_string(level);
}

} // namespace shoreline
