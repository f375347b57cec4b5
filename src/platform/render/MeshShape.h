// The procedural mesh kinds a MeshRenderer can draw; each fills the unit box centred on its origin.
// Prefabs compose cars, characters and props from several of them.
#pragma once

#include "platform/data/Enum.h"

namespace shoreline {

SHORELINE_ENUM(MeshShape, Box, Cylinder, Cone, Sphere, Capsule, Plane)

} // namespace shoreline
