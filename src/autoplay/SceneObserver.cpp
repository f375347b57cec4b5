// Scene reading for the autoplay bot. Station lists come from a scan of the scene every half second;
// positions, counts and states are read from them every frame.
#include "autoplay/SceneObserver.h"

#include "cash/CashCounter.h"
#include "cones/ConeStorage.h"
#include "lessons/ConePlaceholder.h"
#include "lessons/CustomerDropPoint.h"
#include "lessons/DrivingLane.h"
#include "lessons/IACustomer.h"
#include "platform/object/Engine.h"
#include "platform/physics/Collider.h"
#include "player/CustomerStackManager.h"
#include "player/IZoneTrigger.h"
#include "player/PlayerController.h"
#include "player/PlayerStackManager.h"

#include <algorithm>

namespace shoreline {

namespace {
template <class T> bool AnyGone(const std::vector<Ref<T>>& refs) {
    return std::any_of(refs.begin(), refs.end(), [](const Ref<T>& r) { return !r; });
}
} // namespace

BotObservation::Id SceneObserver::IdOf(const Object& object) {
    const Handle h = object.handle();
    return (static_cast<uint64_t>(h.generation) << 32) | h.index;
}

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

glm::vec3 SceneObserver::ZonePosition(const Component& zone) {
    // Where the zone's trigger volume is: that is what the player must step into.
    for (IZoneTrigger* trigger : Engine::Current().FindObjectsOfType<IZoneTrigger>())
        if (trigger->m_Zone.Get() == &zone)
            if (const Collider* c = trigger->gameObject().GetComponent<Collider>()) return c->bounds().center;
    return TriggerPosition(zone);
}

glm::vec3 SceneObserver::TriggerPosition(const Component& station) {
    std::vector<Collider*> colliders;
    station.gameObject().GetComponentsInChildren<Collider>(colliders);
    for (const Collider* c : colliders)
        if (c->isTrigger && c->isActiveAndEnabled()) return c->bounds().center;
    return station.transform().position();
}

void SceneObserver::Rescan(float time) {
    Engine& engine = Engine::Current();
    m_NextRescan = time + kRescanInterval;
    m_Player = Ref<PlayerController>(PlayerController::Instance());

    m_Storages.clear();
    m_StorageZones.clear();
    for (ConeStorage* s : engine.FindObjectsOfType<ConeStorage>()) {
        m_Storages.emplace_back(s);
        m_StorageZones.push_back({IdOf(*s), ZonePosition(*s)});
    }
    m_DropPoints.clear();
    m_DropZones.clear();
    for (CustomerDropPoint* d : engine.FindObjectsOfType<CustomerDropPoint>()) {
        m_DropPoints.emplace_back(d);
        m_DropZones.push_back({IdOf(*d), ZonePosition(*d)});
    }
    m_Counters.clear();
    m_CounterZones.clear();
    for (CashCounter* c : engine.FindObjectsOfType<CashCounter>()) {
        m_Counters.emplace_back(c);
        m_CounterZones.push_back({IdOf(*c), TriggerPosition(*c)});
    }

    // Lanes and slots keep what was last seen of them, so nothing is counted twice across a rescan.
    std::vector<LaneWatch> lanes;
    std::vector<SlotWatch> slots;
    for (DrivingLane* lane : engine.FindObjectsOfType<DrivingLane>()) {
        auto old =
            std::find_if(m_Lanes.begin(), m_Lanes.end(), [&](const LaneWatch& w) { return w.lane == lane; });
        lanes.push_back(old != m_Lanes.end() ? *old
                                             : LaneWatch{Ref<DrivingLane>(lane), lane->NumberOfDrivesLeft()});
        for (const Ref<ConePlaceholder>& ref : lane->m_ConePlaceholdersInLane) {
            ConePlaceholder* p = ref.Get();
            if (!p || !p->gameObject().activeInHierarchy()) continue;
            auto seen = std::find_if(m_Slots.begin(), m_Slots.end(),
                                     [&](const SlotWatch& w) { return w.placeholder == p; });
            slots.push_back(seen != m_Slots.end() ? *seen
                                                  : SlotWatch{Ref<ConePlaceholder>(p), p->HasConeInPlace()});
        }
    }
    m_Lanes = std::move(lanes);
    m_Slots = std::move(slots);

    std::erase_if(m_Customers, [](const CustomerWatch& w) { return !w.customer; });
    for (IACustomer* c : engine.FindObjectsOfType<IACustomer>()) {
        bool known = std::any_of(m_Customers.begin(), m_Customers.end(),
                                 [&](const CustomerWatch& w) { return w.customer == c; });
        if (!known) m_Customers.push_back({Ref<IACustomer>(c), c->GetCurrentState(), time, false});
    }
}

void SceneObserver::Tally(float time) {
    for (SlotWatch& w : m_Slots) {
        ConePlaceholder* p = w.placeholder.Get();
        if (!p) continue;
        const bool filled = p->HasConeInPlace();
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
        if (left < w.drivesLeft) {
            const int driven = w.drivesLeft - left;
            m_Tally.lessons += driven;
            m_Tally.lessonPrices += driven * lane->GetCashPrice();
            if (m_Tally.firstLessonTime < 0.f) m_Tally.firstLessonTime = time;
        }
        w.drivesLeft = left;
    }
    for (CustomerWatch& w : m_Customers) {
        IACustomer* c = w.customer.Get();
        if (!c) continue;
        const CustomerStates state = c->GetCurrentState();
        if (state != w.state) {
            // Paying passes through DROP_MONEY within one frame; what shows is the walk out after the ride.
            const bool afterRide = w.state == CustomerStates::DRIVING ||
                                   w.state == CustomerStates::RETURN_TO_LANE ||
                                   w.state == CustomerStates::DROP_MONEY;
            if (!w.paid && afterRide &&
                (state == CustomerStates::DROP_MONEY || state == CustomerStates::RETURN_TO_EXIT)) {
                w.paid = true;
                ++m_Tally.customersServed;
            }
            w.state = state;
            w.since = time;
        }
        if (IsTransitState(state) && time - w.since > m_Tally.longestTransit) {
            m_Tally.longestTransit = time - w.since;
            m_Tally.longestTransitState = state;
        }
    }
}

void SceneObserver::Observe(float time, BotObservation& out) {
    const bool stale = !m_Player || AnyGone(m_Storages) || AnyGone(m_DropPoints) || AnyGone(m_Counters);
    if (stale || time >= m_NextRescan) Rescan(time);
    Tally(time);

    out = BotObservation{};
    out.time = time;
    PlayerController* player = m_Player.Get();
    if (!player) return;
    out.hasPlayer = true;
    out.player = player->transform().position();
    if (const PlayerStackManager* stack = player->PlayerStackManager()) {
        for (const Ref<IStackableItem>& item : stack->m_ActiveStackList)
            if (const IStackableItem* i = item.Get())
                ++out.carried[static_cast<size_t>(i->GetConeType()) & 3];
        out.stackFull = stack->HasReachedMaxLimit;
    }
    if (const CustomerStackManager* customers = player->CustomerStackManager()) {
        out.customersFollowing = customers->CurrentStackCounter();
        out.customerCapacity = customers->MaxStackCounter();
    }

    for (size_t i = 0; i < m_Storages.size(); ++i)
        if (const ConeStorage* s = m_Storages[i].Get(); s && s->isActiveAndEnabled())
            out.storages.push_back({m_StorageZones[i].id, m_StorageZones[i].position, s->m_ConeType,
                                    static_cast<int>(s->ConesInStorage().size()), s->IsRefilling()});
    for (const SlotWatch& w : m_Slots)
        if (const ConePlaceholder* p = w.placeholder.Get(); p && !p->HasConeInPlace())
            out.emptyPlaceholders.push_back({IdOf(*p), p->transform().position(), p->GetConeTypeRequired()});
    for (const CustomerWatch& w : m_Customers)
        if (const IACustomer* c = w.customer.Get(); c && c->IsAvailableForPickup() && !c->HasHelperAssigned)
            out.waitingCustomers.push_back({IdOf(*c), c->transform().position(), time - w.since});
    for (size_t i = 0; i < m_DropPoints.size(); ++i)
        if (const CustomerDropPoint* d = m_DropPoints[i].Get(); d && d->isActiveAndEnabled())
            out.dropPoints.push_back({m_DropZones[i].id, m_DropZones[i].position,
                                      static_cast<int>(d->CustomerWaitingQueue().size()),
                                      d->MaxQueueCapacity()});
    for (size_t i = 0; i < m_Counters.size(); ++i)
        if (const CashCounter* c = m_Counters[i].Get(); c && c->isActiveAndEnabled())
            out.counters.push_back({m_CounterZones[i].id, m_CounterZones[i].position,
                                    static_cast<int>(c->CoinsOnCounter().size())});
}

std::vector<SceneObserver::CustomerAge> SceneObserver::CustomerAges(float time) const {
    std::vector<CustomerAge> ages;
    for (const CustomerWatch& w : m_Customers)
        if (const IACustomer* c = w.customer.Get()) ages.push_back({c->GetCurrentState(), time - w.since});
    std::sort(ages.begin(), ages.end(),
              [](const CustomerAge& a, const CustomerAge& b) { return a.seconds > b.seconds; });
    return ages;
}

} // namespace shoreline
