// The physics world's triggers: real shape overlaps after each step become balanced enter/exit calls to
// the components of both sides, settled before any handler runs.
#include "platform/base/Assert.h"
#include "platform/object/Component.h"
#include "platform/object/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorldImpl.h"
#include "platform/physics/Rigidbody.h"

#include <algorithm>

namespace shoreline {

namespace {

// Unpacks the high half into the first field and the low half into the second: 0x0000000500000002
// becomes {5, 2}.
Handle FromKey(uint64_t k) {
    return {static_cast<uint32_t>(k >> 32), static_cast<uint32_t>(k & 0xffffffffu)};
}
// The cast relies on the key having been made from a collider's handle. Callers check for null, as
// the collider may be gone by now.
Collider* ResolveCollider(uint64_t k) { return static_cast<Collider*>(ObjectSlots::Resolve(FromKey(k))); }

} // namespace

// A pair counts when both records are alive and not dirty, at least one is a trigger, at least one
// has a body, they do not share that body, and their layers meet. One matrix row is enough because
// SetLayerCollision writes both halves.
bool PhysicsWorld::Impl::PairCounts(int a, int b) const {
    const ColliderRecord& ra = colliders[a];
    const ColliderRecord& rb = colliders[b];
    if (!ra.alive || !rb.alive || ra.dirty || rb.dirty) return false;
    if (!ra.trigger && !rb.trigger) return false;
    if (ra.body < 0 && rb.body < 0) return false;
    if (ra.body >= 0 && ra.body == rb.body) return false;
    return (layerRows[ra.layer] >> rb.layer) & 1u;
}

// Rebuilds the set of overlapping pairs from Bullet's manifolds and compares it with the last one.
// Both lists are sorted, so two linear merges find the exits and enters: old {A, B} against new
// {B, C} gives exit A, then enter C, and B stays silent.
void PhysicsWorld::Impl::TriggerPass() {
    current.clear();
    const int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const btCollisionObject* a = m->getBody0();
        const btCollisionObject* b = m->getBody1();
        if (!IsTrigger(a) && !IsTrigger(b)) continue;
        const bool compound = a->getCollisionShape()->isCompound() || b->getCollisionShape()->isCompound();
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            // Bullet also keeps points for shapes that are near but still apart; a positive
            // distance is such a gap.
            if (pt.getDistance() > 0.f) continue;
            const int ca = ColliderAt(a, pt.m_index0);
            const int cb = ColliderAt(b, pt.m_index1);
            if (ca < 0 || cb < 0 || !PairCounts(ca, cb)) continue;
            uint64_t ka = Key(colliders[ca].handle), kb = Key(colliders[cb].handle);
            // The smaller key goes first, so a pair has one form whichever side Bullet lists
            // first.
            if (kb < ka) std::swap(ka, kb);
            current.push_back({ka, kb});
            // Between simple shapes one counted point settles the pair. With a compound, later
            // points may belong to other children, so all are read.
            if (!compound) break;
        }
    }
    std::sort(current.begin(), current.end());
    current.erase(std::unique(current.begin(), current.end()), current.end());

    // Exits first, so a player stepping from one zone into the next leaves before it arrives.
    events.clear();
    size_t i = 0, j = 0;
    while (i < pairs.size() || j < current.size()) {
        if (j == current.size() || (i < pairs.size() && pairs[i] < current[j]))
            events.push_back({pairs[i++], false, false});
        else if (i == pairs.size() || current[j] < pairs[i])
            ++j;
        else
            ++i, ++j;
    }
    i = j = 0;
    while (j < current.size()) {
        if (i == pairs.size() || current[j] < pairs[i])
            events.push_back({current[j++], true, false});
        else if (pairs[i] < current[j])
            ++i;
        else
            ++i, ++j;
    }
    // From here pairs holds the new state, which handlers see when they ask about overlaps.
    pairs.swap(current);
    // Partner lists must match pairs before the first handler runs, because SendExits finds a
    // collider's pairs through them.
    for (const TriggerEvent& ev : events) {
        if (ev.enter)
            Link(ev.pair);
        else
            Unlink(ev.pair);
    }
    // Handlers may add, disable or destroy colliders: events are settled before any is delivered.
    const size_t count = events.size();
    // The cursor is a member so that SendExits, called from within a handler, can tell which
    // events are still waiting.
    for (dispatchCursor = 0; dispatchCursor < count; ++dispatchCursor) {
        const TriggerEvent ev = events[dispatchCursor];
        // An enter is dropped if an earlier handler has already ended its pair.
        if (ev.cancelled || (ev.enter && !std::binary_search(pairs.begin(), pairs.end(), ev.pair))) continue;
        Deliver(ev.pair, ev.enter);
    }
    dispatchCursor = kNotDispatching;
}

// Tells both sides, a first. Both are resolved again in between, since the first side's handler
// may have destroyed either one.
void PhysicsWorld::Impl::Deliver(const TriggerPair& p, bool enter) {
    Collider* a = ResolveCollider(p.a);
    Collider* b = ResolveCollider(p.b);
    if (!a || !b) return;
    DeliverTo(*a, *b, enter);
    a = ResolveCollider(p.a);
    b = ResolveCollider(p.b);
    if (!a || !b) return;
    if (enter && !std::binary_search(pairs.begin(), pairs.end(), p)) return; // ended by the first side
    DeliverTo(*b, *a, enter);
}

// Calls the components on the collider's own object, then those on its rigidbody's object if that
// is a different one. Handles are gathered up front, so components added by a handler are not
// called and destroyed ones are skipped.
void PhysicsWorld::Impl::DeliverTo(Collider& self, Collider& other, bool enter) {
    // By index: a handler may go a level deeper and grow the stack under us.
    const int depth = deliverDepth;
    if (depth >= static_cast<int>(receiverStack.size())) receiverStack.emplace_back();
    receiverStack[depth].clear();
    GameObject& own = self.gameObject();
    for (auto& c : own.components())
        receiverStack[depth].push_back(c->handle());
    if (Rigidbody* rb = self.attachedRigidbody(); rb && &rb->gameObject() != &own)
        for (auto& c : rb->gameObject().components())
            receiverStack[depth].push_back(c->handle());
    const Handle otherHandle = other.handle();
    // A nested delivery gets the next list and cannot overwrite the one being walked here.
    ++deliverDepth;
    for (size_t i = 0; i < receiverStack[depth].size(); ++i) {
        auto* c = static_cast<Component*>(ObjectSlots::Resolve(receiverStack[depth][i]));
        auto* o = static_cast<Collider*>(ObjectSlots::Resolve(otherHandle));
        if (!c || !o) continue;
        if (enter)
            c->OnTriggerEnter(*o);
        else
            c->OnTriggerExit(*o);
    }
    --deliverDepth;
}

// Gives null when the collider is gone or has no record in the world.
ColliderRecord* PhysicsWorld::Impl::RecordOfKey(uint64_t key) {
    const Collider* c = ResolveCollider(key);
    return c && c->m_physicsId >= 0 ? &colliders[c->m_physicsId] : nullptr;
}

// Each side stores the other's key; Unlink and SendExits rely on both halves being kept.
void PhysicsWorld::Impl::Link(const TriggerPair& p) {
    if (ColliderRecord* a = RecordOfKey(p.a)) a->partners.push_back(p.b);
    if (ColliderRecord* b = RecordOfKey(p.b)) b->partners.push_back(p.a);
}

void PhysicsWorld::Impl::Unlink(const TriggerPair& p) {
    if (ColliderRecord* a = RecordOfKey(p.a)) std::erase(a->partners, p.b);
    if (ColliderRecord* b = RecordOfKey(p.b)) std::erase(b->partners, p.a);
}

// Only this collider's own pairs are touched, found through its partner list.
void PhysicsWorld::Impl::SendExits(ColliderRecord& rec) {
    if (rec.partners.empty()) return;
    const uint64_t k = Key(rec.handle);
    // An exit handler may switch off another collider and come back in here, so each level has its
    // own list.
    const int depth = exitDepth;
    if (depth >= static_cast<int>(exitStack.size())) exitStack.emplace_back();
    exitStack[depth].assign(rec.partners.begin(), rec.partners.end());
    // Cleared before any handler runs, so a nested call for the same collider finds nothing to
    // send twice.
    rec.partners.clear();
    // In pair order, as the pairs are kept.
    std::sort(exitStack[depth].begin(), exitStack[depth].end());
    // A few pairs are found by search; a zone full of cones is cut out in one pass.
    const bool onePass = exitStack[depth].size() > 4;
    if (onePass) std::erase_if(pairs, [k](const TriggerPair& p) { return p.a == k || p.b == k; });
    for (uint64_t other : exitStack[depth]) {
        if (!onePass) {
            const TriggerPair p = other < k ? TriggerPair{other, k} : TriggerPair{k, other};
            // The search needs pairs sorted; erasing keeps that order.
            auto it = std::lower_bound(pairs.begin(), pairs.end(), p);
            if (it != pairs.end() && *it == p) pairs.erase(it);
        }
        if (ColliderRecord* o = RecordOfKey(other)) std::erase(o->partners, k);
    }
    ++exitDepth;
    for (size_t g = 0; g < exitStack[depth].size(); ++g) {
        const uint64_t other = exitStack[depth][g];
        const TriggerPair p = other < k ? TriggerPair{other, k} : TriggerPair{k, other};
        // A pair whose enter is still waiting in this step's dispatch was never heard: drop both.
        bool pendingEnter = false;
        if (dispatchCursor != kNotDispatching)
            for (size_t e = dispatchCursor + 1; e < events.size(); ++e)
                if (events[e].enter && !events[e].cancelled && events[e].pair == p) {
                    events[e].cancelled = true;
                    pendingEnter = true;
                }
        if (!pendingEnter) Deliver(p, false);
    }
    --exitDepth;
    SHORELINE_ASSERT(rec.partners.empty() || rec.alive, "a switched-off collider gained a trigger partner");
}

size_t PhysicsWorld::triggerPairCount() const { return m_impl->pairs.size(); }

// The keys are ordered as in TriggerPass, so the arguments may come either way round. The answer
// dates from the last trigger pass, less any pairs ended since.
bool PhysicsWorld::AreTriggerPairOverlapping(const Collider& a, const Collider& b) const {
    uint64_t ka = Key(a.handle()), kb = Key(b.handle());
    if (kb < ka) std::swap(ka, kb);
    return std::binary_search(m_impl->pairs.begin(), m_impl->pairs.end(), TriggerPair{ka, kb});
}
} // namespace shoreline
