// Physics layers by name: the table both ways, scenes naming a layer, a name nobody knows refused with the
// list of the ones that exist, and scene settings masking layer pairs by name.
#include "PhysicsScene.h"

#include "platform/data/SceneLoader.h"
#include "platform/object/PhysicsLayers.h"
#include "platform/physics/PhysicsSettings.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace shoreline::test {
namespace {

// Reads the list that PhysicsLayerNames prints and sends each entry to a number and back, so the
// check follows the table when layers are added.
TEST(PhysicsLayers, EveryNameLeadsToItsNumberAndBack) {
    std::stringstream names(PhysicsLayerNames());
    std::string name;
    int seen = 0, last = -1;
    while (std::getline(names, name, ',')) {
        // Splitting at commas leaves the space of ", " in front of later names, and the lookup
        // matches exactly.
        if (name.front() == ' ') name.erase(0, 1);
        const int layer = PhysicsLayerFromName(name);
        ASSERT_GE(layer, 0) << name;
        EXPECT_LT(layer, 32) << name;
        // Starting from -1 lets layer 0 pass, and the strict comparison also fails a number listed
        // twice.
        EXPECT_GT(layer, last) << "listed in layer order: " << name;
        EXPECT_EQ(PhysicsLayerName(layer), name);
        last = layer;
        ++seen;
    }
    // A list cut short would pass the loop above with little or nothing checked.
    EXPECT_GT(seen, 5);
    EXPECT_EQ(PhysicsLayerFromName("Cone"), PhysicsLayer::Cone);
    // Near misses: no case folding, no trimming, and digits in a string are not read as a layer
    // number.
    for (const char* unknown : {"", "cone", "Cones", "14", "Cone "})
        EXPECT_EQ(PhysicsLayerFromName(unknown), -1) << '"' << unknown << '"';
    // Numbers may have gaps, which is why the loop asks for rising numbers and not consecutive
    // ones.
    EXPECT_TRUE(PhysicsLayerName(3).empty()) << "a number without a name";
}

class LayerScene : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        dir = std::filesystem::temp_directory_path() /
              ("shoreline-layers-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The stream in Load creates the file but not its directory.
        std::filesystem::create_directories(dir / "scenes");
        std::filesystem::create_directories(dir / "prefabs");
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    bool Load(Engine& engine, const std::string& scene, std::string& error) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the loader reads it. A second call overwrites the scene.
        std::ofstream(dir / "scenes" / "s.json") << scene;
        SceneLoader loader(dir.string());
        return loader.LoadScene(engine, "s", error);
    }
    std::filesystem::path dir;
};

TEST_F(LayerScene, ObjectsNameTheirLayerAndOldNumbersStillRead) {
    Engine engine;
    std::string error;
    ASSERT_TRUE(Load(engine,
                     R"({"objects": [{"name": "A", "layer": "Cone"}, {"name": "B", "layer": "UnlockTrigger"},
                                     {"name": "C", "layer": 9}, {"name": "D"}]})",
                     error))
        << error;
    EXPECT_EQ(engine.FindByPath("A")->layer, PhysicsLayer::Cone);
    EXPECT_EQ(engine.FindByPath("B")->layer, PhysicsLayer::UnlockTrigger);
    EXPECT_EQ(engine.FindByPath("C")->layer, PhysicsLayer::ConePlaceholder);
    // D has no "layer" key, which is accepted; an empty name is refused in the next test.
    EXPECT_EQ(engine.FindByPath("D")->layer, PhysicsLayer::Default);
}

TEST_F(LayerScene, AnUnknownLayerNameIsRefusedWithTheKnownOnes) {
    for (const char* bad : {"Cones", "cone", ""}) {
        // A fresh engine per name keeps one failed load from touching the next.
        Engine engine;
        std::string error;
        const std::string scene = std::string(R"({"objects": [{"name": "A", "layer": ")") + bad + R"("}]})";
        EXPECT_FALSE(Load(engine, scene, error)) << bad;
        // For "Cones" the message must hold: s.json: A: "layer" "Cones" is not a layer, then the
        // full list.
        EXPECT_NE(error.find(std::string("s.json: A: \"layer\" \"") + bad +
                             "\" is not a layer; the layers are " + PhysicsLayerNames()),
                  std::string::npos)
            << error;
    }
}

// The scene's settings name the pairs that never meet; an entry that names no layer masks nothing.
TEST_F(PhysicsScene, SceneSettingsMaskLayerPairsByName) {
    GameObject& settings = Object("Settings", {});
    auto& ps = settings.AddComponent<PhysicsSettings>();
    // One valid pair, one with an unknown second name, and one with a single name.
    ps.ignoreLayerPairs = {{"Player", "Cone"}, {"Customer", "Nowhere"}, {"Car"}};
    ps.Apply();
    EXPECT_FALSE(world().GetLayerCollision(PhysicsLayer::Player, PhysicsLayer::Cone));
    // Masking Player with Cone must hold in either argument order.
    EXPECT_FALSE(world().GetLayerCollision(PhysicsLayer::Cone, PhysicsLayer::Player));
    EXPECT_TRUE(world().GetLayerCollision(PhysicsLayer::Customer, PhysicsLayer::Cone));
    // A lone "Car" must not be taken as Car paired with itself.
    EXPECT_TRUE(world().GetLayerCollision(PhysicsLayer::Car, PhysicsLayer::Car));
}

} // namespace
} // namespace shoreline::test
