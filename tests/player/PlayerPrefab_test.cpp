// The shipped player prefab: it loads, its parts and references are wired, and it walks the beach
// surface from the keys with its body reporting trigger contacts; both stacks show their full marker.
#include "PlayerFixture.h"

#include "lessons/CustomerStackManager.h"
#include "platform/anim/CharacterRig.h"
#include "platform/data/SceneLoader.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshSurface.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Text.h"
#include "player/Cone.h"
#include "player/IZoneTrigger.h"

#include <filesystem>

namespace shoreline::playertest {
namespace {

// Loads the player prefab from the assets folder and checks that its components refer to each
// other, then plays it in a small world built in code. The first test walks it over a navigation
// surface and through a trigger volume, whose zone counts the begins. The second fills the cone
// stack to its limit and takes one cone off again, watching the full marker. The rig builder is
// not used, so the fixture's joystick pointer stays null: Drag must not be called here, and
// walking is driven by a key.
class EnteredZone : public IZone {
    SHORELINE_COMPONENT_TYPE(EnteredZone)
public:
    void BeginZoneInteraction() override { ++begins; }
    void EndZoneInteraction() override {}
    int begins = 0;
};

TEST_F(PlayerTest, PrefabIsWiredAndWalksTheSurface) {
    engine->BeginBatch();
    GameObject& ground = engine->CreateGameObject("Sand");
    ground.layer = 8;
    // Half of the box's height of 1 puts the walking surface at y 0.
    ground.transform().localPosition = {0.f, -0.5f, 0.f};
    ground.AddComponent<BoxCollider>().size = {40.f, 1.f, 40.f};
    NavMeshSurface& surface = engine->CreateGameObject("Surface").AddComponent<NavMeshSurface>();
    // Only bit 8 is set, the layer given to the ground above, so the zone volume on layer 30 does
    // not become part of the surface.
    surface.walkableLayerMask = 1 << 8;
    GameObject& zoneObject = engine->CreateGameObject("ZoneVolume");
    zoneObject.layer = 30;
    zoneObject.transform().localPosition = {0.f, 0.5f, 6.f};
    BoxCollider& volume = zoneObject.AddComponent<BoxCollider>();
    volume.isTrigger = true;
    volume.size = {4.f, 1.f, 1.f};
    EnteredZone& zone = zoneObject.AddComponent<EnteredZone>();
    zoneObject.AddComponent<IZoneTrigger>().m_Zone = zone;
    engine->CreateGameObject("Joystick").AddComponent<Joystick>();
    engine->EndBatch();
    // The surface has to exist before the prefab is created, because the player brings its own
    // NavMeshAgent.
    surface.BuildNavMesh();

    // The assets folder lies next to the test folder, hence the step up to the parent.
    SceneLoader loader(std::filesystem::path(SHORELINE_TEST_DIR).parent_path() / "assets");
    std::string error;
    GameObject* player = loader.InstantiatePrefab(*engine, "player", nullptr, error);
    ASSERT_NE(player, nullptr) << error;
    EXPECT_EQ(player->tag, "Player");

    auto* controller = player->GetComponent<PlayerController>();
    auto* handler = player->GetComponent<MovementHandler>();
    ASSERT_TRUE(controller && handler);
    EXPECT_EQ(PlayerController::Instance(), controller);
    EXPECT_EQ(controller->MovementHandler(), handler);
    EXPECT_EQ(controller->PlayerAnimator(), player->GetComponent<Animator>());
    ASSERT_NE(controller->PlayerStackManager(), nullptr);
    ASSERT_NE(controller->CustomerStackManager(), nullptr);
    // The customer stack refers back to the cone stack; it must be the very one the controller
    // uses.
    EXPECT_EQ(controller->CustomerStackManager()->m_PlayerStackManager.Get(),
              controller->PlayerStackManager());
    EXPECT_EQ(handler->m_Agent.Get(), player->GetComponent<NavMeshAgent>());
    EXPECT_TRUE(player->GetComponent<Rigidbody>()->isKinematic);
    EXPECT_NE(player->GetComponent<CapsuleCollider>(), nullptr);
    const CharacterRig* rig = player->GetComponent<CharacterRig>();
    ASSERT_NE(rig, nullptr);

    Input::State().SetKey(KeyCode::W, true);
    Frames(90);
    for (int part = 0; part < CharacterRig::PartCount; ++part)
        EXPECT_NE(rig->part(static_cast<CharacterRig::Part>(part)), nullptr) << "part " << part;
    EXPECT_TRUE(controller->PlayerAnimator()->GetBool("Run"));
    // The volume reaches from z 5.5 to 6.5, so a position past 7 means the player has walked right
    // through it. The ground goes on to z 20, so its edge plays no part.
    EXPECT_GT(player->transform().position().z, 7.f);
    EXPECT_EQ(zone.begins, 1) << "the body's contacts reach the routing";
}

TEST_F(PlayerTest, PrefabStacksHaveHiddenMaxMarkersAndAFullConeStackShowsItsOwn) {
    BuildUpgrades();
    SceneLoader loader(std::filesystem::path(SHORELINE_TEST_DIR).parent_path() / "assets");
    std::string error;
    GameObject* player = loader.InstantiatePrefab(*engine, "player", nullptr, error);
    ASSERT_NE(player, nullptr) << error;
    auto* controller = player->GetComponent<PlayerController>();
    PlayerStackManager* cones = controller->PlayerStackManager();
    CustomerStackManager* customers = controller->CustomerStackManager();
    ASSERT_TRUE(cones && customers);

    struct Wiring {
        const char* name;
        GameObject* marker;
        const Transform* stack;
    };
    const Wiring markers[] = {{"cones", cones->m_MaxText.Get(), &cones->transform()},
                              {"customers", customers->m_MaxText.Get(), &customers->transform()}};
    // If both stacks shared one marker, filling either would show it for both.
    EXPECT_NE(markers[0].marker, markers[1].marker);
    for (const Wiring& w : markers) {
        SCOPED_TRACE(w.name);
        ASSERT_NE(w.marker, nullptr);
        EXPECT_EQ(w.marker->transform().parent(), w.stack) << "the marker rides with its stack";
        EXPECT_FALSE(w.marker->activeSelf()) << "hidden until the stack is full";
        const Text* label = w.marker->GetComponent<Text>();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text, "MAX");
        EXPECT_EQ(label->worldTarget.Get(), &w.marker->transform()) << "drawn where the stack puts it";
    }
    Frame();

    // Starting capacity 4 at carry level 1.
    const int capacity = cones->m_MaxStackCounter;
    ASSERT_EQ(capacity, 6);
    GameObject* marker = cones->m_MaxText.Get();
    std::vector<Cone*> carried;
    for (int i = 0; i < capacity; ++i) {
        // Checked before each cone is added, so the last look is at five cones carried; only the
        // sixth may switch the marker on.
        EXPECT_FALSE(marker->activeSelf()) << "at " << i << " cones";
        Cone& cone = engine->CreateGameObject("Cone" + std::to_string(i)).AddComponent<Cone>();
        cones->AddItemInStack(cone);
        carried.push_back(&cone);
    }
    EXPECT_TRUE(cones->HasReachedMaxLimit);
    // Asks for the whole parent chain, since an active marker under an inactive stack would still
    // not be seen.
    EXPECT_TRUE(marker->activeInHierarchy());
    // Six cones fill slots 0 to 5 and the marker sits at 7, leaving slot 6 empty between the top
    // cone and the text.
    EXPECT_EQ(marker->transform().localPosition, cones->SlotPosition(capacity + 1));
    EXPECT_FALSE(customers->m_MaxText.Get()->activeSelf()) << "the customer marker is its own";

    // The cones were made without setting a type, so this also relies on ORANGE being the default.
    // The last one added comes off first, and dropping to five must clear the limit flag and the
    // marker within the same call.
    EXPECT_EQ(cones->GetItemFromStack(ConeType::ORANGE), carried.back());
    EXPECT_FALSE(cones->HasReachedMaxLimit);
    EXPECT_FALSE(marker->activeSelf());
}

} // namespace
} // namespace shoreline::playertest
