// Reports a broken invariant through the log and stops the process.
#include "platform/base/Assert.h"

#include "platform/base/Log.h"

#include <cstdlib>
#include <string>

namespace shoreline::detail {

void AssertFailed(const char* condition, const char* why, const char* file, int line) {
    Log::Fatal(std::string("assertion failed at ") + file + ":" + std::to_string(line) + ": " + why + " (" +
               condition + ")");
    std::abort();
}

} // namespace shoreline::detail
