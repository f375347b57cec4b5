// Seating, the drive along a random course path, cone hits, and the turn-drive-straighten return.
#include "lessons/CarController.h"

#include "lessons/ConePlaceholder.h"
#include "lessons/CustomerDropPoint.h"
#include "lessons/DrivingLane.h"
#include "lessons/IACustomer.h"
#include "platform/audio/Audio.h"
#include "platform/base/Random.h"
#include "platform/nav/NavMeshObstacle.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/render/ParticleSystem.h"
#include "platform/tween/SplineFollower.h"
#include "platform/tween/SplinePath.h"
#include "platform/tween/Tweens.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace shoreline {

// Runs a lesson as a chain in which each step starts the next. AddDriverInSeat books the customer,
// MoveDriverIntoTheCar seats it and StartDriving sets the follower going; the follower's end
// signal leads through OnDriveComplete and ResetCar into three tweens, the last of which calls
// FinishReset. m_IsDriving covers only the path, while m_IsCarMoving lasts until the car is parked
// again. IsCarAvailable stays false from the booking until BecomeFree, and the obstacle stops
// carving while the car is on the move.
SHORELINE_REGISTER_COMPONENT(CarController);

namespace {
const glm::quat kIdentity(1.f, 0.f, 0.f, 0.f);
}

// Tests false for a customer that has been destroyed as well as for none at all.
bool CarController::HasCustomerWaiting() const { return static_cast<bool>(m_AssignedCustomer); }

void CarController::Start() {
    m_RB = GetComponent<Rigidbody>();
    Invoke(
        "MakeObstacleCarvingLate", [this] { MakeObstacleCarvingLate(); }, CARVING_DELAY);
}

// Runs CARVING_DELAY (0.5 s) after Start. The body is handed to physics only here, and not at all
// when m_ShouldStayKinematic is set.
void CarController::MakeObstacleCarvingLate() {
    SetCarving(true);
    if (!m_ShouldStayKinematic)
        if (Rigidbody* rb = m_RB.Get()) rb->SetIsKinematic(false);
}

void CarController::SetCarving(bool value) {
    if (NavMeshObstacle* obstacle = m_NavigationObstacle.Get()) obstacle->SetCarving(value);
}

// The car is taken from the hand-over on, not from the seating, so it doesn't count as free while
// the customer is still walking to the door.
void CarController::AddDriverInSeat(IACustomer& customer) {
    IsCarAvailable = false;
    m_AssignedCustomer = customer;
    customer.AssignCarDoorPoint(m_CarDoorPoint.Get(), m_DrivingLane.Get(), *this);
}

// The customer becomes a child of the seat, or of the car itself when no seat is set, and then
// slides to the parent's origin in local space. That way it ends up in place whatever the car's
// position and heading.
void CarController::MoveDriverIntoTheCar() {
    IACustomer* customer = m_AssignedCustomer.Get();
    if (!customer) return;
    Transform& seated = customer->transform();
    seated.SetParent(m_DriverParent ? m_DriverParent.Get() : &transform(), true);
    Tweens::MoveLocal(seated, glm::vec3(0.f), SEAT_TIME).SetEase(Ease::OutBack);
    Tweens::LocalRotate(seated, kIdentity, SEAT_TIME);
}

void CarController::StartDriving() {
    if (m_IsCarMoving) return; // one drive at a time
    SetCarving(false);
    // With no paths the list's size is 0, so an index of 0 fails the bounds test below and path
    // becomes null.
    const int index = Random::Range(0, static_cast<int>(m_RandomSplinePaths.size()));
    SplinePath* path =
        index < static_cast<int>(m_RandomSplinePaths.size()) ? m_RandomSplinePaths[index].Get() : nullptr;
    SplineFollower* follower = m_Follower.Get();
    // Both flags must be set before the early exit below: OnDriveComplete does nothing unless
    // m_IsDriving is true, and the car would then never be freed.
    m_IsCarMoving = true;
    m_IsDriving = true;
    m_CurrentPath = path;
    if (!m_EngineSound) m_EngineSound = Audio::StartLoop(Sound::CarEngine, kEngineIdleVolume);
    if (!follower || !path) {
        // Nothing to drive along: the lesson ends at once rather than keeping the customer seated for ever.
        OnDriveComplete();
        return;
    }
    follower->SetPath(Ref<SplinePath>(path));
    // The speed tween reads its starting value from here, so the car pulls away from a standstill.
    follower->followSpeed = 0.f;
    follower->StartFollowing();
    // Removing first keeps a single subscription, so the end of one path is reported once.
    follower->onEndReached.Remove(this);
    follower->onEndReached.Add(this, [this] { OnDriveComplete(); });
    // The tween's callbacks hold a checked reference because the follower may be destroyed while
    // the speed is still rising.
    Ref<SplineFollower> ref(follower);
    m_Acceleration = Tweens::Float([ref] { return ref ? ref->followSpeed : 0.f; },
                                   [ref](float v) {
                                       if (ref) ref->followSpeed = v;
                                   },
                                   m_MaxSpeed, m_AccelerationTime, Ref<Component>(follower));
}

// The flag is cleared first, so a call that comes back in from the lane does nothing. The lane is
// told before the reset starts: at that moment the customer is still assigned and the car still
// counts as moving.
void CarController::OnDriveComplete() {
    if (!m_IsDriving) return;
    m_IsDriving = false;
    if (SplineFollower* follower = m_Follower.Get()) follower->onEndReached.Remove(this);
    if (DrivingLane* lane = m_DrivingLane.Get()) lane->OnDriveComplete();
    ResetCar();
}

// The speed tween is killed so that it can't go on writing followSpeed, and the follower is
// switched off so that it doesn't compete with the tweens for the car's position. With the default
// times the way back takes 0.2 + 1.5 + 0.5 = 2.2 s.
void CarController::ResetCar() {
    m_Acceleration.Kill();
    if (SplineFollower* follower = m_Follower.Get()) {
        follower->StopFollowing();
        follower->SetEnabled(false);
    }
    TurnToStart();
}

// Turns the car's front (+z) towards the start point, ignoring height. A start 3 units along x and
// 0 along z gives atan2(3, 0), a 90 degree turn about y. When the car is practically on the point
// there is no direction to take, so it keeps its heading. Without a start point it straightens
// where it stands, so the lesson still ends.
void CarController::TurnToStart() {
    Transform* start = m_DriveStartPoint.Get();
    if (!start) {
        Straighten();
        return;
    }
    glm::vec3 toStart = start->position() - transform().position();
    toStart.y = 0.f;
    glm::quat facing = transform().rotation();
    if (glm::length(toStart) > 1e-4f)
        facing = glm::angleAxis(std::atan2(toStart.x, toStart.z), glm::vec3(0.f, 1.f, 0.f));
    Ref<CarController> self(this);
    Tweens::Rotate(transform(), facing, TURN_TIME).OnComplete([self] {
        if (self) self->DriveBack();
    });
}

// Takes m_ResetTime whatever the distance. The start point is checked again because it may have
// gone during the turn.
void CarController::DriveBack() {
    Transform* start = m_DriveStartPoint.Get();
    if (!start) {
        Straighten();
        return;
    }
    Ref<CarController> self(this);
    Tweens::Move(transform(), start->position(), m_ResetTime).SetEase(Ease::Linear).OnComplete([self] {
        if (self) self->Straighten();
    });
}

// Ends at zero local rotation, which lines the car up with its parent. FinishReset hangs on this
// tween, and only there does the car become free.
void CarController::Straighten() {
    Ref<CarController> self(this);
    Tweens::LocalRotate(transform(), kIdentity, STRAIGHTEN_TIME).OnComplete([self] {
        if (self) self->FinishReset();
    });
}

// Setting the handle back to 0 lets the next StartDriving open a new loop and makes a second stop
// harmless.
void CarController::StopEngineSound() {
    if (m_EngineSound) Audio::StopLoop(m_EngineSound);
    m_EngineSound = 0;
}

// DropCustomer must come before BecomeFree: the drop point is told there that the car is free, and
// a customer it handed over at once would otherwise be let out in place of the old one.
void CarController::FinishReset() {
    SetCarving(true);
    m_IsCarMoving = false;
    StopEngineSound();
    DropCustomer();
    if (SplineFollower* follower = m_Follower.Get()) {
        // Rewinds to the path's start without placing the car there: it is parked where it stands.
        follower->startPosition = 0.f;
        follower->SetPath(follower->path);
        follower->SetEnabled(true);
    }
    BecomeFree();
}

// The flag is set before the call so that the drop point already finds the car available.
void CarController::BecomeFree() {
    IsCarAvailable = true;
    if (CustomerDropPoint* dropPoint = m_CustomerDropPoint.Get()) dropPoint->OnCustomerLeave();
}

// The reference is cleared before the null check, so the car ends up empty even when the customer
// vanished during the drive. Without a lane the customer gets no counter and a price of 0.
void CarController::DropCustomer() {
    IACustomer* customer = m_AssignedCustomer.Get();
    m_AssignedCustomer.Reset();
    if (!customer) return;
    Transform& t = customer->transform();
    t.SetParent(nullptr, true);
    if (Transform* end = m_DriveEndCustomerPoint.Get()) t.SetPosition(end->position());
    DrivingLane* lane = m_DrivingLane.Get();
    ICustomerCashPoint* counter = lane ? ICustomerCashPoint::Resolve(lane->m_CashCounter.handle()) : nullptr;
    customer->AssignCashCounter(counter, lane ? lane->GetCashPrice() : 0);
}

// A handle that is set while the reference tests false marks a destroyed customer, as opposed to
// none assigned. A loss during the drive is left to FinishReset, hence the test that the car
// stands still.
void CarController::Update() {
    // The customer handed to the car vanished before it sat down: the queue must not wait for ever.
    if (!IsCarAvailable && !m_IsCarMoving && m_AssignedCustomer.handle() && !m_AssignedCustomer) {
        m_AssignedCustomer.Reset();
        BecomeFree();
        return;
    }
    // Sound and wheels need a moving car. Loudness rises in a straight line with speed: at 4 of
    // the default 8 it is 0.25 + 0.45 * 0.5 = 0.475.
    if (!m_IsCarMoving) return;
    // The engine revs up with the car's speed along the course.
    if (const SplineFollower* follower = m_Follower.Get(); follower && m_EngineSound && m_MaxSpeed > 0.f)
        Audio::SetLoopVolume(m_EngineSound, kEngineIdleVolume +
                                                (kEngineFullVolume - kEngineIdleVolume) *
                                                    std::clamp(follower->followSpeed / m_MaxSpeed, 0.f, 1.f));
    // Multiplying on the right spins the wheel about its own x axis; at the default 12 degrees, 30
    // frames make a full turn.
    for (const Ref<Transform>& ref : m_Wheels)
        if (Transform* wheel = ref.Get())
            wheel->localRotation = wheel->localRotation *
                                   glm::angleAxis(glm::radians(m_WheelRotSpeed), glm::vec3(1.f, 0.f, 0.f));
    for (const AxleInfo& axle : m_AxleInfos) {
        Transform* wheel = axle.WheelTransform.Get();
        WheelCollider* collider = axle.WheelCollider.Get();
        if (!wheel || !collider) continue;
        glm::vec3 pos;
        glm::quat rot;
        collider->GetWorldPose(pos, rot);
        wheel->SetPosition(pos);
    }
}

// Passes the cone a unit vector pointing from the car to it: an offset of (3, 0, 4) becomes (0.6,
// 0, 0.8). If the two positions coincide there is nothing to normalize, so the car's forward
// direction is used. Placeholders without a cone in place are ignored.
void CarController::OnTriggerEnter(Collider& other) {
    GameObject& object = other.gameObject();
    if (object.layer != kConePlaceholderLayer) return;
    ConePlaceholder* placeholder = object.GetComponent<ConePlaceholder>();
    if (!placeholder || !placeholder->HasConeInPlace()) return;
    glm::vec3 away = placeholder->transform().position() - transform().position();
    away = glm::length(away) > 1e-5f ? glm::normalize(away) : transform().forward();
    placeholder->OnCarHit(away);
}

// The follower's handler captures this car by raw pointer, so it must be removed before the car is
// gone. The sound loop would likewise play on without its owner.
void CarController::OnDestroy() {
    if (SplineFollower* follower = m_Follower.Get()) follower->onEndReached.Remove(this);
    StopEngineSound();
}

void CarController::PlayDriftVFX() {
    if (ParticleSystem* vfx = m_DriftVFX.Get()) vfx->Play();
}

void CarController::StopDriftVFX() {
    if (ParticleSystem* vfx = m_DriftVFX.Get()) vfx->Stop();
}

} // namespace shoreline
