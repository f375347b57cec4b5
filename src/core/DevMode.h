// Whether the developer's debug keys (C: +100 coins, X: erase the settings store) are live.
// The app sets `enabled` from --dev; debug builds have the keys regardless.
#pragma once

namespace shoreline {

struct DevMode {
    static inline bool enabled = false;
#ifdef NDEBUG
    static constexpr bool kDebugBuild = false;
#else
    static constexpr bool kDebugBuild = true;
#endif
    static bool DebugKeysActive() { return enabled || kDebugBuild; }
};

} // namespace shoreline
