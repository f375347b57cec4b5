// The engine module that owns the pool of tweens and steps them once a frame, after routines.
// Slots are reused after warm-up, so starting and finishing tweens allocates nothing.
#pragma once

#include "platform/object/Module.h"

#include <memory>

namespace shoreline {

class TweenPool;

class TweenEngine : public EngineModule {
public:
    TweenEngine();
    ~TweenEngine() override;

    void Step(FramePhase phase, float deltaTime) override;
    // Tweens on objects end with their objects; this ends the ones that have no object to end with
    // (floats without an owner, sequences), whose callbacks would reach into the scene going away.
    void OnSceneUnloading() override;

    // The current engine's tween module, created on first use; Find never creates one.
    static TweenEngine& Get();
    static TweenEngine* Find();

    TweenPool& pool() { return *m_pool; }

private:
    std::unique_ptr<TweenPool> m_pool;
};

} // namespace shoreline
