// Tests of the small-settings store: persistence, one type per key, frame batching, and
// what happens to files that are not a healthy store.
#include "platform/store/SettingsStore.h"

#include "StoreTestSupport.h"

#include <cmath>
#include <limits>
#include <sqlite3.h>

namespace shoreline {
namespace {

using test::ReadBytes;
using test::WriteBytes;
using Type = SettingsStore::Type;

class SettingsStoreTest : public test::StoreTest {
protected:
    std::filesystem::path File() const { return Dir() / "settings.sqlite"; }

    // Any SQL against a raw database, to build fixtures the store itself would never write.
    static void MakeDb(const std::filesystem::path& file, const std::string& sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
        std::string message = error ? error : "";
        sqlite3_free(error);
        sqlite3_close(db);
        ASSERT_EQ(rc, SQLITE_OK) << message;
    }
};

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
        store.SetFloat("nan", std::nanf(""));
        store.SetFloat("switched", 2.5f);
        store.SetInt("switched", 3); // replaces the float
        store.SetInt("gone", 1);
        store.DeleteKey("gone");
        store.SetInt("it's \"quoted\" ü", 7);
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
    EXPECT_TRUE(std::isnan(store.GetFloat("nan", 1.f)));
    EXPECT_EQ(store.GetInt("switched"), 3);
    EXPECT_EQ(store.GetFloat("switched", -1.f), -1.f);
    EXPECT_FALSE(store.HasKey("gone"));
    EXPECT_EQ(store.GetInt("it's \"quoted\" ü"), 7);
    EXPECT_EQ(store.GetInt(""), 5);

    std::vector<std::string> keys;
    for (const auto& e : store.Entries())
        keys.push_back(e.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"", "KEY_PREFIX_CURRENCY_MANAGER_CURRENCY_COUNT_COINS",
                                              "KEY_PROGRESSION_SPRINTSPEED", "inf", "it's \"quoted\" ü",
                                              "max", "min", "nan", "switched", "tiny"}));
    EXPECT_EQ(store.Entries()[1], (SettingsStore::Entry{"KEY_PREFIX_CURRENCY_MANAGER_CURRENCY_COUNT_COINS",
                                                        Type::Int, 1250, 0.f}));
}

TEST_F(SettingsStoreTest, ReadingTheOtherTypeOrAMissingKeyGivesTheDefault) {
    SettingsStore store(File());
    store.SetInt("count", 4);
    store.SetFloat("seconds", 1.5f);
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
        store.DeleteKey("a");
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
    ASSERT_EQ(store.Entries().size(), 1u);
    EXPECT_EQ(store.GetInt("after"), 1);
}

TEST_F(SettingsStoreTest, WritesReachTheFileOnlyAtTheFrameCommit) {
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
    EXPECT_EQ(onDisk().size(), 2u);
    EXPECT_EQ(onDisk()[0].intValue, 10);
    store.EndFrame();
    EXPECT_EQ(onDisk(), (std::vector<SettingsStore::Entry>{{"coins", Type::Int, 11, 0.f}}));

    store.DeleteAll();
    EXPECT_EQ(onDisk().size(), 1u);
    store.Save();
    EXPECT_TRUE(onDisk().empty());

    // A second store opened mid-frame sees the last commit, not the frame in progress.
    store.SetInt("late", 1);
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
    EXPECT_EQ(SettingsStore::Instance(), nullptr);
}

// Bytes of a real store with enough rows to span many pages, so cutting it loses pages it points at.
std::string HealthyStoreBytes(const std::filesystem::path& file) {
    {
        SettingsStore store(file);
        for (int i = 0; i < 2000; ++i)
            store.SetInt("key-" + std::to_string(i) + std::string(40, 'x'), i);
        store.Save();
    }
    std::string bytes = ReadBytes(file);
    std::filesystem::remove(file);
    return bytes;
}

struct BadSettingsFile {
    const char* name;
    const char* sql; // when set, the fixture is a database built with this SQL
    std::string (*bytes)(const std::filesystem::path& scratch);
    bool withWal;
};

class SettingsStoreBadFileTest : public SettingsStoreTest,
                                 public ::testing::WithParamInterface<BadSettingsFile> {};

TEST_P(SettingsStoreBadFileTest, IsMovedAsideAndTheStoreStartsEmpty) {
    const BadSettingsFile& param = GetParam();
    if (param.sql) {
        MakeDb(File(), param.sql);
    } else {
        WriteBytes(File(), param.bytes(Dir() / "scratch.sqlite"));
    }
    std::filesystem::path wal = File();
    wal += "-wal";
    if (param.withWal) WriteBytes(wal, "wal bytes that belong to the bad file");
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
    for (const auto& name : test::FileNames(Dir()))
        corruptCopies += name.find(".corrupt-") != std::string::npos && !name.ends_with("-wal");
    EXPECT_EQ(corruptCopies, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SettingsStoreBadFileTest,
    ::testing::Values(
        BadSettingsFile{"Garbage", nullptr, [](const auto&) { return std::string(5000, '\x5a'); }, false},
        BadSettingsFile{"GarbageWithWal", nullptr,
                        [](const auto&) { return std::string("not sqlite at all"); }, true},
        BadSettingsFile{"Empty", nullptr, [](const auto&) { return std::string(); }, false},
        BadSettingsFile{"TruncatedHeader", nullptr,
                        [](const auto& scratch) { return HealthyStoreBytes(scratch).substr(0, 60); }, false},
        BadSettingsFile{"TruncatedPages", nullptr,
                        [](const auto& scratch) {
                            std::string bytes = HealthyStoreBytes(scratch);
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
                        "PRAGMA application_id = 1397247059; PRAGMA user_version = 2;"
                        "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL "
                        "CHECK(kind IN (0, 1)), value)",
                        nullptr, false},
        BadSettingsFile{"ValueOfWrongType",
                        "PRAGMA application_id = 1397247059; PRAGMA user_version = 1;"
                        "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL "
                        "CHECK(kind IN (0, 1)), value);"
                        "INSERT INTO settings VALUES('coins', 0, 'lots');",
                        nullptr, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsStoreTest, LeftoverWalWithoutItsDatabaseIsMovedAsideNotReplayed) {
    {
        SettingsStore store(File());
        store.SetInt("old", 1);
        store.Save();
    }
    std::filesystem::path wal = File();
    wal += "-wal";
    WriteBytes(wal, "stray");
    std::filesystem::remove(File());

    SettingsStore store(File());
    EXPECT_TRUE(store.Entries().empty());
    EXPECT_FALSE(std::filesystem::exists(wal) && ReadBytes(wal) == "stray");
    bool kept = false;
    for (const auto& name : test::FileNames(Dir()))
        kept |= name.ends_with("-wal") && name.find(".corrupt-") != std::string::npos;
    EXPECT_TRUE(kept);
}

} // namespace
} // namespace shoreline
