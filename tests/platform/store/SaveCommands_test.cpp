// Tests of `save show` and `save reset`: what players see, that looking changes nothing,
// and that erasing happens only on a yes.
#include "platform/store/SaveCommands.h"

#include "platform/store/SaveFile.h"
#include "platform/store/SettingsStore.h"

#include "StoreTestSupport.h"

#include <gmock/gmock.h>

namespace shoreline {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Runs the show and reset commands against real store files in the fixture's directory and checks
// the text they print, their exit code and what is left on disk. MakeStores fills and closes both
// stores, Show captures the output of one run, and Rows picks single rows out of it so that most
// checks do not depend on column widths. Tests that must prove nothing was touched compare
// directory snapshots or file names around the command.
class SaveCommandsTest : public test::StoreTest {
protected:
    // Safe to call again over files that an earlier call left behind: the same keys get the same
    // values, so the save file still holds two keys afterwards.
    void MakeStores() {
        SaveFile save(Dir() / kSaveFileName);
        save.Set("DUMMY_KEY_FOR_BOOTSTRAPPING_DB", true);
        save.Set("ONBOARDING_STATE_KEY",
                 SaveValue::Record{{"InteractionNumber", 4}, {"InteractionStatus", false}});
        ASSERT_TRUE(save.Write());
        // There is no Save() here: the store commits its pending values when it is destroyed at
        // the end of this method. A caller therefore finds both stores closed and complete on
        // disk.
        SettingsStore settings(Dir() / kSettingsFileName);
        settings.SetInt("KEY_PREFIX_CURRENCY_MANAGER_CURRENCY_COUNT_COINS", 1250);
        settings.SetFloat("KEY_PROGRESSION_SPRINTSPEED", 12.5f);
    }

    // The exit code is expected to be 0 in every use, including for absent and unreadable stores,
    // which the command reports as text rather than as a failure.
    std::string Show(const std::vector<KnownSaveKey>& gameKeys = {}) {
        std::ostringstream out;
        EXPECT_EQ(ShowSaveData(Dir(), out, gameKeys), 0);
        return out.str();
    }
};

// Every row naming `key` in one store's section, its runs of spaces squeezed to one.
std::vector<std::string> Rows(const std::string& out, bool settings, const std::string& key) {
    // Relies on the save file's section being printed first: everything before this heading
    // belongs to it, the rest to the settings. If the heading were missing, the settings case
    // would throw, because substr would start at npos.
    const size_t split = out.find("Settings store ");
    std::istringstream section(settings ? out.substr(split) : out.substr(0, split));
    std::vector<std::string> rows;
    for (std::string line; std::getline(section, line);) {
        std::istringstream words(line);
        std::string word, row;
        words >> word;
        // Compares the whole first word, so indentation is ignored and a key that is only a prefix
        // of another does not match it.
        if (word != key) continue;
        row = word;
        // For example "  PLAYER_SPEED      absent  the game uses 1" becomes "PLAYER_SPEED absent
        // the game uses 1".
        while (words >> word)
            row += " " + word;
        rows.push_back(row);
    }
    return rows;
}

TEST_F(SaveCommandsTest, ShowListsEveryKeyWithTypeAndValueAndChangesNothing) {
    MakeStores();
    const auto before = test::Snapshot(Dir());
    const std::string out = Show();
    EXPECT_EQ(test::Snapshot(Dir()), before);

    // Pins the exact layout. The key column is as wide as the section's longest key plus two
    // spaces: this key has 30 characters, so the type starts at 32, and the 20 characters of
    // ONBOARDING_STATE_KEY are followed by 12 spaces.
    EXPECT_THAT(out, HasSubstr("DUMMY_KEY_FOR_BOOTSTRAPPING_DB  bool    true\n"));
    EXPECT_THAT(out, HasSubstr("ONBOARDING_STATE_KEY            record"));
    EXPECT_THAT(out, HasSubstr("InteractionNumber  int     4\n"));
    EXPECT_THAT(out, HasSubstr("InteractionStatus  bool    false\n"));
    EXPECT_THAT(out, HasSubstr("KEY_PREFIX_CURRENCY_MANAGER_CURRENCY_COUNT_COINS  int     1250\n"));
    EXPECT_THAT(out, HasSubstr("KEY_PROGRESSION_SPRINTSPEED                       float   12.5\n"));
    EXPECT_LT(out.find("gameData.es3"), out.find("settings.sqlite"));
}

// The store stays open during the show, so the command reads files that are in use.
TEST_F(SaveCommandsTest, ShowWhileTheGameRunsSeesCommittedSettingsOnly) {
    SettingsStore settings(Dir() / kSettingsFileName);
    settings.SetInt("committed", 1);
    settings.Save();
    // Pending only: neither EndFrame nor Save follows before the show, so the value is not in the
    // files yet.
    settings.SetInt("in-this-frame", 2);
    // The -shm is SQLite's shared-memory index, where every reader marks its place: not data.
    auto withoutShm = [this] {
        auto files = test::Snapshot(Dir());
        files.erase("settings.sqlite-shm");
        return files;
    };
    const auto before = withoutShm();
    const std::string out = Show();
    EXPECT_EQ(withoutShm(), before);
    EXPECT_THAT(out, HasSubstr("committed"));
    EXPECT_THAT(out, Not(HasSubstr("in-this-frame")));
}

TEST_F(SaveCommandsTest, ShowNotesAbsentEmptyAndUnreadableStoresWithoutTouchingThem) {
    EXPECT_EQ(Show(), "Save file " + (Dir() / kSaveFileName).string() + ":\n  (absent)\nSettings store " +
                          (Dir() / kSettingsFileName).string() + ":\n  (absent)\n");
    // Opening either store in a way that creates it would leave a file here.
    EXPECT_TRUE(test::FileNames(Dir()).empty());

    // An empty store is a valid file without entries and must be told apart from an absent one.
    ASSERT_TRUE(SaveFile(Dir() / kSaveFileName).Write());
    SettingsStore(Dir() / kSettingsFileName).Save();
    EXPECT_THAT(Show(), ::testing::ContainsRegex(
                            "gameData.es3:\n  \\(empty\\)\n.*settings.sqlite:\n  \\(empty\\)\n"));

    test::WriteBytes(Dir() / kSaveFileName, "{broken");
    test::WriteBytes(Dir() / kSettingsFileName, "not a database, not even close to one");
    // Loading a damaged save the normal way renames it, so an unchanged snapshot shows that the
    // command only looks.
    const auto before = test::Snapshot(Dir());
    const std::string out = Show();
    EXPECT_EQ(test::Snapshot(Dir()), before);
    EXPECT_THAT(out, ::testing::ContainsRegex("gameData.es3:\n  \\(unreadable: not valid JSON"));
    EXPECT_THAT(out, ::testing::ContainsRegex("settings.sqlite:\n  \\(unreadable: "));
}

TEST_F(SaveCommandsTest, ShowListsTheGamesKeysThatAreNotStoredAsAbsentWithTheDefaultInUse) {
    using Store = KnownSaveKey::Store;
    // The third member is display text that is printed as it stands after "the game uses", not a
    // value that gets parsed.
    const std::vector<KnownSaveKey> gameKeys = {
        {Store::SaveFile, "DUMMY_KEY_FOR_BOOTSTRAPPING_DB", "nothing: it is never read"},
        {Store::SaveFile, "PLAYER_SPEED", "CurrentLevel 1"},
        {Store::SaveFile, "ONBOARDING_STATE_KEY", "InteractionNumber 0, InteractionStatus true"},
        {Store::Settings, "KEY_PREFIX_CURRENCY_MANAGER_CURRENCY_COUNT_COINS", "0"},
        {Store::Settings, "KEY_COIN_POUCH_STATUS", "0"},
    };
    using Lines = std::vector<std::string>;

    // Nothing on disk yet: every key of the game is there, in its own store, and nothing is created.
    std::string out = Show(gameKeys);
    EXPECT_TRUE(test::FileNames(Dir()).empty());
    EXPECT_EQ(Rows(out, false, "PLAYER_SPEED"), Lines{"PLAYER_SPEED absent the game uses CurrentLevel 1"});
    EXPECT_EQ(Rows(out, false, "ONBOARDING_STATE_KEY"),
              Lines{"ONBOARDING_STATE_KEY absent the game uses InteractionNumber 0, InteractionStatus true"});
    EXPECT_EQ(Rows(out, true, "KEY_COIN_POUCH_STATUS"),
              Lines{"KEY_COIN_POUCH_STATUS absent the game uses 0"});
    EXPECT_TRUE(Rows(out, true, "PLAYER_SPEED").empty()) << "a key is listed under its own store only";

    // Stored keys show their values and only the rest are absent; keys the game did not name stay listed.
    MakeStores();
    out = Show(gameKeys);
    EXPECT_EQ(Rows(out, false, "DUMMY_KEY_FOR_BOOTSTRAPPING_DB"),
              Lines{"DUMMY_KEY_FOR_BOOTSTRAPPING_DB bool true"});
    // The row ends at the type because a record's fields are printed on lines of their own.
    EXPECT_EQ(Rows(out, false, "ONBOARDING_STATE_KEY"), Lines{"ONBOARDING_STATE_KEY record"});
    EXPECT_EQ(Rows(out, false, "PLAYER_SPEED"), Lines{"PLAYER_SPEED absent the game uses CurrentLevel 1"});
    EXPECT_EQ(Rows(out, true, "KEY_PREFIX_CURRENCY_MANAGER_CURRENCY_COUNT_COINS"),
              Lines{"KEY_PREFIX_CURRENCY_MANAGER_CURRENCY_COUNT_COINS int 1250"});
    EXPECT_EQ(Rows(out, true, "KEY_COIN_POUCH_STATUS"),
              Lines{"KEY_COIN_POUCH_STATUS absent the game uses 0"});
    EXPECT_EQ(Rows(out, true, "KEY_PROGRESSION_SPRINTSPEED"),
              Lines{"KEY_PROGRESSION_SPRINTSPEED float 12.5"});
    // One column for stored and absent rows alike.
    EXPECT_THAT(out, HasSubstr("\n  PLAYER_SPEED                    absent  the game uses CurrentLevel 1\n"));

    // An unreadable store is set aside at the next start; its keys are not guessed at.
    test::WriteBytes(Dir() / kSaveFileName, "{broken");
    out = Show(gameKeys);
    EXPECT_TRUE(Rows(out, false, "PLAYER_SPEED").empty());
    // One unreadable store must not stop the other from being listed in full.
    EXPECT_EQ(Rows(out, true, "KEY_COIN_POUCH_STATUS").size(), 1u);
}

TEST_F(SaveCommandsTest, ResetErasesOnlyOnYes) {
    struct Case {
        std::string answer;
        bool erases;
    };
    // Case and surrounding blanks are ignored, but the word must be exactly y or yes, so "yess" is
    // a no. The empty string stands for end of input, which is also a no, while "Y" counts without
    // a newline.
    const Case cases[] = {{"n\n", false}, {"\n", false}, {"", false},     {"no\n", false},  {"yess\n", false},
                          {"y\n", true},  {"Y", true},   {"yes\n", true}, {" YES \n", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("answer '" + c.answer + "'");
        // Rebuilt for each answer, since a yes in the previous round erased the files.
        MakeStores();
        test::WriteBytes(Dir() / "gameData.es3.corrupt-20261223T104000", "set aside earlier");
        std::istringstream in(c.answer);
        std::ostringstream out;
        EXPECT_EQ(ResetSaveData(Dir(), false, in, out), 0);
        EXPECT_THAT(out.str(),
                    ::testing::StartsWith("Erase all Shoreline progress in " + Dir().string() + "? [y/N] "));
        EXPECT_THAT(out.str(), HasSubstr(c.erases ? "erased" : "Nothing was erased"));
        if (c.erases) {
            // Compares the full directory listing, so SQLite's side files must be gone too, while
            // the copy set aside earlier stays.
            EXPECT_EQ(test::FileNames(Dir()),
                      std::vector<std::string>{"gameData.es3.corrupt-20261223T104000"});
        } else {
            EXPECT_EQ(SettingsStore(Dir() / kSettingsFileName)
                          .GetInt("KEY_PREFIX_CURRENCY_MANAGER_CURRENCY_COUNT_COINS"),
                      1250);
            SaveFile save(Dir() / kSaveFileName);
            ASSERT_TRUE(save.Load());
            EXPECT_EQ(save.Keys().size(), 2u);
        }
    }
}

TEST_F(SaveCommandsTest, ResetWithYesAsksNothingAndEmptiesBothStores) {
    MakeStores();
    // If this answer were read, nothing would be erased and the empty directory check below would
    // fail.
    std::istringstream in("n\n"); // must not be read
    std::ostringstream out;
    EXPECT_EQ(ResetSaveData(Dir(), true, in, out), 0);
    EXPECT_THAT(out.str(), Not(HasSubstr("[y/N]")));
    EXPECT_TRUE(test::FileNames(Dir()).empty());

    std::ostringstream again;
    // Resetting when there is nothing left still succeeds, so the command can be repeated.
    EXPECT_EQ(ResetSaveData(Dir(), true, in, again), 0);
    EXPECT_THAT(again.str(), HasSubstr("no progress to erase"));
}

} // namespace
} // namespace shoreline
