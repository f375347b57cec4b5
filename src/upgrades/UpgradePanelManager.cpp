// Building the shop's rows, opening and closing the popup, and the purchase's level step.
#include "upgrades/UpgradePanelManager.h"

#include "core/CurrencyManager.h"
#include "core/DBManager.h"
#include "core/GameSDK.h"
#include "platform/base/Log.h"
#include "platform/object/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIElement.h"
#include "platform/ui/UIEventSystem.h"
#include "upgrades/CostFunctions.h"
#include "upgrades/GetUpgrades.h"

#include <sstream>

namespace shoreline {

// Turns the configured upgrade list into shop rows and keeps their buttons in step with the coin
// balance and the upgrade levels. Rows are built once, by Start or by an earlier ShowPopup, and
// m_ItemsInPanel then runs parallel to m_UpgradablesToDisplay, so one index serves both. Opening
// the popup rechecks the rows before it becomes visible. A purchase arrives through HandleUpgrade,
// which raises the level, tells the GetUpgrades hub and schedules the same recheck.
SHORELINE_REGISTER_COMPONENT(UpgradePanelManager);

// Looks the services up on demand and tries again on later calls while either of the two it tests
// is still unset. The result does not cover m_DBManager, so true says nothing about that
// reference.
bool UpgradePanelManager::FetchServices() {
    if (!m_UpgradeManager || !m_CurrencyManager)
        if (GameSDK* hub = GameSDK::Instance()) {
            m_UpgradeManager = hub->UpgradeManager();
            m_CurrencyManager = hub->CurrencyManager();
            m_DBManager = hub->DBManager();
        }
    return m_UpgradeManager && m_CurrencyManager;
}

void UpgradePanelManager::Start() {
    // The popup is closed until the zone opens it.
    if (GameObject* popup = m_PopupParent.Get()) popup->SetActive(false);
    BuildRows();
}

void UpgradePanelManager::OnEnable() {
    if (Button* close = m_CloseButton.Get()) {
        // Removing first keeps a single handler on the button even if this runs again without an
        // OnDisable in between.
        close->onClick.Remove(this);
        close->onClick.Add(this, [this] { HandleCloseBtnClick(); });
    }
}

void UpgradePanelManager::OnDisable() {
    if (Button* close = m_CloseButton.Get()) close->onClick.Remove(this);
}

void UpgradePanelManager::BuildRows() {
    // m_Built is set only once the services and the prefab are there, so a call that comes too
    // early leaves the work to a later one, and a call after success adds no second set of rows.
    if (m_Built || !FetchServices()) return;
    UpgradeItemUI* prefab = m_UpgradeItemPrefab.Get();
    if (!prefab) {
        Log::Error("UpgradePanelManager: m_UpgradeItemPrefab is not set; the shop has no rows");
        return;
    }
    m_Built = true;
    const int coins = m_CurrencyManager->GetCurrencyCount(Currencies::COINS);
    for (size_t i = 0; i < m_UpgradablesToDisplay.size(); ++i) {
        const Config& config = m_UpgradablesToDisplay[i];
        GameObject& copy = Instantiate(prefab->gameObject(), m_ItemContentParent.Get());
        copy.SetActive(true);
        // Row i sits i spacings below the first: with a spacing of 100, the third row (i = 2) gets
        // y = -200.
        if (auto* element = copy.GetComponent<UIElement>())
            element->anchoredPosition.y = -static_cast<float>(i) * m_RowSpacing;
        UpgradeItemUI* row = copy.GetComponent<UpgradeItemUI>();
        // A copy without an UpgradeItemUI still takes its place as a null entry; skipping it would
        // shift the later rows against m_UpgradablesToDisplay.
        m_ItemsInPanel.emplace_back(row);
        if (!row) continue;
        row->PanelManager = this;
        row->SetUpgradable(config.Upgradable);
        const int level = m_UpgradeManager->GetCurrentLevelForUpgradable(config.Upgradable);
        const int price =
            CostFunctions::ToWholeCoins(m_UpgradeManager->GetCostOfUpgradeFor(config.Upgradable));
        const bool sold = m_UpgradeManager->HasConfigFor(config.Upgradable);
        row->SetPriceText("$" + std::to_string(price));
        if (Text* title = row->ItemTitle.Get()) title->text = config.Title;
        if (Text* levelLabel = row->ItemLevelPlaceholder.Get(); levelLabel && !config.CanShowLevelText)
            levelLabel->gameObject().SetActive(false);
        row->SetButtonStatus(sold && coins >= price);
        // Comes after the price and coin check because it overrides both. An upgrade missing from
        // the catalogue is shown as "MAX" too, since its default row's price must not be offered.
        if (!sold || level >= m_UpgradeManager->ConfigForUpgradable(config.Upgradable).MaxUpgradeLevel) {
            row->SetPriceText("MAX");
            row->SetButtonStatus(false);
        }
        if (Image* icon = row->IconPlaceholder.Get()) {
            icon->sprite = config.Icon;
            icon->color = config.IconColor;
        }
        row->SetLevelText(level);
    }
}

void UpgradePanelManager::ShowPopup() {
    BuildRows(); // when opened before its own start
    // The button states are settled before the focus scope is pushed below, because the focus goes
    // to a usable button.
    CheckInteractableStatusOnOpen();
    GameObject* popup = m_PopupParent.Get();
    if (!popup) return;
    popup->SetActive(true);
    UIEventSystem::Current().PushFocusScope(*popup, [this] { HidePopup(); });
}

void UpgradePanelManager::HidePopup() {
    GameObject* popup = m_PopupParent.Get();
    if (!popup) return;
    popup->SetActive(false);
    // Closing tolerates a missing engine or event system, unlike opening: the popup is deactivated
    // either way and the focus scope is popped only if there is a module to ask.
    if (Engine* engine = Engine::TryCurrent())
        if (auto* events = engine->FindModule<UIEventSystem>()) events->PopFocusScope(*popup);
}

bool UpgradePanelManager::IsOpen() const {
    const GameObject* popup = m_PopupParent.Get();
    // A popup under an inactive parent counts as closed, even if its own flag is on.
    return popup && popup->activeInHierarchy();
}

// Neither the payment nor the maximum level is checked here; the caller must have done both. The
// level goes up before Notify, so anything the hub reads from UpgradeManager is already the new
// level.
void UpgradePanelManager::HandleUpgrade(shoreline::Upgradable upgradable) {
    if (!FetchServices()) return;
    m_UpgradeManager->IncrementUpgradableLevel(upgradable);
    Notify(upgradable);
    Invoke(
        kRecheckInvoke, [this] { CheckInteractableStatusOnOpen(); }, kRecheckDelay);
}

void UpgradePanelManager::Notify(shoreline::Upgradable upgradable) {
    GetUpgrades* hub = GetUpgrades::Instance();
    if (!hub) return;
    // There is no default branch: a new Upgradable value needs its own case here, or its purchase
    // raises the level without telling the hub.
    switch (upgradable) {
    case Upgradable::PLAYER_SPEED:
        hub->UpdatePlayerSpeedLevel();
        break;
    case Upgradable::STACK_CAPACITY:
        hub->UpdateStackCapacityLevel();
        break;
    case Upgradable::HELPER:
        hub->UpdateHelperLevel();
        break;
    case Upgradable::HELPER_TWO:
        hub->UpdateHelperTWOLevel();
        break;
    case Upgradable::HELPER_THREE:
        hub->UpdateHelperTHREELevel();
        break;
    }
}

void UpgradePanelManager::CheckInteractableStatusOnOpen() {
    if (!FetchServices()) return;
    const int coins = m_CurrencyManager->GetCurrencyCount(Currencies::COINS);
    // Before the rows are built m_ItemsInPanel is empty, so the second bound makes this a no-op.
    for (size_t i = 0; i < m_UpgradablesToDisplay.size() && i < m_ItemsInPanel.size(); ++i) {
        UpgradeItemUI* row = m_ItemsInPanel[i].Get();
        if (!row) continue;
        const Upgradable upgradable = m_UpgradablesToDisplay[i].Upgradable;
        const int price = CostFunctions::ToWholeCoins(m_UpgradeManager->GetCostOfUpgradeFor(upgradable));
        // Coins alone decide here, and CheckForMaxUpgrade must follow to switch off finished rows:
        // with 200 coins and a price of 150 the button goes on, then off again if the level is at
        // its maximum. Ordinary price and level texts are left as they are.
        row->SetButtonStatus(m_UpgradeManager->HasConfigFor(upgradable) && coins >= price);
        CheckForMaxUpgrade(i);
    }
}

void UpgradePanelManager::CheckForMaxUpgrade(size_t index) {
    if (!FetchServices() || index >= m_UpgradablesToDisplay.size() || index >= m_ItemsInPanel.size()) return;
    UpgradeItemUI* row = m_ItemsInPanel[index].Get();
    if (!row) return;
    const Upgradable upgradable = m_UpgradablesToDisplay[index].Upgradable;
    const UpgradeData::Config& config = m_UpgradeManager->ConfigForUpgradable(upgradable);
    const int level = m_UpgradeManager->GetCurrentLevelForUpgradable(upgradable);
    std::ostringstream line;
    line << EnumName(config.Upgradable) << " StartingCost " << config.StartingCost << " GrowthFunction "
         << EnumName(config.GrowthFunction) << " GrowthRate " << config.GrowthRate << " LinearRate "
         << config.LinearRate << " MaxUpgradeLevel " << config.MaxUpgradeLevel << ", level " << level;
    Debug::Log(line.str());
    // Level 1 means nothing bought, so a maximum of 5 allows four purchases: level 4 still sells,
    // level 5 shows "MAX". A stored level above the maximum is caught as well.
    if (level >= config.MaxUpgradeLevel || !m_UpgradeManager->HasConfigFor(upgradable)) {
        row->SetButtonStatus(false);
        row->SetPriceText("MAX");
    }
}

} // namespace shoreline
