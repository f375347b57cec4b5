// Modules step in their ModuleOrder within a phase, whatever order they were created in.
#include "platform/object/Engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace shoreline {
namespace {

// Creates engine modules out of order, runs a single phase by hand and compares the order in which
// they wrote to a shared list. Recorder logs the number of its slot, Unplaced a fixed word.
std::vector<std::string> g_steps;

// The slot is a template argument because GetModule picks a module by type: each slot gives a
// separate class and so a separate module.
template <ModuleOrder kSlot> class Recorder : public EngineModule {
public:
    ModuleOrder Order() const override { return kSlot; }
    void Step(FramePhase phase, float) override {
        if (phase == FramePhase::EndFrame) g_steps.push_back(std::to_string(static_cast<int>(kSlot)));
    }
};

// Does not override Order, so the base class's default applies; the test expects that to fall
// after Input and before SettingsCommit.
class Unplaced : public EngineModule {
public:
    void Step(FramePhase phase, float) override {
        if (phase == FramePhase::EndFrame) g_steps.push_back("unplaced");
    }
};

TEST(ModuleOrderTest, ModulesCreatedInAnyOrderStepInTheirSlotOrder) {
    Engine engine;
    g_steps.clear();
    // Created last-first, with a module that names no slot in between.
    engine.GetModule<Recorder<ModuleOrder::FrameProfilerEnd>>();
    engine.GetModule<Recorder<ModuleOrder::SettingsCommit>>();
    engine.GetModule<Unplaced>();
    engine.GetModule<Recorder<ModuleOrder::Input>>();
    engine.GetModule<Recorder<ModuleOrder::FrameProfiler>>();
    engine.RunPhase(FramePhase::EndFrame, 0.f);
    const auto slot = [](ModuleOrder o) { return std::to_string(static_cast<int>(o)); };
    EXPECT_EQ(g_steps, (std::vector<std::string>{slot(ModuleOrder::FrameProfiler), slot(ModuleOrder::Input),
                                                 "unplaced", slot(ModuleOrder::SettingsCommit),
                                                 slot(ModuleOrder::FrameProfilerEnd)}));
}

} // namespace
} // namespace shoreline
