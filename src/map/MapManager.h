// The scene's registry of map blocks: restores the bought ones at start with one navigation build, and
// reacts to each purchase (record, navigation, count, camera shot, tutorial step, analytics).
#pragma once

#include "core/SaveKeys.h"
#include "platform/data/FieldRegistry.h"
#include "platform/object/Component.h"
#include "presentation/Cameras.h"

#include <optional>
#include <string_view>
#include <vector>

namespace shoreline {

class IMapBlock;
class NavMeshSurface;

class MapManager : public Component {
    SHORELINE_COMPONENT_TYPE(MapManager)
public:
    static constexpr std::string_view UNLOCKED_FARMS_COUNT_KEY = SaveKeys::UNLOCKED_FARMS_COUNT_KEY;
    static constexpr std::string_view BLUE_CONE_CHECK_KEY = SaveKeys::BlueConeCheck;
    // The block whose purchase resumes the tutorial halted at its stop step.
    static constexpr std::string_view kTutorialResumeBlock = "BlueCircleLesson";

    Ref<NavMeshSurface> m_MainNavigationSurface;
    std::vector<Ref<IMapBlock>> m_MapBlocks; // in the order used for restoring
    // Real seconds a block's camera shot holds before the view returns.
    float m_CameraShotSeconds = 2.f;

    static void Describe(Fields<MapManager>& f) {
        f("m_MainNavigationSurface", &MapManager::m_MainNavigationSurface)("m_MapBlocks",
                                                                           &MapManager::m_MapBlocks);
        f("m_CameraShotSeconds", &MapManager::m_CameraShotSeconds);
    }

    void OnMapUnlocked(IMapBlock& block);
    // Opens every block not bought yet, in list order, each as if it had been paid.
    void DebugUnlockAllSurface();

    // The shot a purchase of this block shows, if any.
    static std::optional<Cameras> CameraShotFor(std::string_view mapId);
    static bool IsBought(std::string_view mapId);
    // Milliseconds of the last navigation rebuild after a purchase (for the frame budget).
    double LastRebuildMilliseconds() const { return m_LastRebuildMs; }

protected:
    void Start() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void RebuildNavigation();
    void CameraCheck(std::string_view mapId);
    void TutorialCheck(std::string_view mapId);
    // Where the tutorial halted at its stop step goes on.
    void ResumeStoppedOnboarding();

    std::vector<Ref<IMapBlock>> m_Subscribed;
    double m_LastRebuildMs = 0.0;
};

} // namespace shoreline
