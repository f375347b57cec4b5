// Starting tweens and acting on running ones, by id or by target.
// Each starter fills one pooled slot; a missing target starts nothing and returns an empty handle.
#include "platform/tween/Tweens.h"

#include "platform/object/Component.h"
#include "platform/object/GameObject.h"
#include "platform/tween/TweenEngine.h"
#include "platform/tween/TweenPool.h"

namespace shoreline {

namespace {

// Starters reach the pool through here. The functions that end or query tweens use
// TweenEngine::Find() instead and take a null engine to mean that nothing is running.
TweenPool& Pool() { return TweenEngine::Get().pool(); }

// Returns the new slot, or nullptr (and no slot) when the target is already gone.
TweenSlot* Start(TweenKind kind, const Ref<Transform>& target, float duration, uint32_t& index) {
    // On this path index is left unwritten, so a caller has to test the returned pointer before it
    // uses index.
    if (!target) return nullptr;
    TweenPool& pool = Pool();
    index = pool.Create(kind, target.handle(), duration);
    // Points into the pool. Each caller fills its fields and builds the handle before anything
    // else is created there.
    return &pool[index];
}

// The handle carries the reference the pool makes for this slot, not the bare index.
Tween HandleOf(uint32_t index) { return Tween(Pool().RefOf(index)); }

// Shared by world moves, local moves and scaling; only the kind tells them apart. Just the end
// value is stored, since no start value is read here.
Tween MoveVec(TweenKind kind, const Ref<Transform>& target, const glm::vec3& to, float duration) {
    uint32_t i;
    TweenSlot* s = Start(kind, target, duration, i);
    if (!s) return {};
    s->to = to;
    return HandleOf(i);
}

// axis is 0, 1 or 2 for x, y or z. The single end value goes into fTo, while whole-vector tweens
// use to.
Tween MoveAxis(TweenKind kind, const Ref<Transform>& target, int axis, float to, float duration) {
    uint32_t i;
    TweenSlot* s = Start(kind, target, duration, i);
    if (!s) return {};
    s->axis = axis;
    s->fTo = to;
    return HandleOf(i);
}

Tween Turn(TweenKind kind, const Ref<Transform>& target, const glm::quat& to, const glm::vec3* euler,
           float duration) {
    uint32_t i;
    TweenSlot* s = Start(kind, target, duration, i);
    if (!s) return {};
    // Callers may pass a quaternion that is not of unit length; (w 2, x 0, y 0, z 0) is stored as
    // (1, 0, 0, 0).
    s->qTo = glm::normalize(to);
    // Records whether to holds the caller's angles. The quaternion cannot give them back, because
    // 10 and 370 degrees about one axis are the same rotation.
    s->eulerTarget = euler != nullptr;
    if (euler) s->to = *euler;
    return HandleOf(i);
}

// Takes the vector by non-const reference because it empties it into the slot. Path and LocalPath
// pass their own by-value parameter, so the vector of the outside caller is not disturbed. With a
// missing target the points stay where they were.
Tween PathTween(TweenKind kind, const Ref<Transform>& target, std::vector<glm::vec3>& points, float duration,
                PathType type) {
    uint32_t i;
    TweenSlot* s = Start(kind, target, duration, i);
    if (!s) return {};
    s->points.swap(points); // the caller's buffer becomes the slot's
    s->pathType = type;
    return HandleOf(i);
}

Tween PathTween(TweenKind kind, const Ref<Transform>& target, std::initializer_list<glm::vec3> points,
                float duration, PathType type) {
    uint32_t i;
    TweenSlot* s = Start(kind, target, duration, i);
    if (!s) return {};
    // Copies into the slot's existing vector, which allocates only when the list is longer than
    // the capacity already there.
    s->points.assign(points.begin(), points.end());
    s->pathType = type;
    return HandleOf(i);
}

// The handles under which one target's tweens can be stored. Transform tweens record the
// transform's handle, field tweens the handle they were given.
struct Targets {
    ::shoreline::Handle object;
    ::shoreline::Handle transform;
    bool operator()(const TweenSlot& s) const {
        return s.target == object || (static_cast<bool>(transform) && s.target == transform);
    }
};

// For a GameObject both handles are needed, because moves and turns were started on its transform.
// No other component's handle is added, and for anything but a GameObject transform stays empty.
Targets TargetsOf(const Object& target) {
    Targets t{target.handle(), {}};
    if (auto* go = dynamic_cast<const GameObject*>(&target)) t.transform = go->transform().handle();
    return t;
}

} // namespace

namespace tween_detail {
// Fill and Fade come through here. The accessor casts the object to the type it was made for, so
// target and field must belong to the same type. The target is checked before Create, so a dead
// one takes no slot.
Tween FieldTween(::shoreline::Handle target, FieldAccess field, float to, float duration) {
    if (!ObjectSlots::Resolve(target)) return {};
    TweenPool& pool = Pool();
    const uint32_t i = pool.Create(TweenKind::Field, target, duration);
    pool[i].field = field;
    pool[i].fTo = to;
    return HandleOf(i);
}
} // namespace tween_detail

namespace Tweens {

Tween Move(Ref<Transform> target, const glm::vec3& worldPosition, float duration) {
    return MoveVec(TweenKind::Position, target, worldPosition, duration);
}
Tween MoveLocal(Ref<Transform> target, const glm::vec3& localPosition, float duration) {
    return MoveVec(TweenKind::LocalPosition, target, localPosition, duration);
}
Tween MoveX(Ref<Transform> target, float x, float duration) {
    return MoveAxis(TweenKind::PositionAxis, target, 0, x, duration);
}
Tween MoveY(Ref<Transform> target, float y, float duration) {
    return MoveAxis(TweenKind::PositionAxis, target, 1, y, duration);
}
Tween MoveZ(Ref<Transform> target, float z, float duration) {
    return MoveAxis(TweenKind::PositionAxis, target, 2, z, duration);
}
Tween MoveLocalX(Ref<Transform> target, float x, float duration) {
    return MoveAxis(TweenKind::LocalPositionAxis, target, 0, x, duration);
}
Tween MoveLocalY(Ref<Transform> target, float y, float duration) {
    return MoveAxis(TweenKind::LocalPositionAxis, target, 1, y, duration);
}
Tween MoveLocalZ(Ref<Transform> target, float z, float duration) {
    return MoveAxis(TweenKind::LocalPositionAxis, target, 2, z, duration);
}

Tween Rotate(Ref<Transform> target, const glm::vec3& eulerDegrees, float duration) {
    // Passing the address is fine because Turn copies the angles before it returns.
    return Turn(TweenKind::Rotation, target, Transform::EulerToQuaternion(eulerDegrees), &eulerDegrees,
                duration);
}
Tween Rotate(Ref<Transform> target, const glm::quat& rotation, float duration) {
    // Without angles, eulerTarget is false and the slot's to is not written.
    return Turn(TweenKind::Rotation, target, rotation, nullptr, duration);
}
Tween LocalRotate(Ref<Transform> target, const glm::vec3& eulerDegrees, float duration) {
    return Turn(TweenKind::LocalRotation, target, Transform::EulerToQuaternion(eulerDegrees), &eulerDegrees,
                duration);
}
Tween LocalRotate(Ref<Transform> target, const glm::quat& rotation, float duration) {
    return Turn(TweenKind::LocalRotation, target, rotation, nullptr, duration);
}

Tween Scale(Ref<Transform> target, const glm::vec3& scale, float duration) {
    return MoveVec(TweenKind::Scale, target, scale, duration);
}
Tween Scale(Ref<Transform> target, float scale, float duration) {
    return MoveVec(TweenKind::Scale, target, glm::vec3(scale), duration);
}

Tween PunchScale(Ref<Transform> target, const glm::vec3& punch, float duration, int vibrato,
                 float elasticity) {
    uint32_t i;
    TweenSlot* s = Start(TweenKind::PunchScale, target, duration, i);
    if (!s) return {};
    s->punch = punch;
    // At least one swing: a vibrato of 0 or -3 becomes 1.
    s->count = std::max(vibrato, 1);
    // An elasticity of 1.7 is stored as 1, and -0.5 as 0.
    s->power = std::clamp(elasticity, 0.f, 1.f);
    return HandleOf(i);
}

Tween Jump(Ref<Transform> target, const glm::vec3& worldPosition, float jumpPower, int numJumps,
           float duration) {
    uint32_t i;
    TweenSlot* s = Start(TweenKind::Jump, target, duration, i);
    if (!s) return {};
    s->to = worldPosition;
    // power holds the arc height here but the elasticity in PunchScale, so its meaning depends on
    // the slot's kind.
    s->power = jumpPower;
    // A count of 0 or less becomes one jump.
    s->count = std::max(numJumps, 1);
    return HandleOf(i);
}

Tween Path(Ref<Transform> target, std::vector<glm::vec3> worldPoints, float duration, PathType type) {
    return PathTween(TweenKind::Path, target, worldPoints, duration, type);
}
Tween LocalPath(Ref<Transform> target, std::vector<glm::vec3> localPoints, float duration, PathType type) {
    return PathTween(TweenKind::LocalPath, target, localPoints, duration, type);
}
Tween Path(Ref<Transform> target, std::initializer_list<glm::vec3> worldPoints, float duration,
           PathType type) {
    return PathTween(TweenKind::Path, target, worldPoints, duration, type);
}
Tween LocalPath(Ref<Transform> target, std::initializer_list<glm::vec3> localPoints, float duration,
                PathType type) {
    return PathTween(TweenKind::LocalPath, target, localPoints, duration, type);
}

Tween Float(std::function<float()> getter, std::function<void(float)> setter, float target, float duration,
            Ref<Component> owner) {
    // An owner that was never given has an empty handle and passes. One that was given but is now
    // destroyed still has its handle, yet the Ref reads null, so nothing starts.
    if (owner.handle() && !owner) return {};
    TweenPool& pool = Pool();
    const uint32_t i = pool.Create(TweenKind::Float, owner.handle(), duration);
    // The getter is only stored here, not called.
    pool[i].getter = std::move(getter);
    pool[i].setter = std::move(setter);
    pool[i].fTo = target;
    return HandleOf(i);
}

Tween To(float from, float to, float duration, std::function<void(float)> onValue, Ref<Component> owner) {
    if (owner.handle() && !owner) return {};
    TweenPool& pool = Pool();
    const uint32_t i = pool.Create(TweenKind::Value, owner.handle(), duration);
    pool[i].setter = std::move(onValue);
    // Both ends are known, so fFrom is set now and no getter is needed, unlike in Float.
    pool[i].fFrom = from;
    pool[i].fTo = to;
    return HandleOf(i);
}

::shoreline::Sequence Sequence() {
    TweenPool& pool = Pool();
    // A sequence slot starts with no target and zero length. The qualified name is needed because
    // this function hides the class of the same name.
    return ::shoreline::Sequence(pool.RefOf(pool.Create(TweenKind::Sequence, {}, 0.f)));
}

int Kill(std::string_view id, bool complete) {
    TweenEngine* engine = TweenEngine::Find();
    if (!engine) return 0;
    // The text is first looked up as the pool's own id, and the tweens are then matched by that.
    return engine->pool().KillId(engine->pool().FindId(id), complete);
}

int Kill(const Object& target, bool complete) {
    TweenEngine* engine = TweenEngine::Find();
    if (!engine) return 0;
    // Widens a GameObject to include its transform, so killing the object also ends its moves;
    // IsTweening does the same.
    const Targets t = TargetsOf(target);
    return engine->pool().KillTarget(t.object, t.transform, complete);
}

int Complete(std::string_view id) { return Kill(id, true); }

int KillAll(bool complete) {
    TweenEngine* engine = TweenEngine::Find();
    // The predicate accepts every slot, so the choice is left to the pool's own walk.
    return engine ? engine->pool().KillWhere([](const TweenSlot&) { return true; }, complete) : 0;
}

bool IsTweening(std::string_view id, bool alsoPlaying) {
    TweenEngine* engine = TweenEngine::Find();
    if (!engine) return false;
    return engine->pool().AnyId(engine->pool().FindId(id), alsoPlaying);
}

bool IsTweening(const Object& target, bool alsoPlaying) {
    TweenEngine* engine = TweenEngine::Find();
    if (!engine) return false;
    const Targets t = TargetsOf(target);
    return engine->pool().AnyTarget(t.object, t.transform, alsoPlaying);
}

int ActiveCount() {
    TweenEngine* engine = TweenEngine::Find();
    return engine ? engine->pool().ActiveCount() : 0;
}

} // namespace Tweens

} // namespace shoreline
