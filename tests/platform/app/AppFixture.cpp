#include "platform/app/AppFixture.h"

namespace shoreline::test {
SHORELINE_REGISTER_COMPONENT(DelayedLoad);
} // namespace shoreline::test
