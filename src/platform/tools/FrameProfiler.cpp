// Splits each frame's wall time into logic, physics, navigation and render.
// Physics is the FixedStep phase's modules, navigation PostUpdate's, render Render's.
#include "platform/tools/FrameProfiler.h"

#include "platform/object/Engine.h"

namespace shoreline {

namespace {
// Runs last in every phase and reports the phase's end.
class FrameProfilerEnd : public EngineModule {
public:
    ModuleOrder Order() const override { return ModuleOrder::FrameProfilerEnd; }
    void Step(FramePhase phase, float) override {
        if (Engine* e = Engine::TryCurrent())
            if (FrameProfiler* p = e->FindModule<FrameProfiler>()) p->PhaseEnd(phase);
    }
};
} // namespace

FrameProfiler::FrameProfiler() {
    // GetModule creates the closing module if the engine has none yet. Without a current engine
    // nothing is made here.
    if (Engine* e = Engine::TryCurrent()) e->GetModule<FrameProfilerEnd>();
}

void FrameProfiler::Step(FramePhase phase, float) {
    const auto now = Clock::now();
    if (phase == FramePhase::Input) {
        m_frameStart = now;
        m_current = {};
        m_inFrame = true;
    }
    m_phaseStart = now;
}

void FrameProfiler::PhaseEnd(FramePhase phase) {
    // Until an Input phase has set m_frameStart, phase ends are ignored, so a profiler added
    // mid-frame records no partial frame.
    if (!m_inFrame) return;
    const auto now = Clock::now();
    const float ms = Ms(now - m_phaseStart);
    switch (phase) {
    case FramePhase::FixedStep:
        // Adds rather than assigns: Step restarts m_phaseStart each time, so repeated fixed steps
        // in one frame sum up.
        m_current.physics += ms;
        break;
    case FramePhase::PostUpdate:
        m_current.navigation += ms;
        break;
    case FramePhase::Render:
        m_current.render += ms;
        break;
    case FramePhase::EndFrame: {
        const float total = Ms(now - m_frameStart);
        // Logic is the remainder: a 16 ms frame with physics 3, navigation 1 and render 5 leaves
        // 7. The clamp stops rounding from giving a negative time.
        m_current.logic = std::max(0.f, total - m_current.physics - m_current.navigation - m_current.render);
        m_history[m_next] = m_current;
        m_next = (m_next + 1) % kHistory;
        ++m_frames;
        m_inFrame = false;
        break;
    }
    default:
        break;
    }
}

void FrameProfiler::AddPresentTime(float seconds) {
    if (m_frames == 0) return;
    // EndFrame has already stored the frame, so the swap time goes to the newest entry, just
    // before m_next. Adding kHistory keeps the index from going negative: m_next 0 gives 239.
    m_history[(m_next + kHistory - 1) % kHistory].render += seconds * 1000.f;
}

float FrameProfiler::fps() const {
    // Averages up to 60 of the newest frames: 10, 20 and 30 ms sum to 60, giving 3000 / 60 = 50.
    const int n = std::min(m_frames, 60);
    float sum = 0.f;
    for (int i = 0; i < n; ++i)
        sum += At(kHistory - 1 - i).total();
    return sum > 0.f ? 1000.f * float(n) / sum : 0.f;
}

} // namespace shoreline
