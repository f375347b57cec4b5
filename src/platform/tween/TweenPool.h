// The slots behind tween handles and the stepping of them; private to the tween folder.
// A deque keeps slot references stable while callbacks start new tweens mid-step.
#pragma once

#include "platform/object/Object.h"
#include "platform/tween/SplineCurve.h"
#include "platform/tween/TweenCallback.h"
#include "platform/tween/TweenHandle.h"
#include "platform/tween/Tweens.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace shoreline {

enum class TweenKind : uint8_t {
    Position,
    LocalPosition,
    PositionAxis,
    LocalPositionAxis,
    Rotation,
    LocalRotation,
    Scale,
    PunchScale,
    Jump,
    Path,
    LocalPath,
    Field,
    Float,
    Value,
    Sequence,
};

inline constexpr uint32_t kNoSlot = 0xffffffffu;

struct TweenSlot {
    // A sequence's timeline: a nested tween, or a callback when child is kNoSlot.
    struct Entry {
        float start = 0.f;
        uint32_t child = kNoSlot;
        TweenCallback cue;
    };

    uint32_t generation = 0;
    bool live = false;
    TweenKind kind = TweenKind::Value;
    bool started = false;
    bool paused = false;
    bool realtime = false;
    bool relative = false;
    bool eulerTarget = false; // rotation given as Euler angles (matters for relative turns)
    bool childDone = false;   // nested: OnComplete fired during this pass of the parent
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::OutQuad;
    PathType pathType = PathType::Linear;
    int loops = 1;
    int completedLoops = 0;
    int axis = 0;
    int count = 0; // vibrato or jumps
    uint32_t parent = kNoSlot;
    uint32_t id = 0;
    Handle target;
    float duration = 0.f;
    float delay = 0.f;
    float delayLeft = 0.f;
    float loopTime = 0.f; // time into the current loop
    float power = 0.f;    // jump height or elasticity
    float seqLast = -1.f; // sequence: last playhead; -1 is before the start
    float seqJoin = 0.f;  // sequence: start of the entry added last
    glm::vec3 from{0.f}, to{0.f}, punch{0.f};
    glm::quat qFrom{1.f, 0.f, 0.f, 0.f}, qTo{1.f, 0.f, 0.f, 0.f};
    float fFrom = 0.f, fTo = 0.f;
    // Links of the lists of live slots that share an id or a target object, for look-ups by either.
    uint32_t idPrev = kNoSlot, idNext = kNoSlot;
    uint32_t targetPrev = kNoSlot, targetNext = kNoSlot;
    std::vector<glm::vec3> points;
    SplineCurve curve;
    tween_detail::FieldAccess field = nullptr;
    std::function<float()> getter;
    std::function<void(float)> setter;
    TweenCallback onComplete, onStepComplete, onUpdate;
    std::vector<Entry> entries;
};

class TweenPool {
public:
    // Slots made up front, so a scene's tweens run from the start without growing the pool (the whole
    // beach with every block open, at four times its crowd, never needs more at once).
    static constexpr uint32_t kInitialSlots = 256;
    static constexpr uint32_t kInitialSequences = 16;
    static constexpr uint32_t kInitialPaths = 32;
    // Points (the start included) a new path slot has room for, curved or straight.
    static constexpr size_t kPathRoom = 8;
    // Entries (tweens and cues) a new sequence slot has room for.
    static constexpr size_t kSequenceRoom = 8;

    TweenPool();
    ~TweenPool();

    uint32_t Create(TweenKind kind, Handle target, float duration);
    TweenRef RefOf(uint32_t index) const { return {index, m_slots[index].generation}; }
    TweenSlot* Resolve(TweenRef ref);
    TweenSlot& operator[](uint32_t index) { return m_slots[index]; }
    uint32_t Root(uint32_t index) const;

    void Step(float scaledDelta, float unscaledDelta);
    // Ends the outermost tween holding index; complete jumps to the end and fires OnComplete.
    void Kill(uint32_t index, bool complete);
    // Tweens started while this runs (from OnComplete) are not matched.
    template <class Match> int KillWhere(Match match, bool complete) {
        int killed = 0;
        const size_t n = m_active.size();
        for (size_t k = 0; k < n; ++k) {
            TweenSlot& s = m_slots[m_active[k]];
            if (!s.live || !match(s)) continue;
            const uint32_t root = Root(m_active[k]);
            if (!m_slots[root].live) continue;
            Kill(root, complete);
            ++killed;
        }
        return killed;
    }
    template <class Match> bool AnyWhere(Match match, bool alsoPlaying) const {
        for (uint32_t i : m_active) {
            const TweenSlot& s = m_slots[i];
            if (s.live && match(s) && (!alsoPlaying || !m_slots[Root(i)].paused)) return true;
        }
        return false;
    }
    // The same for the tweens with one id or on one target (a GameObject's transform given as
    // `alsoTarget`), through their lists: the cost follows those tweens, not all that run.
    int KillId(uint32_t id, bool complete);
    bool AnyId(uint32_t id, bool alsoPlaying) const;
    int KillTarget(Handle target, Handle alsoTarget, bool complete);
    bool AnyTarget(Handle target, Handle alsoTarget, bool alsoPlaying) const;
    void SetId(uint32_t index, uint32_t id);
    int ActiveCount() const;

    // Sequences. A cue without a function marks a time (AppendInterval).
    enum class Place { End, WithLast, At };
    void AddEntry(uint32_t sequence, Place place, float time, uint32_t child, TweenCallback cue);
    // Keeps a sequence's length right after a nested tween's delay or loops changed.
    void Relayout(uint32_t sequence);
    static float Span(const TweenSlot& s) { return s.duration; } // one loop
    static float Full(const TweenSlot& s);                       // a nested endless loop counts once

    uint32_t InternId(std::string_view id);
    uint32_t FindId(std::string_view id) const;

private:
    struct IdHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };

    bool TargetAlive(const TweenSlot& s) const;
    void Startup(TweenSlot& s);
    void Advance(uint32_t index, float dt);
    void Render(uint32_t index, int loop, float time);
    void Apply(TweenSlot& s, float e);
    void Playhead(uint32_t sequence, float position);
    void GotoChild(uint32_t child, float local);
    void Rewind(uint32_t sequence);
    void Finish(uint32_t index);
    void Release(uint32_t index);
    void Compact();
    static void Fire(TweenCallback& fn);
    void LinkId(uint32_t index);
    void UnlinkId(uint32_t index);
    void LinkTarget(uint32_t index);
    void UnlinkTarget(uint32_t index);
    // Kills, in the order they were started, the roots of the slots gathered from m_match[from..].
    int KillGathered(size_t from, bool complete);

    std::vector<uint32_t>& FreeListOf(TweenKind kind);
    // Gives a slot that becomes one of this kind the room that kind keeps.
    static void MakeRoom(TweenSlot& s, TweenKind kind);

    std::deque<TweenSlot> m_slots;
    // Sequences reuse sequence slots so their timelines keep the room they grew, and paths reuse path
    // slots for their points and sample tables.
    std::vector<uint32_t> m_free, m_freeSequences, m_freePaths;
    std::vector<uint32_t> m_active;
    std::vector<std::string> m_idNames;
    std::unordered_map<std::string, uint32_t, IdHash, std::equal_to<>> m_ids;
    std::vector<uint32_t> m_idHeads;     // first live slot by id
    std::vector<uint32_t> m_targetHeads; // first live slot by the target's object slot index
    std::vector<uint32_t> m_match;       // slots gathered for a kill; nested kills append after
    bool m_dirty = false;
    static inline uint32_t s_generation = 0; // process-wide, so a handle from another engine is stale too
};

} // namespace shoreline
