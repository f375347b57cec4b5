// A debug watch over the cone census: from the moment it is started it counts the cones after every frame
// and keeps what went wrong, so a scripted run can ask whether every cone stayed in exactly one place.
#pragma once

#include "lessons/ConeCensus.h"
#include "platform/data/FieldRegistry.h"
#include "platform/object/Component.h"

#include <string>

namespace shoreline {

class ConeCensusWatch : public Component {
    SHORELINE_COMPONENT_TYPE(ConeCensusWatch)
public:
    static void Describe(Fields<ConeCensusWatch>&) {}

    // The first call starts a watch in the running scene and reports nothing; later calls report every
    // fault seen since (empty when there was none). For the `dev census` script action.
    static std::string DevCheck();

    int FramesWatched() const { return m_Frames; }
    // The first fault seen, with the count it was seen in; empty while none was.
    const std::string& FirstProblem() const { return m_FirstProblem; }
    int FramesWithProblems() const { return m_BadFrames; }

protected:
    void Start() override;
    void LateUpdate() override;

private:
    void Check();

    ConeCensus m_Start;
    bool m_HasStart = false;
    int m_Frames = 0;
    int m_BadFrames = 0;
    std::string m_FirstProblem;
};

} // namespace shoreline
