// Shot switching and the one pending switch-back of temporary shots.
// The scene starts with the default shot's camera active and the others inactive; nothing is switched at
// start.
#include "presentation/CameraManager.h"

#include "platform/camera/Camera.h"
#include "platform/object/GameObject.h"

#include <utility>

namespace shoreline {

SHORELINE_REGISTER_COMPONENT(CameraManager);

void CameraManager::Start() {
    m_CameraToConfigDict.clear();
    m_DefaultCameraConfig.reset();
    for (const Config& config : m_Configs) {
        m_CameraToConfigDict[config.Camera] = config;
        if (config.Camera == Cameras::DefaultCamera) m_DefaultCameraConfig = config.Camera;
    }
    m_CurrentCamera = m_DefaultCameraConfig;
}

GameObject* CameraManager::ShotObject(Cameras camera) const {
    auto it = m_CameraToConfigDict.find(camera);
    if (it == m_CameraToConfigDict.end()) return nullptr;
    VirtualCamera* vcam = it->second.VCam.Get();
    return vcam ? &vcam->gameObject() : nullptr;
}

void CameraManager::MakeCurrent(Cameras camera) {
    if (m_CurrentCamera == camera) return;
    GameObject* next = ShotObject(camera);
    if (!next) return;
    next->SetActive(true);
    if (m_CurrentCamera)
        if (GameObject* current = ShotObject(*m_CurrentCamera)) current->SetActive(false);
    m_CurrentCamera = camera;
}

void CameraManager::SwitchCameraPermanent(Cameras camera) {
    if (!ShotObject(camera)) return;
    if (m_SwitchBack) StopCoroutine(m_SwitchBack);
    m_SwitchBack = {};
    m_ReturnCamera.reset();
    MakeCurrent(camera);
}

void CameraManager::SwitchCameraTemporary(Cameras camera, float switchBackAfter) {
    if (!ShotObject(camera)) return;
    // Only the first of overlapping switches names the shot to return to; a later one would return to
    // the earlier temporary shot and leave it live for good.
    if (!m_ReturnCamera) m_ReturnCamera = m_CurrentCamera ? m_CurrentCamera : m_DefaultCameraConfig;
    if (m_SwitchBack) StopCoroutine(m_SwitchBack);
    MakeCurrent(camera);
    m_SwitchBack = StartCoroutine(SwitchBackAfter(switchBackAfter));
}

Routine CameraManager::SwitchBackAfter(float seconds) {
    co_await WaitForSecondsRealtime{seconds};
    m_SwitchBack = {};
    const std::optional<Cameras> back = std::exchange(m_ReturnCamera, std::nullopt);
    if (back) MakeCurrent(*back);
}

} // namespace shoreline
