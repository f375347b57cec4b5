// The hand-over timer, the queue with its slots and label, and the hand-over of the front customer to the
// car.
#include "lessons/CustomerDropPoint.h"

#include "lessons/CarController.h"
#include "lessons/CustomerStackManager.h"
#include "lessons/IACustomer.h"
#include "platform/base/Log.h"
#include "platform/time/Time.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Text.h"
#include "player/PlayerController.h"
#include "presentation/RadialMeter.h"

#include <algorithm>
#include <string>

namespace shoreline {

// Entering the zone arms a timer; when it runs out, one follower moves from the player's stack to
// the back of the queue, and the timer is armed again while there is room and a follower left.
// Helpers add to the same queue without the timer. Customers leave from the front, tried both when
// one reaches its slot and when the car comes free, since either may be the last condition met.
// Each removal closes the gap, which keeps m_ArrangementCounter equal to the queue size, the slot
// of the next arrival.
SHORELINE_REGISTER_COMPONENT(CustomerDropPoint);

void CustomerDropPoint::Start() {
    m_MaxQueueCapacity = m_StartingQueueCapacity;
    UpdateCapacityText();
    PlayerCustomers();
}

CustomerStackManager* CustomerDropPoint::PlayerCustomers() {
    // Fetched again when the player came later than this zone's start.
    if (!m_CustomerStackManager)
        if (PlayerController* player = PlayerController::Instance())
            m_CustomerStackManager = player->CustomerStackManager();
    return m_CustomerStackManager.Get();
}

void CustomerDropPoint::UpdateCapacityText() {
    if (Text* label = m_QueueCapacityText.Get())
        label->text =
            std::to_string(m_CustomerWaitingQueue.size()) + "/" + std::to_string(m_MaxQueueCapacity);
}

Transform* CustomerDropPoint::SlotAt(int index) const {
    if (m_Arrangements.empty()) return &transform();
    const int last = static_cast<int>(m_Arrangements.size()) - 1;
    // Too high an index shares the last slot: with three arrangements, index 5 gives slot 2. An
    // unset entry falls back to the zone's own transform, so callers never get null.
    Transform* slot = m_Arrangements[std::clamp(index, 0, last)].Get();
    return slot ? slot : &transform();
}

void CustomerDropPoint::CheckForRadialMeterConditions() {
    CustomerStackManager* stack = PlayerCustomers();
    if (HasReachedMaxCapacity() || !stack || stack->m_ActiveStackList.empty()) return;
    m_HasPlayerAvailable = true;
    if (RadialMeter* meter = m_RadialMeter.Get()) {
        meter->OpenRadialTimer();
        meter->CirculateRadialTimer(TIME_ADD_CUSTOMER_IN_QUEUE);
    }
}

void CustomerDropPoint::BeginZoneInteraction() { CheckForRadialMeterConditions(); }

void CustomerDropPoint::EndZoneInteraction() {
    m_HasPlayerAvailable = false;
    // A partly served wait is discarded: leaving after 0.9 s means a full second on return.
    m_Timer = 0.f;
    if (RadialMeter* meter = m_RadialMeter.Get()) meter->CloseRadialTimer();
}

void CustomerDropPoint::Update() {
    if (!m_HasPlayerAvailable) return;
    m_Timer += Time::deltaTime();
    if (m_Timer >= TIME_ADD_CUSTOMER_IN_QUEUE) {
        // Cleared before the hand-over, because that call sets the flag again when another
        // customer can follow; clearing it afterwards would stop the zone after one.
        m_HasPlayerAvailable = false;
        m_Timer = 0.f;
        AddSIngleCustomerInQueue();
    }
}

void CustomerDropPoint::AddSIngleCustomerInQueue() {
    CustomerStackManager* stack = PlayerCustomers();
    // Checked again because a helper may have filled the queue while the timer ran.
    if (!HasReachedMaxCapacity() && stack && !stack->m_ActiveStackList.empty()) {
        if (IACustomer* customer = stack->GetCustomerFromStack()) {
            Debug::Log("Added customer in queue");
            EnqueueCustomer(*customer);
        }
    }
    if (RadialMeter* meter = m_RadialMeter.Get()) meter->CloseRadialTimer();
    CheckForRadialMeterConditions();
}

bool CustomerDropPoint::Helper_AddCustomerInQueue(IACustomer& customer) {
    if (HasReachedMaxCapacity()) return false;
    if (std::find(m_CustomerWaitingQueue.begin(), m_CustomerWaitingQueue.end(), &customer) !=
        m_CustomerWaitingQueue.end())
        return false;
    // The player's followers leave the group only through the player's own hand-over.
    if (CustomerStackManager* stack = PlayerCustomers(); stack && stack->Contains(customer)) return false;
    EnqueueCustomer(customer);
    return true;
}

void CustomerDropPoint::EnqueueCustomer(IACustomer& customer) {
    // Pruning first resets the counter, so the newcomer gets the slot right behind the last living
    // customer: with three queued and one destroyed, it drops to 2 and slot 2 is used.
    PruneQueue();
    m_CustomerWaitingQueue.emplace_back(customer);
    customer.AddToWaitingQueue(SlotAt(m_ArrangementCounter), *this);
    m_ArrangementCounter += 1;
    UpdateCapacityText();
}

void CustomerDropPoint::OnCustomerReachDropPoint() { CheckForDequeueConditions(); }

void CustomerDropPoint::OnCustomerLeave() { CheckForDequeueConditions(); }

bool CustomerDropPoint::PruneQueue() {
    const size_t before = m_CustomerWaitingQueue.size();
    std::erase_if(m_CustomerWaitingQueue, [](const Ref<IACustomer>& c) { return !c; });
    if (m_CustomerWaitingQueue.size() == before) return false;
    RearrangeQueue();
    UpdateCapacityText();
    return true;
}

void CustomerDropPoint::CheckForDequeueConditions() {
    // Must come first: the front is dereferenced below without a null check.
    PruneQueue();
    CarController* car = m_CarController.Get();
    if (!car || !car->IsCarAvailable || m_CustomerWaitingQueue.empty()) return;
    IACustomer* first = m_CustomerWaitingQueue.front().Get();
    // A front customer still walking holds up those behind it, even if they have arrived; its own
    // arrival runs this check again.
    if (first->GetCurrentState() != CustomerStates::WAITING_IN_DROPPOINT) return;
    m_CustomerWaitingQueue.erase(m_CustomerWaitingQueue.begin());
    // A move-up still running would fight the agent that now walks the customer to the car.
    Tweens::Kill(first->transform());
    car->AddDriverInSeat(*first);
    RearrangeQueue();
    UpdateCapacityText();
}

// Expects a queue without destroyed customers, as entries are used unchecked; PruneQueue erases
// them before calling this.
void CustomerDropPoint::RearrangeQueue() {
    for (size_t i = 0; i < m_CustomerWaitingQueue.size(); ++i) {
        IACustomer* customer = m_CustomerWaitingQueue[i].Get();
        Transform* slot = SlotAt(static_cast<int>(i));
        // Walking customers are sent on to their new slot; standing ones (agent off) glide there.
        customer->MoveUpToQueueSlot(slot);
        if (customer->GetCurrentState() != CustomerStates::MOVE_TO_DROPPOINT)
            Tweens::Move(customer->transform(), slot->position(), REARRANGE_TIME);
    }
    // After the front of four leaves, the counter goes from 4 to 3, so the next arrival takes slot
    // 3.
    m_ArrangementCounter = static_cast<int>(m_CustomerWaitingQueue.size());
}

} // namespace shoreline
