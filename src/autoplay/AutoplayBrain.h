// The autoplay bot's decisions: one observation of the school in, one place to walk to out. A small state
// machine that finishes a task (fill the stack, empty it on the lane, ...) before it picks the next one.
#pragma once

#include "autoplay/BotObservation.h"

#include <glm/glm.hpp>

#include <string_view>

namespace shoreline {

enum class BotState { Idle, FetchCones, PlaceCones, PickCustomers, DropCustomers, CollectCash };

std::string_view BotStateName(BotState state);

struct BotGoal {
    BotState state = BotState::Idle;
    // No target: stand where you are.
    bool hasTarget = false;
    glm::vec3 target{0.f};
    // Close enough to let go of the stick.
    float arriveRadius = 0.4f;
    BotObservation::Id targetId = 0;
};

class AutoplayBrain {
public:
    static constexpr float kZoneArriveRadius = 0.5f;
    static constexpr float kTouchArriveRadius = 0.25f;
    static constexpr float kIdleArriveRadius = 2.5f;
    // A customer this close to the player's way is walked over.
    static constexpr float kTouchReach = 1.1f;
    // Customers this close to the chosen one stand in its crowd.
    static constexpr float kCrowdRadius = 4.f;
    // The point beside the crowd, on the chosen one's side, reached before walking up to it.
    static constexpr float kDetourDistance = 1.8f;
    static constexpr float kDetourReached = 0.6f;
    // Standing on a drop point this long without a customer taken, step off and on again: the drop point
    // starts a hand-over only when someone walks in (or after the last one).
    static constexpr float kDropStallSeconds = 4.f;
    static constexpr float kStepOffDistance = 3.f;

    BotGoal Decide(const BotObservation& obs);

    BotState state() const { return m_State; }
    // Game time the current state began.
    float stateSince() const { return m_StateSince; }
    int stateChanges() const { return m_StateChanges; }
    // How often the bot stepped off a drop point that had stopped taking its customers.
    int dropStalls() const { return m_DropStalls; }

private:
    // The current task still has work to do.
    bool StillWorthIt(const BotObservation& obs) const;
    BotState Choose(const BotObservation& obs) const;
    void ChangeState(BotState next, const BotObservation& obs);
    BotGoal GoalFor(const BotObservation& obs);
    // Where to walk first so the customer chosen is not crowded out by those in the way.
    bool DetourAround(const BotObservation& obs, const BotObservation::Customer& target, glm::vec3& out);
    // Where to stand while dropping: the drop point, or a step off it when it stopped taking customers.
    glm::vec3 StepOffWhenStalled(const BotObservation& obs, const BotObservation::DropPoint& d);

    BotState m_State = BotState::Idle;
    float m_StateSince = 0.f;
    int m_StateChanges = 0;
    BotObservation::Id m_TargetId = 0;
    BotObservation::Id m_DetourFor = 0;
    bool m_DetourDone = false;
    // The drop point's progress while dropping: followers when it last took one, and when.
    int m_FollowersAtDrop = 0;
    float m_DropProgressAt = 0.f;
    bool m_SteppingOff = false;
    glm::vec3 m_StepOffTo{0.f};
    int m_DropStalls = 0;
};

} // namespace shoreline
