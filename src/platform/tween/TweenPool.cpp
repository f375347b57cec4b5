// The slots behind tween handles and the stepping of them: delays, loops, sequences' timelines,
// start values read at first play, and quiet ends for destroyed targets.
#include "platform/tween/TweenPool.h"

#include "platform/base/Assert.h"
#include "platform/object/Transform.h"

#include <algorithm>
#include <cmath>

namespace shoreline {

namespace {

// Exact at the ends, so a finished tween lands on its end value bit for bit.
template <class T> T Lerp(const T& a, const T& b, float e) { return e == 1.f ? b : a + (b - a) * e; }

// The ends return the given quaternions untouched, because slerp and normalize could change their
// last bits and a finished turn has to land exactly on its target.
glm::quat Slerp(const glm::quat& a, const glm::quat& b, float e) {
    if (e == 0.f) return a;
    if (e == 1.f) return b;
    return glm::normalize(glm::slerp(a, b, e)); // takes the shorter arc
}

// Offset of a punch at normalised time u: `swings` half-waves under a linearly dying envelope,
// the backward half-waves scaled by elasticity. Zero at both ends.
float PunchOffset(float u, int swings, float elasticity) {
    // Outside the open range the offset is exactly 0, so a finished punch leaves the start scale
    // behind. For two swings and elasticity 0.5, u = 0.25 gives 1 * 0.75 = 0.75, and u = 0.75
    // gives -1 * 0.5 * 0.25 = -0.125.
    if (u <= 0.f || u >= 1.f) return 0.f;
    float s = std::sin(u * glm::pi<float>() * static_cast<float>(std::max(swings, 1)));
    if (s < 0.f) s *= elasticity;
    return s * (1.f - u);
}

// Startup and Apply cast the target to Transform on the strength of this answer. A new kind whose
// target is some other object, or that has none, must be excluded here or the cast would be wrong.
bool UsesTransform(TweenKind k) {
    return k != TweenKind::Field && k != TweenKind::Float && k != TweenKind::Value &&
           k != TweenKind::Sequence;
}

} // namespace

// Lays the slots out in three runs: indices 0 to 255 plain, 256 to 271 for sequences, 272 to 303
// for paths. The active list reserves the same total of 304, so it does not grow until more tweens
// than that are listed at once.
TweenPool::TweenPool() {
    const uint32_t total = kInitialSlots + kInitialSequences + kInitialPaths;
    m_active.reserve(total);
    m_free.reserve(total);
    m_freeSequences.reserve(kInitialSequences);
    m_freePaths.reserve(kInitialPaths);
    for (uint32_t i = 0; i < total; ++i)
        m_slots.emplace_back();
    // Popped from the back: the first tweens of a kind take the first slots of it.
    for (uint32_t i = kInitialSlots; i-- > 0;)
        m_free.push_back(i);
    for (uint32_t i = kInitialSlots + kInitialSequences; i-- > kInitialSlots;) {
        MakeRoom(m_slots[i], TweenKind::Sequence);
        m_freeSequences.push_back(i);
    }
    for (uint32_t i = total; i-- > kInitialSlots + kInitialSequences;) {
        MakeRoom(m_slots[i], TweenKind::Path);
        m_freePaths.push_back(i);
    }
}

TweenPool::~TweenPool() {
    // Captured state may refer to the objects of the engine going away with us; drop it unrun.
    for (TweenSlot& s : m_slots)
        s = TweenSlot{};
}

// Needed just once for a slot, when it first takes on a kind: Create carries the buffers over to
// each later use, and Compact empties them with clear instead of replacing them.
void TweenPool::MakeRoom(TweenSlot& s, TweenKind kind) {
    if (kind == TweenKind::Sequence) s.entries.reserve(kSequenceRoom);
    if (kind == TweenKind::Path || kind == TweenKind::LocalPath) {
        s.points.reserve(kPathRoom);
        s.curve.Reserve(kPathRoom, true);
    }
}

// Create takes from this list and Compact gives back to it by the slot's kind, so a slot returns
// to the list whose buffers it carries.
std::vector<uint32_t>& TweenPool::FreeListOf(TweenKind kind) {
    switch (kind) {
    case TweenKind::Sequence:
        return m_freeSequences;
    case TweenKind::Path:
    case TweenKind::LocalPath:
        return m_freePaths;
    default:
        return m_free;
    }
}

// Tries the kind's own free list, then a plain slot, then grows the deque. The new tween is live
// and listed at once, but its start values are not read until Startup.
uint32_t TweenPool::Create(TweenKind kind, Handle target, float duration) {
    uint32_t index;
    std::vector<uint32_t>& free = FreeListOf(kind);
    bool fresh = false;
    if (!free.empty()) {
        index = free.back();
        free.pop_back();
    } else if (!m_free.empty()) {
        // A plain slot becomes one of this kind for good.
        index = m_free.back();
        m_free.pop_back();
        fresh = &free != &m_free;
    } else {
        index = static_cast<uint32_t>(m_slots.size());
        m_slots.emplace_back();
        fresh = true;
    }
    if (fresh) MakeRoom(m_slots[index], kind);
    TweenSlot& s = m_slots[index];
    // Keep the buffers of the slot's last use; everything else back to defaults.
    auto points = std::move(s.points);
    auto entries = std::move(s.entries);
    SplineCurve curve = std::move(s.curve);
    s = TweenSlot{};
    s.points = std::move(points);
    s.entries = std::move(entries);
    s.curve = std::move(curve);
    // Each start takes a new number, which makes handles to the slot's earlier tweens stale. Zero
    // is skipped when the counter wraps, since it marks an empty ref.
    if (++s_generation == 0) ++s_generation;
    s.generation = s_generation;
    s.live = true;
    s.kind = kind;
    s.target = target;
    // A negative duration becomes 0, which Advance treats as a tween that jumps to its end and
    // finishes on its first step.
    s.duration = std::max(duration, 0.f);
    // The slot default is OutQuad. On a sequence that would bend the timeline and with it the
    // timing of every nested tween, so sequences start out linear.
    if (kind == TweenKind::Sequence) s.ease = Ease::Linear;
    m_active.push_back(index);
    LinkTarget(index);
    return index;
}

// The slot has to leave its old list while s.id still names that list, so the unlink comes before
// the assignment.
void TweenPool::SetId(uint32_t index, uint32_t id) {
    TweenSlot& s = m_slots[index];
    if (s.id == id) return;
    UnlinkId(index);
    s.id = id;
    LinkId(index);
}

// Pushes the slot at the front of its id's doubly linked list. Heads are indexed by the id itself,
// and id 0 means no id and has no list.
void TweenPool::LinkId(uint32_t index) {
    TweenSlot& s = m_slots[index];
    if (s.id == 0 || !s.live) return;
    if (m_idHeads.size() <= s.id) m_idHeads.resize(s.id + 1, kNoSlot);
    s.idPrev = kNoSlot;
    s.idNext = m_idHeads[s.id];
    if (s.idNext != kNoSlot) m_slots[s.idNext].idPrev = index;
    m_idHeads[s.id] = index;
}

void TweenPool::UnlinkId(uint32_t index) {
    TweenSlot& s = m_slots[index];
    if (s.id == 0 || s.id >= m_idHeads.size()) return;
    // With no previous link the slot is either the head or in no list at all. The head is checked
    // so that unlinking an unlisted slot cannot cut off the others.
    if (s.idPrev != kNoSlot)
        m_slots[s.idPrev].idNext = s.idNext;
    else if (m_idHeads[s.id] == index)
        m_idHeads[s.id] = s.idNext;
    if (s.idNext != kNoSlot) m_slots[s.idNext].idPrev = s.idPrev;
    s.idPrev = s.idNext = kNoSlot;
}

void TweenPool::LinkTarget(uint32_t index) {
    TweenSlot& s = m_slots[index];
    if (!s.target) return;
    // Lists are keyed by the object's slot index alone, without its generation. Tweens of a
    // destroyed object and of a newer one in the same object slot can therefore share a list, and
    // readers compare the full handle.
    const uint32_t key = s.target.index;
    if (m_targetHeads.size() <= key) m_targetHeads.resize(key + 1, kNoSlot);
    s.targetPrev = kNoSlot;
    s.targetNext = m_targetHeads[key];
    if (s.targetNext != kNoSlot) m_slots[s.targetNext].targetPrev = index;
    m_targetHeads[key] = index;
}

void TweenPool::UnlinkTarget(uint32_t index) {
    TweenSlot& s = m_slots[index];
    if (!s.target || s.target.index >= m_targetHeads.size()) return;
    const uint32_t key = s.target.index;
    if (s.targetPrev != kNoSlot)
        m_slots[s.targetPrev].targetNext = s.targetNext;
    else if (m_targetHeads[key] == index)
        m_targetHeads[key] = s.targetNext;
    if (s.targetNext != kNoSlot) m_slots[s.targetNext].targetPrev = s.targetPrev;
    s.targetPrev = s.targetNext = kNoSlot;
}

int TweenPool::KillGathered(size_t from, bool complete) {
    // Slot generations grow with every start, so this is the order a walk of the running tweens gives.
    std::sort(m_match.begin() + static_cast<std::ptrdiff_t>(from), m_match.end(),
              [this](uint32_t a, uint32_t b) { return m_slots[a].generation < m_slots[b].generation; });
    int killed = 0;
    // By index: an OnComplete that kills by id or target gathers past the end of this range.
    const size_t end = m_match.size();
    for (size_t k = from; k < end; ++k) {
        // Killing a root releases everything nested in it, so further matches from the same
        // sequence are no longer live here and the sequence is counted once.
        const uint32_t i = m_match[k];
        if (!m_slots[i].live) continue;
        const uint32_t root = Root(i);
        if (!m_slots[root].live) continue;
        Kill(root, complete);
        ++killed;
    }
    // Cuts the shared list back to where this kill began. A kill nested in a callback starts at
    // the end of the outer range and trims to that point, so the outer range stays whole.
    m_match.resize(from);
    return killed;
}

// Gathers first and kills afterwards, because Release unlinks slots and would break the idNext
// chain in the middle of the walk.
int TweenPool::KillId(uint32_t id, bool complete) {
    if (id == 0 || id >= m_idHeads.size()) return 0;
    const size_t from = m_match.size();
    for (uint32_t i = m_idHeads[id]; i != kNoSlot; i = m_slots[i].idNext) {
        SHORELINE_ASSERT(m_slots[i].live && m_slots[i].id == id,
                         "an id's list holds a tween that ended or was renamed");
        m_match.push_back(i);
    }
    return KillGathered(from, complete);
}

bool TweenPool::AnyId(uint32_t id, bool alsoPlaying) const {
    if (id == 0 || id >= m_idHeads.size()) return false;
    for (uint32_t i = m_idHeads[id]; i != kNoSlot; i = m_slots[i].idNext) {
        SHORELINE_ASSERT(m_slots[i].live && m_slots[i].id == id,
                         "an id's list holds a tween that ended or was renamed");
        // Pause acts on the outermost sequence, so the root's flag is the one that tells whether a
        // nested tween is playing.
        if (!alsoPlaying || !m_slots[Root(i)].paused) return true;
    }
    return false;
}

int TweenPool::KillTarget(Handle target, Handle alsoTarget, bool complete) {
    const size_t from = m_match.size();
    for (Handle h : {target, alsoTarget}) {
        if (!h || h.index >= m_targetHeads.size()) continue;
        for (uint32_t i = m_targetHeads[h.index]; i != kNoSlot; i = m_slots[i].targetNext) {
            SHORELINE_ASSERT(m_slots[i].live, "a target's list holds a tween that ended");
            // The list may also hold tweens of an earlier object that used the same slot index;
            // the comparison of whole handles leaves them out.
            if (m_slots[i].target == h) m_match.push_back(i);
        }
    }
    return KillGathered(from, complete);
}

bool TweenPool::AnyTarget(Handle target, Handle alsoTarget, bool alsoPlaying) const {
    for (Handle h : {target, alsoTarget}) {
        if (!h || h.index >= m_targetHeads.size()) continue;
        for (uint32_t i = m_targetHeads[h.index]; i != kNoSlot; i = m_slots[i].targetNext)
            if (m_slots[i].live && m_slots[i].target == h && (!alsoPlaying || !m_slots[Root(i)].paused))
                return true;
    }
    return false;
}

// The generation check rejects a ref whose slot was reused, and the live check one whose tween has
// ended but whose slot still waits for Compact.
TweenSlot* TweenPool::Resolve(TweenRef ref) {
    if (ref.generation == 0 || ref.index >= m_slots.size()) return nullptr;
    TweenSlot& s = m_slots[ref.index];
    return s.live && s.generation == ref.generation ? &s : nullptr;
}

uint32_t TweenPool::Root(uint32_t index) const {
    while (m_slots[index].parent != kNoSlot)
        index = m_slots[index].parent;
    return index;
}

// Ids are 1-based positions in m_idNames: the first name gets 1, and 0 stays free to mean no id.
// Names are never removed, so a number keeps its meaning for the life of the pool.
uint32_t TweenPool::InternId(std::string_view id) {
    if (id.empty()) return 0;
    if (auto it = m_ids.find(id); it != m_ids.end()) return it->second;
    m_idNames.emplace_back(id);
    const auto value = static_cast<uint32_t>(m_idNames.size());
    m_ids.emplace(m_idNames.back(), value);
    return value;
}

// Unlike InternId this adds nothing. An unknown name gives 0, which KillId and AnyId answer with
// no match.
uint32_t TweenPool::FindId(std::string_view id) const {
    if (id.empty()) return 0;
    auto it = m_ids.find(id);
    return it == m_ids.end() ? 0 : it->second;
}

// Ended tweens stay in m_active until the next Compact, so the size of the list would count too
// many.
int TweenPool::ActiveCount() const {
    int n = 0;
    for (uint32_t i : m_active)
        n += m_slots[i].live ? 1 : 0;
    return n;
}

float TweenPool::Full(const TweenSlot& s) { return s.duration * static_cast<float>(std::max(s.loops, 1)); }

// Startup and Apply use the resolved target without a null check, so callers ask here first. Float
// and Value tweens may have no owner and then count as alive; with an owner they end with it.
bool TweenPool::TargetAlive(const TweenSlot& s) const {
    switch (s.kind) {
    case TweenKind::Sequence:
        return true;
    case TweenKind::Float:
    case TweenKind::Value:
        return !s.target || ObjectSlots::Resolve(s.target) != nullptr;
    default:
        return ObjectSlots::Resolve(s.target) != nullptr;
    }
}

void TweenPool::Fire(TweenCallback& fn) {
    if (!fn) return;
    // Run a moved-out copy: the callback may replace this very function.
    TweenCallback local = std::move(fn);
    // The member is empty while the callback runs, so firing it again from inside does nothing.
    // Afterwards it is put back for later loops, unless the callback has set a new one.
    local();
    if (!fn) fn = std::move(local);
}

// Must run once per tween. A relative target is turned into an absolute one in place, so a second
// run would add the start value again; callers check s.started.
void TweenPool::Startup(TweenSlot& s) {
    s.started = true;
    Object* o = ObjectSlots::Resolve(s.target);
    auto* tr = UsesTransform(s.kind) ? static_cast<Transform*>(o) : nullptr;
    switch (s.kind) {
    case TweenKind::Position:
    case TweenKind::Jump:
        s.from = tr->position();
        if (s.relative) s.to += s.from;
        break;
    case TweenKind::LocalPosition:
        s.from = tr->localPosition;
        if (s.relative) s.to += s.from;
        break;
    case TweenKind::PositionAxis:
        s.fFrom = tr->position()[s.axis];
        if (s.relative) s.fTo += s.fFrom;
        break;
    case TweenKind::LocalPositionAxis:
        s.fFrom = tr->localPosition[s.axis];
        if (s.relative) s.fTo += s.fFrom;
        break;
    case TweenKind::Rotation:
        // A relative quaternion multiplies from the left here, which turns about world axes. The
        // local case below multiplies from the right and turns about the object's own axes. Euler
        // targets are added angle by angle instead.
        s.qFrom = tr->rotation();
        if (s.relative)
            s.qTo = s.eulerTarget ? Transform::EulerToQuaternion(Transform::QuaternionToEuler(s.qFrom) + s.to)
                                  : s.qTo * s.qFrom;
        break;
    case TweenKind::LocalRotation:
        s.qFrom = tr->localRotation;
        if (s.relative)
            s.qTo = s.eulerTarget ? Transform::EulerToQuaternion(Transform::QuaternionToEuler(s.qFrom) + s.to)
                                  : s.qFrom * s.qTo;
        break;
    case TweenKind::Scale:
        s.from = tr->localScale;
        if (s.relative) s.to += s.from;
        break;
    case TweenKind::PunchScale:
        s.from = tr->localScale;
        break;
    case TweenKind::Path:
    case TweenKind::LocalPath: {
        // The start is handed to the curve apart from the points, so the points list holds just
        // the places to go to. Relative points are all offsets from the start, not from one
        // another.
        const glm::vec3 start = s.kind == TweenKind::Path ? tr->position() : tr->localPosition;
        if (s.relative)
            for (glm::vec3& p : s.points)
                p += start;
        s.curve.Build(s.points, false, s.pathType == PathType::CatmullRom, &start);
        break;
    }
    case TweenKind::Field:
        s.fFrom = *s.field(o);
        if (s.relative) s.fTo += s.fFrom;
        break;
    case TweenKind::Float:
        s.fFrom = s.getter ? s.getter() : 0.f;
        if (s.relative) s.fTo += s.fFrom;
        break;
    case TweenKind::Value:
        if (s.relative) s.fTo += s.fFrom;
        break;
    case TweenKind::Sequence:
        break;
    }
}

void TweenPool::Apply(TweenSlot& s, float e) {
    Object* o = ObjectSlots::Resolve(s.target);
    auto* tr = UsesTransform(s.kind) ? static_cast<Transform*>(o) : nullptr;
    switch (s.kind) {
    case TweenKind::Position:
        tr->SetPosition(Lerp(s.from, s.to, e));
        break;
    case TweenKind::LocalPosition:
        tr->localPosition = Lerp(s.from, s.to, e);
        break;
    case TweenKind::PositionAxis: {
        // Reads the position afresh and replaces one component, so tweens on the other axes of the
        // same object can run at the same time.
        glm::vec3 p = tr->position();
        p[s.axis] = Lerp(s.fFrom, s.fTo, e);
        tr->SetPosition(p);
        break;
    }
    case TweenKind::LocalPositionAxis:
        tr->localPosition[s.axis] = Lerp(s.fFrom, s.fTo, e);
        break;
    case TweenKind::Rotation:
        tr->SetRotation(Slerp(s.qFrom, s.qTo, e));
        break;
    case TweenKind::LocalRotation:
        tr->localRotation = Slerp(s.qFrom, s.qTo, e);
        break;
    case TweenKind::Scale:
        tr->localScale = Lerp(s.from, s.to, e);
        break;
    case TweenKind::PunchScale:
        tr->localScale = s.from + s.punch * PunchOffset(e, s.count, s.power);
        break;
    case TweenKind::Jump: {
        glm::vec3 p = Lerp(s.from, s.to, e);
        // f is the progress within the current jump, and 4f(1 - f) is an arc that peaks at 1
        // halfway. With two jumps, e = 0.25 gives f = 0.5 and adds the full s.power; e = 0.5 gives
        // f = 0, on the line between start and end.
        float f = e * static_cast<float>(std::max(s.count, 1));
        f -= std::floor(f);
        if (e > 0.f && e < 1.f) p.y += s.power * 4.f * f * (1.f - f);
        tr->SetPosition(p);
        break;
    }
    case TweenKind::Path:
        // The curve is asked by distance travelled, so the easing acts on the length covered and
        // not on the number of points passed.
        tr->SetPosition(s.curve.Evaluate(e * s.curve.Length()));
        break;
    case TweenKind::LocalPath:
        tr->localPosition = s.curve.Evaluate(e * s.curve.Length());
        break;
    case TweenKind::Field:
        *s.field(o) = Lerp(s.fFrom, s.fTo, e);
        break;
    case TweenKind::Float:
    case TweenKind::Value:
        if (s.setter) s.setter(Lerp(s.fFrom, s.fTo, e));
        break;
    case TweenKind::Sequence:
        break;
    }
}

// Shows one moment of one loop; time always counts forward from the start of that loop. In a yoyo
// tween odd loops are mirrored: with a span of 2, time 0.5 in loop 1 shows the value at 1.5.
void TweenPool::Render(uint32_t index, int loop, float time) {
    TweenSlot& s = m_slots[index];
    const float span = Span(s);
    const bool backwards = s.loopType == LoopType::Yoyo && (loop & 1);
    const float t = backwards ? span - time : time;
    if (s.kind == TweenKind::Sequence) {
        // Eases that overshoot could put the playhead outside the timeline, so the eased position
        // is clamped to it.
        float p = t;
        if (s.ease != Ease::Linear && span > 0.f)
            p = std::clamp(Evaluate(s.ease, t / span) * span, 0.f, span);
        Playhead(index, p);
    } else {
        // A tween without length has no progress to divide out and goes straight to its end value.
        Apply(s, span > 0.f ? Evaluate(s.ease, t / span) : 1.f);
    }
}

// Moves the timeline from the last playhead to p and visits what lies between. A cue fires when
// its start is after last and not after p: one at 1.0 fires on the step from 0.98 to 1.01 and not
// on the next. The initial -1 lets cues at 0 fire.
void TweenPool::Playhead(uint32_t sequence, float p) {
    TweenSlot& s = m_slots[sequence];
    const float last = s.seqLast;
    s.seqLast = p;
    if (p >= last) {
        // Index-based: a callback may add to this very timeline.
        for (size_t k = 0; k < s.entries.size() && s.live; ++k) {
            TweenSlot::Entry& e = s.entries[k];
            if (e.child == kNoSlot) {
                if (e.cue && e.start > last && e.start <= p) {
                    // The callback may add entries and move the vector's storage, so it runs from
                    // a local and is put back through a fresh index, ready for the next loop.
                    TweenCallback fn = std::move(e.cue);
                    fn();
                    if (k < s.entries.size() && !s.entries[k].cue) s.entries[k].cue = std::move(fn);
                }
                continue;
            }
            const TweenSlot& c = m_slots[e.child];
            const float begin = e.start + c.delay;
            // Overlap is tested against the whole step, so a child ending at 3.0 is still visited
            // on the step from 2.9 to 3.1 and lands on its end. Children that ended before the
            // step are left alone.
            if (begin + Full(c) >= last && begin <= p) GotoChild(e.child, p - e.start);
        }
    } else {
        // Backwards (yoyo): later entries first so earlier ones have the last word; callbacks stay silent.
        for (size_t k = s.entries.size(); k-- > 0 && s.live;) {
            const TweenSlot::Entry& e = s.entries[k];
            if (e.child == kNoSlot) continue;
            const TweenSlot& c = m_slots[e.child];
            const float begin = e.start + c.delay;
            if (begin + Full(c) >= p && begin <= last) GotoChild(e.child, p - e.start);
        }
    }
}

// Local is the time since the entry's start, with the child's delay still in it. For delay 0.5,
// duration 1 and 2 loops, local 1.75 gives pos 1.25, which is loop 1 at time 0.25.
void TweenPool::GotoChild(uint32_t child, float local) {
    TweenSlot& c = m_slots[child];
    // A nested tween whose target is gone is skipped; the rest of the sequence plays on.
    if (!c.live || !TargetAlive(c)) return;
    const float full = Full(c);
    const float pos = std::clamp(local - c.delay, 0.f, full);
    // Start values are read when the playhead first reaches the child, so it picks up from where
    // earlier entries have left the target.
    if (!c.started) Startup(c);
    const float span = Span(c);
    if (span <= 0.f) {
        Render(child, 0, 0.f);
    } else {
        // At the very end pos / span equals the loop count. The cap keeps the last loop, so the
        // child is shown at its end and not at the start of a loop that does not exist.
        const int loop = std::min(static_cast<int>(pos / span), std::max(c.loops, 1) - 1);
        Render(child, loop, pos - static_cast<float>(loop) * span);
    }
    Fire(c.onUpdate);
    if (pos < full) {
        // Moving back before the end arms OnComplete again, so each new pass of the parent can
        // fire it, while repeated visits at the end cannot.
        c.childDone = false;
    } else if (!c.childDone) {
        c.childDone = true;
        Fire(c.onComplete);
    }
}

// Puts started children back to their first frame before a restart loop. It goes from the last
// entry to the first, so where several move one target, the entry added first has the final say.
// Resetting seqLast to -1 lets cues at 0 fire again.
void TweenPool::Rewind(uint32_t sequence) {
    TweenSlot& s = m_slots[sequence];
    for (size_t k = s.entries.size(); k-- > 0;) {
        const uint32_t child = s.entries[k].child;
        if (child == kNoSlot) continue;
        TweenSlot& c = m_slots[child];
        c.childDone = false;
        if (!c.started || !TargetAlive(c)) continue;
        if (c.kind == TweenKind::Sequence)
            Rewind(child);
        else
            Render(child, 0, 0.f);
    }
    s.seqLast = -1.f;
}

void TweenPool::Advance(uint32_t index, float dt) {
    TweenSlot& s = m_slots[index];
    if (s.paused) return;
    if (!TargetAlive(s)) {
        // Release alone, without Finish, ends the tween quietly: no callback runs for a target
        // that is gone.
        Release(index);
        return;
    }
    if (s.delayLeft > 0.f) {
        if (dt < s.delayLeft) {
            s.delayLeft -= dt;
            return;
        }
        // Time left over from the delay goes into the tween: with 0.02 of delay left and a step of
        // 0.05, it starts 0.03 in.
        dt -= s.delayLeft;
        s.delayLeft = 0.f;
    }
    if (!s.started) Startup(s);
    const float span = Span(s);
    if (span <= 0.f) {
        Render(index, std::max(s.loops, 1) - 1, 0.f);
        if (s.live) Finish(index);
        return;
    }
    // One step may cross several loops. With a span of 1, loopTime 0.75 and dt 0.5, the first
    // round shows the end of the loop and the second goes 0.25 into the next. Liveness is checked
    // after each callback, as it may have killed this tween.
    for (int guard = 0;; ++guard) {
        if (s.loopTime + dt < span) {
            s.loopTime += dt;
            Render(index, s.completedLoops, s.loopTime);
            if (s.live) Fire(s.onUpdate);
            return;
        }
        dt -= span - s.loopTime;
        s.loopTime = span;
        Render(index, s.completedLoops, span);
        if (!s.live) return;
        Fire(s.onUpdate);
        if (!s.live) return;
        ++s.completedLoops;
        // A negative loop count never finishes here, and 0 plays once like 1.
        if (s.loops >= 0 && s.completedLoops >= std::max(s.loops, 1)) {
            Finish(index);
            return;
        }
        s.loopTime = 0.f;
        // A yoyo sequence needs no rewind, because its next loop runs the playhead back from where
        // it stands.
        if (s.kind == TweenKind::Sequence && s.loopType == LoopType::Restart) Rewind(index);
        Fire(s.onStepComplete);
        // Loops far shorter than a frame: the rest of this frame's time is dropped.
        if (!s.live || s.paused || guard >= 64) return;
    }
}

void TweenPool::Finish(uint32_t index) {
    TweenSlot& s = m_slots[index];
    Fire(s.onStepComplete);
    if (!s.live) return;
    // Releasing before OnComplete means the handle is already inactive inside the callback. The
    // slot and its functions stay in place until Compact, so s remains usable here.
    Release(index);
    Fire(s.onComplete);
}

void TweenPool::Kill(uint32_t index, bool complete) {
    const uint32_t root = Root(index);
    TweenSlot& s = m_slots[root];
    if (!s.live) return;
    if (!complete || !TargetAlive(s)) {
        Release(root);
        return;
    }
    if (!s.started) Startup(s);
    // An endless tween has no last loop, so it completes the one it is in. With yoyo the end
    // depends on the count: of 2 loops the last runs backwards, so completing lands on the start
    // value.
    const int lastLoop = s.loops > 0 ? s.loops - 1 : s.completedLoops;
    Render(root, lastLoop, Span(s));
    if (!s.live) return;
    Release(root);
    Fire(s.onComplete);
}

void TweenPool::Release(uint32_t index) {
    TweenSlot& s = m_slots[index];
    if (!s.live) return;
    // Functions stay until the end of the step: one of them may be running right now.
    s.live = false;
    m_dirty = true;
    UnlinkId(index);
    UnlinkTarget(index);
    for (const TweenSlot::Entry& e : s.entries)
        if (e.child != kNoSlot) Release(e.child);
}

void TweenPool::AddEntry(uint32_t sequence, Place place, float time, uint32_t child, TweenCallback cue) {
    TweenSlot& s = m_slots[sequence];
    if (child != kNoSlot) {
        TweenSlot& c = m_slots[child];
        // Refuse a tween already nested somewhere, and anything that would nest a sequence in itself.
        if (!c.live || c.parent != kNoSlot || Root(sequence) == child) return;
        c.parent = sequence;
    }
    float start = time;
    // Appending counts from the current end: length 2 and time 0.5 give a start of 2.5. WithLast
    // ignores time and shares the start of the entry added before it.
    if (place == Place::End) start = s.duration + time;
    if (place == Place::WithLast) start = s.seqJoin;
    start = std::max(start, 0.f);
    s.entries.push_back({start, child, std::move(cue)});
    s.seqJoin = start;
    Relayout(sequence);
}

// Works outward through the parents, since a longer nested sequence can lengthen each one around
// it. A child at 1 with delay 0.5, duration 2 and 3 loops ends at 1 + 0.5 + 6 = 7.5. An entry
// without a child ends at its start, which is how an interval adds length.
void TweenPool::Relayout(uint32_t sequence) {
    for (uint32_t i = sequence; i != kNoSlot; i = m_slots[i].parent) {
        TweenSlot& s = m_slots[i];
        if (s.kind != TweenKind::Sequence) return;
        float end = 0.f;
        for (const TweenSlot::Entry& e : s.entries) {
            float entryEnd = e.start;
            if (e.child != kNoSlot) entryEnd += m_slots[e.child].delay + Full(m_slots[e.child]);
            end = std::max(end, entryEnd);
        }
        s.duration = end;
    }
}

void TweenPool::Step(float scaledDelta, float unscaledDelta) {
    // Tweens started during this step (from callbacks) first play next frame.
    const size_t n = m_active.size();
    for (size_t k = 0; k < n; ++k) {
        const uint32_t i = m_active[k];
        const TweenSlot& s = m_slots[i];
        // Nested tweens are in m_active too but are moved by their sequence's playhead; advancing
        // them here would play them twice. They follow the clock of the root.
        if (!s.live || s.parent != kNoSlot) continue;
        Advance(i, s.realtime ? unscaledDelta : scaledDelta);
    }
    Compact();
}

// Runs after the loop in Step, whose indices into m_active would shift otherwise. Live entries
// move down in place, which keeps their starting order.
void TweenPool::Compact() {
    if (!m_dirty) return;
    m_dirty = false;
    size_t w = 0;
    for (uint32_t i : m_active) {
        TweenSlot& s = m_slots[i];
        if (s.live) {
            m_active[w++] = i;
            continue;
        }
        s.getter = nullptr;
        s.setter = nullptr;
        s.onComplete = nullptr;
        s.onStepComplete = nullptr;
        s.onUpdate = nullptr;
        s.entries.clear();
        s.points.clear();
        s.curve.Clear();
        FreeListOf(s.kind).push_back(i);
    }
    m_active.resize(w);
}

} // namespace shoreline
