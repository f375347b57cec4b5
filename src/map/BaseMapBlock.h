// The one concrete map block: hides its display and ground while locked, shows its unlock trigger when a
// connected block opens, and on purchase pops its display in and readies the blocks connected to it.
#pragma once

#include "map/IMapBlock.h"
#include "platform/data/FieldRegistry.h"
#include "platform/object/GameObject.h"

#include <string>
#include <vector>

namespace shoreline {

class UnlockMapBlockSystem;

class BaseMapBlock : public IMapBlock {
    SHORELINE_COMPONENT_TYPE(BaseMapBlock)
public:
    std::string m_UniqueId;
    Ref<GameObject> m_DisplayParent;
    Ref<GameObject> m_SurfaceCollider;
    std::vector<Ref<Transform>> m_TweenDisplayObject;
    Ref<Transform> m_PlaceholderCanvas;
    Ref<UnlockMapBlockSystem> m_UnlockSystem;
    bool m_IsAvailableForUnlock = false;
    Ref<GameObject> m_UnlockTrigger;
    Ref<GameObject> m_UnlockHintImage; // not driven by code
    std::vector<Ref<IMapBlock>> m_ConnectedMapBlocks;

    static void Describe(Fields<BaseMapBlock>& f) {
        f("m_UniqueId", &BaseMapBlock::m_UniqueId)("m_DisplayParent", &BaseMapBlock::m_DisplayParent)(
            "m_SurfaceCollider", &BaseMapBlock::m_SurfaceCollider);
        f("m_TweenDisplayObject", &BaseMapBlock::m_TweenDisplayObject)("m_PlaceholderCanvas",
                                                                       &BaseMapBlock::m_PlaceholderCanvas);
        f("m_UnlockSystem", &BaseMapBlock::m_UnlockSystem)("m_IsAvailableForUnlock",
                                                           &BaseMapBlock::m_IsAvailableForUnlock);
        f("m_UnlockTrigger", &BaseMapBlock::m_UnlockTrigger)("m_UnlockHintImage",
                                                             &BaseMapBlock::m_UnlockHintImage);
        f("m_ConnectedMapBlocks", &BaseMapBlock::m_ConnectedMapBlocks);
    }

    // The trigger object, which the payment enlarges while the player pays.
    Ref<Transform> GetUnlockUIHolder() const;
    bool HasBeenUnlocked() const { return m_HasBeenUnlocked; }

    bool IsAvailableToUnlock() const override { return m_IsAvailableForUnlock; }
    bool DoesUnlockingAffectNavigation() const override { return true; }
    std::string UniqueId() const override { return m_UniqueId; }
    void MarkAvailable() override;
    void MarkReadyForUnlock() override;
    void Unlock() override;
    void StartInteraction() override;
    void EndInteraction() override;

    // Seconds of the pop-in of each display object.
    static constexpr float kPopInSeconds = 0.3f;

private:
    void ShowOpened();
    void PopIn();
    void OpenConnectedBlocks();

    bool m_HasBeenUnlocked = false;
};

} // namespace shoreline
