// A lane's hand-over zone and queue: while the player stands in it, one following customer per second walks
// to the next free queue slot; the front customer goes to the car whenever the car is free.
#pragma once

#include "core/IZone.h"
#include "platform/data/FieldRegistry.h"

#include <vector>

namespace shoreline {

class CarController;
class CustomerStackManager;
class IACustomer;
class RadialMeter;
class Text;

class CustomerDropPoint : public IZone {
    SHORELINE_COMPONENT_TYPE(CustomerDropPoint)
public:
    static constexpr float TIME_ADD_CUSTOMER_IN_QUEUE = 1.0f;
    static constexpr float REARRANGE_TIME = 0.3f;

    int m_StartingQueueCapacity = 4;
    Ref<CarController> m_CarController;
    Ref<Text> m_QueueCapacityText;
    // Slot 0 is the front of the queue.
    std::vector<Ref<Transform>> m_Arrangements;
    Ref<Transform> m_HelperStopPoint;
    Ref<RadialMeter> m_RadialMeter;

    static void Describe(Fields<CustomerDropPoint>& f) {
        f("m_StartingQueueCapacity", &CustomerDropPoint::m_StartingQueueCapacity)(
            "m_CarController", &CustomerDropPoint::m_CarController);
        f("m_QueueCapacityText", &CustomerDropPoint::m_QueueCapacityText)("m_Arrangements",
                                                                          &CustomerDropPoint::m_Arrangements);
        f("m_HelperStopPoint", &CustomerDropPoint::m_HelperStopPoint)("m_RadialMeter",
                                                                      &CustomerDropPoint::m_RadialMeter);
        f.State("queue",
                [](const CustomerDropPoint& d) { return static_cast<int>(d.m_CustomerWaitingQueue.size()); });
        f.State("capacity", [](const CustomerDropPoint& d) { return d.m_MaxQueueCapacity; });
    }

    bool HasCustomersWaitingInQueue() const { return !m_CustomerWaitingQueue.empty(); }
    bool HasReachedMaxCapacity() const {
        return static_cast<int>(m_CustomerWaitingQueue.size()) >= m_MaxQueueCapacity;
    }
    Transform* GetHelperStopPoint() const { return m_HelperStopPoint.Get(); }

    void BeginZoneInteraction() override;
    void EndZoneInteraction() override;
    // A queued customer reached its slot.
    void OnCustomerReachDropPoint();
    // The car is free again.
    void OnCustomerLeave();
    // A helper hands over its customer; true when the customer joined the queue. A full queue, a customer
    // already queued and one of the player's group (never the helper's to give) are refused.
    bool Helper_AddCustomerInQueue(IACustomer& customer);

    const std::vector<Ref<IACustomer>>& CustomerWaitingQueue() const { return m_CustomerWaitingQueue; }
    int MaxQueueCapacity() const { return m_MaxQueueCapacity; }
    int ArrangementCounter() const { return m_ArrangementCounter; }
    bool HasPlayerAvailable() const { return m_HasPlayerAvailable; }
    float Timer() const { return m_Timer; }
    // The slot transform for queue place `index` (the last slot when the scene gave too few).
    Transform* SlotAt(int index) const;

protected:
    void Start() override;
    void Update() override;

private:
    void CheckForRadialMeterConditions();
    void AddSIngleCustomerInQueue();
    void CheckForDequeueConditions();
    void EnqueueCustomer(IACustomer& customer);
    void RearrangeQueue();
    void UpdateCapacityText();
    // Forgets queued customers that no longer exist, so a vanished one never blocks the queue.
    bool PruneQueue();
    CustomerStackManager* PlayerCustomers();

    int m_MaxQueueCapacity = 4;
    std::vector<Ref<IACustomer>> m_CustomerWaitingQueue;
    int m_ArrangementCounter = 0;
    Ref<CustomerStackManager> m_CustomerStackManager;
    float m_Timer = 0.f;
    bool m_HasPlayerAvailable = false;
};

} // namespace shoreline
