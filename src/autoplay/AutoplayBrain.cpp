// Task choice for the autoplay bot. Priorities follow how a player runs the school: learners in tow to a
// free seat first, then coins waiting on a counter, then the tutorial's marker, then a purchase the coins
// pay for, then cones for the lanes (through the convertors for the coloured ones), then customers to the
// drop points, then stocking up.
#include "autoplay/AutoplayBrain.h"

#include <algorithm>
#include <limits>

namespace shoreline {

namespace {

using Obs = BotObservation;

float FlatDistance2(glm::vec3 a, glm::vec3 b) {
    const glm::vec2 d(a.x - b.x, a.z - b.z);
    return glm::dot(d, d);
}

// The nearest element of `items` that passes `keep`, or null.
template <class T, class Pred> const T* Nearest(const std::vector<T>& items, glm::vec3 from, Pred keep) {
    const T* best = nullptr;
    float bestD = std::numeric_limits<float>::max();
    for (const T& item : items) {
        if (!keep(item)) continue;
        const float d = FlatDistance2(item.position, from);
        if (d < bestD) {
            bestD = d;
            best = &item;
        }
    }
    return best;
}

template <class T> const T* ById(const std::vector<T>& items, Obs::Id id) {
    for (const T& item : items)
        if (item.id == id) return &item;
    return nullptr;
}

const Obs::ShopRow* RowFor(const Obs& obs, Upgradable upgradable) {
    for (const Obs::ShopRow& r : obs.shop.rows)
        if (r.upgradable == upgradable) return &r;
    return nullptr;
}

int EmptySlots(const Obs& obs, ConeType colour) {
    int n = 0;
    for (const Obs::Placeholder& p : obs.emptyPlaceholders)
        if (p.colour == colour) ++n;
    return n;
}

bool Needed(const Obs& obs, ConeType colour) { return EmptySlots(obs, colour) > 0; }

bool CarryingNeeded(const Obs& obs) {
    for (const Obs::Placeholder& p : obs.emptyPlaceholders)
        if (obs.Carried(p.colour) > 0) return true;
    return false;
}

// Empty slots of the convertor's colour that neither the stack nor the machine will fill.
int Lacking(const Obs& obs, const Obs::Convertor& m) {
    return EmptySlots(obs, m.makes) - obs.Carried(m.makes) - m.inMachine();
}

// Cones worth putting through the machine: what the lanes lack now, and a set in reserve for the next
// time the lanes take their cones back.
int ConversionWanted(const Obs& obs, const Obs::Convertor& m, bool urgentOnly) {
    if (obs.Slots(m.makes) == 0 || m.dropRoom() == 0) return 0;
    const int reserve = urgentOnly ? 0 : std::min(obs.Slots(m.makes), m.dropCapacity);
    return std::min(m.dropRoom(), Lacking(obs, m) + reserve);
}

bool StorageUsable(const Obs& obs, const Obs::Storage& s) {
    // An empty storage refills on its own; waiting at it only pays when nothing is carried yet.
    return s.cones > 0 || (s.refilling && obs.CarriedTotal() == 0);
}

int CustomerRoom(const Obs& obs) {
    int room = 0;
    for (const Obs::DropPoint& d : obs.dropPoints)
        room += d.room();
    return room;
}

bool WantsMoreCustomers(const Obs& obs) {
    return obs.customersFollowing < obs.customerCapacity && !obs.waitingCustomers.empty() &&
           CustomerRoom(obs) > obs.customersFollowing;
}

const Obs::Storage* StorageForLane(const Obs& obs) {
    return Nearest(obs.storages, obs.player,
                   [&](const Obs::Storage& s) { return Needed(obs, s.colour) && StorageUsable(obs, s); });
}

const Obs::Storage* StorageForStock(const Obs& obs) {
    return Nearest(obs.storages, obs.player, [](const Obs::Storage& s) { return s.cones > 0; });
}

// A storage of the colour some convertor wants to take.
const Obs::Storage* StorageForConvertor(const Obs& obs, bool urgentOnly) {
    return Nearest(obs.storages, obs.player, [&](const Obs::Storage& s) {
        if (!StorageUsable(obs, s)) return false;
        for (const Obs::Convertor& m : obs.convertors)
            if (m.takes == s.colour && ConversionWanted(obs, m, urgentOnly) > 0) return true;
        return false;
    });
}

float DistanceToSegment2(glm::vec3 p, glm::vec3 a, glm::vec3 b) {
    const glm::vec2 ab(b.x - a.x, b.z - a.z), ap(p.x - a.x, p.z - a.z);
    const float len2 = glm::dot(ab, ab);
    const float t = len2 > 1e-6f ? glm::clamp(glm::dot(ap, ab) / len2, 0.f, 1.f) : 0.f;
    const glm::vec2 d = ap - ab * t;
    return glm::dot(d, d);
}

bool OnZone(const Obs& obs, glm::vec3 zone) {
    const float onZone = AutoplayBrain::kZoneArriveRadius + 0.5f;
    return FlatDistance2(obs.player, zone) <= onZone * onZone;
}

// Where the purchase's zone stands, if it is still on offer.
bool PurchaseZone(const Obs& obs, const Purchase& p, glm::vec3& at, int& price) {
    switch (p.kind) {
    case PurchaseKind::Block:
        if (const Obs::BlockOffer* b = ById(obs.blockOffers, p.id)) {
            at = b->position;
            price = b->price;
            return true;
        }
        return false;
    case PurchaseKind::StationZone:
        if (const Obs::StationZone* z = ById(obs.stationZones, p.id)) {
            at = z->position;
            price = z->price;
            return true;
        }
        return false;
    case PurchaseKind::ShopRow:
        if (!obs.shop.present || obs.shop.id != p.id) return false;
        at = obs.shop.position;
        price = p.price;
        return true;
    }
    return false;
}

int SubOf(const Purchase& p) {
    return p.kind == PurchaseKind::ShopRow ? 1 + static_cast<int>(p.upgradable) : 0;
}

} // namespace

glm::vec3 AutoplayBrain::ZoneStand::Where(const BotObservation& obs, glm::vec3 zone, bool progressed,
                                          float stallSeconds, bool& stalled) {
    stalled = false;
    if (progressed) progressAt = obs.time;
    if (steppingOff) {
        if (FlatDistance2(obs.player, stepTo) > kZoneArriveRadius * kZoneArriveRadius) return stepTo;
        // Off the zone: walk back on, which starts it again.
        steppingOff = false;
        progressAt = obs.time;
        return zone;
    }
    if (!OnZone(obs, zone)) {
        // The clock runs only while standing on it.
        progressAt = obs.time;
        return zone;
    }
    if (obs.time - progressAt > stallSeconds) {
        glm::vec2 away(obs.player.x - zone.x, obs.player.z - zone.z);
        away = glm::dot(away, away) > 1e-4f ? glm::normalize(away) : glm::vec2(1.f, 0.f);
        stepTo = zone + glm::vec3(away.x, 0.f, away.y) * kStepOffDistance;
        steppingOff = true;
        stalled = true;
        return stepTo;
    }
    return zone;
}

bool AutoplayBrain::DetourAround(const BotObservation& obs, const Obs::Customer& target, glm::vec3& out) {
    // Everyone walked over joins the group; when those on the straight way would fill it, the one chosen
    // is left behind again. Then go round the crowd to the chosen one's side first.
    const int slots = obs.customerCapacity - obs.customersFollowing;
    int inTheWay = 0;
    glm::vec2 centre(0.f);
    int crowd = 0;
    for (const Obs::Customer& other : obs.waitingCustomers) {
        if (other.id == target.id) continue;
        if (DistanceToSegment2(other.position, obs.player, target.position) < kTouchReach * kTouchReach)
            ++inTheWay;
        if (FlatDistance2(other.position, target.position) < kCrowdRadius * kCrowdRadius) {
            centre += glm::vec2(other.position.x, other.position.z);
            ++crowd;
        }
    }
    if (inTheWay < slots || crowd == 0) return false;
    centre /= static_cast<float>(crowd);
    glm::vec2 away = glm::vec2(target.position.x, target.position.z) - centre;
    if (glm::dot(away, away) < 1e-4f)
        away = glm::vec2(target.position.x - obs.player.x, target.position.z - obs.player.z);
    if (glm::dot(away, away) < 1e-4f) return false;
    away = glm::normalize(away);
    out = target.position + glm::vec3(away.x, 0.f, away.y) * kDetourDistance;
    return true;
}

std::string_view BotStateName(BotState state) {
    switch (state) {
    case BotState::Idle:
        return "Idle";
    case BotState::FetchCones:
        return "FetchCones";
    case BotState::PlaceCones:
        return "PlaceCones";
    case BotState::PickCustomers:
        return "PickCustomers";
    case BotState::DropCustomers:
        return "DropCustomers";
    case BotState::CollectCash:
        return "CollectCash";
    case BotState::FollowTutorial:
        return "FollowTutorial";
    case BotState::BuyBlock:
        return "BuyBlock";
    case BotState::BuyStationZone:
        return "BuyStationZone";
    case BotState::Shop:
        return "Shop";
    case BotState::FeedConvertor:
        return "FeedConvertor";
    case BotState::FetchConverted:
        return "FetchConverted";
    }
    return "?";
}

bool AutoplayBrain::IsAside(BotObservation::Id id, int sub, float time) const {
    for (const Aside& a : m_Aside)
        if (a.id == id && a.sub == sub && time < a.until) return true;
    return false;
}

void AutoplayBrain::SetAside(BotObservation::Id id, int sub, float until) {
    for (Aside& a : m_Aside)
        if ((a.id == id && a.sub == sub) || a.until <= 0.f) {
            a = {id, sub, until};
            return;
        }
    m_Aside.push_back({id, sub, until});
}

std::optional<Purchase> AutoplayBrain::Shopping(const BotObservation& obs) const {
    if (!m_Options.buy) return std::nullopt;
    std::optional<Purchase> p = PurchasePlan::Affordable(obs);
    if (p && IsAside(p->id, SubOf(*p), obs.time)) return std::nullopt;
    return p;
}

const Obs::Convertor* AutoplayBrain::ConvertorToFeed(const BotObservation& obs, bool urgentOnly) const {
    return Nearest(obs.convertors, obs.player, [&](const Obs::Convertor& m) {
        return obs.Carried(m.takes) > 0 && ConversionWanted(obs, m, urgentOnly) > 0;
    });
}

const Obs::Convertor* AutoplayBrain::ConvertorToEmpty(const BotObservation& obs) const {
    if (obs.stackFull) return nullptr;
    return Nearest(obs.convertors, obs.player, [&](const Obs::Convertor& m) {
        return m.ready > 0 && EmptySlots(obs, m.makes) > obs.Carried(m.makes);
    });
}

bool AutoplayBrain::DropPointOpen(const BotObservation& obs, const Obs::DropPoint& d) const {
    return d.room() > 0 && !IsAside(d.id, 0, obs.time);
}

// Walking learners to a seat comes before any other task, which can take minutes while helpers keep the
// counters and lanes busy.
bool AutoplayBrain::LearnersToSeat(const BotObservation& obs) const {
    if (obs.customersFollowing == 0) return false;
    for (const Obs::DropPoint& d : obs.dropPoints)
        if (DropPointOpen(obs, d)) return true;
    return false;
}

bool AutoplayBrain::MarkerToFollow(const BotObservation& obs) const {
    return m_Options.followTutorial && obs.marker.shown && !IsAside(obs.marker.id, 0, obs.time);
}

BotGoal AutoplayBrain::Decide(const BotObservation& obs) {
    if (!obs.hasPlayer) {
        ChangeState(BotState::Idle, obs);
        return {};
    }
    Review(obs);
    if (!StillWorthIt(obs)) {
        const BotState next = Choose(obs);
        // The same task again (another counter, the next marker): a fresh target, not a new state.
        if (next == m_State)
            Enter(obs);
        else
            ChangeState(next, obs);
    }
    return GoalFor(obs);
}

void AutoplayBrain::Review(const BotObservation& obs) {
    switch (m_State) {
    case BotState::FollowTutorial:
        if (obs.time - m_TaskSince > kMarkerPatience && obs.marker.shown && obs.marker.id == m_TargetId) {
            SetAside(m_TargetId, 0, obs.time + kMarkerRestSeconds);
            ++m_MarkersLeft;
        }
        break;
    case BotState::DropCustomers:
        if (obs.time - m_DropProgressAt > kDropPatience) SetAside(m_TargetId, 0, obs.time + kDropRestSeconds);
        break;
    case BotState::BuyBlock:
    case BotState::BuyStationZone: {
        glm::vec3 at;
        int price = 0;
        if (!PurchaseZone(obs, m_Purchase, at, price)) break;
        if (price < m_PriceSeen || !OnZone(obs, at)) {
            m_PriceSeen = std::min(m_PriceSeen, price);
            m_PriceFellAt = obs.time;
        }
        if (obs.time - m_PriceFellAt > kPayStallSeconds) {
            SetAside(m_Purchase.id, SubOf(m_Purchase), obs.time + kPurchaseRestSeconds);
            ++m_PurchaseStalls;
        }
        break;
    }
    default:
        break;
    }
}

bool AutoplayBrain::StillWorthIt(const BotObservation& obs) const {
    // Learners who joined on the way end whatever else is under way.
    if (m_State != BotState::PickCustomers && m_State != BotState::DropCustomers && LearnersToSeat(obs))
        return false;
    switch (m_State) {
    case BotState::Idle:
        return false;
    case BotState::FetchCones: {
        const Obs::Storage* s = ById(obs.storages, m_TargetId);
        return s && !obs.stackFull && StorageUsable(obs, *s);
    }
    case BotState::PlaceCones:
        return CarryingNeeded(obs);
    case BotState::PickCustomers:
        // The one chosen is fetched even when others joined on the way and took the queue's room;
        // otherwise whoever stands behind the crowd is never reached.
        if (obs.customersFollowing < obs.customerCapacity && ById(obs.waitingCustomers, m_TargetId))
            return true;
        return WantsMoreCustomers(obs);
    case BotState::DropCustomers: {
        const Obs::DropPoint* d = ById(obs.dropPoints, m_TargetId);
        return d && obs.customersFollowing > 0 && DropPointOpen(obs, *d);
    }
    case BotState::CollectCash: {
        const Obs::Counter* c = ById(obs.counters, m_TargetId);
        return c && c->coins > 0;
    }
    case BotState::FollowTutorial:
        return MarkerToFollow(obs) && obs.marker.id == m_TargetId;
    case BotState::BuyBlock:
        return ById(obs.blockOffers, m_Purchase.id) && obs.coins > 0 && !IsAside(m_Purchase.id, 0, obs.time);
    case BotState::BuyStationZone: {
        // One level per stay: the zone sells the next only after the player stepped off.
        const Obs::StationZone* z = ById(obs.stationZones, m_Purchase.id);
        return z && z->level == m_LevelAtStart && obs.coins > 0 && !IsAside(m_Purchase.id, 0, obs.time);
    }
    case BotState::Shop: {
        const std::optional<Purchase> p = Shopping(obs);
        return p && p->kind == PurchaseKind::ShopRow;
    }
    case BotState::FeedConvertor: {
        const Obs::Convertor* m = ById(obs.convertors, m_TargetId);
        return m && obs.Carried(m->takes) > 0 && ConversionWanted(obs, *m, false) > 0;
    }
    case BotState::FetchConverted: {
        const Obs::Convertor* m = ById(obs.convertors, m_TargetId);
        return m && m->ready > 0 && !obs.stackFull && EmptySlots(obs, m->makes) > obs.Carried(m->makes);
    }
    }
    return false;
}

BotState AutoplayBrain::Choose(const BotObservation& obs) const {
    if (LearnersToSeat(obs)) return BotState::DropCustomers;
    for (const Obs::Counter& c : obs.counters)
        if (c.coins > 0) return BotState::CollectCash;
    if (MarkerToFollow(obs)) return BotState::FollowTutorial;
    if (const std::optional<Purchase> p = Shopping(obs)) {
        switch (p->kind) {
        case PurchaseKind::Block:
            return BotState::BuyBlock;
        case PurchaseKind::StationZone:
            return BotState::BuyStationZone;
        case PurchaseKind::ShopRow:
            return BotState::Shop;
        }
    }
    if (CarryingNeeded(obs)) return BotState::PlaceCones;
    if (ConvertorToEmpty(obs)) return BotState::FetchConverted;
    if (ConvertorToFeed(obs, false)) return BotState::FeedConvertor;
    if (!obs.stackFull && (StorageForLane(obs) || StorageForConvertor(obs, true)))
        return BotState::FetchCones;
    if (WantsMoreCustomers(obs)) return BotState::PickCustomers;
    if (!obs.stackFull && StorageForStock(obs)) return BotState::FetchCones;
    return BotState::Idle;
}

void AutoplayBrain::ChangeState(BotState next, const BotObservation& obs) {
    if (next == m_State) return;
    m_State = next;
    m_StateSince = obs.time;
    ++m_StateChanges;
    Enter(obs);
}

void AutoplayBrain::Enter(const BotObservation& obs) {
    m_TaskSince = obs.time;
    m_TargetId = 0;
    m_Stand.Reset(obs.time);
    // Choose the station this task works at; GoalFor keeps it while it exists.
    switch (m_State) {
    case BotState::Idle: {
        if (const Obs::Counter* c =
                Nearest(obs.counters, obs.player, [](const Obs::Counter&) { return true; }))
            m_TargetId = c->id;
        break;
    }
    case BotState::FetchCones: {
        const Obs::Storage* s = StorageForLane(obs);
        if (!s) s = StorageForConvertor(obs, false);
        if (!s) s = StorageForStock(obs);
        if (s) m_TargetId = s->id;
        m_CarriedAtFetch = obs.CarriedTotal();
        break;
    }
    case BotState::PlaceCones:
    case BotState::PickCustomers:
        break; // the nearest one, chosen frame by frame
    case BotState::DropCustomers: {
        // The shortest queue, so every lane gets its learners; the nearest of those.
        const Obs::DropPoint* best = nullptr;
        float bestD = 0.f;
        for (const Obs::DropPoint& d : obs.dropPoints) {
            if (!DropPointOpen(obs, d)) continue;
            const float dist = FlatDistance2(d.position, obs.player);
            if (!best || d.queued < best->queued || (d.queued == best->queued && dist < bestD)) {
                best = &d;
                bestD = dist;
            }
        }
        if (best) m_TargetId = best->id;
        m_FollowersAtDrop = obs.customersFollowing;
        m_DropProgressAt = obs.time;
        break;
    }
    case BotState::CollectCash: {
        const Obs::Counter* best = nullptr;
        for (const Obs::Counter& c : obs.counters)
            if (c.coins > 0 && (!best || c.coins > best->coins)) best = &c;
        if (best) m_TargetId = best->id;
        break;
    }
    case BotState::FollowTutorial:
        m_TargetId = obs.marker.id;
        break;
    case BotState::BuyBlock:
    case BotState::BuyStationZone:
    case BotState::Shop: {
        if (const std::optional<Purchase> p = Shopping(obs)) m_Purchase = *p;
        m_TargetId = m_Purchase.id;
        m_PriceSeen = m_Purchase.price;
        m_PriceFellAt = obs.time;
        m_LevelAtStart = 0;
        if (const Obs::StationZone* z = ById(obs.stationZones, m_Purchase.id)) m_LevelAtStart = z->level;
        break;
    }
    case BotState::FeedConvertor:
        if (const Obs::Convertor* m = ConvertorToFeed(obs, false)) {
            m_TargetId = m->id;
            m_CarriedAtFeed = obs.Carried(m->takes);
        }
        break;
    case BotState::FetchConverted:
        if (const Obs::Convertor* m = ConvertorToEmpty(obs)) m_TargetId = m->id;
        break;
    }
}

BotGoal AutoplayBrain::GoalFor(const BotObservation& obs) {
    BotGoal goal;
    goal.state = m_State;
    auto aim = [&](Obs::Id id, glm::vec3 at, float radius) {
        goal.hasTarget = true;
        goal.targetId = id;
        goal.target = at;
        goal.arriveRadius = radius;
    };
    switch (m_State) {
    case BotState::Idle:
        // Waiting near the counter, not on it: its middle is the kiosk, which no one can walk into.
        if (const Obs::Counter* c = ById(obs.counters, m_TargetId))
            aim(c->id, c->position, kIdleArriveRadius);
        break;
    case BotState::FetchCones:
        if (const Obs::Storage* s = ById(obs.storages, m_TargetId)) {
            // A storage found empty on arrival hands nothing over after its refill until walked into again.
            const int carried = obs.CarriedTotal();
            const bool progressed = carried > m_CarriedAtFetch || s->cones == 0;
            m_CarriedAtFetch = std::max(m_CarriedAtFetch, carried);
            bool stalled = false;
            const glm::vec3 at = m_Stand.Where(obs, s->position, progressed, kFetchStallSeconds, stalled);
            aim(s->id, at, kZoneArriveRadius);
        }
        break;
    case BotState::PlaceCones: {
        const Obs::Placeholder* p = ById(obs.emptyPlaceholders, m_TargetId);
        if (!p || obs.Carried(p->colour) == 0)
            p = Nearest(obs.emptyPlaceholders, obs.player,
                        [&](const Obs::Placeholder& e) { return obs.Carried(e.colour) > 0; });
        if (p) aim(p->id, p->position, kTouchArriveRadius);
        break;
    }
    case BotState::PickCustomers: {
        const Obs::Customer* c = ById(obs.waitingCustomers, m_TargetId);
        // First come, first served: the nearest first would leave whoever stands at the far side of the
        // crowd waiting for ever. Others on the way join as the player walks over them.
        if (!c)
            for (const Obs::Customer& w : obs.waitingCustomers)
                if (!c || w.waited > c->waited) c = &w;
        if (!c) break;
        if (m_DetourFor != c->id) {
            m_DetourFor = c->id;
            m_DetourDone = false;
        }
        glm::vec3 detour;
        if (!m_DetourDone && DetourAround(obs, *c, detour)) {
            if (FlatDistance2(obs.player, detour) > kDetourReached * kDetourReached) {
                aim(c->id, detour, kTouchArriveRadius);
                break;
            }
            m_DetourDone = true;
        }
        aim(c->id, c->position, kTouchArriveRadius);
        break;
    }
    case BotState::DropCustomers:
        if (const Obs::DropPoint* d = ById(obs.dropPoints, m_TargetId)) {
            const bool progressed = obs.customersFollowing < m_FollowersAtDrop;
            if (progressed) m_DropProgressAt = obs.time;
            m_FollowersAtDrop = std::min(m_FollowersAtDrop, obs.customersFollowing);
            bool stalled = false;
            const glm::vec3 at = m_Stand.Where(obs, d->position, progressed, kDropStallSeconds, stalled);
            if (stalled) ++m_DropStalls;
            aim(d->id, at, kZoneArriveRadius);
        }
        break;
    case BotState::CollectCash:
        if (const Obs::Counter* c = ById(obs.counters, m_TargetId))
            aim(c->id, c->position, kZoneArriveRadius);
        break;
    case BotState::FollowTutorial:
        if (obs.marker.shown && obs.marker.id == m_TargetId)
            aim(obs.marker.id, obs.marker.position, kTouchArriveRadius);
        break;
    case BotState::BuyBlock:
    case BotState::BuyStationZone: {
        glm::vec3 at;
        int price = 0;
        if (PurchaseZone(obs, m_Purchase, at, price)) aim(m_Purchase.id, at, kZoneArriveRadius);
        break;
    }
    case BotState::Shop: {
        // The row may change after each purchase: the plan is read again every frame.
        if (const std::optional<Purchase> p = Shopping(obs); p && p->kind == PurchaseKind::ShopRow)
            m_Purchase = *p;
        const Obs::ShopRow* row = RowFor(obs, m_Purchase.upgradable);
        const bool usable = obs.shop.open && row && row->interactable;
        bool stalled = false;
        // A popup opened while coins were short keeps its button off: step off and on to open it again.
        const glm::vec3 at = m_Stand.Where(obs, obs.shop.position, usable, kShopStallSeconds, stalled);
        aim(obs.shop.id, at, kZoneArriveRadius);
        if (usable && obs.coins >= row->price && obs.time >= m_NextTapAt) {
            goal.tap = true;
            goal.tapAt = row->button;
            m_NextTapAt = obs.time + kTapInterval;
            ++m_Taps;
        }
        break;
    }
    case BotState::FeedConvertor:
        if (const Obs::Convertor* m = ById(obs.convertors, m_TargetId)) {
            const int carried = obs.Carried(m->takes);
            const bool progressed = carried < m_CarriedAtFeed;
            m_CarriedAtFeed = std::min(m_CarriedAtFeed, carried);
            bool stalled = false;
            const glm::vec3 at = m_Stand.Where(obs, m->dropZone, progressed, kFeedStallSeconds, stalled);
            aim(m->id, at, kZoneArriveRadius);
        }
        break;
    case BotState::FetchConverted:
        if (const Obs::Convertor* m = ById(obs.convertors, m_TargetId))
            aim(m->id, m->pickupZone, kZoneArriveRadius);
        break;
    }
    m_TargetId = goal.targetId ? goal.targetId : m_TargetId;
    return goal;
}

} // namespace shoreline
