// Watches a whole game session from outside, frame by frame, and keeps its own books: what the ledger must
// hold (pouch, placement rewards, lesson payments, purchases), that the store agrees, where every cone and
// customer and helper is and for how long, pool and object bounds, paths to every station and whether the
// run still makes progress. Play code never knows it is there; a broken check is kept with its game time.
#pragma once

#include "core/Upgradable.h"
#include "helpers/HelperState.h"
#include "lessons/ConeCensus.h"
#include "lessons/CustomerStates.h"
#include "platform/object/Ref.h"

#include <array>
#include <map>
#include <string>
#include <vector>

namespace shoreline {

class CashCounter;
class CoinPouch;
class ConePlaceholder;
class ConePool;
class CurrencyManager;
class DrivingLane;
class GameSession;
class HelperAI;
class IACustomer;
class LinkedUpgradeZone;
class UnlockMapBlockSystem;
class UpgradeManager;

// One broken check: which (e.g. "ledger"), when (game seconds) and what was seen.
struct WatchBreak {
    std::string check;
    float time = 0.f;
    std::string detail;
    std::string Line() const;
};

// How long a customer may stay in one state before it counts as stuck. Walks take well under half a
// minute on this beach; states that wait for the player get more, as the player has other work too.
float CustomerStateLimit(CustomerStates state);
// How long a helper may stay in one state. A walk crosses the beach in well under a minute; a helper waits
// at a convertor for as long as the machine needs; an idle helper counts only while there is work for it.
float HelperStateLimit(HelperState state);

class RunWatcher {
public:
    struct Limits {
        // A reward is paid when the placed cone lands, 0.3 s after the fill.
        float rewardLanding = 0.5f;
        float censusInterval = 5.f;
        float pathInterval = 10.f;
        // How far from a station the nearest reachable point may be.
        float pathTolerance = 2.5f;
        // No coin earned and none spent for this long: the run has stopped.
        float progressLimit = 300.f;
        // Customers who came later and were picked first, before one waiting counts as forgotten.
        int overtakeLimit = 9;
        // Multiplies every customer and helper state limit (tests shrink it).
        float stateLimitScale = 1.f;
        int conesPerColour = 600;
        int coinsPerCounter = 400;
        int customersAlive = 80;
        // Scene objects beyond the count at attach.
        int extraObjects = 6000;
    };

    struct LaneBooks {
        Ref<DrivingLane> lane;
        std::string name;
        int drivesLeft = 0;
        int lessons = 0;
    };
    struct CustomerBooks {
        Ref<IACustomer> ref;
        CustomerStates state = CustomerStates::IDLE;
        float since = 0.f;
        bool seated = false;
        bool paid = false;
        bool reported = false;
        int overtaken = 0; // while waiting, by customers who began waiting later
    };
    struct HelperBooks {
        Ref<HelperAI> ref;
        std::string name;
        HelperState state = HelperState::IDLE;
        float since = 0.f;
        float idleWithWork = 0.f;
        bool reported = false;
    };

    RunWatcher();
    ~RunWatcher();
    RunWatcher(const RunWatcher&) = delete;
    RunWatcher& operator=(const RunWatcher&) = delete;

    // Call once the game scene has started (its lanes exist and the pouch has read its flag); false while
    // the scene lacks a lane, a counter, the ledger or the cone pool.
    bool Attach(GameSession& session);
    bool Attached() const { return m_Session != nullptr; }
    void Detach();
    // Once per frame, after the session stepped.
    void AfterFrame();

    int Coins() const;
    // The books' view of the ledger: start + pouch + rewards + lesson payments - purchases.
    int Expected() const;
    int PouchDue() const;
    // The first lane's price (the base lane).
    int LanePrice() const;
    // Nothing owed is on its way: no coin on a counter or waiting to fly, every ride paid for, the last
    // placed cone landed.
    bool Quiet() const;

    // Every cone is where the pool's books say and each carried cone is held once; `settled` also asks
    // that none is between holders.
    void CheckCones(const std::string& when, bool settled = false);
    void CheckCarriedCones();
    // Every station of the open map can be walked to from the player.
    void CheckPaths();
    // Work the helper dispatcher could hand out now.
    bool WorkExists() const;

    int SeatedUnpaid() const;
    float LongestIn(CustomerStates state) const;
    float LongestHelperIn(HelperState state) const;
    bool Broken() const { return !breaks.empty(); }
    // Every break seen, also those past the few kept of each check.
    int BreakCount() const;
    const WatchBreak* FirstBreak() const { return breaks.empty() ? nullptr : &breaks.front(); }
    // Every check's break count, e.g. {"ledger": 0, "cones": 1, ...}, as one JSON object.
    std::string SummaryJson() const;
    // The check names, in report order.
    static const std::vector<std::string>& CheckNames();

    Limits limits;

    // The books.
    int initialCoins = 0;
    int earned = 0;
    int spent = 0;     // every fall of the ledger
    int purchases = 0; // coins the books know were spent (shop, blocks, station levels)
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
    float lastProgressTime = 0.f;
    int quietChecks = 0;
    float lastQuietTime = -1.f;
    int censuses = 0;
    int pathChecks = 0;
    int maxConesInFlight = 0;
    int conesSeenCarried = 0;
    int helperChanges = 0;
    int helpersStuck = 0;
    size_t maxObjects = 0;
    std::vector<LaneBooks> lanes;
    std::vector<CustomerBooks> customers;
    std::vector<HelperBooks> helpers;
    std::map<CustomerStates, float> longest;
    std::map<HelperState, float> helperLongest;
    // Game seconds helpers spent in each state, summed over helpers.
    std::array<double, 15> helperSeconds{};
    std::vector<WatchBreak> breaks;

    // Keeps a break (the first few of each check); public so a test can see how a break reads.
    void Break(const std::string& check, const std::string& detail);

private:
    struct Payer {
        Ref<UnlockMapBlockSystem> block;
        Ref<LinkedUpgradeZone> zone;
        int remaining = 0;
        int level = 0;
    };

    void Rescan();
    void WatchLedger(float time);
    void WatchPurchases();
    void WatchLanes(float time);
    void WatchCustomers(float time);
    void WatchHelpers(float time, float dt);
    void WatchBounds();
    bool FilledByHelper(const ConePlaceholder& slot) const;
    void Picked(const CustomerBooks& picked);

    GameSession* m_Session = nullptr;
    CurrencyManager* m_Ledger = nullptr;
    ConePool* m_Pool = nullptr;
    std::vector<Ref<ConePlaceholder>> m_Placeholders;
    std::vector<Ref<CashCounter>> m_Counters;
    std::vector<Payer> m_Payers;
    std::array<int, 5> m_UpgradeLevels{};
    std::array<int, 5> m_UpgradePrices{};
    Ref<CoinPouch> m_Pouch;
    ConeCensus m_Census;
    std::map<std::string, int> m_BreaksByCheck;
    std::map<std::string, bool> m_PathReported;
    float m_NextCensus = 0.f;
    float m_NextPaths = 0.f;
    float m_NextRescan = 0.f;
    float m_LastFill = -1.f;
    float m_LastTime = 0.f;
    int m_LastCoins = 0;
    int m_LedgerOffset = 0;
    int m_LastStoreBreak = -2147483647 - 1;
    size_t m_ObjectsAtAttach = 0;
    bool m_ProgressReported = false;
    long m_Frame = 0;
};

} // namespace shoreline
