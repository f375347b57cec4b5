// The save store: fresh install, payload defaults, commit points, restart, developer commands, key index.
#include "core/CoreFixture.h"
#include "core/SaveKeys.h"

#include <gmock/gmock.h>

#include <fstream>

namespace shoreline {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Shaped like the tutorial's record: two fields with non-zero defaults.
struct TutorialPayload {
    int InteractionNumber = 0;
    // With a default of true, a payload that falls back to its defaults can be told from one that
    // was merely zeroed.
    bool InteractionStatus = true;
    // Ties each field name to its member. These names are what the stored record uses, as the
    // lookup of InteractionNumber below shows, so renaming one loses the value saved under the old
    // name.
    static void Describe(Fields<TutorialPayload>& f) {
        f("InteractionNumber", &TutorialPayload::InteractionNumber)("InteractionStatus",
                                                                    &TutorialPayload::InteractionStatus);
    }
};

class SaveStoreTest : public test::CoreTest {
protected:
    // Loads the file afresh on each call, so changes still held in the game's memory do not
    // appear. The keys keep the file's order, and a missing or unreadable file gives an empty
    // list.
    std::vector<std::string> KeysOnDisk() const {
        std::vector<std::string> keys;
        for (auto& [key, value] : SaveFileOnDisk())
            keys.push_back(key);
        return keys;
    }
    // Returns a copy, because the entries it searches are a temporary that is gone once the loop
    // ends.
    std::optional<SaveValue> OnDisk(const std::string& key) const {
        for (auto& [k, v] : SaveFileOnDisk())
            if (k == key) return v;
        return std::nullopt;
    }
};

TEST_F(SaveStoreTest, FreshInstallWritesOnlyTheBootstrapKeyAndEverythingStartsAtDefaults) {
    test::GameScene game = BuildGameScene();
    EXPECT_THAT(KeysOnDisk(), ElementsAre("DUMMY_KEY_FOR_BOOTSTRAPPING_DB"));
    EXPECT_EQ(OnDisk("DUMMY_KEY_FOR_BOOTSTRAPPING_DB"), SaveValue(true));
    EXPECT_THAT(LogLines(), ::testing::Contains("Stored Data"));
    for (int i = 0; i < EnumCount<Upgradable>(); ++i)
        EXPECT_EQ(game.upgrades->GetCurrentLevelForUpgradable(static_cast<Upgradable>(i)), 1)
            << EnumName(static_cast<Upgradable>(i));
    TutorialPayload tutorial = game.db->GetPayload("ONBOARDING_STATE_KEY", TutorialPayload{});
    EXPECT_EQ(tutorial.InteractionNumber, 0);
    EXPECT_TRUE(tutorial.InteractionStatus);
    // Restoring the levels wrote nothing.
    Frames(3);
    // Losing focus commits the save file, so a level set during restoring would reach the disk now
    // and show up as an extra key.
    engine->SendApplicationFocus(false);
    EXPECT_THAT(KeysOnDisk(), ElementsAre("DUMMY_KEY_FOR_BOOTSTRAPPING_DB"));
}

TEST_F(SaveStoreTest, PayloadsStayInMemoryUntilACommitPoint) {
    test::GameScene game = BuildGameScene();
    game.db->SetPayload("ONBOARDING_STATE_KEY", TutorialPayload{3, false});
    EXPECT_FALSE(OnDisk("ONBOARDING_STATE_KEY")) << "SetPayload alone does not touch the file";
    TutorialPayload read = game.db->GetPayload("ONBOARDING_STATE_KEY", TutorialPayload{});
    EXPECT_EQ(read.InteractionNumber, 3);
    EXPECT_FALSE(read.InteractionStatus);

    struct Case {
        const char* name;
        std::function<void()> commitPoint;
        // Whether this event is expected to bring the pending payload to disk.
        bool writes;
    };
    const Case cases[] = {
        {"focus gained", [&] { engine->SendApplicationFocus(true); }, false},
        {"focus lost", [&] { engine->SendApplicationFocus(false); }, true},
        {"quit", [&] { engine->SendApplicationQuit(); }, true},
        {"CommitDB", [&] { EXPECT_TRUE(game.db->CommitDB()); }, true},
    };
    // Raised before each use, so the rows store 11, 12, 13 and 14. Each number is new, and a value
    // left by an earlier row cannot pass for a fresh write.
    int step = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game.db->SetPayload("ONBOARDING_STATE_KEY", TutorialPayload{++step, true});
        c.commitPoint();
        auto stored = OnDisk("ONBOARDING_STATE_KEY");
        // Points into `stored`, which therefore has to stay alive until the checks below are done.
        const SaveValue* number = stored ? stored->FindField("InteractionNumber") : nullptr;
        if (c.writes) {
            ASSERT_NE(number, nullptr);
            EXPECT_EQ(number->AsInt(), step);
            EXPECT_EQ(SaveFileOnDisk(), game.db->Cache()->All()) << "the file equals the in-memory copy";
        } else {
            // The key may be absent or hold an older number; it just must not hold this row's.
            EXPECT_TRUE(!number || number->AsInt() != step);
        }
    }
}

TEST_F(SaveStoreTest, ChangesReachTheFileShortlyWithoutACommitPoint) {
    test::GameScene game = BuildGameScene();
    game.db->SetPayload("ONBOARDING_STATE_KEY", TutorialPayload{4, true});
    // 30 frames of 1/60 s make half a second, still short of the write delay.
    Frames(30);
    EXPECT_FALSE(OnDisk("ONBOARDING_STATE_KEY")) << "writes are batched, not one per change";
    // The cast drops any fraction of a frame, and the two extra frames make up for that and for
    // rounding in the summed frame times.
    Frames(static_cast<int>(SaveFile::kWriteDelay * 60) + 2);
    EXPECT_TRUE(OnDisk("ONBOARDING_STATE_KEY")) << "a crash now would keep the change";
}

TEST_F(SaveStoreTest, LevelsWrittenInOneRunAreReadBackAfterARestart) {
    {
        test::GameScene game = BuildGameScene();
        game.upgrades->IncrementUpgradableLevel(Upgradable::STACK_CAPACITY);
        game.upgrades->IncrementUpgradableLevel(Upgradable::STACK_CAPACITY);
        game.upgrades->IncrementUpgradableLevel(Upgradable::HELPER);
        // Quitting is a commit point, so the levels are in the file before Restart destroys the
        // engine. Levels start at 1, so two increments read back as 3 and one as 2.
        engine->SendApplicationQuit();
    }
    Restart();
    test::GameScene game = BuildGameScene();
    EXPECT_EQ(game.upgrades->GetCurrentLevelForUpgradable(Upgradable::STACK_CAPACITY), 3);
    EXPECT_EQ(game.upgrades->GetCurrentLevelForUpgradable(Upgradable::HELPER), 2);
    EXPECT_EQ(game.upgrades->GetCurrentLevelForUpgradable(Upgradable::PLAYER_SPEED), 1);
    auto record = OnDisk("STACK_CAPACITY");
    ASSERT_TRUE(record && record->IsRecord());
    ASSERT_NE(record->FindField("CurrentLevel"), nullptr) << "records keep their field names";
    EXPECT_EQ(record->FindField("CurrentLevel")->AsInt(), 3);
}

TEST_F(SaveStoreTest, WrongTypedOrDamagedDataReadsAsDefaults) {
    {
        // The file is written before any scene exists, so the game meets it on its first load.
        SaveFile file(Dir() / DBManager::DB_FILE_NAME);
        file.Set("PLAYER_SPEED", SaveValue(7)); // a plain int where a record belongs
        // This record has the right shape but an impossible level, so it gets past the type check
        // that catches the plain int and has to be caught by its value.
        file.Set("HELPER", SaveValue(SaveValue::Record{{"CurrentLevel", SaveValue(-4)}}));
        ASSERT_TRUE(file.Write());
    }
    test::GameScene game = BuildGameScene();
    EXPECT_EQ(game.upgrades->GetCurrentLevelForUpgradable(Upgradable::PLAYER_SPEED), 1);
    EXPECT_EQ(game.upgrades->GetCurrentLevelForUpgradable(Upgradable::HELPER), 1) << "levels start at 1";

    Restart();
    // Done after Restart, so the old engine can no longer write over the damaged text. The
    // temporary stream closes at the end of the statement, which puts the text on disk before the
    // scene loads it.
    std::ofstream(Dir() / DBManager::DB_FILE_NAME, std::ios::trunc) << "{ not json";
    // The old pointers died with the previous engine, so the whole struct is replaced.
    game = BuildGameScene();
    EXPECT_EQ(game.upgrades->GetCurrentLevelForUpgradable(Upgradable::HELPER), 1);
    bool keptAside = false;
    for (auto& entry : std::filesystem::directory_iterator(Dir()))
        keptAside |= entry.path().filename().string().rfind("gameData.es3.corrupt-", 0) == 0;
    EXPECT_TRUE(keptAside) << "unreadable player data is moved aside, never overwritten";
}

TEST_F(SaveStoreTest, DumpDBListsTheFileInItsOrder) {
    test::GameScene game = BuildGameScene();
    game.upgrades->IncrementUpgradableLevel(Upgradable::PLAYER_SPEED);
    game.upgrades->IncrementUpgradableLevel(Upgradable::PLAYER_SPEED);
    game.db->CommitDB();
    // Drops the lines logged during startup and commit, so the exact match below sees the dump
    // alone.
    ClearLog();
    game.db->DumpDB();
    EXPECT_THAT(LogLines(), ElementsAre("Key:DUMMY_KEY_FOR_BOOTSTRAPPING_DB, Value:true",
                                        "Key:PLAYER_SPEED, Value:{CurrentLevel: 3}"));

    // Takes the bootstrap key away as well, which is why the next dump reports an empty DB.
    game.db->DeleteDB();
    ClearLog();
    game.db->DumpDB();
    EXPECT_THAT(LogLines(), ElementsAre("DB is empty"));
}

TEST_F(SaveStoreTest, DeleteDBEmptiesMemoryAndFileForGood) {
    test::GameScene game = BuildGameScene();
    game.upgrades->IncrementUpgradableLevel(Upgradable::HELPER);
    // Puts the HELPER record on disk first, so that DeleteDB has player data to remove from the
    // file and not just from memory.
    game.db->CommitDB();
    settings->SetInt("KEY_COIN_POUCH_STATUS", 1);
    game.db->DeleteDB();
    EXPECT_THAT(KeysOnDisk(), IsEmpty());
    EXPECT_THAT(game.db->Cache()->Keys(), IsEmpty());
    engine->SendApplicationQuit(); // the quit commit must not bring the keys back
    EXPECT_THAT(KeysOnDisk(), IsEmpty());
    EXPECT_EQ(settings->GetInt("KEY_COIN_POUCH_STATUS"), 1) << "the settings store is a separate store";

    game.db->ClearSettingsStore();
    EXPECT_FALSE(settings->HasKey("KEY_COIN_POUCH_STATUS"));
    EXPECT_THAT(SettingsOnDisk(), IsEmpty());
}

TEST_F(SaveStoreTest, KeyIndexMatchesTheNamesTheGameBuildsKeysFrom) {
    // Upgrade levels are saved under the enumerator's own name, so renaming an enumerator would
    // cut players off from their stored level. The loop checks just the pairs listed here; a new
    // upgrade needs its own row.
    const std::pair<Upgradable, std::string_view> upgradeKeys[] = {
        {Upgradable::PLAYER_SPEED, SaveKeys::PLAYER_SPEED},
        {Upgradable::STACK_CAPACITY, SaveKeys::STACK_CAPACITY},
        {Upgradable::HELPER, SaveKeys::HELPER},
        {Upgradable::HELPER_TWO, SaveKeys::HELPER_TWO},
        {Upgradable::HELPER_THREE, SaveKeys::HELPER_THREE},
    };
    for (auto& [value, key] : upgradeKeys)
        EXPECT_EQ(EnumName(value), key);
    EXPECT_EQ(SaveKeys::CurrencyCountKey(EnumName(Currencies::SURFBOARD)),
              "KEY_PREFIX_CURRENCY_MANAGER_CURRENCY_COUNT_SURFBOARD");
    // The two keys of a map block differ only by the suffix: QuickTurnMap records the purchase,
    // and the bare name QuickTurn holds the price still to be paid.
    EXPECT_EQ(SaveKeys::MapBlockBoughtKey("QuickTurn"), "QuickTurnMap");
    EXPECT_EQ(SaveKeys::MapBlockRemainingPriceKey("QuickTurn"), "QuickTurn");
}

} // namespace
} // namespace shoreline
