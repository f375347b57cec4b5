// Where a driving lane's cones come from: straight from the storage, or from one of the convertors.
// Helpers read it to decide where to fetch cones; a convertor lane's slots take only that machine's colour.
#pragma once

#include "platform/data/Enum.h"
#include "player/ConeType.h"

#include <optional>

namespace shoreline {

SHORELINE_ENUM(DrivingLaneType, NORMAL, CONVERTOR_BLUE, CONVERTOR_YELLOW)

// The one colour every slot of a convertor lane takes; a normal lane's slots keep their own.
inline std::optional<ConeType> ConeTypeOfLane(DrivingLaneType type) {
    switch (type) {
    case DrivingLaneType::CONVERTOR_BLUE:
        return ConeType::BLUE;
    case DrivingLaneType::CONVERTOR_YELLOW:
        return ConeType::YELLOW;
    case DrivingLaneType::NORMAL:
        break;
    }
    return std::nullopt;
}

} // namespace shoreline
