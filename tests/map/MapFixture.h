// Test support for the map: the game core's hub built in code, then a small scene of four blocks (see
// fixtures/map_blocks.json) with the real player prefab, the map manager, the navigation surface and shots.
#pragma once

#include "core/CoreFixture.h"
#include "map/BaseMapBlock.h"
#include "map/MapManager.h"
#include "map/UnlockMapBlockSystem.h"
#include "map/UnlockTrigger.h"
#include "platform/data/SceneLoader.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshSurface.h"
#include "platform/nav/NavigationWorld.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Text.h"
#include "presentation/CameraManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace shoreline::test {

class MapTest : public CoreTest {
protected:
    static constexpr float kDt = 1.f / 60.f;

    void SetUp() override {
        CoreTest::SetUp();
        Time::timeScale = 1.f;
    }
    void TearDown() override {
        Time::timeScale = 1.f;
        CoreTest::TearDown();
    }

    // Builds the hub, loads the fixture and runs the first frame (every Start, the restore).
    void Load(bool firstFrame = true, const std::string& fixture = "map_blocks.json") {
        scene = BuildGameScene();
        SceneLoader loader(std::filesystem::path(SHORELINE_SOURCE_DIR) / "assets");
        std::string error;
        const auto path = std::filesystem::path(SHORELINE_TEST_DIR) / "map" / "fixtures" / fixture;
        ASSERT_TRUE(loader.LoadScene(*engine, path.string(), error)) << error;
        if (firstFrame) Frame();
    }
    void RestartAndLoad() {
        Restart();
        Load();
    }

    GameObject& Object(const std::string& path) {
        GameObject* go = engine->FindByPath(path);
        EXPECT_NE(go, nullptr) << path;
        return *go;
    }
    BaseMapBlock& Block(const std::string& name) { return *Object(name).GetComponent<BaseMapBlock>(); }
    UnlockMapBlockSystem& Payment(const std::string& name) {
        return *Object(name).GetComponent<UnlockMapBlockSystem>();
    }
    MapManager& Map() { return *Object("MapManager").GetComponent<MapManager>(); }
    NavigationWorld& Nav() { return engine->GetModule<NavigationWorld>(); }
    std::string PriceLabel(const std::string& name) {
        return Object(name + "/Trigger/Price").GetComponent<Text>()->text;
    }
    bool Active(const std::string& path) { return Object(path).activeInHierarchy(); }

    void SetCoins(int n) { scene.currency->SetCurrencyCount(Currencies::COINS, n); }
    int Coins() { return scene.currency->GetCurrencyCount(Currencies::COINS); }

    // Puts the player (its body and its agent) at a point on the ground.
    void PlacePlayer(glm::vec3 at) {
        GameObject& player = Object("Player");
        if (auto* agent = player.GetComponent<NavMeshAgent>()) agent->Warp(at);
        player.transform().SetPosition(at);
    }
    void StepOn(const std::string& block) { PlacePlayer(Object(block + "/Trigger").transform().position()); }
    void StepOff() { PlacePlayer({0.f, 0.f, -5.f}); }

    bool PathExists(glm::vec3 from, glm::vec3 to) {
        std::vector<glm::vec3> corners;
        return Nav().CalculatePath(from, to, corners);
    }
    int ZoneEvents(const std::string& id) {
        int n = 0;
        for (const auto& e : analytics->events)
            if (e.id == "Zone_ " + id) ++n;
        return n;
    }

    GameScene scene;
};

} // namespace shoreline::test
