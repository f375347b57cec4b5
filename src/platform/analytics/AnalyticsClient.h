// The analytics service client of the game: progression events (status, id) and design events (id).
// Events sent before Initialize wait in memory and go out, in order, once it runs.
#pragma once

#include "platform/analytics/AnalyticsSink.h"

#include <memory>
#include <string_view>

namespace shoreline {

class AnalyticsClient {
public:
    // Most events that may wait for Initialize; older ones are kept, later ones dropped with a warning.
    static constexpr size_t kMaxPending = 1024;

    // Sends from now on to the sink set with SetSink, or else to analytics.jsonl in the data dir.
    static void Initialize();
    static bool IsInitialized();
    static void ProgressionEvent(ProgressionStatus status, std::string_view id);
    static void DesignEvent(std::string_view id);

    // Replaces the destination (tests, tools); null goes back to the default file.
    static void SetSink(std::unique_ptr<AnalyticsSink> sink);
    // Forgets the destination, waiting events and the initialised state.
    static void Shutdown();

private:
    static void Send(AnalyticsEvent event);
};

} // namespace shoreline
