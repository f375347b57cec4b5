// Pooled objects' free marks, activation that nests inside activation hooks, and destroys that take a
// tree out of a scene whose other objects keep their order.
#include "platform/data/FieldRegistry.h"
#include "platform/object/Engine.h"
#include "platform/object/PoolMembers.h"
#include "platform/time/Time.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace shoreline {
namespace {

// Counts its enables and disables and runs a hook in each, as a station that wakes others would.
class Switchy : public Component {
    SHORELINE_COMPONENT_TYPE(Switchy)
public:
    static void Describe(Fields<Switchy>&) {}
    std::function<void()> onEnable, onDisable;
    int enables = 0, disables = 0;
    void OnEnable() override {
        ++enables;
        if (onEnable) onEnable();
    }
    void OnDisable() override {
        ++disables;
        if (onDisable) onDisable();
    }
};
SHORELINE_REGISTER_COMPONENT(Switchy);

class PoolingTest : public ::testing::Test {
protected:
    void SetUp() override { Time::Reset(); }
    GameObject& Make(const std::string& name, Transform* parent = nullptr, bool active = true) {
        GameObject& go = engine.CreateGameObject(name, parent);
        go.SetActive(active); // first, so an inactive one's component hears nothing yet
        go.AddComponent<Switchy>();
        return go;
    }
    static Switchy& S(GameObject& go) { return *go.GetComponent<Switchy>(); }
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (auto& o : engine.activeScene().objects())
            names.push_back(o->name);
        return names;
    }
    Engine engine;
};

TEST_F(PoolingTest, FreeMarksFollowActivationCascadesAndDestroys) {
    GameObject& shelf = Make("shelf");
    std::vector<GameObject*> items;
    PoolMembers pool;
    for (int i = 0; i < 70; ++i) { // more than one word of marks
        items.push_back(&Make("item" + std::to_string(i), &shelf.transform(), false));
        EXPECT_EQ(pool.Add(*items.back()), static_cast<size_t>(i));
    }
    EXPECT_EQ(pool.FirstFree(), 0u);
    items[0]->SetActive(true);
    items[1]->SetActive(true);
    EXPECT_EQ(pool.FirstFree(), 2u) << "the lowest free index, as a walk of the list finds";

    for (int i = 2; i < 69; ++i)
        items[static_cast<size_t>(i)]->SetActive(true);
    EXPECT_EQ(pool.FirstFree(), 69u) << "found in the second word";

    // Inactive in the hierarchy counts as free, also when only the parent was switched off.
    shelf.SetActive(false);
    EXPECT_EQ(pool.FirstFree(), 0u);
    shelf.SetActive(true);
    EXPECT_EQ(pool.FirstFree(), 69u);

    items[5]->SetActive(false);
    Destroy(*items[5]);
    engine.Step(1.f / 60.f);
    EXPECT_EQ(pool.FirstFree(), 69u) << "a destroyed member is never handed out";
    EXPECT_EQ(pool.At(5), nullptr);

    items[69]->SetActive(true);
    EXPECT_EQ(pool.FirstFree(), PoolMembers::kNone);
}

TEST_F(PoolingTest, AMarkMissedInsideABatchIsPutRightBeforeThePoolGivesUp) {
    GameObject& a = Make("a");
    PoolMembers pool;
    pool.Add(a);
    EXPECT_EQ(pool.FirstFree(), PoolMembers::kNone);
    // Inside a batch activation is not dispatched, so no hook tells the pool.
    engine.BeginBatch();
    a.SetActive(false);
    EXPECT_EQ(pool.FirstFree(), 0u);
    engine.EndBatch();
}

TEST_F(PoolingTest, APoolGoneBeforeItsMembersLeavesThemUntouched) {
    GameObject& a = Make("a", nullptr, false);
    {
        PoolMembers pool;
        pool.Add(a);
    }
    a.SetActive(true); // would write into the dead pool (ASan) if the member still pointed at it
    a.SetActive(false);
    PoolMembers again;
    EXPECT_EQ(again.Add(a), 0u);
    EXPECT_EQ(again.FirstFree(), 0u);
}

TEST_F(PoolingTest, ActivationStartedInsideAnEnableHookIsDeliveredInFullAndBalanced) {
    GameObject& door = Make("door");
    GameObject& hall = Make("hall", nullptr, false);
    GameObject& lamp = Make("lamp", &hall.transform());
    GameObject& bulb = Make("bulb", &lamp.transform());
    GameObject& porch = Make("porch", nullptr, false);
    // Switching the hall on lights the porch from inside its own cascade; switching it off darkens it.
    S(lamp).onEnable = [&] { porch.SetActive(true); };
    S(lamp).onDisable = [&] { porch.SetActive(false); };
    hall.SetActive(true);
    for (GameObject* o : {&hall, &lamp, &bulb, &porch}) {
        EXPECT_TRUE(o->activeInHierarchy()) << o->name;
        EXPECT_EQ(S(*o).enables, 1) << o->name;
    }
    hall.SetActive(false);
    for (GameObject* o : {&hall, &lamp, &bulb, &porch})
        EXPECT_EQ(S(*o).disables, 1) << o->name;
    EXPECT_EQ(S(door).disables, 0);
}

TEST_F(PoolingTest, DestroyingATreeKeepsTheOtherObjectsInCreationOrder) {
    Make("a");
    GameObject& b = Make("b");
    Make("b1", &b.transform());
    Make("c");
    Make("b2", &b.transform());
    GameObject& d = Make("d");
    Ref<GameObject> refB(b), refD(d);
    Destroy(b);
    engine.Step(1.f / 60.f);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "c", "d"}));
    EXPECT_FALSE(refB);
    EXPECT_TRUE(refD);
    EXPECT_EQ(engine.FindByPath("d"), &d);
    Destroy(d);
    engine.Step(1.f / 60.f);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "c"}));
}

} // namespace
} // namespace shoreline
