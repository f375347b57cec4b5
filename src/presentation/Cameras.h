// The fixed set of camera shots the game switches between; each has at most one virtual camera in the
// scene's CameraManager.
#pragma once

#include "platform/data/Enum.h"

namespace shoreline {

SHORELINE_ENUM(Cameras, DefaultCamera, UpgradeCounterCamera, BlueConvertorCamera, BlueFIrstLessonCamera,
               YellowConvertorCamera)

} // namespace shoreline
