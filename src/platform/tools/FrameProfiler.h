// Splits each frame's wall time into logic, physics, navigation and render by timing the engine's
// phases from both ends; the F3 overlay and the render benchmark read it.
#pragma once

#include "platform/object/Module.h"

#include <array>
#include <chrono>

namespace shoreline {

struct FrameTimes {
    // Milliseconds. Logic is everything that is not physics, navigation or render (components,
    // routines, tweens, cameras, UI events); render includes showing the frame.
    float logic = 0.f, physics = 0.f, navigation = 0.f, render = 0.f;
    float total() const { return logic + physics + navigation + render; }
};

class FrameProfiler : public EngineModule {
public:
    FrameProfiler();
    // First in every phase; a companion module made alongside closes each phase last.
    ModuleOrder Order() const override { return ModuleOrder::FrameProfiler; }
    void Step(FramePhase phase, float deltaTime) override;

    // The window's buffer swap, which comes after the engine's frame.
    void AddPresentTime(float seconds);

    static constexpr int kHistory = 240;
    const FrameTimes& last() const { return m_history[(m_next + kHistory - 1) % kHistory]; }
    // Oldest first.
    FrameTimes At(int i) const { return m_history[(m_next + i) % kHistory]; }
    int frames() const { return m_frames; }
    float fps() const;

    // Called by the closing module.
    void PhaseEnd(FramePhase phase);

private:
    using Clock = std::chrono::steady_clock;
    static float Ms(Clock::duration d) { return std::chrono::duration<float, std::milli>(d).count(); }
    Clock::time_point m_frameStart{}, m_phaseStart{};
    FrameTimes m_current;
    std::array<FrameTimes, kHistory> m_history{};
    int m_next = 0;
    int m_frames = 0;
    bool m_inFrame = false;
};

} // namespace shoreline
