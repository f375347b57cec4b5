// A broken engine invariant stops the process with its reason and place, on the console and in the log.
#include "platform/base/Assert.h"
#include "platform/base/Log.h"
#include "platform/data/FieldRegistry.h"
#include "platform/object/Engine.h"
#include "platform/object/GameObject.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace shoreline {
namespace {

struct DescribedTwice {
    int speed = 0;
    static void Describe(Fields<DescribedTwice>& f) {
        f("speed", &DescribedTwice::speed)("speed", &DescribedTwice::speed);
    }
};

struct AboveAlone {
    static void Describe(Fields<AboveAlone>& f) { f.Above(0); }
};

class Probe : public Component {
    SHORELINE_COMPONENT_TYPE(Probe)
};

class AssertTest : public ::testing::Test {
protected:
    // The engine's module threads would make a forked child unsafe; re-running the test binary is not.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(AssertTest, AHoldingConditionGoesOnAndABrokenOneDiesWithItsReasonAndPlace) {
    int evaluated = 0;
    SHORELINE_ASSERT(++evaluated == 1, "never shown");
    EXPECT_EQ(evaluated, 1) << "the condition is evaluated once in a checked build";
    EXPECT_DEATH(
        SHORELINE_ASSERT(evaluated == 2, "the cone count went negative"),
        "assertion failed at .*Assert_test\\.cpp:[0-9]+: the cone count went negative \\(evaluated == 2\\)");
    EXPECT_DEATH(SHORELINE_VERIFY(false, "checked in every build"), "checked in every build");
}

TEST_F(AssertTest, TheLineAlsoReachesTheLogFile) {
    // The dying child runs this test again from the top, so the dir must not depend on the process; the
    // working dir is the test's own build dir.
    const auto dir = std::filesystem::current_path() / "assert_log";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    EXPECT_DEATH(
        {
            Log::Init(dir);
            SHORELINE_ASSERT(1 + 1 == 3, "arithmetic broke");
        },
        "arithmetic broke");
    std::ifstream file(dir / "shoreline.log");
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_NE(text.str().find("[critical] assertion failed at"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("arithmetic broke"), std::string::npos) << text.str();
    std::filesystem::remove_all(dir);
}

// Each invariant of the object and data layers, broken on purpose.
TEST_F(AssertTest, EngineInvariantsStopAtTheFault) {
    struct Case {
        const char* what;
        std::function<void()> breach;
        const char* message;
    };
    const Case cases[] = {
        {"null Ref dereferenced",
         [] {
             Ref<GameObject> none;
             (void)none->name;
         },
         "dereferenced a Ref whose target is null or destroyed"},
        {"destroyed target dereferenced",
         [] {
             Ref<GameObject> gone;
             {
                 GameObject go("temporary", nullptr);
                 gone = go;
             }
             (void)(*gone).name;
         },
         "dereferenced a Ref whose target is null or destroyed"},
        {"field described twice", [] { (void)TypeOf<DescribedTwice>(); }, "a field is described twice"},
        {"limit without a field", [] { (void)TypeOf<AboveAlone>(); }, "Above\\(\\) follows the field"},
        {"component type registered twice",
         [] { ComponentRegistry::Get().Register<Probe>(), ComponentRegistry::Get().Register<Probe>(); },
         "a component type name is registered twice"},
        {"no engine running", [] { (void)Engine::Current(); }, "no Engine is running"},
        {"component without an object", [] { (void)Probe().gameObject(); }, "not attached to an object"},
    };
    for (const Case& c : cases)
        EXPECT_DEATH(c.breach(), c.message) << c.what;
}

TEST_F(AssertTest, ALiveRefDereferencesAndAStaleOneReadsAsNull) {
    // The checks stay out of the way of correct use.
    Ref<GameObject> gone;
    {
        GameObject go("crate", nullptr);
        gone = go;
        EXPECT_EQ(gone->name, "crate");
        EXPECT_EQ((*gone).name, "crate");
    }
    EXPECT_FALSE(gone);
    EXPECT_EQ(gone.Get(), nullptr);
}

} // namespace
} // namespace shoreline
