// A lane's lesson car: seats the customer handed over by the drop point, drives a randomly chosen course
// path knocking the lane's cones, drives back, straightens and lets the customer out to pay.
#pragma once

#include "lessons/ILaneCar.h"
#include "platform/data/FieldRegistry.h"
#include "platform/object/PhysicsLayers.h"
#include "platform/tween/Tween.h"

#include <cstdint>
#include <vector>

namespace shoreline {

class CustomerDropPoint;
class DrivingLane;
class IACustomer;
class NavMeshObstacle;
class ParticleSystem;
class Rigidbody;
class SplineFollower;
class SplinePath;
class WheelCollider;

class CarController : public ILaneCar {
    SHORELINE_COMPONENT_TYPE(CarController)
public:
    // A wheel mesh and the wheel collider whose pose it takes.
    struct AxleInfo {
        Ref<Transform> WheelTransform;
        Ref<shoreline::WheelCollider> WheelCollider;
        static void Describe(Fields<AxleInfo>& f) {
            f("WheelTransform", &AxleInfo::WheelTransform)("WheelCollider", &AxleInfo::WheelCollider);
        }
    };

    static constexpr int kConePlaceholderLayer = PhysicsLayer::ConePlaceholder;
    static constexpr float CARVING_DELAY = 0.5f;
    static constexpr float SEAT_TIME = 0.3f;
    static constexpr float TURN_TIME = 0.2f;
    static constexpr float STRAIGHTEN_TIME = 0.5f;
    // The engine's loudness at a standstill and at full speed.
    static constexpr float kEngineIdleVolume = 0.25f;
    static constexpr float kEngineFullVolume = 0.7f;

    Ref<DrivingLane> m_DrivingLane;
    Ref<CustomerDropPoint> m_CustomerDropPoint;
    Ref<SplineFollower> m_Follower;
    std::vector<Ref<SplinePath>> m_RandomSplinePaths;
    float m_AccelerationTime = 2.f;
    float m_MaxSpeed = 8.f;
    float m_ResetTime = 1.5f;
    float m_WheelRotSpeed = 12.f; // degrees per frame
    Ref<Transform> m_DriveStartPoint;
    Ref<Transform> m_DriveEndCustomerPoint;
    Ref<Transform> m_DriverParent;
    Ref<Transform> m_CarDoorPoint;
    std::vector<Ref<Transform>> m_Wheels;
    Ref<ParticleSystem> m_DriftVFX;
    Ref<NavMeshObstacle> m_NavigationObstacle;
    std::vector<AxleInfo> m_AxleInfos;
    bool m_ShouldStayKinematic = false;

    // The car can take the next customer.
    bool IsCarAvailable = true;

    static void Describe(Fields<CarController>& f) {
        f("m_DrivingLane", &CarController::m_DrivingLane)("m_CustomerDropPoint",
                                                          &CarController::m_CustomerDropPoint);
        f("m_Follower", &CarController::m_Follower)("m_RandomSplinePaths",
                                                    &CarController::m_RandomSplinePaths);
        f("m_AccelerationTime", &CarController::m_AccelerationTime)("m_MaxSpeed", &CarController::m_MaxSpeed);
        f("m_ResetTime", &CarController::m_ResetTime)("m_WheelRotSpeed", &CarController::m_WheelRotSpeed);
        f("m_DriveStartPoint", &CarController::m_DriveStartPoint)("m_DriveEndCustomerPoint",
                                                                  &CarController::m_DriveEndCustomerPoint);
        f("m_DriverParent", &CarController::m_DriverParent)("m_CarDoorPoint", &CarController::m_CarDoorPoint);
        f("m_Wheels", &CarController::m_Wheels)("m_DriftVFX", &CarController::m_DriftVFX);
        f("m_NavigationObstacle", &CarController::m_NavigationObstacle)("m_AxleInfos",
                                                                        &CarController::m_AxleInfos);
        f("m_ShouldStayKinematic", &CarController::m_ShouldStayKinematic)("IsCarAvailable",
                                                                          &CarController::IsCarAvailable);
    }

    bool HasCustomerWaiting() const override;
    bool IsCarMoving() const { return m_IsCarMoving; }
    // A drive is under way and its end has not been reported yet.
    bool IsDriving() const { return m_IsDriving; }
    // The engine's sound loop, 0 while the car stands.
    uint32_t EngineSound() const { return m_EngineSound; }
    IACustomer* AssignedCustomer() const { return m_AssignedCustomer.Get(); }
    // The path the current or last drive took.
    SplinePath* CurrentPath() const { return m_CurrentPath.Get(); }

    // The drop point hands over its front customer; it walks to the door.
    void AddDriverInSeat(IACustomer& customer);
    // The customer reached the door: seat it.
    void MoveDriverIntoTheCar();
    void StartDriving() override;
    // The end of the path; runs once per drive (the follower's end is wired to it), later calls do nothing.
    void OnDriveComplete();
    void PlayDriftVFX();
    void StopDriftVFX();

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnTriggerEnter(Collider& other) override;

private:
    void MakeObstacleCarvingLate();
    void SetCarving(bool value);
    void ResetCar();
    void TurnToStart();
    void DriveBack();
    void Straighten();
    void FinishReset();
    void DropCustomer();
    void BecomeFree();
    void StopEngineSound();

    Ref<Rigidbody> m_RB;
    Ref<IACustomer> m_AssignedCustomer;
    Ref<SplinePath> m_CurrentPath;
    bool m_IsCarMoving = false;
    bool m_IsDriving = false;
    Tween m_Acceleration;
    uint32_t m_EngineSound = 0;
};

} // namespace shoreline
