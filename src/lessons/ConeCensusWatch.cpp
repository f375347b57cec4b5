// Counting the cones after every frame against the count taken when the watch started.
#include "lessons/ConeCensusWatch.h"

#include "cones/ConePool.h"
#include "platform/object/Engine.h"

namespace shoreline {

// Compares every later cone count with a baseline taken once by Start. LateUpdate and DevCheck
// both go through Check, which tallies the checks and the bad ones and keeps the first fault.
SHORELINE_REGISTER_COMPONENT(ConeCensusWatch);

// The first call only sets up the watch; later calls check once more and return the result, empty
// when no check has failed.
std::string ConeCensusWatch::DevCheck() {
    ConeCensusWatch* watch = FindObjectOfType<ConeCensusWatch>();
    if (!watch) {
        if (!ConePool::FromScene()) return "the scene has no cone pool";
        watch = &Engine::Current().CreateGameObject("ConeCensusWatch").AddComponent<ConeCensusWatch>();
        // Called directly so that the baseline dates from this moment; m_HasStart keeps any later
        // Start from replacing it.
        watch->Start();
        return {};
    }
    watch->Check();
    if (watch->m_BadFrames == 0) return {};
    return "cone census broken in " + std::to_string(watch->m_BadFrames) + " of " +
           std::to_string(watch->m_Frames) + " frames; first: " + watch->m_FirstProblem;
}

void ConeCensusWatch::Start() {
    if (m_HasStart) return;
    if (const ConePool* pool = ConePool::FromScene()) {
        m_Start = ConeCensus::Take(*pool);
        m_HasStart = true;
    }
}

void ConeCensusWatch::LateUpdate() { Check(); }

void ConeCensusWatch::Check() {
    const ConePool* pool = ConePool::FromScene();
    if (!m_HasStart || !pool) return;
    const ConeCensus now = ConeCensus::Take(*pool);
    const std::vector<std::string> problems = now.ProblemsSince(m_Start);
    m_Frames += 1;
    if (problems.empty()) return;
    m_BadFrames += 1;
    // Later faults often follow from the first, so only that one is kept, with the counts of its
    // moment.
    if (m_FirstProblem.empty()) m_FirstProblem = problems.front() + "\n" + now.Summary();
}

} // namespace shoreline
