// One driving course: counts the cones put on its placeholders, grants two lessons once every slot is
// filled, starts the car for a seated customer, and takes all its cones back after the last lesson.
#pragma once

#include "lessons/ConePlaceholder.h"
#include "lessons/DrivingLaneType.h"
#include "lessons/ILaneCar.h"
#include "platform/data/FieldRegistry.h"
#include "platform/object/Component.h"
#include "platform/time/Routine.h"

#include <vector>

namespace shoreline {

class CashCounter;
class CustomerDropPoint;
class IACustomer;
class Text;

class DrivingLane : public Component {
    SHORELINE_COMPONENT_TYPE(DrivingLane)
public:
    using DrivingLaneType = shoreline::DrivingLaneType;

    static constexpr float RETURN_CONE_INTERVAL = 0.1f;

    Ref<ILaneCar> m_CarController;
    std::vector<Ref<ConePlaceholder>> m_ConePlaceholdersInLane;
    Ref<CustomerDropPoint> m_CustomerDropPoint;
    Ref<Text> m_NumberOfDrivesLeftText;
    Ref<CashCounter> m_CashCounter;
    int m_CashToPay = 0;
    DrivingLaneType m_DrivingLaneType = DrivingLaneType::NORMAL;

    // Set and cleared by helpers.
    bool LaneHasHelperAssigned = false;

    static void Describe(Fields<DrivingLane>& f) {
        f("m_CarController", &DrivingLane::m_CarController);
        f("m_ConePlaceholdersInLane", &DrivingLane::m_ConePlaceholdersInLane);
        f("m_CustomerDropPoint", &DrivingLane::m_CustomerDropPoint);
        f("m_NumberOfDrivesLeftText", &DrivingLane::m_NumberOfDrivesLeftText);
        f("m_CashCounter", &DrivingLane::m_CashCounter)("m_CashToPay", &DrivingLane::m_CashToPay);
        f("m_DrivingLaneType", &DrivingLane::m_DrivingLaneType);
    }

    CashCounter* GetCashCounter() const { return m_CashCounter.Get(); }
    int GetCashPrice() const { return m_CashToPay; }
    CustomerDropPoint* AssignedCustomerDropPoint() const { return m_CustomerDropPoint.Get(); }
    ILaneCar* AssignedCarController() const { return m_CarController.Get(); }
    bool IsLaneReadyWithCones() const { return m_IsLaneReady; }
    DrivingLaneType GetDrivingLaneType() const { return m_DrivingLaneType; }

    bool HasCustomerWaiting() const { return m_HasCustomerWaiting; }
    int NumberOfDrivesLeft() const { return m_NumberOfDrivesLeft; }
    int MaxNumberOfDrivesToGive() const { return m_MaxNumberOfDrivesToGive; }
    int ConesAddedInLane() const { return m_ConesAddedInLane; }
    IACustomer* AssignedCustomer() const { return m_AssignedCustomer.Get(); }

    // A customer has reached the car and sits in it. Taken as a Ref so this header needs no customer class.
    void AddCustomerToLane(Ref<IACustomer> customer);
    // The car reached the end of its path.
    void OnDriveComplete();
    // The first empty slot in lane order, or null when every slot is filled.
    ConePlaceholder* Helper_GetEmptyConePlaceholder() const;
    void DebugAddCustomer() { m_HasCustomerWaiting = true; }

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnConeAddedInLane();
    void SetLaneReady();
    void SetDrivesLeftText();
    Routine InternalResetLane();

    bool m_HasCustomerWaiting = false;
    bool m_IsLaneReady = false;
    int m_ConesAddedInLane = 0;
    int m_NumberOfDrivesLeft = 0;
    int m_MaxNumberOfDrivesToGive = 2;
    Ref<IACustomer> m_AssignedCustomer;
};

} // namespace shoreline
