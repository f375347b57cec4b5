// Lifecycle order of components: load batches, creation and destruction mid-frame, activation cascades.
#include "platform/data/FieldRegistry.h"
#include "platform/object/Engine.h"
#include "platform/time/Time.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace shoreline {
namespace {

// Drives an Engine frame by frame and compares the exact sequence of component callbacks with an
// expected list. Probe writes its label and the hook's name to one global log; Make builds
// labelled probes, Frame steps the engine once, and Take hands over the log and empties it.
// Because Take drains, each expectation covers only what was logged since the last one, and a Take
// whose result is dropped is there to discard set-up entries. Function hooks on Probe let a test
// create, copy or destroy objects from inside a callback.
std::vector<std::string> g_log;

// Each hook logs first and then runs its function, so whatever that function triggers appears
// after the probe's own entry.
class Probe : public Component {
    SHORELINE_COMPONENT_TYPE(Probe)
public:
    std::string label = "p";
    Ref<GameObject> target;
    Ref<Probe> buddy;
    std::function<void(Probe&)> onUpdate;
    std::function<void(Probe&)> onAwake;
    // Lists the label and both references, which the Instantiate tests expect to find on the copy;
    // the two function hooks are not described here.
    static void Describe(Fields<Probe>& f) {
        f("label", &Probe::label)("target", &Probe::target)("buddy", &Probe::buddy);
    }

    void Awake() override {
        g_log.push_back(label + ".Awake");
        if (onAwake) onAwake(*this);
    }
    void OnEnable() override { g_log.push_back(label + ".OnEnable"); }
    void Start() override { g_log.push_back(label + ".Start"); }
    void Update() override {
        g_log.push_back(label + ".Update");
        if (onUpdate) onUpdate(*this);
    }
    void OnDisable() override { g_log.push_back(label + ".OnDisable"); }
    void OnDestroy() override { g_log.push_back(label + ".OnDestroy"); }
};
SHORELINE_REGISTER_COMPONENT(Probe);

// A component with no per-frame step: it must never be put on the update list.
class Quiet : public Component {
    SHORELINE_COMPONENT_TYPE(Quiet)
};
SHORELINE_REGISTER_COMPONENT(Quiet);

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The log and Time outlive a single test, while the engine is a new fixture member each
        // time, so these two are reset by hand.
        g_log.clear();
        Time::Reset();
    }
    // Built inside a batch so the label is set before Awake runs.
    Probe& Make(const std::string& label, Transform* parent = nullptr) {
        engine.BeginBatch();
        GameObject& go = engine.CreateGameObject(label, parent);
        auto& p = go.AddComponent<Probe>();
        p.label = label;
        engine.EndBatch();
        return p;
    }
    void Frame() { engine.Step(1.f / 60.f); }
    // std::exchange returns the old log and leaves an empty one in its place, so nothing is
    // compared twice.
    std::vector<std::string> Take() { return std::exchange(g_log, {}); }
    Engine engine;
};

using Log = std::vector<std::string>;

TEST_F(LifecycleTest, SceneLoadAwakesEverythingBeforeAnyStart) {
    engine.BeginBatch();
    GameObject& a = engine.CreateGameObject("a");
    a.AddComponent<Probe>().label = "a";
    GameObject& b = engine.CreateGameObject("b");
    b.AddComponent<Probe>().label = "b";
    GameObject& hidden = engine.CreateGameObject("h");
    hidden.AddComponent<Probe>().label = "h";
    // Switched off before the batch closes, so it is passed over when the others wake; its Awake
    // comes with its first activation instead.
    hidden.SetActive(false);
    EXPECT_TRUE(Take().empty()) << "nothing runs while the scene is being built";
    engine.EndBatch();
    EXPECT_EQ(Take(), (Log{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));
    Frame();
    // Both Starts come before the first Update: starting is a pass of its own ahead of updating,
    // not done component by component.
    EXPECT_EQ(Take(), (Log{"a.Start", "b.Start", "a.Update", "b.Update"}));
    hidden.SetActive(true);
    EXPECT_EQ(Take(), (Log{"h.Awake", "h.OnEnable"}));
    Frame();
    EXPECT_EQ(Take(), (Log{"h.Start", "a.Update", "b.Update", "h.Update"}));
}

TEST_F(LifecycleTest, CreatedDuringUpdateAwakesAtOnceAndStartsBeforeItsFirstUpdate) {
    Probe& a = Make("a");
    Frame();
    Take();
    // The hook runs in each of a's updates; without this flag the next frame would make another
    // probe and spoil the second expectation.
    bool made = false;
    a.onUpdate = [&](Probe&) {
        if (made) return;
        made = true;
        Make("n");
    };
    Frame();
    // Make closes its batch inside a's Update, so n wakes there and then, but it has neither Start
    // nor Update in this frame.
    EXPECT_EQ(Take(), (Log{"a.Update", "n.Awake", "n.OnEnable"}));
    Frame();
    EXPECT_EQ(Take(), (Log{"n.Start", "a.Update", "n.Update"}));
}

// A copy made by Instantiate inside another component's Update: Awake and OnEnable run inside that call,
// Start waits for the next frame and comes before its first Update, and the copy is not updated in the
// frame that made it, even though it joins the update list behind the one being walked.
TEST_F(LifecycleTest, InstantiatedDuringUpdateAwakesAtOnceAndFirstUpdatesNextFrame) {
    Probe& a = Make("a");
    Probe& tpl = Make("tpl");
    Frame();
    Take();
    Ref<Probe> copy;
    a.onUpdate = [&](Probe&) {
        // The reference doubles as the run-once guard: it is empty until the first copy has been
        // made.
        if (copy) return;
        GameObject& made = engine.Instantiate(tpl.gameObject(), {1, 0, 0}, glm::quat(1, 0, 0, 0));
        copy = Ref<Probe>(*made.GetComponent<Probe>());
        g_log.push_back("instantiated");
        copy->label = "copy"; // after its Awake, so later calls are told apart from the template's
    };
    Frame();
    // The entries tpl.Awake and tpl.OnEnable belong to the copy, which already carries the
    // template's label when it wakes. The template itself woke in Make, and that entry was
    // discarded above.
    EXPECT_EQ(Take(), (Log{"a.Update", "tpl.Awake", "tpl.OnEnable", "instantiated", "tpl.Update"}));
    ASSERT_TRUE(copy);
    Frame();
    EXPECT_EQ(Take(), (Log{"copy.Start", "a.Update", "tpl.Update", "copy.Update"}));
    Frame();
    EXPECT_EQ(Take(), (Log{"a.Update", "tpl.Update", "copy.Update"})) << "once per frame, Start once";
}

// A destroy asked for in the middle of a frame must not disturb the update pass in progress; the
// object leaves after it, and references to the object and to its component both turn null.
TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrameAndRefsGoNull) {
    Probe& a = Make("a");
    Probe& b = Make("b");
    Ref<Probe> refB(b);
    Ref<GameObject> refObj(b.gameObject());
    Frame();
    Take();
    a.onUpdate = [&](Probe&) {
        if (refB) Destroy(refB->gameObject());
    };
    Frame();
    // b still updates in the frame it was destroyed, then goes away.
    EXPECT_EQ(Take(), (Log{"a.Update", "b.Update", "b.OnDisable", "b.OnDestroy"}));
    EXPECT_FALSE(refB);
    EXPECT_FALSE(refObj);
    EXPECT_EQ(engine.FindObjectOfType<Probe>(), &a);
}

TEST_F(LifecycleTest, DeactivatingAParentCascadesAndReenablingRestores) {
    Probe& parent = Make("parent");
    Probe& child = Make("child", &parent.transform());
    Probe& grandchild = Make("grand", &child.transform());
    // Done before any frame has run, so child and grand have woken but not started. Their Starts
    // stay pending until line-up with the parent's re-enable further down.
    child.gameObject().SetActive(false);
    Take();
    Frame();
    EXPECT_EQ(Take(), (Log{"parent.Start", "parent.Update"}));

    parent.gameObject().SetActive(false);
    EXPECT_EQ(Take(), (Log{"parent.OnDisable"})) << "an already inactive subtree gets nothing";
    child.gameObject().SetActive(true);
    EXPECT_TRUE(Take().empty()) << "still inactive in the hierarchy";
    EXPECT_FALSE(grandchild.gameObject().activeInHierarchy());
    parent.gameObject().SetActive(true);
    // Callbacks go from the parent down. The child's own active flag was set while the parent was
    // off, so the parent's switch is enough to bring back the whole subtree.
    EXPECT_EQ(Take(), (Log{"parent.OnEnable", "child.OnEnable", "grand.OnEnable"}));
    Frame();
    // The parent started in the earlier frame and does not start again; only the two that had
    // never run get a Start.
    EXPECT_EQ(Take(), (Log{"child.Start", "grand.Start", "parent.Update", "child.Update", "grand.Update"}));

    child.SetEnabled(false);
    EXPECT_EQ(Take(), (Log{"child.OnDisable"}));
    Frame();
    // Disabling a component differs from deactivating its object: the object stays active, so the
    // grandchild below it keeps updating.
    EXPECT_EQ(Take(), (Log{"parent.Update", "grand.Update"}));
    child.SetEnabled(true);
    Frame();
    // The child now updates after the grandchild, because enabling it again puts it at the end of
    // the update order and not back in its old place.
    EXPECT_EQ(Take(), (Log{"child.OnEnable", "parent.Update", "grand.Update", "child.Update"}));
}

TEST_F(LifecycleTest, ComponentDisabledBeforeStartStartsWhenEnabled) {
    Probe& a = Make("a");
    a.SetEnabled(false);
    Frame();
    EXPECT_EQ(Take(), (Log{"a.Awake", "a.OnEnable", "a.OnDisable"}));
    a.SetEnabled(true);
    Frame();
    // OnEnable comes a second time, but Start comes once, in the first frame that finds the
    // component enabled.
    EXPECT_EQ(Take(), (Log{"a.OnEnable", "a.Start", "a.Update"}));
}

TEST_F(LifecycleTest, InstantiateCopiesFieldsAndRemapsInnerReferences) {
    engine.BeginBatch();
    GameObject& outside = engine.CreateGameObject("outside");
    Probe& root = Make("root");
    Probe& inner = Make("inner", &root.transform());
    // The root and the inner probe point at each other, and the root also points at an object
    // outside the tree. A copy has to redirect the first two and leave the third alone.
    root.buddy = Ref<Probe>(inner);
    root.target = Ref<GameObject>(outside);
    inner.buddy = Ref<Probe>(root);
    root.gameObject().tag = "Player";
    root.gameObject().layer = 12;
    inner.transform().localPosition = {1, 2, 3};
    engine.EndBatch();
    Take();

    GameObject& copy = engine.Instantiate(root.gameObject(), {5, 0, 0}, glm::quat(1, 0, 0, 0));
    EXPECT_EQ(Take(), (Log{"root.Awake", "root.OnEnable", "inner.Awake", "inner.OnEnable"}));
    auto* copyRoot = copy.GetComponent<Probe>();
    ASSERT_NE(copyRoot, nullptr);
    ASSERT_EQ(copy.transform().childCount(), 1u);
    auto* copyInner = copy.transform().GetChild(0)->gameObject().GetComponent<Probe>();
    EXPECT_NE(copyRoot, &root);
    EXPECT_EQ(copyRoot->buddy.Get(), copyInner) << "inner reference points into the copy";
    EXPECT_EQ(copyInner->buddy.Get(), copyRoot);
    EXPECT_EQ(copyRoot->target.Get(), &outside) << "outer reference is kept";
    EXPECT_EQ(copy.tag, "Player");
    EXPECT_EQ(copy.layer, 12);
    EXPECT_EQ(copy.transform().position(), glm::vec3(5, 0, 0));
    // The root is placed at (5, 0, 0) with the identity rotation (w comes first in the glm::quat
    // constructor), and the child keeps its local (1, 2, 3), which gives (6, 2, 3).
    EXPECT_EQ(copyInner->transform().position(), glm::vec3(6, 2, 3));
    EXPECT_EQ(copyRoot->label, "root");
}

TEST_F(LifecycleTest, ComponentAddedInABatchToALiveObjectWakesWhenTheBatchCloses) {
    Probe& a = Make("a");
    Take();
    engine.BeginBatch();
    auto& late = a.gameObject().AddComponent<Probe>();
    late.label = "late";
    // The object is already awake, yet the open batch holds back the new component's Awake, which
    // leaves time to set its label.
    EXPECT_TRUE(Take().empty());
    engine.EndBatch();
    EXPECT_EQ(Take(), (Log{"late.Awake", "late.OnEnable"}));
    Frame();
    // No frame has run since Make, so both components are still waiting for Start and get it in
    // the same frame.
    EXPECT_EQ(Take(), (Log{"a.Start", "late.Start", "a.Update", "late.Update"}));
}

TEST_F(LifecycleTest, ComponentsWithoutUpdateAreNeverCalledAgain) {
    GameObject& go = engine.CreateGameObject("quiet");
    go.AddComponent<Quiet>();
    Make("a");
    Frame();
    Frame();
    EXPECT_EQ(Take(), (Log{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.Update"}));
}

// Destroy called from another object's Awake while a scene loads, on one object that has already woken
// and one that has not. The woken one lives to the end of the first frame like any destroyed object; the
// other is never woken, so it gets no callback at all (OnDestroy only follows an Awake).
TEST_F(LifecycleTest, DestroyInsideAwakeOfAnotherIsDeferredForTheWokenAndSilentForTheRest) {
    engine.BeginBatch();
    GameObject& early = engine.CreateGameObject("early");
    early.AddComponent<Probe>().label = "early";
    GameObject& killer = engine.CreateGameObject("killer");
    Probe& k = killer.AddComponent<Probe>();
    k.label = "killer";
    GameObject& late = engine.CreateGameObject("late");
    late.AddComponent<Probe>().label = "late";
    Ref<GameObject> refEarly(early), refLate(late);
    // Must be set before EndBatch, which is where Awake runs. Waking follows creation order, so at
    // this point early is awake and late is not, which gives the two cases.
    k.onAwake = [&](Probe&) {
        Destroy(early);
        Destroy(late);
    };
    engine.EndBatch();
    EXPECT_EQ(Take(), (Log{"early.Awake", "early.OnEnable", "killer.Awake", "killer.OnEnable"}));
    EXPECT_TRUE(refEarly) << "deferred: nothing is destroyed during the load";
    Frame();
    // Although marked for destruction during the load, early still gets its Start and one Update
    // before OnDisable and OnDestroy end the frame.
    EXPECT_EQ(Take(), (Log{"early.Start", "killer.Start", "early.Update", "killer.Update", "early.OnDisable",
                           "early.OnDestroy"}));
    EXPECT_FALSE(refEarly);
    EXPECT_FALSE(refLate);
    EXPECT_EQ(engine.FindObjectOfType<Probe>(), &k);
    Frame();
    EXPECT_EQ(Take(), (Log{"killer.Update"}));
}

TEST_F(LifecycleTest, DontDestroyOnLoadSurvivesSceneLoad) {
    Probe& keep = Make("keep");
    Make("gone");
    engine.DontDestroyOnLoad(keep.gameObject());
    int loads = 0;
    // Stands in for loading scene content: the engine calls it with the requested index, and it
    // fills the new scene with one probe.
    engine.sceneLoader = [&](Engine& e, int index, Scene&) {
        ++loads;
        EXPECT_EQ(index, 1);
        Probe& fresh = Make("fresh");
        (void)fresh;
        (void)e;
    };
    Frame();
    Take();
    engine.LoadScene(1);
    Frame();
    // LoadScene only files a request. The old scene finishes its updates, gone is torn down, and
    // only then does the loader's probe wake; keep gets no callback from the change.
    EXPECT_EQ(Take(), (Log{"keep.Update", "gone.Update", "gone.OnDisable", "gone.OnDestroy", "fresh.Awake",
                           "fresh.OnEnable"}));
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(engine.activeScene().buildIndex, 1);
    Frame();
    EXPECT_EQ(Take(), (Log{"fresh.Start", "keep.Update", "fresh.Update"}));
}

// hasStarted() as each hook sees it: the first enable comes before Start, a re-enable after it, and a
// component disabled before its Start has not started until it is enabled again.
class StartWatcher : public Component {
    SHORELINE_COMPONENT_TYPE(StartWatcher)
public:
    std::vector<std::string> seen;
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void OnDisable() override { Note("OnDisable"); }

private:
    // A plus sign means hasStarted() was true at that moment. The flag is already set inside Start
    // itself, hence Start+ in the expected lists.
    void Note(const char* hook) { seen.push_back(std::string(hook) + (hasStarted() ? "+" : "-")); }
};

TEST_F(LifecycleTest, HasStartedTellsTheFirstEnableFromLaterOnes) {
    engine.BeginBatch();
    auto& watcher = engine.CreateGameObject("w").AddComponent<StartWatcher>();
    auto& late = engine.CreateGameObject("late").AddComponent<StartWatcher>();
    engine.EndBatch();
    // Disabled between Awake and the first frame, so the frame below starts watcher but leaves
    // late unstarted.
    late.SetEnabled(false); // before its first frame
    Frame();
    watcher.SetEnabled(false);
    watcher.SetEnabled(true);
    EXPECT_EQ(watcher.seen, (Log{"Awake-", "OnEnable-", "Start+", "OnDisable+", "OnEnable+"}));
    EXPECT_FALSE(late.hasStarted());
    late.SetEnabled(true);
    Frame();
    EXPECT_EQ(late.seen, (Log{"Awake-", "OnEnable-", "OnDisable-", "OnEnable-", "Start+"}));
}

} // namespace
} // namespace shoreline
