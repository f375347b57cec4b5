// Keeps a world-space label or icon facing the way the camera looks, whatever its parent does.
// It turns after the cameras have moved each frame, so it never lags a frame behind.
#pragma once

#include "platform/data/FieldRegistry.h"
#include "platform/object/Component.h"

namespace shoreline {

class Billboard : public Component {
    SHORELINE_COMPONENT_TYPE(Billboard)
public:
    // The camera to follow; when unset the main camera is used.
    Ref<Transform> m_CamTarget;

    static void Describe(Fields<Billboard>& f) { f("m_CamTarget", &Billboard::m_CamTarget); }

    // Looks at its own position plus the camera's forward direction (world up kept).
    void FaceCamera();

protected:
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace shoreline
