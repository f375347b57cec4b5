// Tests that what the stores committed survives the game being killed, and that a kill at any
// moment leaves files that read back whole: never half a frame, never half a save.
#include "platform/store/SaveFile.h"
#include "platform/store/SettingsStore.h"

#include "StoreTestSupport.h"

#include <cmath>
#include <csignal>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace shoreline {
namespace {

class CrashSafetyTest : public test::StoreTest {
protected:
    std::filesystem::path SettingsPath() const { return Dir() / "settings.sqlite"; }
    std::filesystem::path SavePath() const { return Dir() / "gameData.es3"; }

    // Runs `body` in a child that reports on the pipe, waits for its first byte, then SIGKILLs it after
    // `delayMicros`. Returns the byte, or 0 when the child died first.
    template <typename Body> char RunAndKill(Body body, int delayMicros = 0) {
        int fds[2];
        EXPECT_EQ(::pipe(fds), 0);
        pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            body(fds[1]);
            for (;;)
                ::pause(); // only the parent's SIGKILL ends the child
        }
        ::close(fds[1]);
        char signal = 0;
        ssize_t n;
        do
            n = ::read(fds[0], &signal, 1);
        while (n < 0 && errno == EINTR);
        if (delayMicros > 0) ::usleep(delayMicros);
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ::close(fds[0]);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        return n == 1 ? signal : 0;
    }
};

TEST_F(CrashSafetyTest, CommittedDataSurvivesSigkill) {
    char reply = RunAndKill([this](int fd) {
        SettingsStore settings(SettingsPath());
        settings.SetInt("saved", 1);
        settings.SetFloat("seconds", 2.5f);
        settings.Save();
        settings.SetInt("frame", 7);
        settings.EndFrame();
        SaveFile save(SavePath());
        save.Load();
        save.Set("PLAYER_SPEED", SaveValue::Record{{"CurrentLevel", 3}});
        save.Set("flag", true);
        bool written = save.Write();
        // Not committed: may be lost, must not damage anything.
        settings.SetInt("uncommitted", 9);
        save.Set("unwritten", 1);
        char c = written ? 'k' : 'f';
        (void)!::write(fd, &c, 1);
    });
    ASSERT_EQ(reply, 'k');

    SettingsStore settings(SettingsPath());
    EXPECT_TRUE(settings.MovedAsidePath().empty());
    EXPECT_EQ(settings.GetInt("saved"), 1);
    EXPECT_EQ(settings.GetFloat("seconds"), 2.5f);
    EXPECT_EQ(settings.GetInt("frame"), 7);
    SaveFile save(SavePath());
    ASSERT_TRUE(save.Load());
    EXPECT_EQ(save.Get("PLAYER_SPEED")->FindField("CurrentLevel")->AsInt(), 3);
    EXPECT_EQ(save.Get("flag"), SaveValue(true));
    for (const auto& name : test::FileNames(Dir()))
        EXPECT_EQ(name.find(".corrupt-"), std::string::npos) << name;
}

TEST_F(CrashSafetyTest, AKillAtAnyMomentLeavesWholeFramesAndWholeSaves) {
    std::mt19937 rng(1234);
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const int delay = std::uniform_int_distribution<int>(0, 30000)(rng);
        RunAndKill(
            [this](int fd) {
                SettingsStore settings(SettingsPath());
                SaveFile save(SavePath());
                save.Load();
                int base = settings.GetInt("a");
                for (int frame = base + 1;; ++frame) {
                    // Every frame writes the same number everywhere; a torn commit would show two.
                    for (const char* key : {"a", "b", "c"})
                        settings.SetInt(key, frame);
                    settings.EndFrame();
                    for (const char* key : {"x", "y", "z"})
                        save.Set(key, frame);
                    save.Write();
                    if (frame == base + 1) (void)!::write(fd, "k", 1);
                }
            },
            delay);

        SettingsStore settings(SettingsPath());
        ASSERT_TRUE(settings.MovedAsidePath().empty());
        const int a = settings.GetInt("a");
        EXPECT_GT(a, 0);
        EXPECT_EQ(settings.GetInt("b"), a);
        EXPECT_EQ(settings.GetInt("c"), a);
        SaveFile save(SavePath());
        ASSERT_TRUE(save.Load());
        const int x = save.Get("x")->AsInt();
        EXPECT_EQ(save.Get("y")->AsInt(), x);
        EXPECT_EQ(save.Get("z")->AsInt(), x);
        EXPECT_GE(x, a - 1); // the save is written right after the frame's settings commit
    }
}

// Opening a first-version file upgrades it in one transaction: a kill anywhere in it leaves either the
// old file or the upgraded one, with every value.
TEST_F(CrashSafetyTest, AKillDuringTheUpgradeOfAnOldFileLosesNothing) {
    std::mt19937 rng(99);
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        for (const char* suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(SettingsPath().string() + suffix);
        test::WriteVersion1Store(SettingsPath(), 5000);
        const int delay = std::uniform_int_distribution<int>(0, 40000)(rng);
        RunAndKill(
            [this](int fd) {
                (void)!::write(fd, "k", 1);
                SettingsStore settings(SettingsPath());
            },
            delay);

        SettingsStore settings(SettingsPath());
        ASSERT_TRUE(settings.MovedAsidePath().empty());
        EXPECT_EQ(settings.Entries().size(), 10001u);
        EXPECT_EQ(settings.GetInt("int-0"), 0);
        EXPECT_EQ(settings.GetInt("int-4999"), 4999);
        EXPECT_EQ(settings.GetFloat("float-2500"), 2500.25f);
        EXPECT_TRUE(std::isnan(settings.GetFloat("nan")));
    }
}

// Large frames past the checkpoint threshold, so the kill also lands while the WAL is being copied
// back into the database on the store's background thread.
TEST_F(CrashSafetyTest, AKillWhileCheckpointingLeavesWholeFrames) {
    std::mt19937 rng(7);
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const int delay = std::uniform_int_distribution<int>(100000, 600000)(rng);
        RunAndKill(
            [this](int fd) {
                SettingsStore settings(SettingsPath());
                const int base = settings.GetInt("KEY_0");
                for (int frame = base + 1;; ++frame) {
                    for (int i = 0; i < 1000; ++i)
                        settings.SetInt("KEY_" + std::to_string(i), frame);
                    settings.EndFrame();
                    if (frame == base + 1) (void)!::write(fd, "k", 1);
                }
            },
            delay);

        SettingsStore settings(SettingsPath());
        ASSERT_TRUE(settings.MovedAsidePath().empty());
        const int frame = settings.GetInt("KEY_0");
        EXPECT_GT(frame, 0);
        int torn = 0;
        for (int i = 0; i < 1000; ++i)
            torn += settings.GetInt("KEY_" + std::to_string(i)) != frame;
        EXPECT_EQ(torn, 0) << "frame " << frame;
    }
}

TEST_F(CrashSafetyTest, FrozenWritesLeaveTheDiskAsACrashWould) {
    {
        SettingsStore settings(SettingsPath());
        settings.SetInt("kept", 1);
        settings.Save();
        SaveFile save(SavePath());
        save.Set("kept", 1);
        ASSERT_TRUE(save.Write());

        SettingsStore::SetWritesFrozen(true);
        SaveFile::SetWritesFrozen(true);
        settings.SetInt("dropped", 2);
        settings.EndFrame();
        settings.Save();
        save.Set("dropped", 2);
        EXPECT_FALSE(save.Write());
        EXPECT_FALSE(save.WriteValueDirect("direct", 3));
        save.Tick(10.f);
        EXPECT_TRUE(save.IsDirty());
    } // the settings store is destroyed frozen: its pending frame goes nowhere
    SettingsStore::SetWritesFrozen(false);
    SaveFile::SetWritesFrozen(false);

    SettingsStore settings(SettingsPath());
    EXPECT_EQ(settings.GetInt("kept"), 1);
    EXPECT_FALSE(settings.HasKey("dropped"));
    SaveFile save(SavePath());
    ASSERT_TRUE(save.Load());
    EXPECT_EQ(save.Keys(), std::vector<std::string>{"kept"});

    settings.SetInt("after", 1);
    settings.Save();
    EXPECT_TRUE(SettingsStore(SettingsPath()).HasKey("after"));
}

} // namespace
} // namespace shoreline
