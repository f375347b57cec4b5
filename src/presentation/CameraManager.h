// Switches the view between the named camera shots, for good or for a few seconds of real time (the
// shots that show a newly opened part of the map). The camera brain blends between them.
#pragma once

#include "core/SceneSingleton.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/data/FieldRegistry.h"
#include "platform/object/Component.h"
#include "platform/time/Routine.h"
#include "presentation/Cameras.h"

#include <optional>
#include <unordered_map>
#include <vector>

namespace shoreline {

class Camera;

class CameraManager : public Component, public SceneSingleton<CameraManager> {
    SHORELINE_COMPONENT_TYPE(CameraManager)
public:
    struct Config {
        Ref<VirtualCamera> VCam; // the shot is live while its object is active
        Cameras Camera = Cameras::DefaultCamera;

        static void Describe(Fields<Config>& f) { f("VCam", &Config::VCam)("Camera", &Config::Camera); }
    };

    Ref<shoreline::Camera> MainCamera; // the rendering camera; not driven here
    std::vector<Config> m_Configs;

    static void Describe(Fields<CameraManager>& f) {
        f("MainCamera", &CameraManager::MainCamera)("m_Configs", &CameraManager::m_Configs);
    }

    // Makes `camera` the live shot until the next switch; a pending switch-back is dropped, so a
    // permanent choice is not undone by an older temporary one.
    void SwitchCameraPermanent(Cameras camera);
    // Makes `camera` live, then after `switchBackAfter` seconds of real time returns to the shot that
    // was live before. Overlapping temporary switches share one switch-back: it returns to the shot from
    // before the first of them, `switchBackAfter` after the latest.
    void SwitchCameraTemporary(Cameras camera, float switchBackAfter);

    // The current shot; empty before start or when the scene lists no default shot.
    std::optional<Cameras> CurrentCamera() const { return m_CurrentCamera; }
    bool HasPendingSwitchBack() const { return m_ReturnCamera.has_value(); }

protected:
    void Awake() override { RegisterInstance(*this); }
    void Start() override;

private:
    Routine SwitchBackAfter(float seconds);
    // Activates the shot's camera and deactivates the current one; nothing for a shot without a config
    // or the shot that is already current.
    void MakeCurrent(Cameras camera);
    GameObject* ShotObject(Cameras camera) const;

    std::unordered_map<Cameras, Config> m_CameraToConfigDict;
    std::optional<Cameras> m_DefaultCameraConfig;
    std::optional<Cameras> m_CurrentCamera;
    std::optional<Cameras> m_ReturnCamera;
    RoutineId m_SwitchBack;
};

} // namespace shoreline
