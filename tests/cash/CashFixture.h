// Test support for the cash code: the core fixture's hub and stores, plus small scenes built in code
// (a counter with its places and floor, a coin template, a player body) and a record of collected coins.
#pragma once

#include "cash/CashCounter.h"
#include "cash/CoinPickup.h"
#include "core/CoreFixture.h"
#include "platform/input/Haptics.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "presentation/HapticManager.h"

#include <cmath>
#include <string>
#include <vector>

namespace shoreline::test {

struct CounterScene {
    CashCounter* counter = nullptr;
    std::vector<Transform*> places;
    CoinPickup* coinTemplate = nullptr;
};

class CashTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        Input::State().Reset();
        Input::State().SetGamepadConnected(true, true); // so success haptics are recorded
        Haptics::ClearPlayed();
        CoinPickup::OnCoinPickedUpEvent.Add(this, [this](CoinPickup& coin) {
            picks.push_back({Time::time(), coin.CoinValue, coin.gameObject().name});
        });
        game = BuildGameScene();
    }
    void TearDown() override {
        CoinPickup::OnCoinPickedUpEvent.Remove(this);
        Input::State().Reset();
        CoreTest::TearDown();
    }

    int Coins() const { return game.currency->GetCurrencyCount(Currencies::COINS); }
    int StoredCoins() {
        settings->Save();
        return IntIn(SettingsOnDisk(), SaveKeys::CurrencyCountKey("COINS")).value_or(0);
    }

    // A coin like the shipped one: a flat gold cylinder with a body and a solid collider, on layer 11.
    CoinPickup& MakeCoinTemplate(const std::string& name = "Coin", int value = 1) {
        GameObject& coin = engine->CreateGameObject(name);
        coin.layer = 11;
        coin.SetActive(false);
        auto& rb = coin.AddComponent<Rigidbody>();
        auto& col = coin.AddComponent<BoxCollider>();
        col.size = {0.5f, 0.1f, 0.5f};
        auto& pickup = coin.AddComponent<CoinPickup>();
        pickup.m_CoinRB = rb;
        pickup.CoinValue = value;
        return pickup;
    }

    // A counter at `at` with `places` coin places 0.6 apart along X on a solid top at y = 1, and a trigger
    // volume around it for the player.
    CounterScene BuildCounter(int places, glm::vec3 at = {0.f, 0.f, 0.f}) {
        CounterScene s;
        engine->BeginBatch();
        if (!HapticManager::Instance()) engine->CreateGameObject("Haptics").AddComponent<HapticManager>();
        s.coinTemplate = &MakeCoinTemplate();
        GameObject& root = engine->CreateGameObject("CashCounter");
        root.transform().localPosition = at;
        auto& trigger = root.AddComponent<BoxCollider>();
        trigger.isTrigger = true;
        trigger.size = {6.f, 3.f, 4.f};
        GameObject& top = engine->CreateGameObject("Top", &root.transform());
        top.transform().localPosition = {0.f, 0.5f, 0.f};
        top.AddComponent<BoxCollider>().size = {20.f, 1.f, 1.f};
        s.counter = &root.AddComponent<CashCounter>();
        for (int i = 0; i < places; ++i) {
            GameObject& p = engine->CreateGameObject("Place" + std::to_string(i), &root.transform());
            p.transform().localPosition = {-1.5f + 0.6f * i, 1.1f, 0.f};
            s.places.push_back(&p.transform());
            s.counter->m_Arrangements.emplace_back(p.transform());
        }
        GameObject& stand = engine->CreateGameObject("CustomerPosition", &root.transform());
        stand.transform().localPosition = {0.f, 0.f, -3.f};
        s.counter->m_CustomerPosition = stand.transform();
        GameObject& pool = engine->CreateGameObject("CoinPool");
        s.counter->m_PoolParent = pool.transform();
        s.counter->m_CoinPrefab = *s.coinTemplate;
        engine->EndBatch();
        return s;
    }

    // The player's body: tagged "Player", kinematic, moved by setting its position.
    GameObject& BuildPlayer(glm::vec3 at) {
        GameObject& player = engine->CreateGameObject("Player");
        player.tag = "Player";
        player.transform().localPosition = at;
        player.AddComponent<Rigidbody>().isKinematic = true;
        player.AddComponent<SphereCollider>().radius = 0.5f;
        return player;
    }

    // Steps of `dt` until `seconds` of game time have passed.
    void RunFor(float seconds, float dt = 1.f / 60.f) {
        const int n = static_cast<int>(std::ceil(seconds / dt - 1e-3f));
        Frames(n, dt);
    }

    int CountLines(const std::string& line) const {
        auto lines = LogLines();
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }

    static int ActiveCoins(const CashCounter& c) {
        int n = 0;
        for (auto& coin : c.CoinPoolList())
            n += coin && coin->gameObject().activeInHierarchy();
        return n;
    }
    static int ValueOnCounter(const CashCounter& c) {
        int sum = 0;
        for (auto& coin : c.CoinsOnCounter())
            sum += coin ? coin->CoinValue : 0;
        return sum;
    }

    struct Pick {
        float time;
        int value;
        std::string name;
    };
    std::vector<Pick> picks;
    GameScene game;
};

} // namespace shoreline::test
