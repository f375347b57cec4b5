// Scene registry of the camera that renders the game, for everything that faces the view or converts
// between screen and world points.
#pragma once

#include "core/SceneSingleton.h"
#include "platform/camera/Camera.h"
#include "platform/data/FieldRegistry.h"

namespace shoreline {

class GameManager : public Component, public SceneSingleton<GameManager> {
    SHORELINE_COMPONENT_TYPE(GameManager)
public:
    Ref<Camera> MainBrainCamera;
    bool IsCPI = false; // carried in the scene; no rule reads it

    static void Describe(Fields<GameManager>& f) {
        f("MainBrainCamera", &GameManager::MainBrainCamera)("IsCPI", &GameManager::IsCPI);
    }

protected:
    void Awake() override { RegisterInstance(*this); }
};

} // namespace shoreline
