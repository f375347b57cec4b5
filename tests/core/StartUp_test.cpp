// Start-up: boot to game timing, the hub's service order, duplicates of the hub and of scene registries.
#include "cones/WorldPool.h"
#include "core/CoreFixture.h"
#include "core/GameManager.h"
#include "core/INIT.h"

#include <gmock/gmock.h>

namespace shoreline {
namespace {

using ::testing::ElementsAre;

// Notes the game time of its Start: when its scene began to run.
class StartClock : public Component {
    SHORELINE_COMPONENT_TYPE(StartClock)
public:
    // Start runs during the object's first frame, not at its creation, so this is the time of that
    // frame.
    void Start() override { startedAt = Time::time(); }
    // A negative value means that Start has not run yet; the timing test checks for that before it
    // uses the boot time.
    float startedAt = -1.f;
};

// A station that fetches its services at Start, as the game's stations do.
class Station : public Component {
    SHORELINE_COMPONENT_TYPE(Station)
public:
    void Start() override {
        GameSDK* sdk = GameSDK::Instance();
        // Both answers are false until the hub has brought the services up, so `ready` shows that
        // this was finished before the first Start.
        ready = sdk->DBManager()->IsInitialized() && sdk->UpgradeManager()->HasConfigFor(Upgradable::HELPER);
    }
    bool ready = false;
};

class StartUpTest : public test::CoreTest {};

TEST_F(StartUpTest, GameSceneIsEnteredAQuarterSecondAfterBootStartsNeverEarlier) {
    // The last frame time does not divide a quarter of a second evenly: with a delay of 0.25 and
    // frames of 0.1, only a start 0.3 after boot lies between the two bounds checked below, 0.25
    // and 0.35.
    for (float dt : {1.f / 60.f, 1.f / 30.f, 0.1f}) {
        SCOPED_TRACE("frame time " + std::to_string(dt));
        Restart();
        // The client's state is global and would carry over from the pass before; without this the
        // check after EndBatch could succeed on an old initialisation.
        AnalyticsClient::Shutdown();
        Ref<StartClock> gameClock;
        test::GameScene game;
        // The loader runs inside a later Frame call and fills the locals it captured by reference.
        // A failed ASSERT leaves only this lambda, so `gameClock` then stays empty and the loop
        // below ends at its frame limit.
        engine->sceneLoader = [&](Engine& e, int index, Scene&) {
            ASSERT_EQ(index, 1);
            game = BuildGameScene();
            gameClock = &e.CreateGameObject("clock").AddComponent<StartClock>();
        };
        // Creation steps wait for EndBatch, so INIT and the clock are both on the object before
        // either wakes, and the clock's start time can stand for that of INIT.
        engine->BeginBatch();
        GameObject& boot = engine->CreateGameObject("Init");
        boot.AddComponent<INIT>();
        StartClock& bootClock = boot.AddComponent<StartClock>();
        engine->EndBatch();
        EXPECT_TRUE(AnalyticsClient::IsInitialized()) << "analytics come up at the boot scene's creation";

        Frame(dt);
        int frames = 1;
        const float bootStart = bootClock.startedAt; // the boot scene is gone once the game scene loads
        ASSERT_GE(bootStart, 0.f);
        // The limit turns a load that never comes into a failed ASSERT instead of an endless loop;
        // even at 60 frames a second it leaves about 1.67 seconds.
        while (!gameClock && frames < 100) {
            // Checked before each further frame, so a load that is overdue is reported on the
            // frame where it was missed. The small tolerance covers rounding in the summed frame
            // times.
            EXPECT_LT(Time::time() - bootStart, INIT::kLoadDelay + 1e-4f)
                << "still in the boot scene after the delay";
            Frame(dt);
            ++frames;
        }
        ASSERT_TRUE(gameClock) << "the game scene never loaded";
        EXPECT_EQ(SceneManager::GetActiveSceneBuildIndex(), 1);
        // The load happens at the end of a frame, so the new clock exists but its Start has not
        // run; without this frame `startedAt` would still be -1.
        Frame(dt);
        EXPECT_GE(gameClock->startedAt - bootStart, INIT::kLoadDelay - 1e-4f)
            << "boot started at " << bootStart << ", game at " << gameClock->startedAt;
        // One extra frame is allowed because the start can only fall on a frame boundary.
        EXPECT_LE(gameClock->startedAt - bootStart, INIT::kLoadDelay + dt + 1e-4f)
            << "boot started at " << bootStart << ", game at " << gameClock->startedAt;
    }
}

TEST_F(StartUpTest, StoredCoinsAreOnTheCounterBeforeTheFirstGameFrame) {
    // The stored counts must be there before the scene is built, since the ledger reads them as it
    // comes up.
    settings->SetInt("KEY_PREFIX_CURRENCY_MANAGER_CURRENCY_COUNT_COINS", 120);
    settings->SetInt("KEY_PREFIX_CURRENCY_MANAGER_CURRENCY_COUNT_SURFBOARD", 3);
    test::GameScene game;
    bool loaded = false;
    engine->sceneLoader = [&](Engine&, int, Scene&) {
        game = BuildGameScene();
        loaded = true;
    };
    engine->BeginBatch();
    engine->CreateGameObject("Init").AddComponent<INIT>();
    engine->EndBatch();
    while (!loaded)
        Frame();
    // The scene was built at the end of the last frame; no frame of it has run yet.
    EXPECT_EQ(game.panels->shown[Currencies::COINS], "120");
    EXPECT_EQ(game.panels->shown[Currencies::SURFBOARD], "3");
    // The exact list also fixes the order: each currency is enabled before its first update, and a
    // repeated update would fail the test.
    EXPECT_THAT(game.panels->calls,
                ElementsAre("Enable COINS", "Update COINS 120", "Enable SURFBOARD", "Update SURFBOARD 3"));
}

TEST_F(StartUpTest, HubBringsUpSaveStoreThenLedgerThenCatalogueBeforeAnyStart) {
    // Each flag starts as the opposite of what is expected, so both checks fail if the panel hook
    // never runs.
    bool dbReadyForLedger = false, catalogueReadyForLedger = true;
    engine->BeginBatch();
    // The station comes first in the scene: its Start must still see initialised services.
    Station& station = engine->CreateGameObject("Station").AddComponent<Station>();
    test::GameScene game = BuildGameScene();
    // The panels are first called while the ledger comes up, which makes the hook a probe of that
    // moment. It has to be set inside the batch, before the hub initialises anything.
    game.panels->onFirstCall = [&] {
        dbReadyForLedger = game.db->IsInitialized();
        catalogueReadyForLedger = game.upgrades->HasConfigFor(Upgradable::HELPER);
    };
    engine->EndBatch();
    EXPECT_TRUE(dbReadyForLedger);
    EXPECT_FALSE(catalogueReadyForLedger) << "the catalogue comes after the ledger";
    EXPECT_TRUE(game.upgrades->HasConfigFor(Upgradable::HELPER));
    Frame();
    EXPECT_TRUE(station.ready);
}

TEST_F(StartUpTest, HubWithoutInitOnAwakeLeavesServicesAlone) {
    // Without the flag the hub wakes but starts no service; the empty panel list shows that the
    // ledger did not come up either.
    test::GameScene game = BuildGameScene(/*initOnAwake=*/false);
    EXPECT_FALSE(game.db->IsInitialized());
    EXPECT_TRUE(game.panels->calls.empty());
}

TEST_F(StartUpTest, SecondHubIsDestroyedAtCreationAndTheFirstKeepsServing) {
    test::GameScene first = BuildGameScene();
    first.currency->IncrementCurrencyCountBy(Currencies::COINS, 40);
    Frame();

    // Reloading the game scene brings a second hub with fresh services.
    test::GameScene second;
    engine->sceneLoader = [&](Engine&, int, Scene&) { second = BuildGameScene(); };
    // This only asks for the load; the scene is swapped at the end of the next frame, when the
    // loader fills `second`.
    SceneManager::LoadScene(1);
    Frame();
    // A Ref turns false once its object is destroyed, so these can still be tested after the next
    // frame, when a plain pointer would dangle.
    Ref<GameSDK> secondHub = second.sdk;
    Ref<DBManager> secondDb = second.db;
    EXPECT_FALSE(secondDb->IsInitialized()) << "a duplicate hub initialises nothing";
    Frame();
    EXPECT_FALSE(secondHub) << "the duplicate hub's object is gone by the end of its first frame";
    EXPECT_FALSE(secondDb);
    ASSERT_EQ(GameSDK::Instance(), first.sdk) << "the first hub survived the scene load";
    EXPECT_EQ(first.sdk->CurrencyManager()->GetCurrencyCount(Currencies::COINS), 40);
    // The persistent scene is not cleared by a load, which is how the hub and its 40 coins outlast
    // it.
    EXPECT_EQ(first.sdk->gameObject().scene(), &engine->persistentScene());
}

TEST_F(StartUpTest, ServicesOnTheirOwnObjectsLiveAsLongAsTheHub) {
    // The services sit on objects of their own, so keeping only the hub's object through a load
    // would lose them.
    engine->BeginBatch();
    GameSDK& hub = engine->CreateGameObject("GameSDK").AddComponent<GameSDK>();
    // The flag and the three services must be set before EndBatch, because the hub's creation step
    // uses them.
    hub.m_InitOnAwake = true;
    hub.m_DBManager = &engine->CreateGameObject("Save").AddComponent<DBManager>();
    hub.m_CurrencyManager = &engine->CreateGameObject("Ledger").AddComponent<CurrencyManager>();
    hub.m_UpgradeManager = &engine->CreateGameObject("Catalogue").AddComponent<UpgradeManager>();
    engine->EndBatch();
    hub.CurrencyManager()->SetCurrencyCount(Currencies::COINS, 7);
    // The new scene is left empty, so whatever the hub still holds afterwards must have survived
    // the load.
    engine->sceneLoader = [](Engine&, int, Scene&) {};
    SceneManager::LoadScene(1);
    Frames(2);
    ASSERT_NE(hub.DBManager(), nullptr);
    ASSERT_NE(hub.CurrencyManager(), nullptr);
    ASSERT_NE(hub.UpgradeManager(), nullptr);
    EXPECT_TRUE(hub.DBManager()->IsInitialized());
    EXPECT_EQ(hub.CurrencyManager()->GetCurrencyCount(Currencies::COINS), 7);
}

TEST_F(StartUpTest, HubInstanceIsFoundOrCreatedOnDemand) {
    // No hub has been placed here, so this call has to create the object itself.
    GameSDK* made = GameSDK::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->gameObject().name, "GameSDK");
    EXPECT_EQ(made->DBManager(), nullptr) << "an empty hub holds no services";
    EXPECT_EQ(GameSDK::Instance(), made);
    EXPECT_EQ(made->gameObject().scene(), &engine->persistentScene());

    // Drops the hub made above; otherwise Instance would return that one and not the placed hub.
    Restart();
    engine->BeginBatch();
    GameSDK& placed = engine->CreateGameObject("Hub").AddComponent<GameSDK>();
    // Asked for before its creation step ran: the placed one is found, not a new one made.
    EXPECT_EQ(GameSDK::Instance(), &placed);
    // The placed hub's creation step runs only now, when it is already the known instance, so it
    // must recognise itself there.
    engine->EndBatch();
    EXPECT_EQ(GameSDK::Instance(), &placed);
    EXPECT_TRUE(placed.gameObject().activeInHierarchy())
        << "the found hub must not treat itself as a duplicate";
}

// Every scene registry keeps its first instance; a later one stays, unregistered; a scene load clears it.
template <class T> class SceneRegistryTest : public test::CoreTest {};
using Registries = ::testing::Types<GameManager, WorldPool, GetUpgrades, GADesignEvents>;
// The test body below is built and run once for each of the four types.
TYPED_TEST_SUITE(SceneRegistryTest, Registries);

TYPED_TEST(SceneRegistryTest, DuplicateIsIgnoredAndSceneLoadClearsTheSlot) {
    Engine& running = *this->engine;
    // Two separate batches make the order certain: the first has taken the slot before the second
    // wakes.
    running.BeginBatch();
    TypeParam& first = running.CreateGameObject("first").template AddComponent<TypeParam>();
    running.EndBatch();
    running.BeginBatch();
    TypeParam& second = running.CreateGameObject("second").template AddComponent<TypeParam>();
    running.EndBatch();
    Ref<TypeParam> secondRef = &second;
    // A duplicate hub is gone by the end of its first frame, so two frames are enough to show that
    // a duplicate registry is kept.
    this->Frames(2);
    EXPECT_EQ(TypeParam::Instance(), &first);
    EXPECT_TRUE(secondRef) << "a duplicate registry is not destroyed";

    running.sceneLoader = [](Engine&, int, Scene&) {};
    SceneManager::LoadScene(1);
    this->Frame();
    EXPECT_EQ(TypeParam::Instance(), nullptr);
}

// The one class that takes the slot unconditionally: the newest wins.
class Newest : public Component, public SceneSingleton<Newest> {
    SHORELINE_COMPONENT_TYPE(Newest)
public:
    void Awake() override { TakeInstance(*this); }
};

TEST_F(StartUpTest, TakeInstanceLetsTheLastOneWin) {
    // No batch is open, so Awake runs within AddComponent and the slot is already set on the next
    // line.
    Newest& a = engine->CreateGameObject("a").AddComponent<Newest>();
    EXPECT_EQ(Newest::Instance(), &a);
    Newest& b = engine->CreateGameObject("b").AddComponent<Newest>();
    EXPECT_EQ(Newest::Instance(), &b);
    // The destruction takes effect during the next frame. The older component is still alive then,
    // yet its Awake does not run again, so nothing refills the slot.
    Destroy(b.gameObject());
    Frame();
    EXPECT_EQ(Newest::Instance(), nullptr) << "the slot does not fall back to an older one";
}

} // namespace
} // namespace shoreline
