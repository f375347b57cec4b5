/*
 * Registers the components of the shared fixture in one source file, however many tests include
 * the header.
 */
#include "platform/app/AppFixture.h"

namespace shoreline::test {
SHORELINE_REGISTER_COMPONENT(DelayedLoad);
SHORELINE_REGISTER_COMPONENT(Probe);
} // namespace shoreline::test
