// Customers at the exit go back to their spawner's pool: one taken again is what a new copy of the template
// would be, and nothing from its last walk (references, picks, animation, tweens, invokes) reaches it.
#include "lessons/CustomerScene.h"
#include "lessons/CustomerSpawner.h"
#include "platform/data/FieldJson.h"
#include "platform/data/FieldRegistry.h"

#include <nlohmann/json.hpp>

namespace shoreline::customertest {
namespace {

class CustomerPoolTest : public CustomerTest {
protected:
    // A spawner that sends no one by itself: the tests take and return customers by hand.
    CustomerSpawner* Spawner() {
        CustomerSpawner& spawner = SpawnerOfOneTemplate([this](CustomerSpawner& s) {
            wait = Point("Wait", {5.f, 0.f, 0.f});
            exit = Point("Exit", {10.f, 0.f, 10.f});
            s.m_SingleWaitPoint = wait;
            s.m_ExitPoint = exit;
        });
        spawner.SetEnabled(false);
        return &spawner;
    }

    // Every described field (references excepted: each copy points into its own tree) and every run-time
    // state value of two copies' components, in order.
    static void ExpectSameAsFresh(const GameObject& reused, const GameObject& fresh) {
        ASSERT_EQ(reused.components().size(), fresh.components().size());
        EXPECT_EQ(reused.activeSelf(), fresh.activeSelf());
        EXPECT_EQ(reused.layer, fresh.layer);
        EXPECT_EQ(reused.transform().localScale, fresh.transform().localScale);
        EXPECT_EQ(reused.transform().localRotation, fresh.transform().localRotation);
        auto& registry = ComponentRegistry::Get();
        for (size_t i = 0; i < fresh.components().size(); ++i) {
            Component& a = *reused.components()[i];
            Component& b = *fresh.components()[i];
            const ComponentType* type = registry.TypeOfComponent(b);
            ASSERT_NE(type, nullptr);
            EXPECT_EQ(a.enabled(), b.enabled()) << type->name;
            for (const FieldDesc& f : type->fields) {
                if (f.type->kind == FieldKind::Ref) continue;
                EXPECT_EQ(WriteField(*f.type, f.access(&a)), WriteField(*f.type, f.access(&b)))
                    << type->name << "." << f.name;
            }
            for (const StateDesc& s : type->state)
                EXPECT_TRUE(s.read(a) == s.read(b)) << type->name << "." << s.name;
        }
    }

    Transform* wait = nullptr;
    Transform* exit = nullptr;
};

TEST_F(CustomerPoolTest, ACustomerWhoLeftComesBackAsANewCopyWouldBeAndHearsNothingFromItsLastWalk) {
    BuildGround();
    PlayerRig player = Player({0.f, 0.f, -5.f});
    CustomerSpawner* spawner = Spawner();

    IACustomer* first = spawner->TakeCustomer(0, {-5.f, 0.f, 5.f});
    ASSERT_NE(first, nullptr);
    IACustomer* fresh = spawner->TakeCustomer(0, {-3.f, 0.f, 5.f});
    ASSERT_NE(fresh, nullptr);
    ASSERT_NE(first, fresh) << "the first one is still out";
    GameObject* firstObject = &first->gameObject();

    // A full walk's worth of leftovers: waiting, picked by the player, animated, tweened, an invoke due.
    first->AssignWaitingPoint(wait, exit);
    ASSERT_GT(RunUntil([&] { return first->GetCurrentState() == CustomerStates::WAITING; }, 10.f), 0.f);
    first->ChangeStateToPickedUp();
    player.customers->AAddCustomerInStack(*first);
    ASSERT_TRUE(player.customers->Contains(*first));
    first->m_Animator->SetBool("Carry", true);
    first->m_Animator->SetFloat("Speed", 2.f);
    first->m_Animator->SetLayerWeight(1, 1.f);
    int tweenDone = 0, invoked = 0;
    Tweens::MoveY(first->transform(), 5.f, 3.f).OnComplete([&] { ++tweenDone; });
    first->Invoke(
        "Late", [&] { ++invoked; }, 2.f);
    Ref<IACustomer> oldCustomer(first);
    Ref<GameObject> oldObject(*firstObject);
    Ref<Transform> oldTransform(first->transform());

    first->ChangeState(CustomerStates::EXIT);
    EXPECT_FALSE(firstObject->activeSelf()) << "kept, hidden, instead of destroyed";
    EXPECT_FALSE(oldCustomer) << "references from its last walk read as a destroyed customer's";
    EXPECT_FALSE(oldObject);
    EXPECT_FALSE(oldTransform);
    Frame();

    IACustomer* again = spawner->TakeCustomer(0, {-3.f, 0.f, 5.f});
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(&again->gameObject(), firstObject) << "the customer who left is taken again";
    EXPECT_EQ(spawner->PooledCustomerCount(), 2);
    EXPECT_FALSE(player.customers->Contains(*again));

    // Idle at the given spot, its own parts wired, nothing picked or reserved, the animator cleared.
    EXPECT_EQ(again->GetCurrentState(), CustomerStates::IDLE);
    EXPECT_FALSE(again->IsAvailableForPickup());
    EXPECT_FALSE(again->HasHelperAssigned);
    EXPECT_EQ(again->GetWaitingPoint(), nullptr);
    EXPECT_EQ(again->GetFollowTransform(), nullptr);
    EXPECT_EQ(again->m_AIAgent.Get(), again->gameObject().GetComponent<NavMeshAgent>());
    EXPECT_EQ(again->m_Animator.Get(), again->gameObject().GetComponent<Animator>());
    EXPECT_FALSE(again->m_Animator->HasParameter("Carry"));
    EXPECT_FALSE(again->m_Animator->HasParameter("Speed"));
    EXPECT_EQ(again->m_Animator->GetLayerWeight(1), 0.f);
    EXPECT_FALSE(again->m_PickupCollider->enabled()) << "the pickup trigger is off until it waits";
    EXPECT_EQ(again->transform().parent(), nullptr);
    EXPECT_LT(Flat(again->transform().position(), {-3.f, 0.f, 5.f}), 1e-4f);
    ExpectSameAsFresh(again->gameObject(), fresh->gameObject());

    // Neither the old tween nor the old invoke ever lands on the new customer.
    const float y = again->transform().position().y;
    Seconds(4.f);
    EXPECT_EQ(tweenDone, 0);
    EXPECT_EQ(invoked, 0);
    EXPECT_NEAR(again->transform().position().y, y, 0.05f);

    // And it walks like a new one.
    again->AssignWaitingPoint(wait, exit);
    EXPECT_GT(RunUntil([&] { return again->GetCurrentState() == CustomerStates::WAITING; }, 10.f), 0.f);
    EXPECT_TRUE(again->IsAvailableForPickup());
}

TEST_F(CustomerPoolTest, OnlyTheSpawnersOwnCustomersArePooledAndTheSpawnerReusesThem) {
    BuildGround();
    CustomerSpawner* spawner = Spawner();
    // One made elsewhere (a scenario, a test) still leaves the game at the exit.
    IACustomer* stranger = Customer("Stranger", {0.f, 0.f, 3.f});
    Ref<IACustomer> strangerRef(stranger);
    stranger->ChangeState(CustomerStates::EXIT);
    Frame();
    EXPECT_FALSE(strangerRef) << "destroyed";

    // The spawner's own loop: ten customers in a row, each leaving before the next comes, use one object.
    spawner->m_RandomSpawnTime = {0.2f, 0.2f};
    spawner->m_MaxQueueCapacity = 1;
    spawner->m_EntryPoint = Point("Entry", {3.f, 0.f, 0.f}); // a short walk to the waiting point
    spawner->SetEnabled(true);
    int served = 0;
    for (int i = 0; i < 60 * 20 && served < 10; ++i) {
        Frame();
        for (IACustomer* c : engine->FindObjectsOfType<IACustomer>())
            if (c->GetCurrentState() == CustomerStates::WAITING) {
                c->ChangeStateToPickedUp(); // frees the spawner's place, as a pick does
                c->OnPickedFromQueue();
                c->ChangeState(CustomerStates::EXIT);
                ++served;
            }
    }
    EXPECT_EQ(served, 10);
    EXPECT_EQ(spawner->PooledCustomerCount(), 1);
}

} // namespace
} // namespace shoreline::customertest
