// Watches a whole game session from outside, frame by frame, and keeps its own books of the first loop:
// what the ledger must hold (pouch, placement rewards, lesson payments), where every customer is and for
// how long, and whether every cone is still accounted for. The test compares these books with the ledger,
// the settings store and the autoplay bot's own numbers.
#pragma once

#include "cash/CashCounter.h"
#include "cash/CoinPickup.h"
#include "cash/CoinPouch.h"
#include "cones/ConeCensus.h"
#include "cones/ConePool.h"
#include "core/Currencies.h"
#include "core/CurrencyManager.h"
#include "lessons/ConePlaceholder.h"
#include "lessons/CustomerStates.h"
#include "lessons/DrivingLane.h"
#include "lessons/IACustomer.h"
#include "platform/app/GameSession.h"
#include "platform/object/Engine.h"
#include "platform/time/Time.h"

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
                    if (ConePlaceholder* slot = ref.Get()) rewardsDue += slot->m_MoneyRewardCount;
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

} // namespace shoreline::test
