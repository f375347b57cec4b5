// Where analytics events go: one event of the game's progress, and the interface a destination
// implements (the JSON-lines file by default, memory in tests).
#pragma once

#include "platform/data/Enum.h"

#include <cstdint>
#include <string>

namespace shoreline {

SHORELINE_ENUM(ProgressionStatus, Start, Complete, Fail)

struct AnalyticsEvent {
    enum class Kind { Progression, Design };
    Kind kind = Kind::Design;
    ProgressionStatus status = ProgressionStatus::Complete; // progression events only
    std::string id;
    int64_t unixTime = 0; // seconds
    bool operator==(const AnalyticsEvent&) const = default;
};

class AnalyticsSink {
public:
    virtual ~AnalyticsSink() = default;
    virtual void Send(const AnalyticsEvent& event) = 0;
};

} // namespace shoreline
