// Tests of the save file: persistence with order and types, delayed writes, direct writes,
// and what happens to files that are not a healthy save.
#include "platform/store/SaveFile.h"

#include "StoreTestSupport.h"

#include <cmath>
#include <gmock/gmock.h>

namespace shoreline {
namespace {

using test::ReadBytes;
using test::WriteBytes;

// Checks the save file as an in-memory cache of ordered, typed values backed by one JSON file.
// Load fills the cache, Set and DeleteKey change it, and Write or a later Tick puts it on disk,
// while WriteValueDirect changes the file and leaves the cache alone. Results are mostly read back
// through a second SaveFile, so that they come from the disk and not from the first object's
// cache. The remaining tests cover failing writes and damaged files, which are renamed and kept.
class SaveFileTest : public test::StoreTest {
protected:
    std::filesystem::path File() const { return Dir() / "gameData.es3"; }
};

// Builds the record field by field from a default value, whereas other tests use a Record literal;
// both ways must give values that can be stored.
SaveValue OnboardingPayload(int step, bool status) {
    SaveValue payload;
    payload.SetField("InteractionNumber", step);
    payload.SetField("InteractionStatus", status);
    return payload;
}

TEST_F(SaveFileTest, ValuesTypesAndOrderSurviveReopen) {
    SaveValue nested;
    nested.SetField("name", "beach");
    nested.SetField("inner", OnboardingPayload(1, false));
    nested.SetField("empty", SaveValue::MakeRecord());
    {
        SaveFile save(File());
        EXPECT_FALSE(save.Exists());
        // An absent file is a normal first start, so Load succeeds with an empty cache.
        EXPECT_TRUE(save.Load());
        save.Set("ZETA", true);
        save.Set("PLAYER_SPEED", SaveValue::Record{{"CurrentLevel", 2}});
        save.Set("alpha", 1.25f);
        save.Set("whole", 3.f); // a float that looks like an int stays a float
        save.Set("nan", std::nanf(""));
        save.Set("text", "ünïcode \"quoted\"\n");
        save.Set("ONBOARDING_STATE_KEY", OnboardingPayload(3, true));
        save.Set("nested", nested);
        save.Set("doomed", 1);
        save.DeleteKey("doomed");
        save.Set("ZETA", false); // replacing keeps the key's place
        ASSERT_TRUE(save.Write());
        EXPECT_FALSE(save.IsDirty());
    }
    // A new object, so everything checked from here on has been through the file.
    SaveFile save(File());
    EXPECT_TRUE(save.Exists());
    ASSERT_TRUE(save.Load());
    EXPECT_THAT(save.Keys(), ::testing::ElementsAre("ZETA", "PLAYER_SPEED", "alpha", "whole", "nan", "text",
                                                    "ONBOARDING_STATE_KEY", "nested"));
    EXPECT_EQ(save.Get("ZETA"), SaveValue(false));
    EXPECT_EQ(save.Get("PLAYER_SPEED")->FindField("CurrentLevel")->AsInt(), 2);
    EXPECT_EQ(save.Get("alpha"), SaveValue(1.25f));
    EXPECT_TRUE(save.Get("whole")->IsFloat());
    // NaN never equals itself, so this value cannot be compared with EXPECT_EQ like the others.
    EXPECT_TRUE(std::isnan(save.Get("nan")->AsFloat()));
    EXPECT_EQ(save.Get("text"), SaveValue("ünïcode \"quoted\"\n"));
    EXPECT_EQ(save.Get("ONBOARDING_STATE_KEY"), OnboardingPayload(3, true));
    EXPECT_EQ(save.Get("nested"), nested);
    // Fields keep their insertion order inside a record too: "name" is at index 0 and "inner" at
    // 1.
    EXPECT_EQ(save.Get("nested")->AsRecord()[1].name, "inner");
    EXPECT_FALSE(save.HasKey("doomed"));
    EXPECT_FALSE(save.Get("doomed"));
    // Filling the cache from disk does not count as a change, otherwise each start would cause a
    // write.
    EXPECT_FALSE(save.IsDirty());
    // No temporary file may be left beside the save after a successful write.
    EXPECT_FALSE(std::filesystem::exists(Dir() / "gameData.es3.tmp"));
}

TEST_F(SaveFileTest, DirectWriteCreatesTheFileWithoutTouchingTheCache) {
    SaveFile save(File());
    ASSERT_TRUE(save.WriteValueDirect("DUMMY_KEY_FOR_BOOTSTRAPPING_DB", true));
    EXPECT_TRUE(save.Exists());
    // The value is on disk only; the cache learns of it at the next Load.
    EXPECT_FALSE(save.HasKey("DUMMY_KEY_FOR_BOOTSTRAPPING_DB"));
    ASSERT_TRUE(save.Load());
    EXPECT_THAT(save.Keys(), ::testing::ElementsAre("DUMMY_KEY_FOR_BOOTSTRAPPING_DB"));

    // On an existing file it adds to what is there.
    ASSERT_TRUE(SaveFile(File()).WriteValueDirect("second", 2));
    // The direct write went through another object, so this one has to load again to see the
    // second key.
    ASSERT_TRUE(save.Load());
    EXPECT_THAT(save.Keys(), ::testing::ElementsAre("DUMMY_KEY_FOR_BOOTSTRAPPING_DB", "second"));
}

TEST_F(SaveFileTest, TickWritesShortlyAfterTheLastChange) {
    SaveFile save(File());
    save.Load();
    save.Tick(5.f); // nothing changed, nothing to write
    EXPECT_FALSE(save.Exists());

    save.Set("a", 1);
    EXPECT_TRUE(save.IsDirty());
    save.Tick(0.6f);
    EXPECT_FALSE(save.Exists());
    save.Set("a", 2); // a new change restarts the wait
    // 1.2 s have passed since the first Set but only 0.6 s since the second. Without the restart
    // the file would exist by now.
    save.Tick(0.6f);
    EXPECT_FALSE(save.Exists());
    // Brings the time since the last change to 1.1 s, past the write delay.
    save.Tick(0.5f);
    EXPECT_TRUE(save.Exists());
    EXPECT_FALSE(save.IsDirty());

    // Changes every frame must not postpone the write forever.
    float waited = 0;
    int frame = 0;
    // The change comes before the first test of IsDirty, since the cache is clean on entry. The
    // ten second limit ends the loop if the write never happens.
    do {
        save.Set("a", ++frame);
        save.Tick(1.f / 60);
        waited += 1.f / 60;
    } while (save.IsDirty() && waited < 10.f);
    EXPECT_FALSE(save.IsDirty());
    // With a change in each frame the short delay never runs out, so only the upper limit can have
    // caused this write. The tolerance allows about six frames.
    EXPECT_NEAR(waited, SaveFile::kMaxWriteDelay, 0.1f);
    SaveFile reread(File());
    ASSERT_TRUE(reread.Load());
    EXPECT_EQ(reread.Get("a"), save.Get("a"));
}

TEST_F(SaveFileTest, FailedWriteKeepsTheCacheDirtyAndTheOldFile) {
    std::filesystem::path inMissingDir = Dir() / "no-such-dir" / "gameData.es3";
    SaveFile save(inMissingDir);
    save.Set("a", 1);
    // Write does not create the missing folder; it fails and leaves the change pending for a later
    // attempt.
    EXPECT_FALSE(save.Write());
    EXPECT_TRUE(save.IsDirty());
    EXPECT_THAT(Logged(), ::testing::HasSubstr("cannot write"));
}

// Moves on by one character after each hit, so overlapping matches are counted as well.
size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST_F(SaveFileTest, AFailingWriteIsRetriedWithBackOffAndLoggedOnceUntilItWorksAgain) {
    // Both ways a write fails: the folder is not there, and a file on disk that cannot be read.
    std::filesystem::create_directory(Dir() / "unreadable");
    const std::filesystem::path cases[] = {Dir() / "not-yet" / "gameData.es3", Dir() / "unreadable"};
    for (const std::filesystem::path& file : cases) {
        SCOPED_TRACE(file.string());
        // The log keeps growing over both cases, so each one counts from its own starting point.
        const size_t before = Count(Logged(), "Save file");
        SaveFile save(file);
        save.Load();
        save.Set("PLAYER_SPEED", 2);
        // Ten seconds of frames with a change pending: once a frame this used to be one error line each.
        for (int frame = 0; frame < 600; ++frame)
            save.Tick(1.f / 60);
        EXPECT_TRUE(save.IsDirty());
        EXPECT_EQ(Count(Logged(), "Save file") - before, 1u + (file == cases[1] ? 1u : 0u))
            << "one line for the failing spell (plus the unreadable file's own line at load)";
        // Retries at 1 s, then after 1, 2 and 4 s more: four attempts in ten seconds, not six hundred.
        EXPECT_EQ(save.FailedWrites(), 4);
        // Write ignores the back-off. Its failure still adds to the counter, but it belongs to the
        // same spell and so logs no new line.
        EXPECT_FALSE(save.Write()) << "an explicit commit still tries at once";
        EXPECT_EQ(save.FailedWrites(), 5);
        EXPECT_EQ(Count(Logged(), "Save file") - before, 1u + (file == cases[1] ? 1u : 0u));
    }
    // The folder appears: the next retry writes, says so once, and the back-off is over.
    std::filesystem::create_directory(Dir() / "not-yet");
    SaveFile save(cases[0]);
    save.Load();
    save.Set("a", 1);
    // 70 frames are about 1.17 s, just past the first write delay.
    for (int frame = 0; frame < 70; ++frame)
        save.Tick(1.f / 60);
    EXPECT_EQ(save.FailedWrites(), 0) << "a fresh file is written on the first delay";
    // Taking the folder away after a good write starts a new failing spell from zero.
    std::filesystem::remove_all(Dir() / "not-yet");
    save.Set("a", 2);
    for (int frame = 0; frame < 70; ++frame)
        save.Tick(1.f / 60);
    // Fatal on mismatch, because the log text checked below contains this exact count. After 1.17
    // s one attempt has been made and the second is not yet due.
    ASSERT_EQ(save.FailedWrites(), 1);
    std::filesystem::create_directory(Dir() / "not-yet");
    float waited = 0.f;
    while (save.IsDirty() && waited < 5.f) {
        save.Tick(1.f / 60);
        waited += 1.f / 60;
    }
    EXPECT_FALSE(save.IsDirty());
    // The extra 0.02 s covers one frame of 1/60 s, as time advances in whole frames.
    EXPECT_LE(waited, SaveFile::kWriteDelay + 0.02f)
        << "the first retry comes one write delay after the failure";
    EXPECT_THAT(Logged(), ::testing::HasSubstr("written again after 1 failed attempts"));
    EXPECT_EQ(save.FailedWrites(), 0);
    SaveFile reread(cases[0]);
    ASSERT_TRUE(reread.Load());
    EXPECT_EQ(reread.Get("a"), SaveValue(2));
}

TEST_F(SaveFileTest, AFileThatCannotBeReadIsNeverReplaced) {
    // A directory in the file's place reads as an I/O error, not as damage: it must be left alone.
    std::filesystem::create_directory(File());
    SaveFile save(File());
    EXPECT_FALSE(save.Load());
    // Only content that was read and found bad is set aside; a failed read says nothing about the
    // content.
    EXPECT_TRUE(save.MovedAsidePath().empty());
    save.Set("a", 1);
    EXPECT_FALSE(save.Write());
    EXPECT_FALSE(save.WriteValueDirect("b", 2));
    EXPECT_TRUE(std::filesystem::is_directory(File()));
    // The full listing also rules out a leftover temporary file or a renamed copy.
    EXPECT_EQ(test::FileNames(Dir()), std::vector<std::string>{"gameData.es3"});
}

// The literals join into one JSON text. It has a plain value and a record, whose fields each carry
// their own type and value.
std::string HealthySaveBytes() {
    return R"({"format":"shoreline-save","version":1,"entries":[)"
           R"({"key":"PLAYER_SPEED","type":"record","value":{"CurrentLevel":{"type":"int","value":2}}},)"
           R"({"key":"DUMMY_KEY_FOR_BOOTSTRAPPING_DB","type":"bool","value":true}]})";
}

// The name becomes part of the test's name, so it must be unique and use only letters and digits.
// The bytes are a std::string so that they can contain zero bytes.
struct BadSaveFile {
    const char* name;
    std::string bytes;
};

class SaveFileBadFileTest : public SaveFileTest, public ::testing::WithParamInterface<BadSaveFile> {};

TEST_P(SaveFileBadFileTest, IsMovedAsideAndTheCacheStartsEmpty) {
    const std::string original = GetParam().bytes;
    WriteBytes(File(), original);
    SaveFile save(File());
    EXPECT_FALSE(save.Load());
    EXPECT_TRUE(save.Keys().empty());
    const std::filesystem::path moved = save.MovedAsidePath();
    ASSERT_FALSE(moved.empty());
    // Only the prefix is checked, because the rest of the name differs from run to run.
    EXPECT_TRUE(moved.filename().string().starts_with("gameData.es3.corrupt-")) << moved;
    EXPECT_EQ(ReadBytes(moved), original);
    // The file was renamed, not copied, so its old place is free for the next save.
    EXPECT_FALSE(save.Exists());
    EXPECT_THAT(Logged(), ::testing::HasSubstr(moved.string()));

    // The game goes on from defaults; its next save is a new file beside the set-aside copy.
    save.Set("a", 1);
    ASSERT_TRUE(save.Write());
    SaveFile reread(File());
    ASSERT_TRUE(reread.Load());
    EXPECT_THAT(reread.Keys(), ::testing::ElementsAre("a"));
    EXPECT_EQ(ReadBytes(moved), original);
}

// Garbage passes its length of 11 because a plain C string would end at the leading zero byte. An
// empty file counts as damage, unlike an absent one. 4294967296 is 2^32, which narrowing to 32
// bits would turn into 0, so it has to be rejected and not converted. A newer version and a
// duplicate key are refused as a whole, with no attempt to keep part of the entries.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SaveFileBadFileTest,
    ::testing::Values(
        BadSaveFile{"Garbage", std::string("\x00\xff\x13garbage\x00", 11)}, BadSaveFile{"Empty", ""},
        BadSaveFile{"Truncated", HealthySaveBytes().substr(0, HealthySaveBytes().size() / 2)},
        BadSaveFile{"ForeignJson", R"({"PLAYER_SPEED":{"CurrentLevel":2}})"},
        BadSaveFile{"JsonArray", "[1,2,3]"},
        BadSaveFile{"NewerVersion", R"({"format":"shoreline-save","version":2,"entries":[]})"},
        BadSaveFile{"NoVersion", R"({"format":"shoreline-save","entries":[]})"},
        BadSaveFile{
            "ValueOfWrongType",
            R"({"format":"shoreline-save","version":1,"entries":[{"key":"a","type":"int","value":"2"}]})"},
        BadSaveFile{"IntOutOfRange", R"({"format":"shoreline-save","version":1,"entries":[)"
                                     R"({"key":"a","type":"int","value":4294967296}]})"},
        BadSaveFile{"BadFieldInRecord", R"({"format":"shoreline-save","version":1,"entries":[)"
                                        R"({"key":"a","type":"record","value":{"f":{"type":"bool"}}}]})"},
        BadSaveFile{"DuplicateKey",
                    R"({"format":"shoreline-save","version":1,"entries":[)"
                    R"({"key":"a","type":"int","value":1},{"key":"a","type":"int","value":2}]})"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(SaveFileTest, TheHealthyFixtureLoads) {
    // Guards the table above: its damage must be the only reason those files are rejected.
    WriteBytes(File(), HealthySaveBytes());
    SaveFile save(File());
    ASSERT_TRUE(save.Load());
    EXPECT_THAT(save.Keys(), ::testing::ElementsAre("PLAYER_SPEED", "DUMMY_KEY_FOR_BOOTSTRAPPING_DB"));
}

TEST_F(SaveFileTest, DirectWriteOverABadFileSetsItAsideFirst) {
    WriteBytes(File(), "{not json");
    SaveFile save(File());
    // No Load comes first: the direct write reads the file itself, finds it damaged and moves it
    // away before writing a new one.
    ASSERT_TRUE(save.WriteValueDirect("DUMMY_KEY_FOR_BOOTSTRAPPING_DB", true));
    ASSERT_FALSE(save.MovedAsidePath().empty());
    EXPECT_EQ(ReadBytes(save.MovedAsidePath()), "{not json");
    ASSERT_TRUE(save.Load());
    // The new file holds just the value written directly; nothing is carried over from the damaged
    // one.
    EXPECT_THAT(save.Keys(), ::testing::ElementsAre("DUMMY_KEY_FOR_BOOTSTRAPPING_DB"));
}

} // namespace
} // namespace shoreline
