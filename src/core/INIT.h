// The boot scene's start-up: brings up the analytics clients, then a quarter second after its start
// replaces the boot scene with the game scene.
#pragma once

#include "platform/object/Component.h"

namespace shoreline {

class INIT : public Component {
    SHORELINE_COMPONENT_TYPE(INIT)
public:
    static constexpr float kLoadDelay = 0.25f;
    static constexpr int kGameSceneBuildIndex = 1;

    void LateLoad();

protected:
    void Awake() override;
    void Start() override;
};

} // namespace shoreline
