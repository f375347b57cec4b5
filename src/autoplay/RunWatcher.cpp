// The long-run watcher's checks. Scans for stations once a second (blocks bought in play bring new lanes),
// follows customers, helpers and payments every frame, and counts the cones and walks the paths every few
// seconds.
#include "autoplay/RunWatcher.h"

#include "cash/CashCounter.h"
#include "cash/CoinPickup.h"
#include "cash/CoinPouch.h"
#include "cones/ConePool.h"
#include "cones/ConeStorage.h"
#include "cones/ConvertorDropZone.h"
#include "cones/ConvertorPickupZone.h"
#include "cones/LinkedUpgradeZone.h"
#include "core/Currencies.h"
#include "core/CurrencyManager.h"
#include "core/GameSDK.h"
#include "helpers/HelperAI.h"
#include "lessons/ConePlaceholder.h"
#include "lessons/CustomerDropPoint.h"
#include "lessons/CustomerSpawner.h"
#include "lessons/DrivingLane.h"
#include "lessons/DrivingLanesManager.h"
#include "lessons/IACustomer.h"
#include "map/BaseMapBlock.h"
#include "map/UnlockMapBlockSystem.h"
#include "platform/app/GameSession.h"
#include "platform/nav/NavigationWorld.h"
#include "platform/object/Engine.h"
#include "platform/store/SettingsStore.h"
#include "platform/time/Time.h"
#include "player/PlayerController.h"
#include "player/PlayerStackManager.h"
#include "upgrades/CostFunctions.h"
#include "upgrades/UpgradeManager.h"
#include "upgrades/UpgradeZone.h"

#include <algorithm>
#include <climits>
#include <cstdio>

namespace shoreline {

namespace {

// Each check keeps its first few breaks: enough to read, never a flood on a long run.
constexpr int kBreaksPerCheck = 5;

// The prefix comes from CurrencyManager, but the "COINS" suffix is spelled out here. WatchLedger
// reads the settings store under this key, so it must stay the key the ledger writes or the store
// check compares against its default of 0.
std::string CoinsKey() {
    return std::string(CurrencyManager::KEY_PREFIX_CURRENCY_MANAGER_CURRENCY_COUNT) + "COINS";
}

// Rounds to one decimal, so 12.34 becomes "12.3". CheckPaths also uses it for a distance in
// metres, which is why no unit is added here.
std::string Seconds(float s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(s));
    return text;
}

} // namespace

// Reads like "watch broke: ledger at 12.3 s: ..."; the detail of a cone break can itself run over
// several lines, since it carries the census summary.
std::string WatchBreak::Line() const {
    return "watch broke: " + check + " at " + Seconds(time) + " s: " + detail;
}

// Unscaled seconds. WatchCustomers multiplies them by limits.stateLimitScale, so with a scale of
// 0.1 a waiting customer is reported after 18 s instead of 180 s.
float CustomerStateLimit(CustomerStates state) {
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

// The IDLE limit is measured against the time a helper idled while work existed, not against the
// whole stay in the state; the other limits are measured from the last state change.
float HelperStateLimit(HelperState state) {
    switch (state) {
    case HelperState::IDLE:
        return 5.f;
    case HelperState::WAIT_FOR_CONVERTOR:
        return 180.f;
    default:
        return 60.f;
    }
}

// These names are the keys of m_BreaksByCheck and fix the order of SummaryJson. A check name
// passed to Break but missing from this list would count in BreakCount yet not appear in the JSON.
const std::vector<std::string>& RunWatcher::CheckNames() {
    static const std::vector<std::string> names = {"ledger",  "store",   "cones", "pools",   "customers",
                                                   "helpers", "objects", "paths", "progress"};
    return names;
}

// Every name gets a zero entry up front, because SummaryJson reads the counts with at(), which
// throws for a missing key.
RunWatcher::RunWatcher() {
    for (const std::string& name : CheckNames())
        m_BreaksByCheck[name] = 0;
}

// The slot handlers capture this watcher, so they must be taken off before it is gone.
RunWatcher::~RunWatcher() { Detach(); }

// Takes the baseline that all later checks measure against: coins, shop levels and prices, cone
// census and object count. The session is stored only after the scene has been found complete, so
// a false return leaves the watcher unattached and the call can be repeated on a later frame.
bool RunWatcher::Attach(GameSession& session) {
    Engine& engine = session.engine();
    m_Ledger = CoinPickup::Ledger();
    m_Pool = engine.FindObjectOfType<ConePool>();
    if (!m_Ledger || !m_Pool || !engine.FindObjectOfType<DrivingLane>() ||
        !engine.FindObjectOfType<CashCounter>())
        return false;
    m_Session = &session;
    const float time = Time::time();
    // A pouch already emptied before attaching is part of the starting coins, so its value is left
    // at 0. Otherwise the value is added up now, while the coins can still be seen, and joins the
    // books later through PouchDue.
    if (CoinPouch* pouch = engine.FindObjectOfType<CoinPouch>(); pouch && !pouch->HasPickedUpAll()) {
        m_Pouch = Ref<CoinPouch>(pouch);
        for (const Ref<CoinPickup>& coin : pouch->m_CoinsInPouch)
            if (coin && coin->IsAvailableForPickup) pouchValue += coin->CoinValue;
    }
    initialCoins = m_LastCoins = Coins();
    if (UpgradeManager* upgrades = GameSDK::Instance() ? GameSDK::Instance()->UpgradeManager() : nullptr)
        for (size_t i = 0; i < m_UpgradeLevels.size(); ++i) {
            const auto u = static_cast<Upgradable>(i);
            m_UpgradeLevels[i] = upgrades->GetCurrentLevelForUpgradable(u);
            // The price is noted before any purchase, because once a level is bought the manager
            // quotes the price of the next one.
            m_UpgradePrices[i] = CostFunctions::ToWholeCoins(upgrades->GetCostOfUpgradeFor(u));
        }
    m_Census = ConeCensus::Take(*m_Pool);
    m_ObjectsAtAttach = maxObjects = engine.objectCount();
    m_NextCensus = time + limits.censusInterval;
    // The first path check comes one second after attaching and the later ones follow at
    // limits.pathInterval, while the first census waits a full interval since one has just been
    // taken.
    m_NextPaths = time + 1.f;
    m_LastTime = lastProgressTime = time;
    // Must come after m_Session is set, as Rescan reaches the engine through it.
    Rescan();
    return true;
}

// Clearing the session makes AfterFrame and CheckCones return at once. The public books are left
// as they are, so the results can still be read after detaching.
void RunWatcher::Detach() {
    for (const Ref<ConePlaceholder>& ref : m_Placeholders)
        if (ConePlaceholder* p = ref.Get()) p->OnConeAddedDelegateEvent.Remove(this);
    m_Placeholders.clear();
    m_Session = nullptr;
}

// Every call is counted but only the first five of each check are stored: after a seventh "cones"
// break the count is 7 while five entries are kept. Since the first of each check is always kept,
// the front of the list is the earliest break of the run.
void RunWatcher::Break(const std::string& check, const std::string& detail) {
    int& count = m_BreaksByCheck[check];
    ++count;
    if (count <= kBreaksPerCheck) breaks.push_back({check, Time::time(), detail});
}

int RunWatcher::Coins() const { return m_Ledger ? m_Ledger->GetCurrencyCount(Currencies::COINS) : 0; }

// The pouch counts all or nothing: its whole value stays out of the books until every coin is
// picked up. A pouch object that no longer exists is taken as picked up.
int RunWatcher::PouchDue() const {
    if (pouchValue <= 0) return 0;
    const CoinPouch* pouch = m_Pouch.Get();
    return (!pouch || pouch->HasPickedUpAll()) ? pouchValue : 0;
}

// With 100 coins at the start, a finished pouch of 50, rewards of 12, lessons of 30 and purchases
// of 80, the books expect 112. The offset holds the differences already reported by WatchLedger
// and is 0 until the first ledger break.
int RunWatcher::Expected() const {
    return initialCoins + PouchDue() + rewardsDue + paidValue - purchases + m_LedgerOffset;
}

// Relies on lanes keeping the order in which Rescan found them; entries are only appended. Gives 0
// before any lane is known or once the first one is gone.
int RunWatcher::LanePrice() const {
    const DrivingLane* lane = lanes.empty() ? nullptr : lanes.front().lane.Get();
    return lane ? lane->GetCashPrice() : 0;
}

// Decides when a ledger below the books is an error and not just a payment on its way. A cone
// placed at 20.0 s keeps this false up to and including 20.5 s with the default rewardLanding.
bool RunWatcher::Quiet() const {
    for (const Ref<CashCounter>& ref : m_Counters)
        if (const CashCounter* c = ref.Get();
            c && (!c->CoinsOnCounter().empty() || c->CoinsWaitingToFly() > 0))
            return false;
    if (Time::time() - m_LastFill <= limits.rewardLanding) return false;
    // A ride that ended has paid within the frame; one still driving owes nothing yet.
    for (const CustomerBooks& c : customers)
        if (c.seated && !c.paid && c.ref && c.ref->GetCurrentState() == CustomerStates::DROP_MONEY)
            return false;
    return true;
}

// Stations come and go with the map: lanes of bought blocks, their slots, counters and payers.
void RunWatcher::Rescan() {
    // Only adds what is not yet in the books, so running it again is harmless. The first state,
    // price or drive count seen becomes the baseline, and nothing that happened before that is
    // booked.
    Engine& engine = m_Session->engine();
    for (DrivingLane* lane : engine.FindObjectsOfType<DrivingLane>(true)) {
        if (std::any_of(lanes.begin(), lanes.end(), [&](const LaneBooks& l) { return l.lane == lane; }))
            continue;
        lanes.push_back({Ref<DrivingLane>(lane), lane->gameObject().name, lane->NumberOfDrivesLeft(), 0});
        // Slots are read once, when their lane is first met. The search through m_Placeholders
        // keeps a slot from being subscribed twice, which would count each fill and its reward
        // double.
        for (const Ref<ConePlaceholder>& ref : lane->m_ConePlaceholdersInLane) {
            ConePlaceholder* p = ref.Get();
            if (!p || std::find(m_Placeholders.begin(), m_Placeholders.end(), ref) != m_Placeholders.end())
                continue;
            m_Placeholders.push_back(ref);
            // The handler keeps a Ref and looks the slot up when it fires, so it holds no bare
            // pointer to a slot that may have gone. Who filled the slot has to be settled here,
            // since FilledByHelper depends on the helper's state at this moment.
            p->OnConeAddedDelegateEvent.Add(this, [this, ref] {
                ++fills;
                const ConePlaceholder* slot = ref.Get();
                // A helper's fill pays nothing.
                if (slot && FilledByHelper(*slot))
                    ++helperFills;
                else if (slot)
                    rewardsDue += slot->m_MoneyRewardCount;
                // Set for helper fills as well, so Quiet waits for the landing time after any
                // placed cone.
                m_LastFill = Time::time();
            });
        }
    }
    for (CashCounter* c : engine.FindObjectsOfType<CashCounter>(true))
        if (std::find(m_Counters.begin(), m_Counters.end(), Ref<CashCounter>(c)) == m_Counters.end())
            m_Counters.emplace_back(c);
    for (UnlockMapBlockSystem* s : engine.FindObjectsOfType<UnlockMapBlockSystem>(true))
        if (std::none_of(m_Payers.begin(), m_Payers.end(), [&](const Payer& p) { return p.block == s; }))
            m_Payers.push_back({Ref<UnlockMapBlockSystem>(s), {}, s->RemainingCoinValue(), 0});
    for (LinkedUpgradeZone* z : engine.FindObjectsOfType<LinkedUpgradeZone>(true))
        if (std::none_of(m_Payers.begin(), m_Payers.end(), [&](const Payer& p) { return p.zone == z; }))
            m_Payers.push_back(
                {{}, Ref<LinkedUpgradeZone>(z), z->RemainingCoinValue(), z->GetLevelOfUpgrade()});
    // The clock of a new customer starts when the scan finds it, not when it appeared, so the
    // measured stay can be short by up to one scan interval. The same holds for helpers below.
    for (IACustomer* c : engine.FindObjectsOfType<IACustomer>())
        if (std::none_of(customers.begin(), customers.end(),
                         [&](const CustomerBooks& k) { return k.ref == c; }))
            customers.push_back({Ref<IACustomer>(c), c->GetCurrentState(), Time::time()});
    for (HelperAI* h : engine.FindObjectsOfType<HelperAI>())
        if (std::none_of(helpers.begin(), helpers.end(), [&](const HelperBooks& k) { return k.ref == h; }))
            helpers.push_back(
                {Ref<HelperAI>(h), h->gameObject().name, h->GetCurrentHelperState(), Time::time()});
}

// The order matters: purchases and lesson payments are booked before WatchLedger compares the
// totals. Checked the other way round, a purchase made this frame would look like missing coins,
// and a lesson payment could look like coins from nowhere.
void RunWatcher::AfterFrame() {
    if (!m_Session) return;
    const float time = Time::time();
    // Clamped at zero so that a clock set back cannot take time away from the helper totals.
    const float dt = std::max(0.f, time - m_LastTime);
    m_LastTime = time;
    ++m_Frame;
    // New customers walk for seconds before anything happens to them; a look twice a second will do.
    if (m_Frame % 30 == 0) Rescan();
    WatchPurchases();
    WatchLanes(time);
    WatchCustomers(time);
    WatchLedger(time);
    WatchHelpers(time, dt);
    // The census, the carried cones and the bounds share one timer. The next time is counted from
    // now and not from the missed deadline, so one long frame does not cause a burst of checks.
    if (time >= m_NextCensus) {
        CheckCones("at " + Seconds(time) + " s");
        CheckCarriedCones();
        WatchBounds();
        m_NextCensus = time + limits.censusInterval;
    }
    if (time >= m_NextPaths) {
        CheckPaths();
        m_NextPaths = time + limits.pathInterval;
    }
    // Reported once per run, as the flag is not cleared when progress resumes. With the default
    // limit of 300 s and the last progress at 120 s, the break comes on the first frame after 420
    // s.
    if (!m_ProgressReported && time - lastProgressTime > limits.progressLimit) {
        m_ProgressReported = true;
        Break("progress", "no coin earned and nothing bought since " + Seconds(lastProgressTime) + " s (" +
                              std::to_string(Coins()) + " coins held, " + std::to_string(lessons) +
                              " lessons driven, their coins left on the counters)");
    }
}

// Coins leave the ledger only through a payment the books can name: a shop purchase (its level rose by
// one, at the price shown before) or a standing payment whose remaining price fell by what was taken.
void RunWatcher::WatchPurchases() {
    // Compares each level with the one seen last frame and books the price noted then. If an
    // upgrade showed 50 and its level has risen, purchases grows by 50 and the new level's price
    // is noted for next time.
    if (UpgradeManager* upgrades = GameSDK::Instance() ? GameSDK::Instance()->UpgradeManager() : nullptr)
        for (size_t i = 0; i < m_UpgradeLevels.size(); ++i) {
            const auto u = static_cast<Upgradable>(i);
            const int level = upgrades->GetCurrentLevelForUpgradable(u);
            if (level > m_UpgradeLevels[i]) {
                purchases += m_UpgradePrices[i];
                lastProgressTime = Time::time();
            }
            m_UpgradeLevels[i] = level;
            m_UpgradePrices[i] = CostFunctions::ToWholeCoins(upgrades->GetCostOfUpgradeFor(u));
        }
    // Example for a station: 40 coins remain, a payment leaves 10, so 30 are booked. When the
    // level then rises and 200 remain for the next one, the last 10 are booked; comparing 200 with
    // 10 alone would show no payment at all.
    for (Payer& p : m_Payers) {
        int remaining = 0, level = 0;
        if (UnlockMapBlockSystem* s = p.block.Get())
            remaining = s->RemainingCoinValue();
        else if (LinkedUpgradeZone* z = p.zone.Get()) {
            remaining = z->RemainingCoinValue();
            level = z->GetLevelOfUpgrade();
        } else {
            continue;
        }
        // A completed level starts the next price at once: what was left of the old one was the last share.
        if (level > p.level)
            purchases += p.remaining;
        else if (remaining < p.remaining)
            purchases += p.remaining - remaining;
        // Stored even when the remaining price went up without a new level, which books nothing
        // and only moves the baseline.
        p.remaining = remaining;
        p.level = level;
    }
}

// Holds the ledger against three things in turn: its own count last frame, the settings store, and
// the sum the books expect. It needs this frame's purchases and lesson payments to be booked
// already.
void RunWatcher::WatchLedger(float time) {
    const int coins = Coins();
    // Progress is coins reaching the player or spent by it: lessons that helpers drive while the player
    // stands stuck leave their coins on the counters.
    if (coins > m_LastCoins) {
        // Only the net change of a frame is seen: 10 coins gained and 4 spent in the same frame
        // add 6 to earned and nothing to spent.
        earned += coins - m_LastCoins;
        lastProgressTime = time;
        if (firstCoinTime < 0.f) firstCoinTime = time;
    } else if (coins < m_LastCoins) {
        spent += m_LastCoins - coins;
        lastProgressTime = time;
    }
    m_LastCoins = coins;
    // The ledger writes every change through at once.
    const int stored = m_Session->settings().GetInt(CoinsKey(), 0);
    // A wrong stored value that stays the same is reported once. If the ledger holds 30 and the
    // store 20, that is one break however long it lasts; a move to 25 makes a second.
    if (stored != coins && stored != m_LastStoreBreak) {
        m_LastStoreBreak = stored;
        Break("store", "the settings store holds " + std::to_string(stored) + " coins, the ledger " +
                           std::to_string(coins));
    }
    // Agreement clears the memory, so the same wrong value is reported again if it returns later.
    if (stored == coins) m_LastStoreBreak = INT_MIN;
    const int expected = Expected();
    const std::string books = std::to_string(initialCoins) + " at start + pouch " +
                              std::to_string(PouchDue()) + " + rewards " + std::to_string(rewardsDue) +
                              " + lessons " + std::to_string(paidValue) + " - purchases " +
                              std::to_string(purchases);
    // Coins still on a counter or in the air are owed, never more than the books say.
    // After a break the books take the ledger's count as it is, so one fault is reported once.
    const std::string offset =
        m_LedgerOffset ? " + " + std::to_string(m_LedgerOffset) + " from earlier breaks" : "";
    // Too many coins is wrong at any moment, because payments are booked no later than they
    // arrive. Too few is judged only when Quiet says nothing is still on its way.
    if (coins > expected) {
        Break("ledger", "the ledger holds " + std::to_string(coins) + ", more than the books' " +
                            std::to_string(expected) + " = " + books + offset);
        // With 130 coins held and 120 expected the offset grows by 10, so Expected gives 130 from
        // the next frame and only a fresh difference breaks again.
        m_LedgerOffset += coins - expected;
    } else if (Quiet()) {
        ++quietChecks;
        lastQuietTime = time;
        if (coins != expected) {
            Break("ledger", "the ledger holds " + std::to_string(coins) +
                                " with nothing on its way, expected " + std::to_string(expected) + " = " +
                                books + offset);
            // Here the offset shrinks: 95 held against 100 expected adds -5, and later messages
            // read "+ -5 from earlier breaks".
            m_LedgerOffset += coins - expected;
        }
    }
}

void RunWatcher::WatchLanes(float time) {
    for (LaneBooks& l : lanes) {
        const DrivingLane* lane = l.lane.Get();
        if (!lane) continue;
        const int left = lane->NumberOfDrivesLeft();
        // Lessons are read from the falling count: 3 drives left last frame and 1 now means two
        // lessons. A count that rises, as after a refill, only becomes the new baseline.
        if (left < l.drivesLeft) {
            const int driven = l.drivesLeft - left;
            lessons += driven;
            l.lessons += driven;
            if (firstLessonTime < 0.f) firstLessonTime = time;
        }
        l.drivesLeft = left;
    }
}

void RunWatcher::WatchCustomers(float time) {
    for (CustomerBooks& k : customers) {
        IACustomer* c = k.ref.Get();
        // A dead entry is dropped at the end of this same call, so each vanished customer is
        // reported at most once.
        if (!c) {
            // Only the exit removes a customer.
            if (k.state != CustomerStates::RETURN_TO_EXIT && k.state != CustomerStates::EXIT)
                Break("customers", "a customer vanished in " + std::string(EnumName(k.state)));
            continue;
        }
        const CustomerStates state = c->GetCurrentState();
        if (state != k.state) {
            // Paying runs inside one call: the state goes from the ride to the walk out.
            const bool leavesRide = k.state == CustomerStates::DRIVING ||
                                    k.state == CustomerStates::RETURN_TO_LANE ||
                                    k.state == CustomerStates::DROP_MONEY;
            // States are sampled once per frame, so the step through DROP_MONEY may not be seen;
            // leaving from any of the three ride states counts. The paid flag keeps one customer
            // from being booked twice.
            if (leavesRide && !k.paid &&
                (state == CustomerStates::RETURN_TO_EXIT || state == CustomerStates::EXIT)) {
                k.paid = true;
                ++paid;
                // The books take the amount the customer states, even when it differs from the
                // lane's price. A wrong price then breaks "customers" and does not also upset the
                // ledger sum.
                paidValue += c->GetCashToPay();
                const DrivingLane* lane = c->GetAssignedDrivingLane();
                if (!lane || c->GetCashToPay() != lane->GetCashPrice())
                    Break("customers", "a customer paid " + std::to_string(c->GetCashToPay()) +
                                           " for a lesson on " +
                                           (lane ? lane->gameObject().name + " priced " +
                                                       std::to_string(lane->GetCashPrice())
                                                 : std::string("no lane")));
            }
            // Has to run before k.since is overwritten below, because Picked compares the times at
            // which customers began to wait.
            if (k.state == CustomerStates::WAITING && state == CustomerStates::PICKED_UP) Picked(k);
            if (state == CustomerStates::WAITING) k.overtaken = 0;
            // Set on the first ride only, so seatedEver counts customers and not rides.
            if (state == CustomerStates::DRIVING && !k.seated) {
                k.seated = true;
                ++seatedEver;
            }
            k.state = state;
            k.since = time;
            // Each new state may be reported once; staying stuck in the same one adds no further
            // breaks.
            k.reported = false;
        }
        const float age = time - k.since;
        // Updated every frame, so the record also covers stays that have not ended yet.
        float& worst = longest[state];
        worst = std::max(worst, age);
        if (!k.reported && age > CustomerStateLimit(state) * limits.stateLimitScale) {
            k.reported = true;
            Break("customers", c->gameObject().name + " has been in " + std::string(EnumName(state)) +
                                   " for " + std::to_string(static_cast<int>(age)) + " s");
        }
    }
    // Done after the loop, which still needs the dead entries to judge their last state, and which
    // could not go on over a vector being erased from.
    std::erase_if(customers, [](const CustomerBooks& k) { return !k.ref; });
}

// Example: one customer waits since 10 s, another since 12 s; when the second is picked, the first
// is overtaken once. Equal times do not count. The picked customer is still marked WAITING here,
// but is left out by its address.
void RunWatcher::Picked(const CustomerBooks& picked) {
    for (CustomerBooks& other : customers) {
        if (&other == &picked || other.state != CustomerStates::WAITING || other.since >= picked.since)
            continue;
        maxOvertaken = std::max(maxOvertaken, ++other.overtaken);
        // Tested for equality so that each wait is reported once: with a limit of 9 the tenth
        // overtaking breaks and the eleventh only raises the count.
        if (other.overtaken == limits.overtakeLimit + 1)
            Break("customers", "a waiting customer was passed over by " + std::to_string(other.overtaken) +
                                   " who came later");
    }
}

// Work is either a lane that already has a customer waiting, or a free lane together with an
// unclaimed customer at the spawner; neither of the last two is enough alone. Needs an attached
// watcher.
bool RunWatcher::WorkExists() const {
    Engine& engine = m_Session->engine();
    const DrivingLanesManager* manager = engine.FindObjectOfType<DrivingLanesManager>();
    if (!manager) return false;
    if (manager->GetLaneWithCustomerWaiting()) return true;
    bool openLane = false;
    for (const Ref<DrivingLane>& ref : manager->m_AllLanesInLevel) {
        const DrivingLane* lane = ref.Get();
        if (!lane || !lane->gameObject().activeInHierarchy() || lane->LaneHasHelperAssigned) continue;
        const CustomerDropPoint* drop = lane->AssignedCustomerDropPoint();
        // A lane without a drop point counts as open, as does one whose queue is empty.
        openLane = openLane || !drop || !drop->HasCustomersWaitingInQueue();
    }
    if (!openLane) return false;
    const CustomerSpawner* spawner = engine.FindObjectOfType<CustomerSpawner>();
    if (!spawner) return false;
    for (const Ref<IACustomer>& ref : spawner->CustomersWaitingList())
        if (const IACustomer* c = ref.Get(); c && !c->HasHelperAssigned) return true;
    return false;
}

void RunWatcher::WatchHelpers(float time, float dt) {
    // WorkExists searches the scene, so it runs at most once per frame and only if some helper is
    // idle; the answer is shared by all idle helpers.
    bool workKnown = false, work = false;
    for (HelperBooks& k : helpers) {
        HelperAI* h = k.ref.Get();
        // Unlike customers, vanished helpers stay in the books, so the reported flag is what stops
        // a new break every frame.
        if (!h) {
            // Helpers live as long as the scene.
            if (!k.reported) Break("helpers", k.name + " vanished in " + EnumName(k.state));
            k.reported = true;
            continue;
        }
        const HelperState state = h->GetCurrentHelperState();
        helperSeconds[static_cast<size_t>(state)] += dt;
        if (state != k.state) {
            ++helperChanges;
            k.state = state;
            k.since = time;
            k.idleWithWork = 0.f;
            k.reported = false;
        }
        float age = time - k.since;
        if (state == HelperState::IDLE) {
            if (!workKnown) {
                work = WorkExists();
                workKnown = true;
            }
            // Only an unbroken stretch counts: after 4 s idle with work, a single frame without
            // work starts the count again from 0.
            k.idleWithWork = work ? k.idleWithWork + dt : 0.f;
            age = k.idleWithWork;
        }
        // For IDLE this records the longest idling with work waiting, not the longest stay in the
        // state.
        helperLongest[state] = std::max(helperLongest[state], age);
        if (age > HelperStateLimit(state) * limits.stateLimitScale && !k.reported) {
            k.reported = true;
            ++helpersStuck;
            Break("helpers", k.name + " has been in " + EnumName(state) + " for " +
                                 std::to_string(static_cast<int>(age)) + " s" +
                                 (state == HelperState::IDLE ? " with work waiting" : ""));
        }
    }
}

// Matches the slot against helpers that are dropping a cone at this moment, so it gives the right
// answer only while the fill is happening. The scene search is needed because Rescan runs every 30
// frames and a new helper may not be in the books.
bool RunWatcher::FilledByHelper(const ConePlaceholder& slot) const {
    for (const HelperBooks& k : helpers)
        if (const HelperAI* h = k.ref.Get(); h && h->GetCurrentHelperState() == HelperState::DROP_CONE &&
                                             h->m_AssignedConePlaceholder.Get() == &slot)
            return true;
    // A helper hired since the last scan.
    for (const HelperAI* h : m_Session->engine().FindObjectsOfType<HelperAI>())
        if (h->GetCurrentHelperState() == HelperState::DROP_CONE &&
            h->m_AssignedConePlaceholder.Get() == &slot)
            return true;
    return false;
}

void RunWatcher::CheckCones(const std::string& when, bool settled) {
    if (!m_Session || !m_Pool) return;
    const ConeCensus now = ConeCensus::Take(*m_Pool);
    // Problems are judged against the previous census, which is replaced at the end of every call,
    // so calls made in between by others shorten the span that is compared.
    for (const std::string& p : now.ProblemsSince(m_Census))
        Break("cones", when + ": " + p + "\n" + now.Summary());
    // Sums the cones in flight over all colours and then takes off what helpers carry: 12 in
    // flight with helpers holding 5 and 3 leaves 4 truly between holders.
    int flying = 0;
    for (const auto& [colour, counts] : now.byColour()) {
        flying += counts[static_cast<size_t>(ConePlace::FLIGHT)];
        int total = 0;
        for (int n : counts)
            total += n;
        if (total > limits.conesPerColour)
            Break("pools", std::string(EnumName(colour)) + " cones number " + std::to_string(total) +
                               ", past " + std::to_string(limits.conesPerColour));
    }
    // A helper's carried cones are held, though the census files them as between holders.
    for (const HelperBooks& k : helpers)
        if (const HelperAI* h = k.ref.Get()) flying -= static_cast<int>(h->GetConesInStackList().size());
    maxConesInFlight = std::max(maxConesInFlight, flying);
    // Cones in the air are normal during play, so the frame loop leaves settled false; only a
    // caller that knows everything has come to rest should pass true.
    if (settled && flying > 0)
        Break("cones", when + ": " + std::to_string(flying) + " held by nobody\n" + now.Summary());
    m_Census = now;
    ++censuses;
}

// Maps each cone to its holder, filling in storage, player stacks and slots first. Those three
// only write entries; the test for a second holder is made for the cones helpers carry.
void RunWatcher::CheckCarriedCones() {
    Engine& engine = m_Session->engine();
    std::map<const IStackableItem*, std::string> held;
    for (ConeStorage* storage : engine.FindObjectsOfType<ConeStorage>(true))
        for (const auto& ref : storage->ConesInStorage())
            if (ref) held[ref.Get()] = "the storage";
    for (PlayerStackManager* stack : engine.FindObjectsOfType<PlayerStackManager>(true))
        for (const auto& ref : stack->m_ActiveStackList)
            if (ref) held[ref.Get()] = "a player stack";
    for (const Ref<ConePlaceholder>& ref : m_Placeholders)
        if (const ConePlaceholder* p = ref.Get(); p && p->ConeInPlace())
            held[p->ConeInPlace()] = "a placeholder";
    for (const HelperBooks& k : helpers) {
        const HelperAI* h = k.ref.Get();
        if (!h) continue;
        for (const Ref<IStackableItem>& ref : h->GetConesInStackList()) {
            const IStackableItem* cone = ref.Get();
            if (!cone) {
                Break("cones", k.name + " carries a destroyed cone");
                continue;
            }
            if (ConePool::IsFree(*cone)) Break("cones", k.name + " carries a cone the pool counts as free");
            // emplace leaves an existing entry alone, so the break can name the first holder. It
            // also catches a cone carried by two helpers or listed twice by one.
            auto [it, added] = held.emplace(cone, k.name);
            if (!added) Break("cones", k.name + " carries a cone also held by " + it->second);
            ++conesSeenCarried;
        }
    }
}

// Breaches are not remembered, so one that lasts is counted again at every census. A value equal
// to its limit still passes.
void RunWatcher::WatchBounds() {
    Engine& engine = m_Session->engine();
    for (const Ref<CashCounter>& ref : m_Counters)
        if (const CashCounter* c = ref.Get();
            c && static_cast<int>(c->CoinPoolList().size()) > limits.coinsPerCounter)
            Break("pools", c->gameObject().name + " holds " + std::to_string(c->CoinPoolList().size()) +
                               " coin objects, past " + std::to_string(limits.coinsPerCounter));
    if (static_cast<int>(customers.size()) > limits.customersAlive)
        Break("pools", std::to_string(customers.size()) + " customers alive, past " +
                           std::to_string(limits.customersAlive));
    const size_t objects = engine.objectCount();
    maxObjects = std::max(maxObjects, objects);
    // The bound is relative to the scene at attach: 2000 objects then and 6000 extra allow 8000,
    // and 8001 breaks.
    if (objects > m_ObjectsAtAttach + static_cast<size_t>(limits.extraObjects))
        Break("objects", std::to_string(objects) + " scene objects, " + std::to_string(m_ObjectsAtAttach) +
                             " at the start; the bound is " + std::to_string(limits.extraObjects) + " more");
}

void RunWatcher::CheckPaths() {
    Engine& engine = m_Session->engine();
    const NavigationWorld* nav = engine.FindModule<NavigationWorld>();
    const PlayerController* player = PlayerController::Instance();
    // Without a walkable surface or a player nothing can be judged, so the call ends without
    // counting as a path check.
    if (!nav || !nav->HasSurface() || !player) return;
    ++pathChecks;
    const glm::vec3 from = player->transform().position();
    std::vector<glm::vec3> corners;
    auto check = [&](const GameObject& station, const std::string& what) {
        if (!station.activeInHierarchy()) return;
        const glm::vec3 to = station.transform().position();
        corners.clear();
        if (nav->CalculatePath(from, to, corners)) return;
        // With no full path, the last corner stands for how far the player gets, or the player's
        // own position if there are no corners. Height is ignored: an end at x 4, z 3 and a
        // station at x 7, z 7 are 5 m apart, past the default tolerance of 2.5.
        const glm::vec3 end = corners.empty() ? from : corners.back();
        const float gap = glm::distance(glm::vec2(end.x, end.z), glm::vec2(to.x, to.z));
        if (gap <= limits.pathTolerance) return;
        const std::string key = station.Path();
        // Indexing adds a false entry for a new station, so each one is reported once per run,
        // keyed by its scene path.
        if (m_PathReported[key]) return;
        m_PathReported[key] = true;
        Break("paths", what + " " + key + " cannot be walked to: the nearest reachable point is " +
                           Seconds(gap) + " m away");
    };
    for (ConeStorage* s : engine.FindObjectsOfType<ConeStorage>())
        check(s->gameObject(), "the storage");
    for (const Ref<CashCounter>& ref : m_Counters)
        if (const CashCounter* c = ref.Get()) check(c->gameObject(), "the counter");
    for (const LaneBooks& l : lanes) {
        const DrivingLane* lane = l.lane.Get();
        if (!lane || !lane->gameObject().activeInHierarchy()) continue;
        if (const CustomerDropPoint* drop = lane->AssignedCustomerDropPoint())
            check(drop->gameObject(), "the drop point");
        for (const Ref<ConePlaceholder>& ref : lane->m_ConePlaceholdersInLane)
            if (const ConePlaceholder* p = ref.Get()) check(p->gameObject(), "the cone slot");
    }
    for (ConvertorDropZone* z : engine.FindObjectsOfType<ConvertorDropZone>())
        check(z->gameObject(), "the convertor drop zone");
    for (ConvertorPickupZone* z : engine.FindObjectsOfType<ConvertorPickupZone>())
        check(z->gameObject(), "the convertor pickup zone");
    for (UpgradeZone* z : engine.FindObjectsOfType<UpgradeZone>())
        check(z->gameObject(), "the upgrade zone");
    // A block's trigger shows once a connected block is open; only then must it be reached.
    for (const Payer& p : m_Payers)
        if (const UnlockMapBlockSystem* s = p.block.Get())
            if (const BaseMapBlock* block = s->m_BaseMap.Get(); block && !block->HasBeenUnlocked())
                if (const GameObject* trigger = block->m_UnlockTrigger.Get())
                    check(*trigger, "the unlock trigger");
}

// Customers whose object is already gone are left out, as nothing more can be expected from them.
int RunWatcher::SeatedUnpaid() const {
    int n = 0;
    for (const CustomerBooks& c : customers)
        if (c.seated && !c.paid && c.ref) ++n;
    return n;
}

// Uses find because indexing would insert an entry and is not possible on a const map; a state
// nobody has been in gives 0.
float RunWatcher::LongestIn(CustomerStates state) const {
    auto it = longest.find(state);
    return it == longest.end() ? 0.f : it->second;
}

float RunWatcher::LongestHelperIn(HelperState state) const {
    auto it = helperLongest.find(state);
    return it == helperLongest.end() ? 0.f : it->second;
}

int RunWatcher::BreakCount() const {
    int n = 0;
    for (const auto& [check, count] : m_BreaksByCheck)
        n += count;
    return n;
}

// The length test puts a comma before every entry but the first, as out holds only the brace until
// then. The names need no escaping, since CheckNames contains plain words.
std::string RunWatcher::SummaryJson() const {
    std::string out = "{";
    for (const std::string& name : CheckNames()) {
        if (out.size() > 1) out += ",";
        out += "\"" + name + "\":" + std::to_string(m_BreaksByCheck.at(name));
    }
    return out + "}";
}

} // namespace shoreline
