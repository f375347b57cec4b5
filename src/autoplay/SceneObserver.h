// Reads the loaded scene for the autoplay bot: the stations, customers and coins as a player sees them,
// and a tally of what happened (cones placed, lessons driven, customers served, purchases, the tutorial)
// for the run's numbers.
#pragma once

#include "autoplay/BotObservation.h"
#include "core/Upgradable.h"
#include "lessons/CustomerStates.h"
#include "platform/object/Ref.h"

#include <glm/glm.hpp>

#include <array>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace shoreline {

class BaseMapBlock;
class CashCounter;
class Collider;
class Component;
class ConePlaceholder;
class ConeStorage;
class ConvertorMachine;
class CustomerDropPoint;
class CustomerSpawner;
class DrivingLane;
class GameObject;
class IACustomer;
class LinkedUpgradeZone;
class Object;
class OnboardingManager;
class PlayerController;
class UnlockMapBlockSystem;
class UpgradePanelManager;
class UpgradeZone;

inline constexpr size_t kUpgradableCount = 5;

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

    struct BlockBought {
        std::string id;
        float time = 0.f;
    };
    // Blocks opened while watched, in purchase order (restored ones are not purchases).
    std::vector<BlockBought> blocks;
    // Game time of each level gained while watched, by Upgradable.
    std::array<std::vector<float>, kUpgradableCount> levelUps;
    // The tutorial's step now, its number of steps, and when it ended (-1: not while watched).
    int tutorialStep = 0;
    int tutorialSteps = 0;
    float tutorialEndTime = -1.f;
};

class SceneObserver {
public:
    // Positions and the shop's layout are read again this often; the scene is walked for stations and
    // customers this often too, or at once when a station is gone.
    static constexpr float kRefreshInterval = 1.f;
    static constexpr float kRescanInterval = 10.f;

    // Observes the current engine's scene; `time` is game time.
    void Observe(float time, BotObservation& out);
    const SceneTally& tally() const { return m_Tally; }
    // Scene walks so far (for benchmarks of the bot's own cost).
    int rescans() const { return m_Rescans; }

    // A customer in this state moves on without the player's help.
    static bool IsTransitState(CustomerStates state);
    // Whole coins in a label such as "$120" or "Lvl \n3"; -1 when it holds no digit ("MAX").
    static int NumberIn(const std::string& label);

    // Seconds each live customer has been in its current state, worst first; for checks at the end of a run.
    struct CustomerAge {
        CustomerStates state = CustomerStates::IDLE;
        float seconds = 0.f;
    };
    std::vector<CustomerAge> CustomerAges(float time) const;

private:
    // A station's trigger volume, where the player must step; its centre is read at each refresh.
    struct Zone {
        BotObservation::Id id = 0;
        Ref<Collider> collider;
        glm::vec3 position{0.f};
    };
    template <class T> struct Station {
        Ref<T> station;
        Zone zone;
    };
    struct LaneWatch {
        Ref<DrivingLane> lane;
        int drivesLeft = 0;
    };
    struct SlotWatch {
        Ref<ConePlaceholder> placeholder;
        BotObservation::Id id = 0;
        bool filled = false;
    };
    struct CustomerWatch {
        Ref<IACustomer> customer;
        BotObservation::Id id = 0;
        CustomerStates state = CustomerStates::IDLE;
        float since = 0.f;
        bool paid = false;
    };
    struct BlockWatch {
        Ref<BaseMapBlock> block;
        Ref<UnlockMapBlockSystem> payment;
        Ref<GameObject> trigger;
        Zone zone;
        std::string id;
        int saleOrder = 0;
        bool bought = false;
    };
    struct ConvertorWatch {
        Ref<ConvertorMachine> machine;
        Zone drop;
        Zone pickup;
    };

    void Rescan(float time);
    void Refresh();
    void Tally(float time);
    void WatchCustomer(IACustomer& customer, float time);
    void ReadShop(BotObservation& out) const;
    // The trigger volume the player steps into for this zone component (or the station's own trigger).
    Zone ZoneOf(const Component& zone) const;
    static Zone TriggerOf(const Component& station);
    static BotObservation::Id IdOf(const Object& object);

    float m_NextRescan = -1.f;
    float m_NextRefresh = -1.f;
    int m_Rescans = 0;
    Ref<PlayerController> m_Player;
    Ref<CustomerSpawner> m_Spawner;
    Ref<OnboardingManager> m_Onboarding;
    std::vector<Station<ConeStorage>> m_Storages;
    std::vector<Station<CustomerDropPoint>> m_DropPoints;
    std::vector<Station<CashCounter>> m_Counters;
    std::vector<Station<LinkedUpgradeZone>> m_StationZones;
    std::vector<Station<UpgradeZone>> m_ShopZones;
    Ref<UpgradePanelManager> m_ShopPanel;
    std::vector<ConvertorWatch> m_Convertors;
    std::vector<BlockWatch> m_Blocks;
    std::vector<LaneWatch> m_Lanes;
    std::vector<SlotWatch> m_Slots;
    std::vector<CustomerWatch> m_Customers;
    std::unordered_set<BotObservation::Id> m_KnownCustomers;
    // Zone component -> its trigger volume, built at each scene walk.
    std::unordered_map<const Component*, Collider*> m_ZoneTriggers;
    bool m_LevelsSeen = false;
    std::array<int, kUpgradableCount> m_Levels{};
    bool m_TutorialSeen = false;
    bool m_TutorialFinished = false;
    SceneTally m_Tally;
};

} // namespace shoreline
