// Writing the run's samples: the watcher keeps the counts, this adds the purchases (from the stores, as
// `save show` would see them) and turns both into one JSON line per sample.
#include "autoplay/RunStats.h"

#include "autoplay/RunWatcher.h"
#include "cones/LinkedUpgradeZone.h"
#include "core/GameSDK.h"
#include "core/MapBlockIds.h"
#include "map/MapManager.h"
#include "platform/object/Engine.h"
#include "platform/time/Time.h"
#include "upgrades/UpgradeManager.h"

#include <algorithm>

namespace shoreline {

namespace {

// Purchases are looked for this often: close enough for a plot of minutes.
constexpr float kLookInterval = 0.25f;

// Writes a run's statistics as JSON lines: a header when the file opens, a sample at each interval
// and a final line on closing. Purchases are found by comparing stores and station zones with what
// the last look saw, and are gathered in one growing list. Each sample prints only the list's tail
// and the helper time since the sample before, so the marks for both must move forward after a
// line is written, not earlier.
std::string Num(double v, int decimals = 2) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

// Quotes and backslashes get a backslash and a newline becomes two characters, so a value cannot
// end its string early or split the one-line record.
std::string Quote(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

bool IsHelper(Upgradable u) {
    return u == Upgradable::HELPER || u == Upgradable::HELPER_TWO || u == Upgradable::HELPER_THREE;
}

} // namespace

// Covers a run that ends without Close(), which leaves no final line. Close() clears the pointer,
// so the file is not closed twice.
RunStats::~RunStats() {
    if (m_File) std::fclose(m_File);
}

// On failure the file pointer stays null, which turns AfterFrame() and Close() into no-ops. An
// interval of zero or less becomes 10 seconds, as sampling needs a positive step.
bool RunStats::Open(const std::filesystem::path& file, float every, uint64_t seed, std::string& error) {
    m_File = std::fopen(file.c_str(), "w");
    if (!m_File) {
        error = "cannot write the stats file " + file.string();
        return false;
    }
    m_Every = every > 0.f ? every : 10.f;
    std::fprintf(m_File, "{\"seed\":%llu,\"every\":%s}\n", static_cast<unsigned long long>(seed),
                 Num(m_Every).c_str());
    return true;
}

void RunStats::WatchPurchases(float time) {
    UpgradeManager* upgrades = GameSDK::Instance() ? GameSDK::Instance()->UpgradeManager() : nullptr;
    // The first look records what is already owned without logging it; later looks log the
    // differences.
    const bool first = !m_Started;
    m_Started = true;
    for (std::string_view id : kMapBlockIds) {
        const std::string name(id);
        if (std::find(m_BlocksBought.begin(), m_BlocksBought.end(), name) != m_BlocksBought.end()) continue;
        if (!MapManager::IsBought(id)) continue;
        m_BlocksBought.push_back(name);
        // What a restored save already holds was not bought in this run.
        if (!first) m_All.push_back({"block", name, 1, time});
    }
    if (upgrades)
        for (size_t i = 0; i < m_Levels.size(); ++i) {
            const auto u = static_cast<Upgradable>(i);
            const int level = upgrades->GetCurrentLevelForUpgradable(u);
            // One entry per level, even if several were gained between two looks: going from 2 to
            // 4 logs levels 3 and 4 with the same time.
            if (!first)
                for (int l = m_Levels[i] + 1; l <= level; ++l)
                    m_All.push_back({IsHelper(u) ? "helper" : "upgrade", std::string(EnumName(u)), l, time});
            m_Levels[i] = level;
        }
    // Several stations' zones share a name; each is told apart by its object and named by its path.
    for (LinkedUpgradeZone* zone : Engine::Current().FindObjectsOfType<LinkedUpgradeZone>(true)) {
        const int level = zone->GetLevelOfUpgrade();
        auto it = std::find_if(m_StationLevels.begin(), m_StationLevels.end(),
                               [&](const StationLevel& s) { return s.zone == zone; });
        // A zone met for the first time only sets its base level, even late in the run, since its
        // earlier levels cannot be dated.
        if (it == m_StationLevels.end()) {
            m_StationLevels.push_back({Ref<LinkedUpgradeZone>(zone), level});
            continue;
        }
        for (int l = it->level + 1; l <= level; ++l)
            m_All.push_back({"station", zone->gameObject().Path(), l, time});
        it->level = level;
    }
}

void RunStats::AfterFrame(const RunWatcher& watcher) {
    if (!m_File || !watcher.Attached()) return;
    const float time = Time::time();
    // Looking comes before sampling, so a purchase found in this frame still gets into this
    // frame's line.
    if (time >= m_NextLook) {
        WatchPurchases(time);
        m_NextLook = time + kLookInterval;
    }
    // Sampling starts one full interval after the first attached frame.
    if (m_NextSample <= 0.f) m_NextSample = time + m_Every;
    if (time < m_NextSample) return;
    // Stepping from the due time and not from the present keeps the spacing even. With an interval
    // of 10 and a first line due at 10.3, the next is due at 20.3 even if the first was written at
    // 10.32.
    m_NextSample += m_Every;
    std::fprintf(m_File, "%s\n", Line(watcher, false).c_str());
    m_Written = m_All.size();
    m_HelperSecondsAtLast = watcher.helperSeconds;
}

// One last look, whatever the look interval says, catches purchases made since the previous one.
// An unattached watcher skips the look but still gets its final line.
void RunStats::Close(const RunWatcher& watcher) {
    if (!m_File) return;
    if (watcher.Attached()) WatchPurchases(Time::time());
    std::fprintf(m_File, "%s\n", Line(watcher, true).c_str());
    std::fclose(m_File);
    m_File = nullptr;
}

// Changes no marks itself: the caller moves them after writing, or the next line would repeat
// these purchases and helper seconds.
std::string RunStats::Line(const RunWatcher& watcher, bool last) const {
    std::string out = "{\"t\":" + Num(Time::time()) + ",\"coins\":" + std::to_string(watcher.Coins()) +
                      ",\"earned\":" + std::to_string(watcher.earned) +
                      ",\"spent\":" + std::to_string(watcher.spent) +
                      ",\"lessons\":" + std::to_string(watcher.lessons) + ",\"lanes\":{";
    bool comma = false;
    for (const RunWatcher::LaneBooks& l : watcher.lanes) {
        out += (comma ? "," : "") + Quote(l.name) + ":" + std::to_string(l.lessons);
        comma = true;
    }
    // Utilisation: the share of helper time since the last line spent on a job (not idle, not walking home).
    double total = 0.0, idle = 0.0;
    // The watcher's seconds are running totals, so the last line's values are subtracted. With 30
    // s of helper time, 6 idle and 3 walking home, the busy share is 21 / 30 = 0.700.
    for (size_t i = 0; i < watcher.helperSeconds.size(); ++i) {
        const double d = watcher.helperSeconds[i] - m_HelperSecondsAtLast[i];
        total += d;
        if (i == static_cast<size_t>(HelperState::IDLE) ||
            i == static_cast<size_t>(HelperState::MOVE_TO_IDLE))
            idle += d;
    }
    // No helper time gives null, which avoids dividing by zero and keeps "no helpers" apart from
    // "all idle".
    out += "},\"helpers\":" + std::to_string(watcher.helpers.size()) +
           ",\"helper_busy\":" + (total > 0.0 ? Num((total - idle) / total, 3) : std::string("null")) +
           ",\"purchases\":[";
    comma = false;
    for (size_t i = m_Written; i < m_All.size(); ++i) {
        const Purchase& p = m_All[i];
        out += std::string(comma ? "," : "") + "{\"kind\":" + Quote(p.kind) + ",\"id\":" + Quote(p.id) +
               ",\"level\":" + std::to_string(p.level) + ",\"t\":" + Num(p.time) + "}";
        comma = true;
    }
    out += "],\"breaks\":" + std::to_string(watcher.BreakCount());
    if (last) {
        out += ",\"end\":true,\"first_coin\":" + Num(watcher.firstCoinTime) +
               ",\"first_lesson\":" + Num(watcher.firstLessonTime) + ",\"watch\":" + watcher.SummaryJson() +
               ",\"break_lines\":[";
        comma = false;
        for (const WatchBreak& b : watcher.breaks) {
            out += (comma ? "," : "") + Quote(b.Line());
            comma = true;
        }
        out += "]";
    }
    return out + "}";
}

} // namespace shoreline
