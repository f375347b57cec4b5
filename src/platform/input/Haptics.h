// Device haptics: gamepad rumble when a pad with rumble is connected, and a record of every request
// so headless runs and tests can see what the player would have felt.
#pragma once

#include "platform/data/Enum.h"

#include <functional>
#include <vector>

namespace shoreline {

SHORELINE_ENUM(HapticKind, Success, LightImpact)

class Haptics {
public:
    // A connected gamepad with rumble.
    static bool Supported();
    // Records the request and hands it to the sink; callers check Supported() first when they care.
    static void Play(HapticKind kind);
    // The window code routes requests to the device here; an empty function removes the sink.
    static void SetSink(std::function<void(HapticKind)> sink);

    // The most recent requests, oldest first (the record keeps the last kRecordLimit).
    static const std::vector<HapticKind>& Played();
    // Every request since the last ClearPlayed, of one kind.
    static int PlayedCount(HapticKind kind);
    static void ClearPlayed();
    static constexpr size_t kRecordLimit = 4096;
};

} // namespace shoreline
