// Samples of a headless run for the balance report: every few game seconds one JSON line with the coins
// held and earned, lessons per lane, helper utilisation, and every purchase since the last line, read
// from the watcher's books and the stores.
#pragma once

#include "core/Upgradable.h"
#include "platform/object/Ref.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace shoreline {

class LinkedUpgradeZone;
class RunWatcher;

class RunStats {
public:
    struct Purchase {
        std::string kind; // "block", "upgrade", "helper", "station"
        std::string id;
        int level = 0;
        float time = 0.f;
    };

    ~RunStats();
    // Opens (truncates) the file; false with `error` set when it cannot be written.
    bool Open(const std::filesystem::path& file, float every, uint64_t seed, std::string& error);
    // Once per frame once the watcher is attached; writes a line each `every` game seconds.
    void AfterFrame(const RunWatcher& watcher);
    // The last line, at the end of the run, with the watcher's break counts.
    void Close(const RunWatcher& watcher);

    const std::vector<Purchase>& purchases() const { return m_All; }
    // One sample as it is written (no newline); public for tests of the line's shape.
    std::string Line(const RunWatcher& watcher, bool last) const;

private:
    void WatchPurchases(float time);

    std::FILE* m_File = nullptr;
    float m_Every = 10.f;
    float m_NextSample = 0.f;
    float m_NextLook = 0.f;
    bool m_Started = false;
    std::vector<std::string> m_BlocksBought;
    std::array<int, 5> m_Levels{};
    struct StationLevel {
        Ref<LinkedUpgradeZone> zone;
        int level = 0;
    };
    std::vector<StationLevel> m_StationLevels;
    std::vector<Purchase> m_All;
    size_t m_Written = 0; // purchases already in a line
    std::array<double, 15> m_HelperSecondsAtLast{};
};

} // namespace shoreline
