// Key resolution of the second analytics client.
#include "platform/analytics/SecondaryAnalyticsClient.h"

#include "platform/base/Log.h"

#include <fmt/format.h>

#include <cstdlib>
#include <string>

namespace shoreline {

namespace {
// Resolves one API key and remembers it with its origin in a process-wide state. Initialize tries
// the setting first and then the environment, trimming both, and logs the outcome. The source is
// set only together with a non-empty key, so IsConfigured needs to look only at the source.
struct KeyState {
    std::string key;
    SecondaryAnalyticsClient::KeySource source = SecondaryAnalyticsClient::KeySource::None;
};
KeyState& State() {
    static KeyState state;
    return state;
}
// Strips blanks from both ends: " ab\n" has first 1 and last 2, giving "ab". Text of blanks alone
// gives an empty string, which Initialize treats as no key.
std::string Trimmed(std::string_view text) {
    const char* space = " \t\r\n";
    size_t first = text.find_first_not_of(space);
    if (first == std::string_view::npos) return {};
    size_t last = text.find_last_not_of(space);
    return std::string(text.substr(first, last - first + 1));
}
} // namespace

void SecondaryAnalyticsClient::Initialize(std::string_view keyFromSettings) {
    KeyState& s = State();
    // Starting from a fresh state means a repeated call that finds no key turns the client off
    // instead of keeping the old key.
    s = KeyState{};
    if (std::string key = Trimmed(keyFromSettings); !key.empty()) {
        s.key = std::move(key);
        s.source = KeySource::Setting;
    } else if (const char* env = std::getenv(kKeyEnvironmentVariable)) {
        if (std::string fromEnv = Trimmed(env); !fromEnv.empty()) {
            s.key = std::move(fromEnv);
            s.source = KeySource::Environment;
        }
    }
    switch (s.source) {
    case KeySource::Setting:
        Log::Info("secondary analytics: API key from the settings");
        break;
    case KeySource::Environment:
        Log::Info(fmt::format("secondary analytics: API key from {}", kKeyEnvironmentVariable));
        break;
    case KeySource::None:
        Log::Info("secondary analytics: no API key, client off");
        break;
    }
}

bool SecondaryAnalyticsClient::IsConfigured() { return State().source != KeySource::None; }
SecondaryAnalyticsClient::KeySource SecondaryAnalyticsClient::Source() { return State().source; }
void SecondaryAnalyticsClient::Shutdown() { State() = KeyState{}; }

} // namespace shoreline
