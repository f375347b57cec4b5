// The bot, the watcher and the sampler in one frame driver; breaks go to the console as they happen.
#include "autoplay/WatchedRun.h"

#include "lessons/DrivingLane.h"
#include "platform/app/GameSession.h"
#include "platform/base/Log.h"
#include "platform/object/Engine.h"

namespace shoreline {

// Runs an optional bot around each frame and, once the game scene is up, a watcher whose breaks
// are printed as they appear. The watcher runs before the stats, which read from it. Asking for
// stats alone also creates a watcher, but its breaks then leave the exit status at 0.
WatchedRun::WatchedRun(const AppOptions& options) {
    if (options.autoplay) m_Bot = std::make_unique<AutoplayDriver>();
    m_Fatal = options.watch;
    if (options.watch || !options.stats.empty()) m_Watcher = std::make_unique<RunWatcher>();
    if (!options.stats.empty()) {
        m_Stats = std::make_unique<RunStats>();
        std::string error;
        // A failed open does not stop the run; it only makes ExitStatus return 1.
        if (!m_Stats->Open(options.stats, static_cast<float>(options.statsEvery), options.seed, error)) {
            Log::Console("shoreline: " + error);
            m_Stats.reset();
            m_StatsFailed = true;
        }
    }
}

void WatchedRun::BeforeFrame(GameSession& session) {
    if (m_Bot) m_Bot->BeforeFrame(session);
}

void WatchedRun::AfterFrame(GameSession& session) {
    if (m_Bot) m_Bot->AfterFrame(session);
    if (!m_Watcher) return;
    // The boot scene comes first; the books open once the game scene has run a frame past its start
    // (the pouch lays out its coins then).
    if (!m_Watcher->Attached()) {
        // Counts consecutive frames: a frame without a DrivingLane resets it to 0, so attaching is
        // first tried on the second in a row and retried each frame while Attach returns false.
        m_SceneFrames = session.engine().FindObjectOfType<DrivingLane>() ? m_SceneFrames + 1 : 0;
        if (m_SceneFrames < 2 || !m_Watcher->Attach(session)) return;
    }
    m_Watcher->AfterFrame();
    if (m_Stats) m_Stats->AfterFrame(*m_Watcher);
    // m_Printed persists across frames, so with 3 printed and 5 listed, only entries 3 and 4 are
    // logged.
    for (; m_Printed < m_Watcher->breaks.size(); ++m_Printed)
        Log::Console(m_Watcher->breaks[m_Printed].Line());
}

void WatchedRun::End(GameSession&) {
    if (m_Stats && m_Watcher) m_Stats->Close(*m_Watcher);
    if (m_Fatal && m_Watcher && !m_Watcher->Attached())
        Log::Console("watch broke: the game scene never started, so nothing was watched");
    else if (m_Fatal && m_Watcher && m_Watcher->BreakCount() > static_cast<int>(m_Printed))
        Log::Console("watch broke: " + std::to_string(m_Watcher->BreakCount()) +
                     " breaks in all (the first few of each check are printed)");
}

std::string WatchedRun::Summary() const {
    std::string out = m_Bot ? m_Bot->Summary() : std::string();
    if (m_Watcher) {
        if (!out.empty()) out += "\n";
        out += "{\"watch\":" + m_Watcher->SummaryJson() +
               ",\"breaks\":" + std::to_string(m_Watcher->BreakCount()) +
               ",\"attached\":" + (m_Watcher->Attached() ? "true" : "false") + "}";
    }
    return out;
}

int WatchedRun::ExitStatus() const {
    // Checked first, so 1 wins over kBrokenStatus when both apply.
    if (m_StatsFailed) return 1;
    if (!m_Fatal || !m_Watcher) return 0;
    // A watcher that never attached fails too, since zero breaks would prove nothing.
    if (!m_Watcher->Attached() || m_Watcher->BreakCount() > 0) return kBrokenStatus;
    return 0;
}

} // namespace shoreline
