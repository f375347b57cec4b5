// Tests of the small-settings store: persistence, one type per key, frame batching, and
// what happens to files that are not a healthy store.
#include "platform/store/SettingsStore.h"

#include "StoreTestSupport.h"

#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <sqlite3.h>
#include <thread>

namespace shoreline {
namespace {

using test::ReadBytes;
using test::WriteBytes;
using Type = SettingsStore::Type;

class SettingsStoreTest : public test::StoreTest {
protected:
    // The one path that the tests below open, close and open again, so that a second store sees
    // just what the first left on disk.
    std::filesystem::path File() const { return Dir() / "settings.sqlite"; }

    // Any SQL against a raw database, to build fixtures the store itself would never write.
    static void MakeDb(const std::filesystem::path& file, const std::string& sql) {
        // An ASSERT in this helper ends the helper only, not the test that called it, though the
        // test is still marked as failed.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
        // The message is copied first because sqlite3_free releases its buffer. The result code is
        // checked last, so that the connection is closed even when the SQL fails.
        std::string message = error ? error : "";
        sqlite3_free(error);
        sqlite3_close(db);
        ASSERT_EQ(rc, SQLITE_OK) << message;
    }
};

// The first store is destroyed before the second opens, so the values checked below come from the
// file and not from memory.
TEST_F(SettingsStoreTest, ValuesAndTypesSurviveReopen) {
    const float inf = std::numeric_limits<float>::infinity();
    {
        SettingsStore store(File());
        EXPECT_TRUE(store.MovedAsidePath().empty());
        store.SetInt("KEY_PREFIX_CURRENCY_MANAGER_CURRENCY_COUNT_COINS", 1250);
        store.SetInt("min", std::numeric_limits<int>::min());
        store.SetInt("max", std::numeric_limits<int>::max());
        store.SetFloat("KEY_PROGRESSION_SPRINTSPEED", 12.345678f);
        store.SetFloat("tiny", 1e-38f);
        store.SetFloat("inf", -inf);
        // SQLite has no NaN: one bound as a double is stored as NULL. The store must still give
        // NaN back and not mistake the entry for a missing one.
        store.SetFloat("nan", std::nanf(""));
        store.SetFloat("switched", 2.5f);
        store.SetInt("switched", 3); // replaces the float
        store.SetInt("gone", 1);
        store.DeleteKey("gone");
        store.SetInt("it's \"quoted\" ü", 7);
        // The empty string is a key like any other, and it sorts first in the listing below.
        store.SetInt("", 5);
        store.Save();
    }
    SettingsStore store(File());
    EXPECT_TRUE(store.MovedAsidePath().empty());
    EXPECT_EQ(store.GetInt("KEY_PREFIX_CURRENCY_MANAGER_CURRENCY_COUNT_COINS"), 1250);
    EXPECT_EQ(store.GetInt("min"), std::numeric_limits<int>::min());
    EXPECT_EQ(store.GetInt("max"), std::numeric_limits<int>::max());
    EXPECT_EQ(store.GetFloat("KEY_PROGRESSION_SPRINTSPEED"), 12.345678f); // exact, not approximately
    EXPECT_EQ(store.GetFloat("tiny"), 1e-38f);
    EXPECT_EQ(store.GetFloat("inf"), -inf);
    // The default of 1 tells the two outcomes apart: a lost key would read as 1, a kept one as
    // NaN.
    EXPECT_TRUE(std::isnan(store.GetFloat("nan", 1.f)));
    EXPECT_EQ(store.GetInt("switched"), 3);
    // Getting the default back shows that the int took the float's place. A key never holds a
    // value of each type side by side.
    EXPECT_EQ(store.GetFloat("switched", -1.f), -1.f);
    EXPECT_FALSE(store.HasKey("gone"));
    EXPECT_EQ(store.GetInt("it's \"quoted\" ü"), 7);
    EXPECT_EQ(store.GetInt(""), 5);

    std::vector<std::string> keys;
    for (const auto& e : store.Entries())
        keys.push_back(e.key);
    // Entries come sorted by the bytes of the key, so the empty key leads and capitals come before
    // small letters: "KEY_PROGRESSION_SPRINTSPEED" stands before "inf".
    EXPECT_EQ(keys, (std::vector<std::string>{"", "KEY_PREFIX_CURRENCY_MANAGER_CURRENCY_COUNT_COINS",
                                              "KEY_PROGRESSION_SPRINTSPEED", "inf", "it's \"quoted\" ü",
                                              "max", "min", "nan", "switched", "tiny"}));
    // An int entry leaves its float member at 0, and a float entry its int member. Comparing whole
    // entries relies on this.
    EXPECT_EQ(store.Entries()[1], (SettingsStore::Entry{"KEY_PREFIX_CURRENCY_MANAGER_CURRENCY_COUNT_COINS",
                                                        Type::Int, 1250, 0.f}));
}

TEST_F(SettingsStoreTest, ReadingTheOtherTypeOrAMissingKeyGivesTheDefault) {
    SettingsStore store(File());
    store.SetInt("count", 4);
    store.SetFloat("seconds", 1.5f);
    // The stored 4 is not converted to 4.f: a key of the other type is treated as if it were
    // absent, and the caller's default comes back.
    EXPECT_EQ(store.GetFloat("count", 9.f), 9.f);
    EXPECT_EQ(store.GetInt("seconds", 9), 9);
    EXPECT_EQ(store.GetInt("absent", 9), 9);
    EXPECT_EQ(store.GetFloat("absent"), 0.f);
    EXPECT_TRUE(store.HasKey("count"));
    EXPECT_FALSE(store.HasKey("absent"));
}

TEST_F(SettingsStoreTest, DeletionsPersist) {
    {
        SettingsStore store(File());
        store.SetInt("a", 1);
        store.SetInt("b", 2);
        store.SetFloat("c", 3.f);
        store.Save();
        // The deletion follows a Save, so it has to remove a row that is already in the file and
        // not merely drop a pending write.
        store.DeleteKey("a");
        // Deleting a key that was never set is allowed and must not disturb the deletion queued
        // beside it.
        store.DeleteKey("never-there");
        store.EndFrame();
    }
    {
        SettingsStore store(File());
        EXPECT_FALSE(store.HasKey("a"));
        EXPECT_EQ(store.GetInt("b"), 2);
        // The debug key erases everything; a write later in the same frame must survive it.
        store.DeleteAll();
        EXPECT_FALSE(store.HasKey("b"));
        store.SetInt("after", 1);
        store.EndFrame();
    }
    SettingsStore store(File());
    // Only "after" is left: "b" and "c" were in the file when DeleteAll ran, and both are gone
    // once the frame is committed.
    ASSERT_EQ(store.Entries().size(), 1u);
    EXPECT_EQ(store.GetInt("after"), 1);
}

TEST_F(SettingsStoreTest, WritesReachTheFileOnlyAtTheFrameCommit) {
    // Reads the file apart from the open store, so it sees committed rows only. A failed read is
    // reported and then counts as an empty list, so the lambda never unwraps an empty result.
    auto onDisk = [this] {
        std::string error;
        auto entries = SettingsStore::ReadEntries(File(), error);
        EXPECT_TRUE(entries) << error;
        return entries.value_or(std::vector<SettingsStore::Entry>{});
    };
    SettingsStore store(File());
    store.SetInt("coins", 10);
    store.SetFloat("run", 0.5f);
    EXPECT_TRUE(onDisk().empty());
    EXPECT_EQ(store.GetInt("coins"), 10); // the game itself sees its writes at once
    store.EndFrame();
    EXPECT_EQ(onDisk(), (std::vector<SettingsStore::Entry>{{"coins", Type::Int, 10, 0.f},
                                                           {"run", Type::Float, 0, 0.5f}}));

    store.SetInt("coins", 11);
    store.DeleteKey("run");
    // The changed value and the deletion are both still pending, so the file keeps two rows and
    // the old 10.
    EXPECT_EQ(onDisk().size(), 2u);
    EXPECT_EQ(onDisk()[0].intValue, 10);
    store.EndFrame();
    EXPECT_EQ(onDisk(), (std::vector<SettingsStore::Entry>{{"coins", Type::Int, 11, 0.f}}));

    // Clearing everything waits for the commit like any other write: the row stays on disk until
    // Save, which commits just as EndFrame does.
    store.DeleteAll();
    EXPECT_EQ(onDisk().size(), 1u);
    store.Save();
    EXPECT_TRUE(onDisk().empty());

    // A second store opened mid-frame sees the last commit, not the frame in progress.
    store.SetInt("late", 1);
    // The temporary store is destroyed at the end of this statement, so it is closed again before
    // the first store commits.
    EXPECT_FALSE(SettingsStore(File()).HasKey("late"));
    store.EndFrame();
    EXPECT_TRUE(SettingsStore(File()).HasKey("late"));
}

TEST_F(SettingsStoreTest, DestroyingTheStoreClearsTheInstance) {
    EXPECT_EQ(SettingsStore::Instance(), nullptr);
    {
        SettingsStore store(File());
        SettingsStore::SetInstance(&store);
        EXPECT_EQ(SettingsStore::Instance(), &store);
    }
    // The destructor has to reset the pointer, or later callers would reach a store that no longer
    // exists.
    EXPECT_EQ(SettingsStore::Instance(), nullptr);
}

// Bytes of a real store with enough rows to span many pages, so cutting it loses pages it points at.
std::string HealthyStoreBytes(const std::filesystem::path& file) {
    {
        // The inner scope closes the store before its bytes are read. SQLite normally copies the
        // WAL into the database when the last connection closes, so the main file alone then holds
        // the rows. 2,000 keys of 45 to 48 bytes come to over 90,000 bytes, far more than one
        // page.
        SettingsStore store(file);
        for (int i = 0; i < 2000; ++i)
            store.SetInt("key-" + std::to_string(i) + std::string(40, 'x'), i);
        store.Save();
    }
    std::string bytes = ReadBytes(file);
    std::filesystem::remove(file);
    return bytes;
}

// One kind of bad file. Either sql or bytes is set, and sql is looked at first, so bytes may be
// null only when sql is not. The lambdas that fill bytes capture nothing, which is what lets them
// convert to a plain function pointer.
struct BadSettingsFile {
    const char* name;
    const char* sql; // when set, the fixture is a database built with this SQL
    std::string (*bytes)(const std::filesystem::path& scratch);
    bool withWal;
};

class SettingsStoreBadFileTest : public SettingsStoreTest,
                                 public ::testing::WithParamInterface<BadSettingsFile> {};

// For each kind of bad file the store has to do the same: rename it unchanged, say so in the log,
// start empty under the old name, and work normally from then on.
TEST_P(SettingsStoreBadFileTest, IsMovedAsideAndTheStoreStartsEmpty) {
    const BadSettingsFile& param = GetParam();
    if (param.sql) {
        MakeDb(File(), param.sql);
    } else {
        WriteBytes(File(), param.bytes(Dir() / "scratch.sqlite"));
    }
    std::filesystem::path wal = File();
    // Appending with += keeps the suffix in the same file name, "settings.sqlite-wal", which is
    // where SQLite looks for the WAL. The / operator would name a file inside a directory instead.
    wal += "-wal";
    if (param.withWal) WriteBytes(wal, "wal bytes that belong to the bad file");
    // Has to be read before the store opens, because opening renames the file and puts a new one
    // in its place.
    const std::string original = ReadBytes(File());

    {
        SettingsStore store(File());
        EXPECT_TRUE(store.Entries().empty());
        const std::filesystem::path moved = store.MovedAsidePath();
        ASSERT_FALSE(moved.empty());
        EXPECT_EQ(moved.parent_path(), Dir());
        EXPECT_TRUE(moved.filename().string().starts_with("settings.sqlite.corrupt-")) << moved;
        EXPECT_EQ(ReadBytes(moved), original);
        if (param.withWal) {
            // The WAL follows its database under the matching name, so the pair still belongs
            // together. Left behind, it would sit beside the new database, which it has nothing to
            // do with.
            std::filesystem::path movedWal = moved;
            movedWal += "-wal";
            EXPECT_EQ(ReadBytes(movedWal), "wal bytes that belong to the bad file");
        }
        EXPECT_THAT(Logged(), ::testing::HasSubstr(moved.string()));
        EXPECT_THAT(Logged(), ::testing::HasSubstr("[error]"));
        store.SetInt("fresh", 1);
        store.Save();
    }
    // The replacement is a healthy store, and the set-aside copy is left alone from then on.
    SettingsStore store(File());
    EXPECT_TRUE(store.MovedAsidePath().empty());
    EXPECT_EQ(store.GetInt("fresh"), 1);
    int corruptCopies = 0;
    // Adds 1 for each set-aside database. A moved WAL also has ".corrupt-" in its name but belongs
    // to the same copy, so GarbageWithWal has two such names and still counts as 1. A second copy
    // would mean that the replacement was itself taken for damaged.
    for (const auto& name : test::FileNames(Dir()))
        corruptCopies += name.find(".corrupt-") != std::string::npos && !name.ends_with("-wal");
    EXPECT_EQ(corruptCopies, 1);
}

// The kinds run from bytes that are no database at all to valid databases with the wrong contents.
// The last function turns each name into the test's suffix, so names must be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SettingsStoreBadFileTest,
    ::testing::Values(
        BadSettingsFile{"Garbage", nullptr, [](const auto&) { return std::string(5000, '\x5a'); }, false},
        BadSettingsFile{"GarbageWithWal", nullptr,
                        [](const auto&) { return std::string("not sqlite at all"); }, true},
        // Empty with no journal is a first start cut short (not set aside); with a WAL it may hold commits.
        BadSettingsFile{"EmptyWithWal", nullptr, [](const auto&) { return std::string(); }, true},
        BadSettingsFile{"TruncatedHeader", nullptr,
                        [](const auto& scratch) { return HealthyStoreBytes(scratch).substr(0, 60); }, false},
        BadSettingsFile{"TruncatedPages", nullptr,
                        [](const auto& scratch) {
                            std::string bytes = HealthyStoreBytes(scratch);
                            // The first half keeps SQLite's 100-byte header whole, so the damage
                            // shows only in the pages that are missing. TruncatedHeader differs in
                            // that its 60 bytes end inside the header.
                            return bytes.substr(0, bytes.size() / 2);
                        },
                        false},
        BadSettingsFile{"ForeignDatabase",
                        "CREATE TABLE scores(name TEXT, points INTEGER);"
                        "INSERT INTO scores VALUES('ann', 3);",
                        nullptr, false},
        BadSettingsFile{"OurMarkerWrongTable",
                        "PRAGMA application_id = 1397247059; PRAGMA user_version = 1;"
                        "CREATE TABLE settings(key TEXT PRIMARY KEY, value TEXT);",
                        nullptr, false},
        BadSettingsFile{"OurMarkerNoTable", "PRAGMA application_id = 1397247059; PRAGMA user_version = 1;",
                        nullptr, false},
        BadSettingsFile{"NewerVersion",
                        "PRAGMA application_id = 1397247059; PRAGMA user_version = 3;"
                        "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL "
                        "CHECK(kind IN (0, 1)), value)",
                        nullptr, false},
        BadSettingsFile{"ValueOfWrongType",
                        "PRAGMA application_id = 1397247059; PRAGMA user_version = 1;"
                        "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL "
                        "CHECK(kind IN (0, 1)), value);"
                        "INSERT INTO settings VALUES('coins', 0, 'lots');",
                        nullptr, false}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(SettingsStoreTest, LeftoverWalWithoutItsDatabaseIsMovedAsideNotReplayed) {
    {
        SettingsStore store(File());
        store.SetInt("old", 1);
        store.Save();
    }
    std::filesystem::path wal = File();
    wal += "-wal";
    WriteBytes(wal, "stray");
    // Only the database goes, which leaves a WAL with nothing to belong to. A new database created
    // beside it must not take it for its own.
    std::filesystem::remove(File());

    SettingsStore store(File());
    EXPECT_TRUE(store.Entries().empty());
    // The new store may have a WAL of its own at this path while it is open, so the file may
    // exist, just not with the old bytes.
    EXPECT_FALSE(std::filesystem::exists(wal) && ReadBytes(wal) == "stray");
    bool kept = false;
    for (const auto& name : test::FileNames(Dir()))
        kept |= name.ends_with("-wal") && name.find(".corrupt-") != std::string::npos;
    // Moving it aside is required, not only getting it out of the way: deleting the stray WAL
    // would pass the check above but fail here.
    EXPECT_TRUE(kept);
}

// One integer from a raw read-only connection, e.g. a pragma the store wrote.
int QueryInt(const std::string& file, const char* sql) {
    // Gives -1 when the file cannot be opened, the SQL does not compile or no row comes back, so a
    // failure is not mistaken for a stored 0. The URI flag also admits "file:" names with
    // parameters, while plain paths work as before.
    sqlite3* db = nullptr;
    int value = -1;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
            value = sqlite3_column_int(stmt, 0);
        // Reached with a null statement when preparing failed; SQLite defines finalizing null as
        // doing nothing.
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return value;
}

TEST_F(SettingsStoreTest, FileOfTheFirstVersionIsReadThenUpgradedInPlace) {
    test::WriteVersion1Store(File(), 50);
    std::string error;
    auto before = SettingsStore::ReadEntries(File(), error); // `save show` reads it as it is
    ASSERT_TRUE(before) << error;
    // 101 matches 50 ints, 50 floats and the one NaN entry, which the checks below look up by
    // name.
    ASSERT_EQ(before->size(), 101u);
    EXPECT_EQ(QueryInt(File(), "PRAGMA user_version"), 1) << "reading changes nothing";
    {
        SettingsStore store(File());
        EXPECT_TRUE(store.MovedAsidePath().empty());
        const auto entries = store.Entries();
        ASSERT_EQ(entries.size(), before->size());
        for (size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(entries[i].key, (*before)[i].key);
            EXPECT_EQ(entries[i].type, (*before)[i].type);
            EXPECT_EQ(entries[i].intValue, (*before)[i].intValue);
            // NaN never equals NaN, so this key would fail the comparison even when it was carried
            // over correctly. It is checked with isnan further down.
            if (entries[i].key != "nan") {
                EXPECT_EQ(entries[i].floatValue, (*before)[i].floatValue);
            }
        }
        EXPECT_EQ(store.GetInt("int-7"), 7);
        EXPECT_EQ(store.GetFloat("float-49"), 49.25f);
        EXPECT_TRUE(std::isnan(store.GetFloat("nan")));
        // One change, one deletion and one new key right after the upgrade, to show that the
        // upgraded table takes writes. The count after reopening is therefore 101 - 1 + 1 = 101
        // again.
        store.SetInt("int-7", 70);
        store.DeleteKey("int-8");
        store.SetFloat("fresh", 1.5f);
        store.Save();
    }
    EXPECT_EQ(QueryInt(File(), "PRAGMA user_version"), 2);
    // Counts every table whose name starts with "settings", so an old or interim copy left under
    // such a name would make it 2.
    EXPECT_EQ(
        QueryInt(File(), "SELECT count(*) FROM sqlite_schema WHERE name LIKE 'settings%' AND type = 'table'"),
        1)
        << "the old table is gone";
    SettingsStore store(File());
    EXPECT_TRUE(store.MovedAsidePath().empty());
    EXPECT_EQ(store.Entries().size(), 101u);
    EXPECT_EQ(store.GetInt("int-7"), 70);
    EXPECT_FALSE(store.HasKey("int-8"));
    EXPECT_EQ(store.GetFloat("fresh"), 1.5f);
    EXPECT_EQ(store.GetInt("int-49"), 49);
    EXPECT_TRUE(std::isnan(store.GetFloat("nan")));
    // An older version is not damage, so the upgrade must not set any file aside.
    for (const auto& name : test::FileNames(Dir()))
        EXPECT_EQ(name.find(".corrupt-"), std::string::npos) << name;
}

// Another process holding the write lock: the upgrade cannot run, so the file is left exactly as it was
// and the session still sees the player's values.
TEST_F(SettingsStoreTest, FirstVersionFileThatCannotBeUpgradedIsLeftAsItWas) {
    test::WriteVersion1Store(File(), 5);
    const std::string original = ReadBytes(File());
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(File().c_str(), &other), SQLITE_OK);
    // Takes SQLite's write lock but still lets others read, so the store can load the old values
    // and yet cannot upgrade the file.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        SettingsStore store(File());
        EXPECT_TRUE(store.MovedAsidePath().empty());
        EXPECT_EQ(store.GetInt("int-3"), 3);
        EXPECT_EQ(store.GetFloat("float-4"), 4.25f);
        EXPECT_THAT(Logged(), ::testing::HasSubstr("cannot upgrade"));
        // The change lives for this session only: it reads back as 30 below, but the file still
        // holds 3 when it is opened again at the end.
        store.SetInt("int-3", 30);
        store.Save();
        EXPECT_EQ(store.GetInt("int-3"), 30);
    }
    // The lock is released only after the store is gone, so the store's destructor cannot write to
    // the file either.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(ReadBytes(File()), original);
    EXPECT_EQ(QueryInt(File(), "PRAGMA user_version"), 1);
    // With the lock gone, the next open does the upgrade that failed before, so a failed attempt
    // costs nothing but the session's own changes.
    SettingsStore store(File()); // nothing in the way now
    EXPECT_EQ(store.GetInt("int-3"), 3);
    EXPECT_EQ(QueryInt(File(), "PRAGMA user_version"), 2);
}

// Enough rows in one frame to go through statements of several sizes, mixing new keys, changed keys,
// unchanged keys set again, deletions and a type change.
TEST_F(SettingsStoreTest, ALargeFrameOfMixedChangesReadsBackExactly) {
    // A std::map orders its keys by bytes, as the store does, so its values can be compared with
    // the store's list without sorting.
    std::map<std::string, SettingsStore::Entry> expected;
    // Writes to the store and to the model together, so that the two cannot drift apart.
    auto setInt = [&](SettingsStore& store, const std::string& key, int v) {
        store.SetInt(key, v);
        expected[key] = {key, Type::Int, v, 0.f};
    };
    {
        SettingsStore store(File());
        for (int i = 0; i < 300; ++i)
            setInt(store, "KEY_UPGRADE_ITEM_REMAINING_COST_" + std::to_string(i), i);
        store.EndFrame();
        // -0 is 0, so key 0 keeps its value and the other 149 even keys change.
        for (int i = 0; i < 300; i += 2)
            setInt(store, "KEY_UPGRADE_ITEM_REMAINING_COST_" + std::to_string(i), -i);
        for (int i = 1; i < 60; i += 2)
            setInt(store, "KEY_UPGRADE_ITEM_REMAINING_COST_" + std::to_string(i), i); // as stored
        // Deletes the 20 odd keys from 61 to 99, which no other loop in this frame touches. The
        // final count is 300 - 20 + 77 = 357.
        for (int i = 61; i < 101; i += 2) {
            store.DeleteKey("KEY_UPGRADE_ITEM_REMAINING_COST_" + std::to_string(i));
            expected.erase("KEY_UPGRADE_ITEM_REMAINING_COST_" + std::to_string(i));
        }
        for (int i = 0; i < 77; ++i)
            setInt(store, "NEW_" + std::to_string(i), 1000 + i);
        // Key 299 was committed as an int in the first frame, so this changes the type of a stored
        // row.
        store.SetFloat("KEY_UPGRADE_ITEM_REMAINING_COST_299", 299.5f);
        expected["KEY_UPGRADE_ITEM_REMAINING_COST_299"] = {"KEY_UPGRADE_ITEM_REMAINING_COST_299", Type::Float,
                                                           0, 299.5f};
        store.EndFrame();
    }
    std::vector<SettingsStore::Entry> want;
    for (const auto& [key, entry] : expected)
        want.push_back(entry);
    std::string error;
    // The result is an optional, and an empty one never equals a list, so a failed read fails here
    // too.
    EXPECT_EQ(SettingsStore::ReadEntries(File(), error), want) << error;
    EXPECT_EQ(SettingsStore(File()).Entries(), want);
}

TEST_F(SettingsStoreTest, AFrameThatEndsWithTheStoredValuesWritesNothing) {
    SettingsStore store(File());
    store.SetInt("coins", 5);
    store.SetFloat("zero", 0.f);
    store.SetFloat("nan", std::nanf(""));
    store.Save();
    // PRAGMA data_version on another connection changes with every commit made by someone else.
    sqlite3* watcher = nullptr;
    ASSERT_EQ(sqlite3_open_v2(File().c_str(), &watcher, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(watcher, "PRAGMA data_version", -1, &stmt, nullptr), SQLITE_OK);
    auto version = [&] {
        sqlite3_step(stmt);
        const int v = sqlite3_column_int(stmt, 0);
        sqlite3_reset(stmt);
        return v;
    };
    const int v0 = version();
    // What counts is the value at the end of the frame: 5 to 6 and back to 5 leaves nothing to
    // write.
    store.SetInt("coins", 6);
    store.SetInt("coins", 5);
    store.SetFloat("zero", 0.f);
    // A NaN set over a stored NaN has to count as unchanged. A plain float comparison would call
    // them different and commit in every frame.
    store.SetFloat("nan", std::nanf(""));
    store.EndFrame();
    // A deletion followed by the same value also cancels out, so the pending deletion must not
    // reach the file by itself.
    store.DeleteKey("coins");
    store.SetInt("coins", 5);
    store.Save();
    EXPECT_EQ(version(), v0) << "nothing differs from the file";

    store.SetInt("zero", 0); // the same bits under the other type is a change
    store.EndFrame();
    const int v1 = version();
    EXPECT_NE(v1, v0);
    store.SetInt("coins", 6);
    store.EndFrame();
    EXPECT_NE(version(), v1);
    sqlite3_finalize(stmt);
    sqlite3_close(watcher);
    std::string error;
    const auto onDisk = SettingsStore::ReadEntries(File(), error);
    ASSERT_TRUE(onDisk) << error;
    ASSERT_EQ(onDisk->size(), 3u);
    EXPECT_EQ((*onDisk)[0], (SettingsStore::Entry{"coins", Type::Int, 6, 0.f}));
    EXPECT_TRUE((*onDisk)[1].type == Type::Float && std::isnan((*onDisk)[1].floatValue));
    EXPECT_EQ((*onDisk)[2], (SettingsStore::Entry{"zero", Type::Int, 0, 0.f}));
}

// The WAL is copied back into the database while the store stays open, on the store's own thread: a
// burst of frames past the checkpoint threshold, though far below where the game's thread would step in,
// reaches the database file itself. With steady writes the WAL is restarted again and again instead of
// growing.
TEST_F(SettingsStoreTest, TheWalIsCheckpointedInTheBackgroundAndKeptSmall) {
    // The database file read alone, as if there were no WAL; 0 while nothing was checkpointed.
    auto inTheFileItself = [this] {
        // With immutable=1 SQLite takes the file as unchanging and ignores locks and the WAL, so
        // the query sees checkpointed pages only. A failed query gives -1, which the loop below
        // treats like 0.
        const std::string uri = "file:" + File().string() + "?mode=ro&immutable=1";
        return QueryInt(
            uri, "SELECT coalesce(max(value), 0) FROM settings WHERE key = 'KEY_UPGRADE_0_REMAINING_COST'");
    };
    std::filesystem::path wal = File();
    wal += "-wal";
    SettingsStore store(File());
    std::vector<std::string> keys;
    for (int i = 0; i < 1000; ++i)
        keys.push_back("KEY_UPGRADE_" + std::to_string(i) + "_REMAINING_COST");
    std::uintmax_t largestWal = 0;
    auto frames = [&](int from, int to) {
        for (int frame = from; frame <= to; ++frame) {
            // The value is the frame's number, so all 1,000 rows differ from the file in each
            // frame. Setting equal values would write nothing, and the WAL would not grow.
            for (const std::string& key : keys)
                store.SetInt(key, frame);
            store.EndFrame();
            std::error_code ec;
            // With an error code, file_size does not throw but returns the largest possible
            // number, so a missing WAL would break the upper limits instead of passing unnoticed.
            largestWal = std::max(largestWal, std::filesystem::file_size(wal, ec));
        }
    };
    constexpr std::uintmax_t kPage = 4096 + 24; // a WAL frame
    frames(1, 120);
    // Both limits are conditions for the rest of the test. Under 1,000 frames (4,120,000 bytes) no
    // checkpoint would be due; near 3,500 the game's thread might have done the work, and the wait
    // below would prove nothing about the background thread.
    ASSERT_GT(largestWal, 1000 * kPage) << "the burst must cross the threshold of 1,000 WAL frames";
    ASSERT_LT(largestWal, 3500 * kPage) << "and stay well below where the game's thread steps in";
    int seen = inTheFileItself();
    // The checkpoint runs on another thread in its own time, so this polls every 10 ms for up to
    // about 10 seconds and stops as soon as a frame's number shows up in the file.
    for (int i = 0; i < 1000 && seen <= 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        seen = inTheFileItself();
    }
    EXPECT_GT(seen, 0) << "nothing was checkpointed";

    frames(121, 1500); // over 15,000 WAL frames in all
    // Without restarts, 15,000 WAL frames would take about 61.8 million bytes. The limit of 6,000
    // is about 24.7 million, so it passes only if space in the WAL is used again.
    EXPECT_LT(largestWal, 6000 * kPage) << largestWal;
}

} // namespace
} // namespace shoreline
