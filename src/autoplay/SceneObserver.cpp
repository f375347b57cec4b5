// Scene reading for the autoplay bot. The stations are found by one walk of the scene (those of locked
// blocks too, so a purchase needs no new walk); customers come from the spawner's list as they arrive.
// Counts and states are read every frame, positions once a second.
#include "autoplay/SceneObserver.h"

#include "cash/CashCounter.h"
#include "cash/CoinPickup.h"
#include "cones/ConeStorage.h"
#include "cones/ConvertorDropZone.h"
#include "cones/ConvertorMachine.h"
#include "cones/ConvertorPickupZone.h"
#include "cones/LinkedUpgradeZone.h"
#include "core/CurrencyManager.h"
#include "core/GameSDK.h"
#include "lessons/ConePlaceholder.h"
#include "lessons/CustomerDropPoint.h"
#include "lessons/CustomerSpawner.h"
#include "lessons/CustomerStackManager.h"
#include "lessons/DrivingLane.h"
#include "lessons/IACustomer.h"
#include "map/BaseMapBlock.h"
#include "map/MapManager.h"
#include "map/UnlockMapBlockSystem.h"
#include "map/UnlockTrigger.h"
#include "onboarding/OnboardingInteraction.h"
#include "onboarding/OnboardingManager.h"
#include "platform/object/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "player/IZoneTrigger.h"
#include "player/PlayerController.h"
#include "player/PlayerStackManager.h"
#include "upgrades/UpgradeItemUI.h"
#include "upgrades/UpgradeManager.h"
#include "upgrades/UpgradePanelManager.h"
#include "upgrades/UpgradeZone.h"

#include <algorithm>

namespace shoreline {

namespace {
// True once one listed station's reference no longer leads to an object. An empty list gives
// false, so a scene without such stations does not force a walk every frame.
template <class T> bool AnyGone(const std::vector<T>& stations) {
    return std::any_of(stations.begin(), stations.end(), [](const T& s) { return !s.station; });
}

// The states before a customer has joined the player. Tally takes a move from a later state back
// into one of these as a new learner in the same object.
bool IsEarlyState(CustomerStates state) {
    return state == CustomerStates::IDLE || state == CustomerStates::MOVE_TO_WAITING_QUEUE ||
           state == CustomerStates::WAITING;
}
} // namespace

// The generation goes in the high 32 bits and the index in the low 32: generation 2 with index 5
// gives 0x0000000200000005. A slot index handed out again under a new generation therefore yields
// a different id.
BotObservation::Id SceneObserver::IdOf(const Object& object) {
    const Handle h = object.handle();
    // The cast must come before the shift: shifting a 32-bit value by 32 is undefined.
    return (static_cast<uint64_t>(h.generation) << 32) | h.index;
}

// Takes only the first run of digits and stops at the next other character, so "12/30" gives 12.
// The separate flag tells a real 0 from a label without digits, which gives -1.
int SceneObserver::NumberIn(const std::string& label) {
    int value = 0;
    bool any = false;
    for (char c : label) {
        if (c >= '0' && c <= '9') {
            // For "$120" the value grows 1, 12, 120.
            value = value * 10 + (c - '0');
            any = true;
        } else if (any) {
            break;
        }
    }
    return any ? value : -1;
}

// Decides which states count towards the longest transit in Tally. A state not listed here falls
// to the default and is never timed as a transit.
bool SceneObserver::IsTransitState(CustomerStates state) {
    switch (state) {
    case CustomerStates::MOVE_TO_WAITING_QUEUE:
    case CustomerStates::DROPPED_MIDWAY:
    case CustomerStates::DROPPED_IN_CAR:
    case CustomerStates::DROPPED_IN_WAITPOINT:
    case CustomerStates::MOVE_TO_DROPPOINT:
    case CustomerStates::MOVE_TO_CAR:
    case CustomerStates::DRIVING:
    case CustomerStates::RETURN_TO_LANE:
    case CustomerStates::DROP_MONEY:
    case CustomerStates::RETURN_TO_EXIT:
    case CustomerStates::EXIT:
        return true;
    default:
        return false; // waiting for the player, a car or a lane, or following
    }
}

// Starts from the station's own position and replaces it with the centre of the first trigger
// collider on the object or its children. Without one the collider stays empty, and Refresh then
// leaves this position as it is.
SceneObserver::Zone SceneObserver::TriggerOf(const Component& station) {
    Zone zone{IdOf(station), {}, station.transform().position()};
    std::vector<Collider*> colliders;
    // The last argument takes in inactive children too, as the stations of locked blocks need
    // their volumes found before they open.
    station.gameObject().GetComponentsInChildren<Collider>(colliders, true);
    for (Collider* c : colliders)
        if (c->isTrigger) {
            zone.collider = Ref<Collider>(c);
            zone.position = c->bounds().center;
            break;
        }
    return zone;
}

// Looks the zone up among the triggers that name it, and falls back to a collider of its own. The
// map holds plain pointers gathered by the latest walk, so call this only from Rescan, after the
// map is filled.
SceneObserver::Zone SceneObserver::ZoneOf(const Component& zone) const {
    // Where the zone's trigger volume is: that is what the player must step into.
    auto it = m_ZoneTriggers.find(&zone);
    if (it == m_ZoneTriggers.end()) return TriggerOf(zone);
    return {IdOf(zone), Ref<Collider>(it->second), it->second->bounds().center};
}

// Safe to call repeatedly for one customer: the id set lets only the first call add a watch. Both
// the spawner's list and the scene walk rely on this. The clock starts when the customer is first
// seen, not when it entered its state.
void SceneObserver::WatchCustomer(IACustomer& customer, float time) {
    const BotObservation::Id id = IdOf(customer);
    if (m_KnownCustomers.insert(id).second)
        m_Customers.push_back({Ref<IACustomer>(customer), id, customer.GetCurrentState(), time, false});
}

// Rebuilds the watch lists from the scene. Station lists start afresh, while blocks, lanes, slots
// and customers carry their last seen state over, because Tally counts by comparing that state
// with the present one.
void SceneObserver::Rescan(float time) {
    Engine& engine = Engine::Current();
    ++m_Rescans;
    m_NextRescan = time + kRescanInterval;
    // The walk reads positions as well, so the next refresh is put off by a full interval.
    m_NextRefresh = time + kRefreshInterval;
    m_Player = Ref<PlayerController>(PlayerController::Instance());
    m_Onboarding = Ref<OnboardingManager>(OnboardingManager::Instance());
    const std::vector<CustomerSpawner*> spawners = engine.FindObjectsOfType<CustomerSpawner>();
    m_Spawner = spawners.empty() ? Ref<CustomerSpawner>() : Ref<CustomerSpawner>(spawners.front());

    // Cleared first, since pointers from the previous walk may belong to destroyed objects. If two
    // triggers name the same zone, emplace keeps the first.
    m_ZoneTriggers.clear();
    for (IZoneTrigger* trigger : engine.FindObjectsOfType<IZoneTrigger>(true))
        if (const IZone* zone = trigger->m_Zone.Get())
            if (Collider* c = trigger->gameObject().GetComponent<Collider>()) m_ZoneTriggers.emplace(zone, c);

    // Stations of locked blocks too: they show once their block opens, without another walk.
    auto collect = [&]<class T>(std::vector<Station<T>>& list, auto zoneOf) {
        list.clear();
        for (T* s : engine.FindObjectsOfType<T>(true))
            list.push_back({Ref<T>(s), zoneOf(*s)});
    };
    auto zoneOf = [&](const Component& c) { return ZoneOf(c); };
    collect(m_Storages, zoneOf);
    collect(m_DropPoints, zoneOf);
    // Counters skip the zone map and use a trigger collider from their own object or its children.
    collect(m_Counters, [](const Component& c) { return TriggerOf(c); });
    collect(m_StationZones, zoneOf);
    collect(m_ShopZones, zoneOf);
    const std::vector<UpgradePanelManager*> panels = engine.FindObjectsOfType<UpgradePanelManager>(true);
    m_ShopPanel = panels.empty() ? Ref<UpgradePanelManager>() : Ref<UpgradePanelManager>(panels.front());

    m_Convertors.clear();
    const std::vector<ConvertorDropZone*> drops = engine.FindObjectsOfType<ConvertorDropZone>(true);
    const std::vector<ConvertorPickupZone*> pickups = engine.FindObjectsOfType<ConvertorPickupZone>(true);
    for (ConvertorMachine* machine : engine.FindObjectsOfType<ConvertorMachine>(true)) {
        // Drop and pickup zones are matched to a machine by the reference each zone holds. If
        // several name the same machine, the last one found is kept.
        ConvertorWatch w{Ref<ConvertorMachine>(machine), {}, {}};
        for (ConvertorDropZone* d : drops)
            if (d->m_ConvertorMachine.Get() == machine) w.drop = ZoneOf(*d);
        for (ConvertorPickupZone* p : pickups)
            if (p->m_RefillStationManager.Get() == machine) w.pickup = ZoneOf(*p);
        // Only the id is replaced; the position and collider remain those of the drop zone.
        w.drop.id = IdOf(*machine); // the machine is what the brain keeps working at
        // A machine is watched only when its pickup zone has a trigger volume.
        if (w.pickup.collider) m_Convertors.push_back(w);
    }

    // Blocks in the map's own order, which is the order they are sold in.
    std::vector<BaseMapBlock*> blocks;
    const std::vector<MapManager*> maps = engine.FindObjectsOfType<MapManager>(true);
    if (!maps.empty()) {
        // The cast drops empty references and blocks of other types, so saleOrder below numbers
        // the remaining blocks from 0 without gaps.
        for (const Ref<IMapBlock>& ref : maps.front()->m_MapBlocks)
            if (auto* b = dynamic_cast<BaseMapBlock*>(ref.Get())) blocks.push_back(b);
    } else {
        blocks = engine.FindObjectsOfType<BaseMapBlock>(true);
    }
    std::vector<BlockWatch> watched;
    for (size_t i = 0; i < blocks.size(); ++i) {
        BaseMapBlock* b = blocks[i];
        auto old =
            std::find_if(m_Blocks.begin(), m_Blocks.end(), [&](const BlockWatch& w) { return w.block == b; });
        BlockWatch w;
        w.block = Ref<BaseMapBlock>(b);
        w.payment = b->m_UnlockSystem;
        w.trigger = b->m_UnlockTrigger;
        if (GameObject* trigger = b->m_UnlockTrigger.Get())
            if (const UnlockTrigger* t = trigger->GetComponent<UnlockTrigger>()) w.zone = TriggerOf(*t);
        w.id = b->UniqueId();
        w.saleOrder = static_cast<int>(i);
        // A known block keeps its old flag even if it is unlocked by now. Rescan runs before
        // Tally, so reading the state afresh would hide a purchase made since the last frame. A
        // block met for the first time takes its present state, which keeps restored blocks out of
        // the purchases.
        w.bought = old != m_Blocks.end() ? old->bought : b->HasBeenUnlocked();
        watched.push_back(std::move(w));
    }
    // Replaced only after the loop, because the loop still looks up the old entries in m_Blocks.
    m_Blocks = std::move(watched);

    // Lanes and slots keep what was last seen of them, so nothing is counted twice across a walk.
    std::unordered_map<BotObservation::Id, bool> filledBefore;
    // Indexed by id so that each slot's earlier state is found without searching the old list.
    for (const SlotWatch& w : m_Slots)
        filledBefore.emplace(w.id, w.filled);
    std::vector<LaneWatch> lanes;
    std::vector<SlotWatch> slots;
    for (DrivingLane* lane : engine.FindObjectsOfType<DrivingLane>(true)) {
        auto old =
            std::find_if(m_Lanes.begin(), m_Lanes.end(), [&](const LaneWatch& w) { return w.lane == lane; });
        // A known lane is copied with its old count. If 5 drives were left at the last Tally and 4
        // are left now, the Tally after this walk still sees 5 become 4 and counts the lesson.
        lanes.push_back(old != m_Lanes.end() ? *old
                                             : LaneWatch{Ref<DrivingLane>(lane), lane->NumberOfDrivesLeft()});
        for (const Ref<ConePlaceholder>& ref : lane->m_ConePlaceholdersInLane) {
            ConePlaceholder* p = ref.Get();
            if (!p) continue;
            const BotObservation::Id id = IdOf(*p);
            auto seen = filledBefore.find(id);
            // As with lanes, the old state wins. A new slot that already holds a cone starts as
            // filled, so that cone is not counted as placed.
            slots.push_back({ref, id, seen != filledBefore.end() ? seen->second : p->HasConeInPlace()});
        }
    }
    m_Lanes = std::move(lanes);
    m_Slots = std::move(slots);

    // Catches customers that are not in the spawner's waiting list. Those already watched keep
    // their state and clock.
    for (IACustomer* c : engine.FindObjectsOfType<IACustomer>())
        WatchCustomer(*c, time);
}

// Moves each stored zone position to its collider's present centre. Zones whose collider is
// missing or gone keep their last position.
void SceneObserver::Refresh() {
    auto at = [](Zone& z) {
        if (const Collider* c = z.collider.Get()) z.position = c->bounds().center;
    };
    for (auto& s : m_Storages)
        at(s.zone);
    for (auto& s : m_DropPoints)
        at(s.zone);
    for (auto& s : m_Counters)
        at(s.zone);
    for (auto& s : m_StationZones)
        at(s.zone);
    for (auto& s : m_ShopZones)
        at(s.zone);
    for (auto& c : m_Convertors) {
        at(c.drop);
        at(c.pickup);
    }
    for (auto& b : m_Blocks)
        at(b.zone);
}

// Compares each watch with the scene, counts the difference and then stores the new state. It must
// run after a walk and on every Observe, since changes made and undone between two calls leave no
// trace.
void SceneObserver::Tally(float time) {
    for (SlotWatch& w : m_Slots) {
        ConePlaceholder* p = w.placeholder.Get();
        if (!p) continue;
        const bool filled = p->HasConeInPlace();
        // Only the change from empty to filled counts. A cone that stays in place adds nothing,
        // and a slot emptied and filled again counts once more.
        if (filled && !w.filled) {
            ++m_Tally.conesPlaced;
            m_Tally.placementRewards += p->m_MoneyRewardCount;
        }
        w.filled = filled;
    }
    for (LaneWatch& w : m_Lanes) {
        DrivingLane* lane = w.lane.Get();
        if (!lane) continue;
        const int left = lane->NumberOfDrivesLeft();
        // A fall from 5 to 3 counts two lessons and twice the lane's current price. A rise, as
        // when the lane gets new drives, only sets the new baseline.
        if (left < w.drivesLeft) {
            const int driven = w.drivesLeft - left;
            m_Tally.lessons += driven;
            m_Tally.lessonPrices += driven * lane->GetCashPrice();
            if (m_Tally.firstLessonTime < 0.f) m_Tally.firstLessonTime = time;
        }
        w.drivesLeft = left;
    }
    // Customers gone for good leave the watch; the rest are followed from state to state.
    size_t kept = 0;
    // Compacts the list in place, with kept as the next write position. From live, gone, live, the
    // third entry moves to index 1 and the resize leaves two, in their old order.
    for (size_t i = 0; i < m_Customers.size(); ++i) {
        CustomerWatch& w = m_Customers[i];
        IACustomer* c = w.customer.Get();
        if (!c) {
            // The id leaves the set together with its watch, so the two always cover the same
            // customers.
            m_KnownCustomers.erase(w.id);
            continue;
        }
        const CustomerStates state = c->GetCurrentState();
        if (state != w.state) {
            // Paying passes through DROP_MONEY within one frame; what shows is the walk out after the ride.
            const bool afterRide = w.state == CustomerStates::DRIVING ||
                                   w.state == CustomerStates::RETURN_TO_LANE ||
                                   w.state == CustomerStates::DROP_MONEY;
            // The paid flag allows one count per ride, whether DROP_MONEY, RETURN_TO_EXIT or both
            // are seen.
            if (!w.paid && afterRide &&
                (state == CustomerStates::DROP_MONEY || state == CustomerStates::RETURN_TO_EXIT)) {
                w.paid = true;
                ++m_Tally.customersServed;
            }
            // A customer object used again for a new learner starts over.
            if (IsEarlyState(state) && !IsEarlyState(w.state)) w.paid = false;
            w.state = state;
            w.since = time;
        }
        // Checked while the state still lasts, so a customer that never leaves it is recorded too.
        // One that entered at 40 s and is still there at 52 s gives 12.
        if (IsTransitState(state) && time - w.since > m_Tally.longestTransit) {
            m_Tally.longestTransit = time - w.since;
            m_Tally.longestTransitState = state;
        }
        if (kept != i) m_Customers[kept] = std::move(w);
        ++kept;
    }
    m_Customers.resize(kept);

    for (BlockWatch& w : m_Blocks) {
        const BaseMapBlock* b = w.block.Get();
        if (!b || w.bought || !b->HasBeenUnlocked()) continue;
        w.bought = true;
        m_Tally.blocks.push_back({w.id, time});
        // Its stations pop in: read their places again soon.
        m_NextRefresh = std::min(m_NextRefresh, time + 0.5f);
    }

    if (const GameSDK* sdk = GameSDK::ExistingInstance())
        if (const UpgradeManager* catalogue = sdk->UpgradeManager()) {
            // The index is cast straight to Upgradable, so its values must run from 0 to
            // kUpgradableCount - 1.
            for (size_t i = 0; i < kUpgradableCount; ++i) {
                const int level = catalogue->GetCurrentLevelForUpgradable(static_cast<Upgradable>(i));
                // The first reading only sets the baseline, so levels held before watching began
                // are not counted. Later, a jump from 2 to 4 adds two entries with the same time.
                if (m_LevelsSeen)
                    for (int l = m_Levels[i]; l < level; ++l)
                        m_Tally.levelUps[i].push_back(time);
                m_Levels[i] = level;
            }
            m_LevelsSeen = true;
        }

    if (const OnboardingManager* tutorial = m_Onboarding.Get()) {
        m_Tally.tutorialStep = tutorial->GetCurrentState().InteractionNumber;
        m_Tally.tutorialSteps = tutorial->InteractionCount();
        const bool finished = tutorial->IsFinished();
        // Needs an earlier reading that was unfinished. A tutorial already over at the first
        // reading leaves the end time at -1.
        if (m_TutorialSeen && finished && !m_TutorialFinished) m_Tally.tutorialEndTime = time;
        m_TutorialFinished = finished;
        m_TutorialSeen = true;
    }
}

// Reports the first active shop zone, then the panel's rows. It relies on Observe having cleared
// the output, as it only fills in what it finds.
void SceneObserver::ReadShop(BotObservation& out) const {
    for (const auto& s : m_ShopZones) {
        const UpgradeZone* zone = s.station.Get();
        if (!zone || !zone->isActiveAndEnabled()) continue;
        out.shop.present = true;
        out.shop.id = s.zone.id;
        out.shop.position = s.zone.position;
        break;
    }
    const UpgradePanelManager* panel = m_ShopPanel.Get();
    if (!out.shop.present || !panel) return;
    out.shop.open = panel->IsOpen();
    for (const Ref<UpgradeItemUI>& ref : panel->ItemsInPanel()) {
        const UpgradeItemUI* row = ref.Get();
        if (!row) continue;
        BotObservation::ShopRow r;
        r.upgradable = row->Upgradable();
        if (const Text* price = row->CoinTextPlaceholder.Get()) r.price = NumberIn(price->text);
        // A level label without digits gives -1, which is raised to 1. The price above keeps its
        // -1, so a row with no price can be told apart.
        if (const Text* level = row->ItemLevelPlaceholder.Get()) r.level = std::max(1, NumberIn(level->text));
        if (const Button* button = row->CoinButton.Get()) {
            // With the panel open, what matters is whether the button can receive a tap; with it
            // closed, only its own flag is read. The tap point is filled in only while the panel
            // is open.
            r.interactable = out.shop.open ? button->IsRaycastTarget() : button->interactable;
            if (out.shop.open) r.button = button->ScreenRect().center();
        }
        out.shop.rows.push_back(r);
    }
}

// The order matters: walk if needed, add new customers, tally, refresh positions, then fill the
// output from the watches. The output is rebuilt on each call, while the tally runs on across
// calls.
void SceneObserver::Observe(float time, BotObservation& out) {
    // Only the player and these three lists force an early walk; other lost objects are skipped
    // until the timed one. With no player found, every call walks the scene again.
    const bool stale = !m_Player || AnyGone(m_Storages) || AnyGone(m_DropPoints) || AnyGone(m_Counters);
    if (stale || time >= m_NextRescan) Rescan(time);
    if (const CustomerSpawner* spawner = m_Spawner.Get())
        for (const Ref<IACustomer>& ref : spawner->CustomersWaitingList())
            if (IACustomer* c = ref.Get()) WatchCustomer(*c, time);
    // Runs before the return for a missing player, so counting goes on without one. It also comes
    // before the refresh check because a purchase can move that deadline.
    Tally(time);
    if (time >= m_NextRefresh) {
        m_NextRefresh = time + kRefreshInterval;
        Refresh();
    }

    out.Clear();
    out.time = time;
    PlayerController* player = m_Player.Get();
    if (!player) return;
    out.hasPlayer = true;
    out.player = player->transform().position();
    if (const CurrencyManager* ledger = CoinPickup::Ledger())
        out.coins = ledger->GetCurrencyCount(Currencies::COINS);
    if (const PlayerStackManager* stack = player->PlayerStackManager()) {
        // Counts the carried cones by type. The mask keeps the index within 0 to 3.
        for (const Ref<IStackableItem>& item : stack->m_ActiveStackList)
            if (const IStackableItem* i = item.Get())
                ++out.carried[static_cast<size_t>(i->GetConeType()) & 3];
        out.stackFull = stack->HasReachedMaxLimit;
    }
    if (const CustomerStackManager* customers = player->CustomerStackManager()) {
        out.customersFollowing = customers->CurrentStackCounter();
        out.customerCapacity = customers->MaxStackCounter();
    }

    for (const auto& s : m_Storages)
        if (const ConeStorage* storage = s.station.Get(); storage && storage->isActiveAndEnabled())
            out.storages.push_back({s.zone.id, s.zone.position, storage->m_ConeType,
                                    static_cast<int>(storage->ConesInStorage().size()),
                                    storage->IsRefilling()});
    for (const SlotWatch& w : m_Slots) {
        const ConePlaceholder* p = w.placeholder.Get();
        if (!p || !p->gameObject().activeInHierarchy()) continue;
        const ConeType colour = p->GetConeTypeRequired();
        // Counts every active slot of this colour, filled or not; only those without a cone go
        // into the list of empty ones.
        ++out.slots[static_cast<size_t>(colour) & 3];
        if (!p->HasConeInPlace()) out.emptyPlaceholders.push_back({w.id, p->transform().position(), colour});
    }
    // Customers that already have a helper are left out. The last value is the time spent in the
    // current state, which serves as the waiting time.
    for (const CustomerWatch& w : m_Customers)
        if (const IACustomer* c = w.customer.Get();
            c && c->IsAvailableForPickup() && !c->HasHelperAssigned && c->gameObject().activeInHierarchy())
            out.waitingCustomers.push_back({w.id, c->transform().position(), time - w.since});
    for (const auto& s : m_DropPoints)
        if (const CustomerDropPoint* d = s.station.Get(); d && d->isActiveAndEnabled())
            out.dropPoints.push_back({s.zone.id, s.zone.position,
                                      static_cast<int>(d->CustomerWaitingQueue().size()),
                                      d->MaxQueueCapacity()});
    for (const auto& s : m_Counters)
        if (const CashCounter* c = s.station.Get(); c && c->isActiveAndEnabled())
            out.counters.push_back(
                {s.zone.id, s.zone.position, static_cast<int>(c->CoinsOnCounter().size())});

    for (const BlockWatch& w : m_Blocks) {
        const BaseMapBlock* b = w.block.Get();
        const UnlockMapBlockSystem* payment = w.payment.Get();
        const GameObject* trigger = w.trigger.Get();
        // A locked block is offered only while its trigger object is active, so blocks found by
        // the walk but not yet on sale stay out.
        if (!b || !payment || !trigger || b->HasBeenUnlocked() || !trigger->activeInHierarchy()) continue;
        out.blockOffers.push_back({w.zone.id, w.zone.position, payment->RemainingCoinValue(), w.saleOrder});
    }
    for (const auto& s : m_StationZones) {
        const LinkedUpgradeZone* z = s.station.Get();
        // A zone that can take no further upgrade is left out altogether.
        if (!z || !z->isActiveAndEnabled() || !z->CanBeUpgraded()) continue;
        int level = 1;
        if (const Text* label = z->m_UpgradeLevelText.Get()) level = std::max(1, NumberIn(label->text));
        out.stationZones.push_back({s.zone.id, s.zone.position, z->RemainingCoinValue(), level});
    }
    ReadShop(out);
    for (const ConvertorWatch& w : m_Convertors) {
        const ConvertorMachine* m = w.machine.Get();
        if (!m || !m->isActiveAndEnabled()) continue;
        BotObservation::Convertor c;
        c.id = w.drop.id;
        c.takes = m->GetConeTypeRequired();
        c.makes = m->GetConeTypeProduction();
        // Both fields get the centre of the drop zone, not the machine's own position.
        c.position = c.dropZone = w.drop.position;
        c.pickupZone = w.pickup.position;
        c.dropped = static_cast<int>(m->ConesInDropZone().size());
        c.dropCapacity = m->MaxDropCapacity();
        c.ready = static_cast<int>(m->ConesInPickupZone().size());
        c.converting = m->IsConverting();
        out.convertors.push_back(c);
    }

    // No marker is shown while the step's target waits for its station, or while the step's object
    // is inactive.
    if (const OnboardingManager* tutorial = m_Onboarding.Get())
        if (const OnboardingInteraction* step = tutorial->CurrentInteraction();
            step && !tutorial->IsTargetWaitingForStation() && step->gameObject().activeInHierarchy()) {
            out.marker.shown = true;
            out.marker.id = IdOf(*step);
            out.marker.position = step->transform().position();
        }
}

// The state is read live, but its start time comes from the last Tally. Call it after Observe and
// with the same clock, or the ages will not match the states.
std::vector<SceneObserver::CustomerAge> SceneObserver::CustomerAges(float time) const {
    std::vector<CustomerAge> ages;
    for (const CustomerWatch& w : m_Customers)
        if (const IACustomer* c = w.customer.Get()) ages.push_back({c->GetCurrentState(), time - w.since});
    std::sort(ages.begin(), ages.end(),
              [](const CustomerAge& a, const CustomerAge& b) { return a.seconds > b.seconds; });
    return ages;
}

} // namespace shoreline
