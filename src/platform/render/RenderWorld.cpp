// The live drawable components of the running engine.
// Its PostLate step turns billboards once the cameras have taken this frame's pose.
#include "platform/render/RenderWorld.h"

#include "platform/anim/Billboard.h"
#include "platform/object/Engine.h"

namespace shoreline {

RenderWorld* RenderWorld::Find() {
    Engine* engine = Engine::TryCurrent();
    return engine ? engine->FindModule<RenderWorld>() : nullptr;
}

RenderWorld& RenderWorld::Get() { return Engine::Current().GetModule<RenderWorld>(); }

void RenderWorld::Step(FramePhase phase, float) {
    if (phase != FramePhase::PostLate) return;
    for (size_t i = 0; i < billboards.size(); ++i)
        billboards[i]->FaceCamera();
}

} // namespace shoreline
