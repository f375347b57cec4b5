// Lane readiness from placed cones, lessons left, the car start and the cone take-back after the last lesson.
#include "lessons/DrivingLane.h"

#include "platform/base/Log.h"
#include "platform/ui/Text.h"

#include <string>

namespace shoreline {

SHORELINE_REGISTER_COMPONENT(DrivingLane);

void DrivingLane::Awake() {
    // A convertor lane's slot asking for another colour could never be filled by its helpers, who bring
    // only the machine's cones: the slot takes the lane's colour, before it shows its marker at start.
    const std::optional<ConeType> colour = ConeTypeOfLane(m_DrivingLaneType);
    if (!colour) return;
    for (const Ref<ConePlaceholder>& ref : m_ConePlaceholdersInLane) {
        ConePlaceholder* placeholder = ref.Get();
        if (!placeholder || placeholder->m_ConeTypeRequired == *colour) continue;
        Log::Warn("DrivingLane " + gameObject().Path() + ": slot " + placeholder->gameObject().Path() +
                  " asks for " + EnumName(placeholder->m_ConeTypeRequired) + " on a " +
                  EnumName(m_DrivingLaneType) + " lane; it takes " + EnumName(*colour));
        placeholder->m_ConeTypeRequired = *colour;
    }
}

void DrivingLane::Start() {
    m_MaxNumberOfDrivesToGive = 2;
    // A lane filled before its first frame keeps the lessons it was given.
    if (!m_IsLaneReady) m_NumberOfDrivesLeft = 0;
    SetDrivesLeftText();
}

void DrivingLane::OnEnable() {
    for (const Ref<ConePlaceholder>& ref : m_ConePlaceholdersInLane)
        if (ConePlaceholder* placeholder = ref.Get())
            placeholder->OnConeAddedDelegateEvent.Add(this, [this] { OnConeAddedInLane(); });
}

void DrivingLane::OnDisable() {
    for (const Ref<ConePlaceholder>& ref : m_ConePlaceholdersInLane)
        if (ConePlaceholder* placeholder = ref.Get()) placeholder->OnConeAddedDelegateEvent.Remove(this);
}

void DrivingLane::OnConeAddedInLane() {
    m_ConesAddedInLane += 1;
    if (m_ConesAddedInLane >= static_cast<int>(m_ConePlaceholdersInLane.size())) SetLaneReady();
}

void DrivingLane::SetLaneReady() {
    m_NumberOfDrivesLeft = m_MaxNumberOfDrivesToGive;
    SetDrivesLeftText();
    m_IsLaneReady = true;
    if (m_HasCustomerWaiting)
        if (ILaneCar* car = m_CarController.Get()) car->StartDriving();
}

void DrivingLane::AddCustomerToLane(Ref<IACustomer> customer) {
    m_HasCustomerWaiting = true;
    m_AssignedCustomer = customer;
    if (m_IsLaneReady)
        if (ILaneCar* car = m_CarController.Get()) car->StartDriving();
}

void DrivingLane::OnDriveComplete() {
    m_NumberOfDrivesLeft -= 1;
    SetDrivesLeftText();
    m_HasCustomerWaiting = false;
    if (m_NumberOfDrivesLeft <= 0) {
        m_ConesAddedInLane = 0;
        m_NumberOfDrivesLeft = 0;
        m_HasCustomerWaiting = false;
        m_IsLaneReady = false;
        StartCoroutine(InternalResetLane());
    }
}

ConePlaceholder* DrivingLane::Helper_GetEmptyConePlaceholder() const {
    for (const Ref<ConePlaceholder>& ref : m_ConePlaceholdersInLane)
        if (ConePlaceholder* placeholder = ref.Get(); placeholder && !placeholder->HasConeInPlace())
            return placeholder;
    return nullptr;
}

void DrivingLane::SetDrivesLeftText() {
    if (Text* label = m_NumberOfDrivesLeftText.Get())
        label->text = std::to_string(m_NumberOfDrivesLeft) + "/" + std::to_string(m_MaxNumberOfDrivesToGive);
}

Routine DrivingLane::InternalResetLane() {
    // By index, read again after each wait: the routine outlives this call and the list is scene data.
    for (size_t i = 0; i < m_ConePlaceholdersInLane.size(); ++i) {
        if (ConePlaceholder* placeholder = m_ConePlaceholdersInLane[i].Get()) placeholder->ReturnConeToPool();
        co_await WaitForSeconds{RETURN_CONE_INTERVAL};
    }
}

} // namespace shoreline
