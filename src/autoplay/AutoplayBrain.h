// The autoplay bot's decisions: one observation of the school in, one place to walk to (and now and then
// a tap on the screen) out. A small state machine that finishes a task (fill the stack, empty it on the
// lane, pay for a block, ...) before it picks the next one.
#pragma once

#include "autoplay/BotObservation.h"
#include "autoplay/PurchasePlan.h"

#include <glm/glm.hpp>

#include <string_view>
#include <vector>

namespace shoreline {

enum class BotState {
    Idle,
    FetchCones,
    PlaceCones,
    PickCustomers,
    DropCustomers,
    CollectCash,
    FollowTutorial,
    BuyBlock,
    BuyStationZone,
    Shop,
    FeedConvertor,
    FetchConverted,
};
inline constexpr size_t kBotStateCount = 12;

std::string_view BotStateName(BotState state);

struct BotGoal {
    BotState state = BotState::Idle;
    // No target: stand where you are.
    bool hasTarget = false;
    glm::vec3 target{0.f};
    // Close enough to let go of the stick.
    float arriveRadius = 0.4f;
    BotObservation::Id targetId = 0;
    // Tap the screen here this frame (press and release), as a finger on a button.
    bool tap = false;
    glm::vec2 tapAt{0.f};
};

class AutoplayBrain {
public:
    struct Options {
        // Spend coins: blocks, station levels, the shop. Off, the bot plays the first loop only.
        bool buy = true;
        // Walk into the tutorial's markers as they show.
        bool followTutorial = true;
    };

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
    // A drop point that has taken nobody this long (walk there included) is left for a while.
    static constexpr float kDropPatience = 30.f;
    static constexpr float kDropRestSeconds = 60.f;
    static constexpr float kStepOffDistance = 3.f;
    // A storage that was empty when the player walked in stays shut after its refill until walked into again.
    static constexpr float kFetchStallSeconds = 1.f;
    // A convertor's drop zone stops taking cones until the player walks in again.
    static constexpr float kFeedStallSeconds = 1.5f;
    // The shop opens after half a second of standing, once per stay.
    static constexpr float kShopStallSeconds = 2.f;
    static constexpr float kTapInterval = 0.4f;
    // Standing on a price that does not go down this long: give the purchase up for a while.
    static constexpr float kPayStallSeconds = 2.5f;
    static constexpr float kPurchaseRestSeconds = 20.f;
    // A tutorial marker not reached in this time (no way there) is left for a while.
    static constexpr float kMarkerPatience = 45.f;
    static constexpr float kMarkerRestSeconds = 90.f;

    AutoplayBrain() = default;
    explicit AutoplayBrain(Options options) : m_Options(options) {}

    BotGoal Decide(const BotObservation& obs);

    const Options& options() const { return m_Options; }
    BotState state() const { return m_State; }
    // Game time the current state began.
    float stateSince() const { return m_StateSince; }
    int stateChanges() const { return m_StateChanges; }
    // How often the bot stepped off a drop point that had stopped taking its customers.
    int dropStalls() const { return m_DropStalls; }
    // Purchases given up because the price stopped going down, and markers left unreached.
    int purchaseStalls() const { return m_PurchaseStalls; }
    int markersLeft() const { return m_MarkersLeft; }
    // Buttons tapped.
    int taps() const { return m_Taps; }

private:
    // Standing on a zone that acts only when the player walks in: with no progress for a while on the
    // zone, step off and walk back on.
    struct ZoneStand {
        float progressAt = 0.f;
        bool steppingOff = false;
        glm::vec3 stepTo{0.f};
        void Reset(float time) {
            progressAt = time;
            steppingOff = false;
        }
        // Where to walk this frame; `progressed` says the zone acted this frame. True in `stalled` on the
        // frame the bot starts to step off.
        glm::vec3 Where(const BotObservation& obs, glm::vec3 zone, bool progressed, float stallSeconds,
                        bool& stalled);
    };
    struct Aside {
        BotObservation::Id id = 0;
        int sub = 0;
        float until = 0.f;
    };

    // Ends a task that ran out of time or stopped paying, before StillWorthIt looks at it.
    void Review(const BotObservation& obs);
    // The current task still has work to do.
    bool StillWorthIt(const BotObservation& obs) const;
    BotState Choose(const BotObservation& obs) const;
    void ChangeState(BotState next, const BotObservation& obs);
    // The entry of the current state: picks the station or offer it works at.
    void Enter(const BotObservation& obs);
    BotGoal GoalFor(const BotObservation& obs);
    // Where to walk first so the customer chosen is not crowded out by those in the way.
    bool DetourAround(const BotObservation& obs, const BotObservation::Customer& target, glm::vec3& out);

    std::optional<Purchase> Shopping(const BotObservation& obs) const;
    bool IsAside(BotObservation::Id id, int sub, float time) const;
    void SetAside(BotObservation::Id id, int sub, float until);
    const BotObservation::Convertor* ConvertorToFeed(const BotObservation& obs, bool urgentOnly) const;
    const BotObservation::Convertor* ConvertorToEmpty(const BotObservation& obs) const;
    bool MarkerToFollow(const BotObservation& obs) const;
    // Learners in tow and a drop point with a seat for them, not one given up on.
    bool LearnersToSeat(const BotObservation& obs) const;
    bool DropPointOpen(const BotObservation& obs, const BotObservation::DropPoint& d) const;

    Options m_Options;
    BotState m_State = BotState::Idle;
    float m_StateSince = 0.f;
    // Game time the current task (state and target) began.
    float m_TaskSince = 0.f;
    int m_StateChanges = 0;
    BotObservation::Id m_TargetId = 0;
    BotObservation::Id m_DetourFor = 0;
    bool m_DetourDone = false;
    // Followers when the drop point last took one.
    int m_FollowersAtDrop = 0;
    float m_DropProgressAt = 0.f;
    // Cones carried when the storage last handed one over.
    int m_CarriedAtFetch = 0;
    // Cones of the convertor's colour carried when the drop zone last took one.
    int m_CarriedAtFeed = 0;
    ZoneStand m_Stand;
    int m_DropStalls = 0;
    // The purchase under way, and its price (or the station's level) when it last went down.
    Purchase m_Purchase;
    int m_PriceSeen = 0;
    int m_LevelAtStart = 0;
    float m_PriceFellAt = 0.f;
    float m_NextTapAt = 0.f;
    std::vector<Aside> m_Aside;
    int m_PurchaseStalls = 0;
    int m_MarkersLeft = 0;
    int m_Taps = 0;
};

} // namespace shoreline
