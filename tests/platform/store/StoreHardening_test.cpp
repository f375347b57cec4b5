// The stores against what a data dir can hold besides their own files: planted links, a first start cut
// short, a damaged WAL, a read-only save, values out of range, a dir that cannot be used, a second game.
#include "platform/store/DataDirLock.h"
#include "platform/store/SaveCommands.h"
#include "platform/store/SaveFile.h"
#include "platform/store/SettingsStore.h"

#include "StoreTestSupport.h"

#include <gmock/gmock.h>

#include <cfloat>
#include <sys/stat.h>

namespace shoreline {
namespace {

using test::ReadBytes;
using test::WriteBytes;
using ::testing::HasSubstr;

class StoreHardeningTest : public test::StoreTest {
protected:
    std::filesystem::path Settings() const { return Dir() / kSettingsFileName; }
    std::filesystem::path Save() const { return Dir() / kSaveFileName; }
    // Lies inside Dir(), so a listing of Dir() includes "outside". It stands for a place the
    // stores were never told to write to.
    std::filesystem::path Outside() const { return Dir() / "outside"; }
    void SetUp() override {
        StoreTest::SetUp();
        std::filesystem::create_directories(Outside());
    }
};

TEST_F(StoreHardeningTest, PlantedLinksAreNeverWrittenThrough) {
    // A link where the save file's temp file goes: the save is written, the link's target is not.
    WriteBytes(Outside() / "victim", "keep me");
    std::filesystem::path temp = Save();
    temp += ".tmp";
    std::filesystem::create_symlink(Outside() / "victim", temp);
    SaveFile save(Save());
    save.Set("k", 3);
    ASSERT_TRUE(save.Write());
    EXPECT_EQ(ReadBytes(Outside() / "victim"), "keep me");
    // symlink_status looks at the link and not at its target. Renaming the planted link into place
    // would leave the save file itself a link, and this would catch it.
    EXPECT_FALSE(std::filesystem::is_symlink(std::filesystem::symlink_status(Save())));
    SaveFile again(Save());
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(again.Get("k")->AsInt(), 3);

    // A dangling link as the settings store: no store is made at its target, and the store says why.
    std::filesystem::create_symlink(Outside() / "made-here.sqlite", Settings());
    {
        SettingsStore store(Settings());
        EXPECT_THAT(store.Problem(), HasSubstr("symbolic link"));
        // The store can still be called after it has reported a problem; these calls must not
        // create the target either.
        store.SetInt("coins", 5);
        store.Save();
    }
    EXPECT_FALSE(std::filesystem::exists(Outside() / "made-here.sqlite"));
    const std::vector<std::string> outside{"victim"};
    EXPECT_EQ(test::FileNames(Outside()), outside);
}

TEST_F(StoreHardeningTest, AFirstStartCutShortIsNotTakenForDamage) {
    // What a kill between creating the file and its first commit used to leave.
    WriteBytes(Settings(), "");
    std::filesystem::path leftover = Settings();
    leftover += ".new";
    // Unlike the empty file with a WAL in the settings tests, nothing here can hold a commit, so
    // both files may go without a copy being kept.
    WriteBytes(leftover, "half a store");
    {
        SettingsStore store(Settings());
        EXPECT_TRUE(store.MovedAsidePath().empty());
        EXPECT_TRUE(store.Problem().empty());
        store.SetInt("coins", 7);
        store.Save();
    }
    for (const std::string& name : test::FileNames(Dir()))
        EXPECT_EQ(name.find(".corrupt-"), std::string::npos) << name;
    EXPECT_FALSE(std::filesystem::exists(leftover));
    EXPECT_EQ(SettingsStore(Settings()).GetInt("coins"), 7);
    // A new store is whole from the moment it has its name.
    std::filesystem::remove(Settings());
    { SettingsStore fresh(Settings()); }
    EXPECT_EQ(ReadBytes(Settings()).substr(0, 15), "SQLite format 3");
    EXPECT_FALSE(std::filesystem::exists(leftover));
}

TEST_F(StoreHardeningTest, ADamagedWalIsToldAndKeptAside) {
    // A store killed with commits still in its WAL, copied as it was on disk.
    const std::filesystem::path live = Outside() / kSettingsFileName;
    // This store stays open for the whole test. Closing it could copy the WAL into the database
    // and remove it, and there would be nothing left to damage.
    SettingsStore store(live);
    store.SetInt("coins", 42);
    store.Save();
    std::filesystem::copy_file(live, Settings());
    std::filesystem::path wal = Settings(), liveWal = live;
    wal += "-wal";
    liveWal += "-wal";
    std::string walBytes = ReadBytes(liveWal);
    // A WAL header is 32 bytes long, so this proves that there is content after it and that index
    // 20 exists.
    ASSERT_GT(walBytes.size(), 32u);
    // XOR with a nonzero value is certain to change the byte.
    walBytes[20] ^= 0x5a; // the header's second salt: its checksum no longer matches
    WriteBytes(wal, walBytes);

    SettingsStore reopened(Settings());
    EXPECT_THAT(Logged(), HasSubstr("its WAL is damaged (its header checksum is wrong)"));
    bool kept = false;
    // This name differs from that of a WAL moved along with its database: here ".corrupt-" follows
    // "-wal", because only the WAL is set aside.
    for (const std::string& name : test::FileNames(Dir()))
        if (name.starts_with("settings.sqlite-wal.corrupt-")) kept = ReadBytes(Dir() / name) == walBytes;
    EXPECT_TRUE(kept) << "a copy of the damaged WAL, byte for byte";

    // An intact WAL says nothing.
    std::filesystem::copy_file(live, Outside() / "b.sqlite");
    std::filesystem::copy_file(liveWal, Outside() / "b.sqlite-wal");
    SettingsStore intact(Outside() / "b.sqlite");
    EXPECT_EQ(intact.GetInt("coins"), 42);
}

TEST_F(StoreHardeningTest, AReadOnlySaveFileStaysReadOnlyAndUnchanged) {
    SaveFile save(Save());
    save.Set("k", 1);
    ASSERT_TRUE(save.Write());
    ::chmod(Save().c_str(), 0444);
    const std::string before = ReadBytes(Save());
    save.Set("k", 2);
    // File permissions alone would not stop a save that replaces the file by renaming, since that
    // needs rights to the directory only. The refusal has to come from looking at the mode.
    EXPECT_FALSE(save.Write());
    // The change stays pending after a failed write, so the Write further down can still save it.
    EXPECT_TRUE(save.IsDirty());
    struct stat st {};
    ASSERT_EQ(::stat(Save().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
    EXPECT_EQ(ReadBytes(Save()), before);
    EXPECT_THAT(Logged(), HasSubstr("read-only"));
    // Any other file keeps the permissions it had.
    ::chmod(Save().c_str(), 0600);
    ASSERT_TRUE(save.Write());
    ASSERT_EQ(::stat(Save().c_str(), &st), 0);
    // A save written through a temp file is a new file with default permissions, so the old mode
    // has to be carried over to it.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(StoreHardeningTest, FloatsBeyondAFloatReadAsTheLargestOne) {
    WriteBytes(Save(), R"({"format": "shoreline-save", "version": 1, "entries": [
        {"key": "big", "type": "float", "value": 1e300}, {"key": "low", "type": "float", "value": -1e300},
        {"key": "infinite", "type": "float", "value": "inf"}]})");
    SaveFile save(Save());
    ASSERT_TRUE(save.Load());
    // 1e300 fits a double but not a float, whose largest value is about 3.4e38. It is held at that
    // limit and not turned into infinity.
    EXPECT_EQ(save.Get("big")->AsFloat(), FLT_MAX);
    EXPECT_EQ(save.Get("low")->AsFloat(), -FLT_MAX);
    EXPECT_EQ(save.Get("infinite")->AsFloat(), INFINITY) << "an infinity written as one stays one";
    save.Set("touch", 1);
    ASSERT_TRUE(save.Write());
    const std::string written = ReadBytes(Save());
    // Only the real infinity is written as "inf".
    size_t infs = 0;
    // Counts each "inf" in quotes. Had the two large numbers become infinities on loading, there
    // would be 3.
    for (size_t at = written.find("\"inf\""); at != std::string::npos; at = written.find("\"inf\"", at + 1))
        ++infs;
    EXPECT_EQ(infs, 1u) << written;
    SaveFile back(Save());
    ASSERT_TRUE(back.Load());
    EXPECT_EQ(back.Get("big")->AsFloat(), FLT_MAX);
    EXPECT_THAT(Logged(), HasSubstr("beyond a float's range"));

    {
        // Opened only to create the table, and closed before the raw insert below.
        SettingsStore store(Settings());
        store.SetInt("x", 1);
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(Settings().c_str(), &db), SQLITE_OK);
    // SQLite keeps 1e300 as an 8-byte number, so the limit has to be applied when the store reads
    // the row.
    ASSERT_EQ(sqlite3_exec(db, "INSERT INTO settings(id, key, kind, value) VALUES(99, 'huge', 1, 1e300)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    EXPECT_EQ(SettingsStore(Settings()).GetFloat("huge"), FLT_MAX);
}

TEST_F(StoreHardeningTest, ADirThatCannotHoldProgressIsNamedWithItsReason) {
    WriteBytes(Dir() / "plain-file", "x");
    EXPECT_THAT(DataDirLock::Problem(Dir() / "plain-file").value_or(""), HasSubstr("not a directory"));
    // Nobody can create files in this directory, not even root, so the test does not depend on who
    // runs it, as one using chmod would.
    EXPECT_THAT(DataDirLock::Problem("/proc/self").value_or(""), HasSubstr("cannot create files in it"));
    EXPECT_EQ(DataDirLock::Problem(Dir() / "not-yet"), std::nullopt) << "a missing dir is made by the game";
    EXPECT_EQ(DataDirLock::Problem(Dir()), std::nullopt);
    // The list also shows that asking about "not-yet" did not create it.
    const std::vector<std::string> expected{"outside", "plain-file"};
    EXPECT_EQ(test::FileNames(Dir()), expected) << "the probe is gone";

    DataDirLock lock;
    std::string message;
    EXPECT_EQ(lock.Acquire("/proc/self", message), DataDirLock::Result::Unusable);
    EXPECT_EQ(message,
              "shoreline: cannot use the data dir /proc/self: cannot create files in it (No such file or "
              "directory)");
    // The parent is a plain file, so the directory cannot be made. A dir that is merely missing is
    // no problem, as shown above.
    EXPECT_EQ(lock.Acquire(Dir() / "plain-file" / "sub", message), DataDirLock::Result::Unusable);
    EXPECT_THAT(message, HasSubstr("cannot use the data dir " + (Dir() / "plain-file" / "sub").string()));

    std::ostringstream out;
    // An unusable dir gives exit code 1 and its reason. Calling the files absent would suggest
    // that there is simply no progress yet.
    EXPECT_EQ(ShowSaveData("/proc/self", out), 1);
    EXPECT_THAT(out.str(), HasSubstr("Data dir /proc/self is unusable: cannot create files in it"));
    EXPECT_THAT(out.str(), Not(HasSubstr("absent")));
}

TEST_F(StoreHardeningTest, OneGamePerDataDir) {
    DataDirLock first, second;
    std::string message;
    // The "data" dir does not exist yet, so taking the lock also has to create it.
    ASSERT_EQ(first.Acquire(Dir() / "data", message), DataDirLock::Result::Ok) << message;
    // Both locks belong to one process and must still exclude each other, which classic fcntl
    // record locks would not do.
    EXPECT_EQ(second.Acquire(Dir() / "data", message), DataDirLock::Result::Busy);
    EXPECT_EQ(message, "Shoreline is already running with " + (Dir() / "data").string());
    // Releasing is enough to free the dir; the first lock object still exists when the second one
    // takes over.
    first.Release();
    EXPECT_EQ(second.Acquire(Dir() / "data", message), DataDirLock::Result::Ok) << "free once the first ends";
}

TEST_F(StoreHardeningTest, SaveShowNamesADirectoryWhereAFileShouldBe) {
    std::filesystem::create_directories(Save());
    std::ostringstream out;
    // A directory in the save file's place is reported in the text but is no failure of the
    // command, so the result is 0, unlike for an unusable data dir.
    EXPECT_EQ(ShowSaveData(Dir(), out), 0);
    EXPECT_THAT(out.str(), HasSubstr("(not a file: the game leaves it alone"));
    EXPECT_THAT(out.str(), Not(HasSubstr("set it aside")));
}

} // namespace
} // namespace shoreline
