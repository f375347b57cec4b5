// SHORELINE_ASSERT(cond, "why"): an invariant of the engine. When it does not hold, the reason and file:line
// go to the log (and the console) and the process aborts, so the fault shows where it happened.
//
// Debug and test builds check every SHORELINE_ASSERT. Release builds (NDEBUG) compile them out: they guard
// against programming faults that the suite catches, and some sit on hot paths (every Ref dereference).
// SHORELINE_VERIFY is checked in every build: use it where going on would corrupt data (the object slot
// table, a save), so a release build stops rather than writes garbage.
#pragma once

namespace shoreline::detail {
[[noreturn]] void AssertFailed(const char* condition, const char* why, const char* file, int line);
} // namespace shoreline::detail

#define SHORELINE_VERIFY(cond, why)                                                                          \
    ((cond) ? static_cast<void>(0) : ::shoreline::detail::AssertFailed(#cond, why, __FILE__, __LINE__))

#if defined(NDEBUG) && !defined(SHORELINE_ASSERTS_IN_RELEASE)
// Still compiled (so a release build cannot break it), never evaluated.
#define SHORELINE_ASSERT(cond, why) static_cast<void>(sizeof(!(cond)))
#else
#define SHORELINE_ASSERT(cond, why) SHORELINE_VERIFY(cond, why)
#endif
