// Fuzzes the scenario-script parser: any text must be accepted or refused with a line number.
#include "FuzzSupport.h"

#include "platform/app/ScriptRunner.h"

#include <cstdlib>

using namespace shoreline;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Scratch(); // quiet logs
    // Built on the first input only; later inputs use the same bindings.
    static const ScriptBindings bindings = [] {
        ScriptBindings b;
        b.playerPath = "Player";
        b.valueAliases["coins"] = "settings.int KEY_PREFIX_CURRENCY_MANAGER_CURRENCY_COUNT_COINS";
        // The first function checks the arguments and returns an empty string to accept them: `dev
        // coins 5` passes, `dev coins 5 6` is refused with the message.
        b.devActions["coins"] = {[](const DevAction::Args& args) -> std::string {
                                     return args.size() <= 1 ? "" : "expected: dev coins [N]";
                                 },
                                 [](const DevAction::Args&) { return std::string(); }};
        b.devActions["plain"] = {nullptr, [](const DevAction::Args&) { return std::string(); }};
        return b;
    }();
    ScriptRunner runner(bindings, true);
    std::string error;
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Searching from position 0 tests for a prefix, so a refusal must name the file first.
    // Aborting is how a failure reaches the fuzzer.
    if (!runner.ParseText(text, "fuzz.txt", error) && error.rfind("fuzz.txt:", 0) != 0) std::abort();
    return 0;
}
