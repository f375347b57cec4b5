// An analytics destination that keeps every event in memory, for tests and tools.
#pragma once

#include "platform/analytics/AnalyticsSink.h"

#include <vector>

namespace shoreline {

class MemoryAnalyticsSink : public AnalyticsSink {
public:
    void Send(const AnalyticsEvent& event) override { events.push_back(event); }
    std::vector<AnalyticsEvent> events;
};

} // namespace shoreline
