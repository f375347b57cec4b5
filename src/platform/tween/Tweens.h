// Starting tweens and acting on running ones, by id or by target.
// A tween on a destroyed target ends quietly at its next step: no callback, nothing touched.
#pragma once

#include "platform/object/Ref.h"
#include "platform/object/Transform.h"
#include "platform/tween/Sequence.h"
#include "platform/tween/Tween.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <concepts>
#include <functional>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace shoreline {

class Component;

enum class PathType { Linear, CatmullRom };

namespace tween_detail {
// A float member of a scene thing, reached through the target each step (never held as a pointer).
using FieldAccess = float* (*)(Object*);
Tween FieldTween(Handle target, FieldAccess field, float to, float duration);
} // namespace tween_detail

template <class T>
concept HasFillAmount = requires(T& t) {
    { t.fillAmount } -> std::same_as<float&>;
};
template <class T>
concept HasColorAlpha = requires(T& t) {
    { t.color.a } -> std::same_as<float&>;
};
template <class T>
concept HasAlpha = requires(T& t) {
    { t.alpha } -> std::same_as<float&>;
};

namespace Tweens {

Tween Move(Ref<Transform> target, const glm::vec3& worldPosition, float duration);
Tween MoveLocal(Ref<Transform> target, const glm::vec3& localPosition, float duration);
Tween MoveX(Ref<Transform> target, float worldX, float duration);
Tween MoveY(Ref<Transform> target, float worldY, float duration);
Tween MoveZ(Ref<Transform> target, float worldZ, float duration);
Tween MoveLocalX(Ref<Transform> target, float localX, float duration);
Tween MoveLocalY(Ref<Transform> target, float localY, float duration);
Tween MoveLocalZ(Ref<Transform> target, float localZ, float duration);
// Turns the shortest way to the given world rotation (Euler degrees or a quaternion).
Tween Rotate(Ref<Transform> target, const glm::vec3& eulerDegrees, float duration);
Tween Rotate(Ref<Transform> target, const glm::quat& rotation, float duration);
Tween LocalRotate(Ref<Transform> target, const glm::vec3& eulerDegrees, float duration);
Tween LocalRotate(Ref<Transform> target, const glm::quat& rotation, float duration);
// Local scale.
Tween Scale(Ref<Transform> target, const glm::vec3& scale, float duration);
Tween Scale(Ref<Transform> target, float scale, float duration);
// Swings the local scale by up to `punch` and back, `vibrato` half-swings that die away; each swing
// back past the start is `elasticity` (0..1) times as large. Every loop ends on the start scale.
Tween PunchScale(Ref<Transform> target, const glm::vec3& punch, float duration, int vibrato = 10,
                 float elasticity = 1.f);
// Moves to a world position in `numJumps` arcs that rise `jumpPower` above the straight line.
Tween Jump(Ref<Transform> target, const glm::vec3& worldPosition, float jumpPower, int numJumps,
           float duration);
// Moves at an even speed from the current world position through the points. A braced list of points
// is copied into the tween's own room, so a path started in play allocates nothing.
Tween Path(Ref<Transform> target, std::vector<glm::vec3> worldPoints, float duration,
           PathType type = PathType::Linear);
Tween Path(Ref<Transform> target, std::initializer_list<glm::vec3> worldPoints, float duration,
           PathType type = PathType::Linear);
Tween LocalPath(Ref<Transform> target, std::vector<glm::vec3> localPoints, float duration,
                PathType type = PathType::Linear);
Tween LocalPath(Ref<Transform> target, std::initializer_list<glm::vec3> localPoints, float duration,
                PathType type = PathType::Linear);
// Any float, read once at the start. With an owner, the tween ends quietly when the owner is destroyed.
Tween Float(std::function<float()> getter, std::function<void(float)> setter, float target, float duration,
            Ref<Component> owner = {});
// A float from -> to, handed to onValue each step.
Tween To(float from, float to, float duration, std::function<void(float)> onValue, Ref<Component> owner = {});

// Image fill amount (any component with a float `fillAmount`).
template <HasFillAmount T> Tween Fill(Ref<T> image, float target, float duration) {
    return tween_detail::FieldTween(
        image.handle(), [](Object* o) { return &static_cast<T*>(o)->fillAmount; }, target, duration);
}
// Alpha of an image or text colour, or of a canvas group.
template <class T>
requires HasColorAlpha<T> || HasAlpha<T> Tween Fade(Ref<T> target, float alpha, float duration) {
    if constexpr (HasColorAlpha<T>)
        return tween_detail::FieldTween(
            target.handle(), [](Object* o) { return &static_cast<T*>(o)->color.a; }, alpha, duration);
    else
        return tween_detail::FieldTween(
            target.handle(), [](Object* o) { return &static_cast<T*>(o)->alpha; }, alpha, duration);
}

::shoreline::Sequence Sequence();

// Each returns the number of tweens (outermost sequences count once) it ended.
int Kill(std::string_view id, bool complete = false);
// Every tween on this target; a tween inside a sequence takes its whole sequence with it.
// A GameObject stands for its transform too.
int Kill(const Object& target, bool complete = false);
template <class T> int Kill(const Ref<T>& target, bool complete = false) {
    T* t = target.Get();
    return t ? Kill(static_cast<const Object&>(*t), complete) : 0;
}
int Complete(std::string_view id);
int KillAll(bool complete = false);
// Whether a tween with this id exists; with alsoPlaying, only one that is not paused.
bool IsTweening(std::string_view id, bool alsoPlaying = false);
bool IsTweening(const Object& target, bool alsoPlaying = false);
template <class T> bool IsTweening(const Ref<T>& target, bool alsoPlaying = false) {
    T* t = target.Get();
    return t && IsTweening(static_cast<const Object&>(*t), alsoPlaying);
}
// Running tweens, nested ones included.
int ActiveCount();

} // namespace Tweens

} // namespace shoreline
