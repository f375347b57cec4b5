// Base of every map block: a part of the beach that starts locked and hidden and is bought by standing on
// its unlock trigger. The flow is carried by the three events and the scene objects a block switches.
#pragma once

#include "platform/event/Event.h"
#include "platform/object/Component.h"

#include <string>

namespace shoreline {

class IMapBlock : public Component {
public:
    enum class MapState : int { HIDDEN = 0, AVAILABLE_TO_UNLOCK = 1, UNLOCKED = 2 };

    using OnMapUnlockedEvent = Event<IMapBlock&>;
    using OnMapAvailableEvent = Event<IMapBlock&>;
    using OnMapBlockReadyForUnlockEvent = Event<IMapBlock&>;

    // The player has paid the block in full.
    OnMapUnlockedEvent OnMapUnlocked;
    // The block was restored as bought at start.
    OnMapAvailableEvent OnMapAvailable;
    // A connected block was opened, so this one may now be bought.
    OnMapBlockReadyForUnlockEvent OnMapBlockReadyForUnlock;

    virtual void OnStateChange() {}
    virtual MapState CurrentStateOfMapBlock() const { return m_CurrentMapState; }
    virtual bool IsAvailableToUnlock() const = 0;
    virtual bool DoesUnlockingAffectNavigation() const = 0;
    virtual std::string UniqueId() const = 0;
    virtual void MarkAvailable();
    virtual void MarkReadyForUnlock();
    virtual void Unlock() = 0;
    virtual void StartInteraction() = 0;
    virtual void EndInteraction() = 0;

    void ChangeState(MapState newState) { m_CurrentMapState = newState; }

protected:
    MapState m_CurrentMapState = MapState::HIDDEN;
};

} // namespace shoreline
