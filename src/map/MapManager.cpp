// Restore at start, the reactions to a purchase in their fixed order, and the debug unlock (key U).
// Restored blocks raise no reaction: no shot, no tutorial step, no analytics, no count.
#include "map/MapManager.h"

#include "analytics/GADesignEvents.h"
#include "core/DevMode.h"
#include "map/IMapBlock.h"
#include "onboarding/OnboardingManager.h"
#include "platform/input/Input.h"
#include "platform/nav/NavMeshSurface.h"
#include "platform/store/SettingsStore.h"
#include "presentation/CameraManager.h"

#include <string>

namespace shoreline {

SHORELINE_REGISTER_COMPONENT(MapManager);

bool MapManager::IsBought(std::string_view mapId) {
    SettingsStore* store = SettingsStore::Instance();
    return store && store->HasKey(SaveKeys::MapBlockBoughtKey(mapId));
}

void MapManager::Start() {
    NavMeshSurface* surface = m_MainNavigationSurface.Get();
    if (surface) surface->RemoveData();
    for (const Ref<IMapBlock>& ref : m_MapBlocks)
        if (IMapBlock* block = ref.Get(); block && IsBought(block->UniqueId())) block->MarkAvailable();
    if (surface) surface->BuildNavMesh();
}

// Subscribed from the moment the scene wakes, so a block opened before the first frame (a script's debug
// unlock on its first line) is still recorded.
void MapManager::OnEnable() {
    for (const Ref<IMapBlock>& ref : m_MapBlocks) {
        IMapBlock* block = ref.Get();
        if (!block) continue;
        block->OnMapUnlocked.Add(this, [this](IMapBlock& b) { OnMapUnlocked(b); });
        m_Subscribed.push_back(ref);
    }
}

void MapManager::OnDisable() {
    for (const Ref<IMapBlock>& ref : m_Subscribed)
        if (IMapBlock* block = ref.Get()) block->OnMapUnlocked.Remove(this);
    m_Subscribed.clear();
}

void MapManager::OnMapUnlocked(IMapBlock& block) {
    const std::string id = block.UniqueId();
    SettingsStore* store = SettingsStore::Instance();
    if (store) store->SetInt(SaveKeys::MapBlockBoughtKey(id), 1);
    if (block.DoesUnlockingAffectNavigation()) RebuildNavigation();
    if (store) store->SetInt(UNLOCKED_FARMS_COUNT_KEY, store->GetInt(UNLOCKED_FARMS_COUNT_KEY, 0) + 1);
    CameraCheck(id);
    TutorialCheck(id);
    if (GADesignEvents* events = GADesignEvents::Instance()) events->FireDesignEvent_MapBlockUnlock(id);
}

void MapManager::RebuildNavigation() {
    NavMeshSurface* surface = m_MainNavigationSurface.Get();
    if (!surface) return;
    surface->BuildNavMesh();
    m_LastRebuildMs = surface->lastBuild().milliseconds;
}

std::optional<Cameras> MapManager::CameraShotFor(std::string_view mapId) {
    if (mapId == "QuickTurn") return Cameras::BlueConvertorCamera;
    if (mapId == "UpgradeCounter") return std::nullopt;
    if (mapId == "BlueConvertor") return Cameras::BlueFIrstLessonCamera;
    if (mapId == "BlueUTurnLesson") return Cameras::YellowConvertorCamera;
    return std::nullopt;
}

void MapManager::CameraCheck(std::string_view mapId) {
    const std::optional<Cameras> shot = CameraShotFor(mapId);
    if (!shot) return;
    if (CameraManager* cameras = CameraManager::Instance())
        cameras->SwitchCameraTemporary(*shot, m_CameraShotSeconds);
}

void MapManager::TutorialCheck(std::string_view mapId) {
    if (mapId != kTutorialResumeBlock) return;
    SettingsStore* store = SettingsStore::Instance();
    if (!store || store->HasKey(BLUE_CONE_CHECK_KEY)) return;
    store->SetInt(BLUE_CONE_CHECK_KEY, 1);
    ResumeStoppedOnboarding();
}

void MapManager::ResumeStoppedOnboarding() {
    if (OnboardingManager* onboarding = OnboardingManager::Instance())
        onboarding->_PlayerNextStoppedOnboarding();
}

void MapManager::DebugUnlockAllSurface() {
    // A block already bought is left alone: opening it again would count it twice.
    for (const Ref<IMapBlock>& ref : m_MapBlocks)
        if (IMapBlock* block = ref.Get(); block && !IsBought(block->UniqueId())) block->Unlock();
}

void MapManager::Update() {
    if (DevMode::DebugKeysActive() && Input::GetKeyDown(KeyCode::U)) DebugUnlockAllSurface();
}

} // namespace shoreline
