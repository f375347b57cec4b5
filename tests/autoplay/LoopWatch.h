// Watches a whole game session from outside, frame by frame, and keeps its own books of the first loop:
// what the ledger must hold (pouch, placement rewards, lesson payments), where every customer is and for
// how long, and whether every cone is still accounted for. The test compares these books with the ledger,
// the settings store and the autoplay bot's own numbers.
#pragma once

#include "cash/CashCounter.h"
#include "cash/CoinPickup.h"
#include "cash/CoinPouch.h"
#include "cones/ConePool.h"
#include "cones/ConeStorage.h"
#include "core/Currencies.h"
#include "core/CurrencyManager.h"
#include "helpers/HelperAI.h"
#include "lessons/ConeCensus.h"
#include "lessons/ConePlaceholder.h"
#include "lessons/CustomerDropPoint.h"
#include "lessons/CustomerSpawner.h"
#include "lessons/CustomerStates.h"
#include "lessons/DrivingLane.h"
#include "lessons/DrivingLanesManager.h"
#include "lessons/IACustomer.h"
#include "platform/app/GameSession.h"
#include "platform/object/Engine.h"
#include "platform/time/Time.h"
#include "player/PlayerStackManager.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace shoreline::test {

inline std::string CoinsKey() {
    return std::string(CurrencyManager::KEY_PREFIX_CURRENCY_MANAGER_CURRENCY_COUNT) + "COINS";
}

// How long a customer may stay in one state before it counts as stuck. Walks take well under half a
// minute on this beach; states that wait for the player get more, as the bot has other work too. Waiting
// for pickup is bounded by how fast one lane serves the crowd; being passed over is watched apart.
inline float StateLimit(CustomerStates state) {
    switch (state) {
    case CustomerStates::WAITING:
        return 180.f;
    case CustomerStates::PICKED_UP:
    case CustomerStates::WAITING_IN_DROPPOINT:
    case CustomerStates::DRIVING:
        return 150.f;
    default:
        return 40.f;
    }
}

class LoopWatch {
public:
    // A reward is paid when the placed cone lands, 0.3 s after the fill.
    static constexpr float kRewardLanding = 0.5f;
    static constexpr float kCensusInterval = 30.f;
    // Customers who came later and were picked first, before one waiting counts as forgotten.
    static constexpr int kOvertakeLimit = 9;

    struct Customer {
        Ref<IACustomer> ref;
        CustomerStates state = CustomerStates::IDLE;
        float since = 0.f;
        bool seated = false;
        bool paid = false;
        int overtaken = 0; // while waiting, by customers who began waiting later
    };

    ~LoopWatch() { Detach(); }

    // Call once the game scene has started (its lanes exist and the pouch has read its flag).
    bool Attach(GameSession& session) {
        m_Session = &session;
        Engine& engine = session.engine();
        m_Ledger = CoinPickup::Ledger();
        m_Pool = engine.FindObjectOfType<ConePool>();
        if (!m_Ledger || !m_Pool) return false;
        for (DrivingLane* lane : engine.FindObjectsOfType<DrivingLane>()) {
            m_Lanes.push_back({Ref<DrivingLane>(lane), lane->NumberOfDrivesLeft()});
            for (const Ref<ConePlaceholder>& ref : lane->m_ConePlaceholdersInLane) {
                ConePlaceholder* p = ref.Get();
                if (!p) continue;
                m_Placeholders.emplace_back(p);
                p->OnConeAddedDelegateEvent.Add(this, [this, ref] {
                    ++fills;
                    ConePlaceholder* slot = ref.Get();
                    // A helper's fill pays nothing.
                    if (slot && FilledByHelper(*slot))
                        ++helperFills;
                    else if (slot)
                        rewardsDue += slot->m_MoneyRewardCount;
                    m_LastFill = Time::time();
                });
            }
        }
        for (CashCounter* c : engine.FindObjectsOfType<CashCounter>())
            m_Counters.emplace_back(c);
        if (CoinPouch* pouch = engine.FindObjectOfType<CoinPouch>()) {
            m_Pouch = Ref<CoinPouch>(pouch);
            for (const Ref<CoinPickup>& coin : pouch->m_CoinsInPouch)
                if (coin) pouchValue += coin->CoinValue;
        }
        initialCoins = m_LastCoins = Coins();
        m_Census = ConeCensus::Take(*m_Pool);
        m_NextCensus = Time::time() + kCensusInterval;
        return !m_Lanes.empty() && !m_Placeholders.empty() && !m_Counters.empty();
    }

    void Detach() {
        for (const Ref<ConePlaceholder>& ref : m_Placeholders)
            if (ConePlaceholder* p = ref.Get()) p->OnConeAddedDelegateEvent.Remove(this);
        m_Placeholders.clear();
    }

    int Coins() const { return m_Ledger ? m_Ledger->GetCurrencyCount(Currencies::COINS) : 0; }
    int LanePrice() const {
        const DrivingLane* lane = m_Lanes.empty() ? nullptr : m_Lanes.front().lane.Get();
        return lane ? lane->GetCashPrice() : 0;
    }

    // Once per frame, after the session stepped.
    void AfterFrame() {
        const float time = Time::time();
        const int coins = Coins();
        if (coins > m_LastCoins) {
            earned += coins - m_LastCoins;
            if (firstCoinTime < 0.f) firstCoinTime = time;
        } else {
            spent += m_LastCoins - coins;
        }
        m_LastCoins = coins;
        // The ledger writes every change through at once.
        const int stored = m_Session->settings().GetInt(CoinsKey(), 0);
        if (stored != coins) Fault("the store holds " + std::to_string(stored) + " coins, the ledger " +
                                   std::to_string(coins));

        for (LaneState& l : m_Lanes) {
            const DrivingLane* lane = l.lane.Get();
            if (!lane) continue;
            const int left = lane->NumberOfDrivesLeft();
            if (left < l.drivesLeft) {
                lessons += l.drivesLeft - left;
                if (firstLessonTime < 0.f) firstLessonTime = time;
            }
            l.drivesLeft = left;
        }

        WatchCustomers(time);
        if (Quiet()) CheckLedger(time);
        if (time >= m_NextCensus) {
            CheckCones("at " + std::to_string(static_cast<int>(time)) + " s");
            m_NextCensus = time + kCensusInterval;
        }
    }

    // Nothing owed is on its way: no coin waits on a counter or for its turn to fly, every lesson driven
    // has been paid for, the last placed cone has landed, and the pouch is untouched or emptied.
    bool Quiet() const {
        for (const Ref<CashCounter>& ref : m_Counters)
            if (const CashCounter* c = ref.Get(); c && (!c->CoinsOnCounter().empty() || c->CoinsWaitingToFly() > 0))
                return false;
        if (Time::time() - m_LastFill <= kRewardLanding) return false;
        if (paid != lessons) return false;
        if (const CoinPouch* pouch = m_Pouch.Get(); pouch && pouch->HasPickedUpAll()) return false;
        return true;
    }

    int PouchDue() const { return (pouchValue > 0 && !m_Pouch) ? pouchValue : 0; }
    int Expected() const { return initialCoins + PouchDue() + rewardsDue + lessons * LanePrice() - spent; }

    void CheckLedger(float time) {
        ++quietChecks;
        lastQuietTime = time;
        if (Coins() != Expected())
            Fault("at " + std::to_string(time) + " s the ledger holds " + std::to_string(Coins()) + ", expected " +
                  std::to_string(initialCoins) + " + pouch " + std::to_string(PouchDue()) + " + rewards " +
                  std::to_string(rewardsDue) + " + " + std::to_string(lessons) + " lessons x " +
                  std::to_string(LanePrice()) + " - spent " + std::to_string(spent));
    }

    // Every cone is where the pool's books say; `settled` also asks that none is between holders.
    void CheckCones(const std::string& when, bool settled = false) {
        const ConeCensus now = ConeCensus::Take(*m_Pool);
        for (const std::string& p : now.ProblemsSince(m_Census))
            Fault("cones " + when + ": " + p);
        int flying = 0;
        for (const auto& [colour, counts] : now.byColour())
            flying += counts[static_cast<size_t>(ConePlace::FLIGHT)];
        // A helper's carried cones are held, though the census files them as between holders.
        for (HelperAI* helper : m_Session->engine().FindObjectsOfType<HelperAI>())
            flying -= static_cast<int>(helper->GetConesInStackList().size());
        maxConesInFlight = std::max(maxConesInFlight, flying);
        if (settled && flying > 0)
            Fault("cones " + when + ": " + std::to_string(flying) + " held by nobody\n" + now.Summary());
        ++censuses;
    }

    // Customers seated in a car now, or out of it and not yet at the counter.
    int SeatedUnpaid() const {
        int n = 0;
        for (const Customer& c : customers)
            if (c.seated && !c.paid && c.ref) ++n;
        return n;
    }
    float LongestIn(CustomerStates state) const {
        auto it = longest.find(state);
        return it == longest.end() ? 0.f : it->second;
    }

    void Fault(const std::string& text) {
        if (faults.size() < 20) faults.push_back(text);
    }

    // The books.
    int initialCoins = 0;
    int earned = 0;
    int spent = 0;
    int pouchValue = 0;
    int fills = 0;
    int helperFills = 0;
    int rewardsDue = 0;
    int lessons = 0;
    int paid = 0;
    int paidValue = 0;
    int seatedEver = 0;
    int maxOvertaken = 0;
    float firstCoinTime = -1.f;
    float firstLessonTime = -1.f;
    int quietChecks = 0;
    float lastQuietTime = -1.f;
    int censuses = 0;
    int maxConesInFlight = 0;
    std::vector<Customer> customers;
    std::map<CustomerStates, float> longest;
    std::vector<std::string> faults;

private:
    struct LaneState {
        Ref<DrivingLane> lane;
        int drivesLeft = 0;
    };

    // A helper places its cone from DROP_CONE, on the slot it walked to.
    bool FilledByHelper(const ConePlaceholder& slot) const {
        for (const HelperAI* h : m_Session->engine().FindObjectsOfType<HelperAI>())
            if (h->GetCurrentHelperState() == HelperState::DROP_CONE && h->m_AssignedConePlaceholder.Get() == &slot)
                return true;
        return false;
    }

    void WatchCustomers(float time) {
        // New customers walk for seconds before anything happens to them; a look every few frames will do.
        if (++m_Frame % 6 == 0)
            for (IACustomer* c : m_Session->engine().FindObjectsOfType<IACustomer>())
                if (std::none_of(customers.begin(), customers.end(), [&](const Customer& k) { return k.ref == c; }))
                    customers.push_back({Ref<IACustomer>(c), c->GetCurrentState(), time});
        for (Customer& k : customers) {
            IACustomer* c = k.ref.Get();
            if (!c) {
                // Only the exit removes a customer.
                if (k.state != CustomerStates::RETURN_TO_EXIT && k.state != CustomerStates::EXIT)
                    Fault("a customer vanished in " + std::string(EnumName(k.state)));
                k.state = CustomerStates::EXIT;
                continue;
            }
            const CustomerStates state = c->GetCurrentState();
            if (state != k.state) {
                // Paying runs inside one call: the state goes from the walk to the counter to the walk out.
                const bool leavesRide = k.state == CustomerStates::DRIVING ||
                                        k.state == CustomerStates::RETURN_TO_LANE ||
                                        k.state == CustomerStates::DROP_MONEY;
                if (leavesRide && !k.paid &&
                    (state == CustomerStates::RETURN_TO_EXIT || state == CustomerStates::EXIT)) {
                    k.paid = true;
                    ++paid;
                    paidValue += c->GetCashToPay();
                    const DrivingLane* lane = c->GetAssignedDrivingLane();
                    if (!lane || c->GetCashToPay() != lane->GetCashPrice())
                        Fault("a customer paid " + std::to_string(c->GetCashToPay()) + " for a lesson");
                }
                if (k.state == CustomerStates::WAITING && state == CustomerStates::PICKED_UP) Picked(k);
                if (state == CustomerStates::WAITING) k.overtaken = 0;
                if (state == CustomerStates::DRIVING && !k.seated) {
                    k.seated = true;
                    ++seatedEver;
                }
                k.state = state;
                k.since = time;
            }
            const float age = time - k.since;
            float& worst = longest[state];
            if (age > worst) {
                if (age > StateLimit(state) && worst <= StateLimit(state))
                    Fault("a customer has been in " + std::string(EnumName(state)) + " for " +
                          std::to_string(static_cast<int>(age)) + " s");
                worst = age;
            }
        }
        std::erase_if(customers, [](const Customer& k) { return !k.ref; });
    }

    void Picked(const Customer& picked) {
        for (Customer& other : customers) {
            if (&other == &picked || other.state != CustomerStates::WAITING || other.since >= picked.since) continue;
            maxOvertaken = std::max(maxOvertaken, ++other.overtaken);
            if (other.overtaken == kOvertakeLimit + 1)
                Fault("a waiting customer was passed over by " + std::to_string(other.overtaken) + " who came later");
        }
    }

    GameSession* m_Session = nullptr;
    CurrencyManager* m_Ledger = nullptr;
    ConePool* m_Pool = nullptr;
    std::vector<LaneState> m_Lanes;
    std::vector<Ref<ConePlaceholder>> m_Placeholders;
    std::vector<Ref<CashCounter>> m_Counters;
    Ref<CoinPouch> m_Pouch;
    ConeCensus m_Census;
    float m_NextCensus = 0.f;
    float m_LastFill = -1.f;
    int m_LastCoins = 0;
    long m_Frame = 0;
};


// How long a helper may stay in one state before it counts as stuck. A walk crosses the beach in well under
// a minute; a helper waits at a convertor for as long as the machine needs; an idle helper counts only
// while there is work it could be given (the dispatcher looks every 0.3 s).
inline float HelperStateLimit(HelperState state) {
    switch (state) {
    case HelperState::IDLE:
        return 5.f;
    case HelperState::WAIT_FOR_CONVERTOR:
        return 180.f;
    default:
        return 60.f;
    }
}

// Watches the helpers beside the customers: no helper stays in one state past its limit while work exists
// for it, and every cone a helper carries is held by that helper alone and not free in the pool. Reads the
// game as the inspector does; play code never knows it is there.
class HelperWatch {
public:
    struct Helper {
        Ref<HelperAI> ref;
        HelperState state = HelperState::IDLE;
        float since = 0.f;
        float idleWithWork = 0.f;
        bool counted = false;
    };

    void Attach(GameSession& session) { m_Session = &session; }

    // Work the dispatcher could hand out now: a lane short of cones with customers waiting, or a waiting
    // customer and a lane with an empty queue. Asked without the lanes manager's random pick.
    bool WorkExists() const {
        Engine& engine = m_Session->engine();
        const DrivingLanesManager* lanes = engine.FindObjectOfType<DrivingLanesManager>();
        if (!lanes) return false;
        if (lanes->GetLaneWithCustomerWaiting()) return true;
        bool openLane = false;
        for (const Ref<DrivingLane>& ref : lanes->m_AllLanesInLevel) {
            const DrivingLane* lane = ref.Get();
            if (!lane || !lane->gameObject().activeInHierarchy() || lane->LaneHasHelperAssigned) continue;
            const CustomerDropPoint* drop = lane->AssignedCustomerDropPoint();
            openLane = openLane || !drop || !drop->HasCustomersWaitingInQueue();
        }
        if (!openLane) return false;
        const CustomerSpawner* spawner = engine.FindObjectOfType<CustomerSpawner>();
        if (!spawner) return false;
        for (const Ref<IACustomer>& ref : spawner->CustomersWaitingList())
            if (const IACustomer* c = ref.Get(); c && !c->HasHelperAssigned) return true;
        return false;
    }

    void AfterFrame() {
        const float time = Time::time();
        const float dt = Time::deltaTime();
        if (++m_Frame % 6 == 0)
            for (HelperAI* h : m_Session->engine().FindObjectsOfType<HelperAI>())
                if (std::none_of(helpers.begin(), helpers.end(), [&](const Helper& k) { return k.ref == h; }))
                    helpers.push_back({Ref<HelperAI>(h), h->GetCurrentHelperState(), time});
        bool workKnown = false, work = false;
        for (Helper& k : helpers) {
            HelperAI* h = k.ref.Get();
            if (!h) {
                Fault("a helper vanished in " + EnumName(k.state));
                continue;
            }
            const HelperState state = h->GetCurrentHelperState();
            if (state != k.state) {
                ++changes;
                k.state = state;
                k.since = time;
                k.idleWithWork = 0.f;
                k.counted = false;
            }
            float age = time - k.since;
            if (state == HelperState::IDLE) {
                if (!workKnown) {
                    work = WorkExists();
                    workKnown = true;
                }
                k.idleWithWork = work ? k.idleWithWork + dt : 0.f;
                age = k.idleWithWork;
            }
            longest[state] = std::max(longest[state], age);
            if (age > HelperStateLimit(state) && !k.counted) {
                k.counted = true;
                ++stuck;
                Fault(h->gameObject().name + " has been in " + EnumName(state) + " for " +
                      std::to_string(static_cast<int>(age)) + " s" +
                      (state == HelperState::IDLE ? " with work waiting" : ""));
            }
        }
        std::erase_if(helpers, [](const Helper& k) { return !k.ref; });
        if (time >= m_NextConeCheck) {
            CheckCarriedCones();
            m_NextConeCheck = time + 5.f;
        }
    }

    // Each carried cone is live, not free in the pool, and in no other holder's list.
    void CheckCarriedCones() {
        Engine& engine = m_Session->engine();
        std::map<const IStackableItem*, std::string> held;
        for (ConeStorage* storage : engine.FindObjectsOfType<ConeStorage>(true))
            for (const auto& ref : storage->ConesInStorage())
                if (ref) held[ref.Get()] = "the storage";
        for (PlayerStackManager* stack : engine.FindObjectsOfType<PlayerStackManager>(true))
            for (const auto& ref : stack->m_ActiveStackList)
                if (ref) held[ref.Get()] = "a player stack";
        for (ConePlaceholder* p : engine.FindObjectsOfType<ConePlaceholder>(true))
            if (p->ConeInPlace()) held[p->ConeInPlace()] = "a placeholder";
        for (HelperAI* h : engine.FindObjectsOfType<HelperAI>()) {
            for (const Ref<IStackableItem>& ref : h->GetConesInStackList()) {
                const IStackableItem* cone = ref.Get();
                if (!cone) {
                    Fault(h->gameObject().name + " carries a destroyed cone");
                    continue;
                }
                if (ConePool::IsFree(*cone)) Fault(h->gameObject().name + " carries a cone the pool counts as free");
                auto [it, added] = held.emplace(cone, h->gameObject().name);
                if (!added) Fault(h->gameObject().name + " carries a cone also held by " + it->second);
                ++conesSeenCarried;
            }
        }
    }

    void Fault(const std::string& text) {
        if (faults.size() < 20) faults.push_back(text);
    }

    std::vector<Helper> helpers;
    std::map<HelperState, float> longest;
    std::vector<std::string> faults;
    int stuck = 0;
    int changes = 0;
    int conesSeenCarried = 0;

private:
    GameSession* m_Session = nullptr;
    float m_NextConeCheck = 0.f;
    long m_Frame = 0;
};

} // namespace shoreline::test
