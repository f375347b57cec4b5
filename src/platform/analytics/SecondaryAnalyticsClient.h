// The second analytics client: configured at start with the game's API key, taken from a setting or
// else from the environment variable SHORELINE_ANALYTICS_KEY. The key stays in memory only: it is never
// logged, written to a file or built into the program. The game sends it no events.
#pragma once

#include <string_view>

namespace shoreline {

class SecondaryAnalyticsClient {
public:
    static constexpr const char* kKeyEnvironmentVariable = "SHORELINE_ANALYTICS_KEY";
    enum class KeySource { None, Setting, Environment };

    // `keyFromSettings` wins when not blank; otherwise the environment is read. Without a key the client
    // stays off. Logs where the key came from, never the key.
    static void Initialize(std::string_view keyFromSettings = {});
    static bool IsConfigured();
    static KeySource Source();
    static void Shutdown();
};

} // namespace shoreline
