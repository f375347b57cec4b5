// Reads the loaded scene for the autoplay bot: the stations, customers and coins as a player sees them,
// and a tally of what happened (cones placed, lessons driven, customers served) for the run's numbers.
#pragma once

#include "autoplay/BotObservation.h"
#include "lessons/CustomerStates.h"
#include "platform/object/Ref.h"

#include <glm/glm.hpp>

#include <string>
#include <unordered_map>
#include <vector>

namespace shoreline {

class CashCounter;
class ConePlaceholder;
class ConeStorage;
class CustomerDropPoint;
class DrivingLane;
class IACustomer;
class PlayerController;
class Transform;

// Everything counted since the observer started.
struct SceneTally {
    int conesPlaced = 0;
    int placementRewards = 0; // coins the placements paid, by each slot's reward
    int lessons = 0;
    int lessonPrices = 0;    // sum of the lane's price over its lessons
    int customersServed = 0; // reached the counter to pay
    float firstLessonTime = -1.f;
    // The longest a customer stayed in a state it must leave by itself (walking, driving, paying).
    float longestTransit = 0.f;
    CustomerStates longestTransitState = CustomerStates::IDLE;
};

class SceneObserver {
public:
    // Station lists are refreshed this often (and whenever the scene changed); positions every frame.
    static constexpr float kRescanInterval = 0.5f;

    // Observes the current engine's scene; `time` is game time.
    void Observe(float time, BotObservation& out);
    const SceneTally& tally() const { return m_Tally; }

    // A customer in this state moves on without the player's help.
    static bool IsTransitState(CustomerStates state);

    // Seconds each live customer has been in its current state, worst first; for checks at the end of a run.
    struct CustomerAge {
        CustomerStates state = CustomerStates::IDLE;
        float seconds = 0.f;
    };
    std::vector<CustomerAge> CustomerAges(float time) const;

private:
    struct Zone {
        BotObservation::Id id = 0;
        glm::vec3 position{0.f};
    };
    struct LaneWatch {
        Ref<DrivingLane> lane;
        int drivesLeft = 0;
    };
    struct SlotWatch {
        Ref<ConePlaceholder> placeholder;
        bool filled = false;
    };
    struct CustomerWatch {
        Ref<IACustomer> customer;
        CustomerStates state = CustomerStates::IDLE;
        float since = 0.f;
        bool paid = false;
    };

    void Rescan(float time);
    void Tally(float time);
    static glm::vec3 ZonePosition(const class Component& zone);
    static glm::vec3 TriggerPosition(const class Component& station);
    static BotObservation::Id IdOf(const class Object& object);

    float m_NextRescan = -1.f;
    Ref<PlayerController> m_Player;
    std::vector<Ref<ConeStorage>> m_Storages;
    std::vector<Zone> m_StorageZones;
    std::vector<Ref<CustomerDropPoint>> m_DropPoints;
    std::vector<Zone> m_DropZones;
    std::vector<Ref<CashCounter>> m_Counters;
    std::vector<Zone> m_CounterZones;
    std::vector<LaneWatch> m_Lanes;
    std::vector<SlotWatch> m_Slots;
    std::vector<CustomerWatch> m_Customers;
    SceneTally m_Tally;
};

} // namespace shoreline
