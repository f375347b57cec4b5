// Task choice for the autoplay bot. Priorities follow how a player runs the first lane: coins waiting on a
// counter first, then the lane's cones, then customers to the drop point, then stocking up on cones.
#include "autoplay/AutoplayBrain.h"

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

bool Needed(const Obs& obs, ConeType colour) {
    for (const Obs::Placeholder& p : obs.emptyPlaceholders)
        if (p.colour == colour) return true;
    return false;
}

bool CarryingNeeded(const Obs& obs) {
    for (const Obs::Placeholder& p : obs.emptyPlaceholders)
        if (obs.Carried(p.colour) > 0) return true;
    return false;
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

float DistanceToSegment2(glm::vec3 p, glm::vec3 a, glm::vec3 b) {
    const glm::vec2 ab(b.x - a.x, b.z - a.z), ap(p.x - a.x, p.z - a.z);
    const float len2 = glm::dot(ab, ab);
    const float t = len2 > 1e-6f ? glm::clamp(glm::dot(ap, ab) / len2, 0.f, 1.f) : 0.f;
    const glm::vec2 d = ap - ab * t;
    return glm::dot(d, d);
}

} // namespace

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
    if (glm::dot(away, away) < 1e-4f) away = glm::vec2(target.position.x - obs.player.x, target.position.z - obs.player.z);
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
    }
    return "?";
}

BotGoal AutoplayBrain::Decide(const BotObservation& obs) {
    if (!obs.hasPlayer) {
        ChangeState(BotState::Idle, obs);
        return {};
    }
    if (!StillWorthIt(obs)) ChangeState(Choose(obs), obs);
    return GoalFor(obs);
}

bool AutoplayBrain::StillWorthIt(const BotObservation& obs) const {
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
        return d && obs.customersFollowing > 0 && d->room() > 0;
    }
    case BotState::CollectCash: {
        const Obs::Counter* c = ById(obs.counters, m_TargetId);
        return c && c->coins > 0;
    }
    }
    return false;
}

BotState AutoplayBrain::Choose(const BotObservation& obs) const {
    for (const Obs::Counter& c : obs.counters)
        if (c.coins > 0) return BotState::CollectCash;
    if (!obs.emptyPlaceholders.empty()) {
        if (CarryingNeeded(obs)) return BotState::PlaceCones;
        if (!obs.stackFull && StorageForLane(obs)) return BotState::FetchCones;
    }
    if (obs.customersFollowing > 0)
        for (const Obs::DropPoint& d : obs.dropPoints)
            if (d.room() > 0) return BotState::DropCustomers;
    if (WantsMoreCustomers(obs)) return BotState::PickCustomers;
    if (!obs.stackFull && StorageForStock(obs)) return BotState::FetchCones;
    return BotState::Idle;
}

void AutoplayBrain::ChangeState(BotState next, const BotObservation& obs) {
    if (next == m_State) return;
    m_State = next;
    m_StateSince = obs.time;
    ++m_StateChanges;
    m_TargetId = 0;
    // Entry: choose the station this task works at; GoalFor keeps it while it exists.
    switch (next) {
    case BotState::Idle: {
        if (const Obs::Counter* c =
                Nearest(obs.counters, obs.player, [](const Obs::Counter&) { return true; }))
            m_TargetId = c->id;
        break;
    }
    case BotState::FetchCones: {
        const Obs::Storage* s = obs.emptyPlaceholders.empty() ? nullptr : StorageForLane(obs);
        if (!s) s = StorageForStock(obs);
        if (s) m_TargetId = s->id;
        break;
    }
    case BotState::PlaceCones:
    case BotState::PickCustomers:
        break; // the nearest one, chosen frame by frame
    case BotState::DropCustomers: {
        const Obs::DropPoint* d =
            Nearest(obs.dropPoints, obs.player, [](const Obs::DropPoint& p) { return p.room() > 0; });
        if (d) m_TargetId = d->id;
        m_FollowersAtDrop = obs.customersFollowing;
        m_DropProgressAt = obs.time;
        m_SteppingOff = false;
        break;
    }
    case BotState::CollectCash: {
        const Obs::Counter* best = nullptr;
        for (const Obs::Counter& c : obs.counters)
            if (c.coins > 0 && (!best || c.coins > best->coins)) best = &c;
        if (best) m_TargetId = best->id;
        break;
    }
    }
}

glm::vec3 AutoplayBrain::StepOffWhenStalled(const BotObservation& obs, const Obs::DropPoint& d) {
    if (obs.customersFollowing < m_FollowersAtDrop) {
        m_FollowersAtDrop = obs.customersFollowing;
        m_DropProgressAt = obs.time;
    }
    const float onZone = kZoneArriveRadius + 0.5f;
    if (m_SteppingOff) {
        if (FlatDistance2(obs.player, m_StepOffTo) > kZoneArriveRadius * kZoneArriveRadius) return m_StepOffTo;
        // Off the zone: walk back on, which starts a hand-over again.
        m_SteppingOff = false;
        m_DropProgressAt = obs.time;
        return d.position;
    }
    if (FlatDistance2(obs.player, d.position) <= onZone * onZone && obs.time - m_DropProgressAt > kDropStallSeconds) {
        glm::vec2 away(obs.player.x - d.position.x, obs.player.z - d.position.z);
        away = glm::dot(away, away) > 1e-4f ? glm::normalize(away) : glm::vec2(1.f, 0.f);
        m_StepOffTo = d.position + glm::vec3(away.x, 0.f, away.y) * kStepOffDistance;
        m_SteppingOff = true;
        ++m_DropStalls;
        return m_StepOffTo;
    }
    return d.position;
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
        if (const Obs::Storage* s = ById(obs.storages, m_TargetId))
            aim(s->id, s->position, kZoneArriveRadius);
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
            const glm::vec3 at = StepOffWhenStalled(obs, *d);
            aim(d->id, at, kZoneArriveRadius);
        }
        break;
    case BotState::CollectCash:
        if (const Obs::Counter* c = ById(obs.counters, m_TargetId))
            aim(c->id, c->position, kZoneArriveRadius);
        break;
    }
    m_TargetId = goal.targetId ? goal.targetId : m_TargetId;
    return goal;
}

} // namespace shoreline
