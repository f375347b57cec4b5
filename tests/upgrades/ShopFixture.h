// Test support for the upgrade shop: the game core with the shipped catalogue (or a test one), the shop
// prefab wired to the catalogue, and taps on its rows through the pointer as a player makes them.
#pragma once

#include "core/CoreFixture.h"
#include "platform/data/SceneLoader.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIEventSystem.h"
#include "upgrades/UpgradeItemUI.h"
#include "upgrades/UpgradePanelManager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace shoreline::test {

class ShopTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        Input::State().Reset();
        loader = std::make_unique<SceneLoader>(Paths::AssetsDir());
    }
    void TearDown() override {
        Input::State().Reset();
        CoreTest::TearDown();
    }

    std::string WriteAsset(const std::string& name, const std::string& json) {
        std::filesystem::path file = Dir() / name;
        std::ofstream(file) << json;
        return file.string();
    }

    // The core and the shop prefab; the rows are built by the first frame.
    void BuildShop(int coins = 0, const std::string& catalogue = "") {
        game = BuildGameScene(true, catalogue);
        std::string error;
        GameObject* root = loader->InstantiatePrefab(*engine, "upgrade_shop", nullptr, error);
        ASSERT_NE(root, nullptr) << error;
        panel = root->GetComponent<UpgradePanelManager>();
        ASSERT_NE(panel, nullptr);
        game.upgrades->m_BeachShopPanel = panel;
        if (coins) game.currency->SetCurrencyCount(Currencies::COINS, coins);
        Frame();
        ASSERT_EQ(panel->ItemsInPanel().size(), panel->m_UpgradablesToDisplay.size());
    }
    void Open() {
        game.upgrades->ShowPopup(UpgradeManager::PanelType::UpgradeShop);
        Frame();
    }

    UpgradeItemUI& Row(Upgradable u) {
        for (size_t i = 0; i < panel->m_UpgradablesToDisplay.size(); ++i)
            if (panel->m_UpgradablesToDisplay[i].Upgradable == u) return *panel->ItemsInPanel()[i].Get();
        ADD_FAILURE() << "no row for " << EnumName(u);
        return *panel->ItemsInPanel().front().Get();
    }
    std::string Price(Upgradable u) { return Row(u).CoinTextPlaceholder->text; }
    std::string LevelText(Upgradable u) { return Row(u).ItemLevelPlaceholder->text; }
    bool On(Upgradable u) { return Row(u).CoinButton->IsInteractable(); }
    int Level(Upgradable u) { return game.upgrades->GetCurrentLevelForUpgradable(u); }
    int Coins() { return game.currency->GetCurrencyCount(Currencies::COINS); }

    // A tap on the row's coin button: press and release over it, a frame each.
    void Tap(Upgradable u) {
        const glm::vec2 at = Row(u).CoinButton->ScreenRect().center();
        Input::State().SetPointer(at, true);
        Frame();
        Input::State().SetPointer(at, false);
        Frame();
    }
    void Press(KeyCode key) {
        Input::State().SetKey(key, true);
        Frame();
        Input::State().SetKey(key, false);
        Frame();
    }

    std::vector<std::string> SentIds() const {
        std::vector<std::string> ids;
        for (auto& e : analytics->events)
            ids.push_back(e.id);
        return ids;
    }

    std::unique_ptr<SceneLoader> loader;
    GameScene game;
    UpgradePanelManager* panel = nullptr;
};

} // namespace shoreline::test
