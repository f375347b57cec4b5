// The procedural mesh kinds a MeshRenderer can draw; each fills the unit box centred on its origin.
// Prefabs compose cars, characters and props from several of them. BandedCone is the cone with two
// bands of its height painted in the render settings' band colour: a traffic cone's stripes for the
// triangles of the plain cone.
#pragma once

#include "platform/data/Enum.h"

namespace shoreline {

SHORELINE_ENUM(MeshShape, Box, Cylinder, Cone, Sphere, Capsule, Plane, BandedCone)

} // namespace shoreline
