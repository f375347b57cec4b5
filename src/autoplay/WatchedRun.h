// What `--autoplay`, `--watch` and `--stats FILE` add to a run: the bot at the stick, the long-run watcher
// after each frame (a break makes the run fail) and the samples for the balance report.
#pragma once

#include "autoplay/AutoplayDriver.h"
#include "autoplay/RunStats.h"
#include "autoplay/RunWatcher.h"
#include "platform/app/App.h"
#include "platform/app/AppOptions.h"

#include <memory>
#include <string>

namespace shoreline {

class WatchedRun : public FrameDriver {
public:
    // The status of a run whose watcher broke.
    static constexpr int kBrokenStatus = 3;

    explicit WatchedRun(const AppOptions& options);

    void BeforeFrame(GameSession& session) override;
    void AfterFrame(GameSession& session) override;
    // The bot's line, then the watcher's (`{"watch":{...},"breaks":N}`) when it watched.
    std::string Summary() const override;
    int ExitStatus() const override;
    void End(GameSession& session) override;

    AutoplayDriver* bot() const { return m_Bot.get(); }
    const RunWatcher* watcher() const { return m_Watcher.get(); }

private:
    std::unique_ptr<AutoplayDriver> m_Bot;
    std::unique_ptr<RunWatcher> m_Watcher;
    std::unique_ptr<RunStats> m_Stats;
    bool m_Fatal = false; // --watch: a break fails the run
    size_t m_Printed = 0;
    int m_SceneFrames = 0;
    bool m_StatsFailed = false;
};

} // namespace shoreline
