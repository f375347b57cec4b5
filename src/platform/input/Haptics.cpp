// Haptic requests go to the device through the window code's sink and into a short record for tests.
#include "platform/input/Haptics.h"

#include "platform/input/Input.h"

#include <array>

namespace shoreline {
namespace {
struct HapticsData {
    std::function<void(HapticKind)> sink;
    std::vector<HapticKind> played;
    std::array<int, 2> counts{};
};
// Built on first call, so use during static initialization still finds a constructed object.
HapticsData& Data() {
    static HapticsData data;
    return data;
}
} // namespace

bool Haptics::Supported() { return Input::State().GamepadHasRumble(); }

void Haptics::Play(HapticKind kind) {
    HapticsData& d = Data();
    // At 4096 entries the oldest 2048 go, and the push leaves 2049, so the costly front erase runs
    // rarely. The counts are untouched.
    if (d.played.size() >= kRecordLimit)
        d.played.erase(d.played.begin(), d.played.begin() + kRecordLimit / 2);
    d.played.push_back(kind);
    auto i = static_cast<size_t>(kind);
    // A kind with value 2 or above is still recorded and sent, just not counted.
    if (i < d.counts.size()) ++d.counts[i];
    // Calling an empty std::function would throw.
    if (d.sink) d.sink(kind);
}

void Haptics::SetSink(std::function<void(HapticKind)> sink) { Data().sink = std::move(sink); }

const std::vector<HapticKind>& Haptics::Played() { return Data().played; }

int Haptics::PlayedCount(HapticKind kind) {
    auto i = static_cast<size_t>(kind);
    return i < Data().counts.size() ? Data().counts[i] : 0;
}

// The sink stays installed.
void Haptics::ClearPlayed() {
    Data().played.clear();
    Data().counts = {};
}

} // namespace shoreline
