// Animator parameters as plain data: what game code sets is exactly what the rig and tests read.
#include "platform/anim/Animator.h"
#include "platform/object/Engine.h"
#include "platform/time/Time.h"

#include <gtest/gtest.h>

namespace shoreline {
namespace {

// Checks the animator as a store of named bools and floats plus a list of layer weights, with no
// rig attached and no frame stepped. Every test starts from a new engine and animator, and values
// are read back directly after being set, reset or clamped.
class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override { Time::Reset(); }
    // Must stay declared above the animator, whose initializer already uses the engine to create
    // the game object.
    Engine engine;
    Animator& animator = engine.CreateGameObject("Model").AddComponent<Animator>();
};

TEST_F(AnimatorTest, UnknownParametersReadAsDefaults) {
    EXPECT_FALSE(animator.GetBool("Run"));
    EXPECT_EQ(animator.GetFloat("Speed"), 0.f);
    EXPECT_FALSE(animator.HasParameter("Run"));
    EXPECT_EQ(animator.GetLayerWeight(0), 1.f) << "the base layer always plays";
    EXPECT_EQ(animator.GetLayerWeight(1), 0.f);
    EXPECT_EQ(animator.GetLayerWeight(-1), 0.f);
}

TEST_F(AnimatorTest, BoolsAndFloatsKeepTheirLastValueByName) {
    animator.SetBool("Run", true);
    animator.SetBool("Carry", true);
    animator.SetBool("Run", false);
    animator.SetFloat("Speed", 3.5f);
    EXPECT_FALSE(animator.GetBool("Run"));
    EXPECT_TRUE(animator.GetBool("Carry"));
    EXPECT_FALSE(animator.GetBool("carry")) << "names are case-sensitive";
    EXPECT_EQ(animator.GetFloat("Speed"), 3.5f);
    EXPECT_TRUE(animator.HasParameter("Run"));
    // Names are listed in the order they were first set, so the second write to "Run" neither adds
    // an entry nor moves it.
    EXPECT_EQ(animator.parameterNames(), (std::vector<std::string>{"Run", "Carry", "Speed"}));
}

TEST_F(AnimatorTest, AResetAnimatorReadsAsANewOneAndTakesParametersAgain) {
    animator.SetBool("Run", true);
    animator.SetFloat("Speed", 3.5f);
    animator.SetLayerWeight(2, 0.5f);
    animator.ResetParameters();
    EXPECT_FALSE(animator.GetBool("Run"));
    // GetBool returns false for a cleared bool and for an unknown one alike; only this check shows
    // that the name itself is gone.
    EXPECT_FALSE(animator.HasParameter("Run"));
    EXPECT_FALSE(animator.HasParameter("Speed")) << "a rig would take a cleared speed for a set one";
    EXPECT_FALSE(animator.IsFloatParameter("Speed"));
    EXPECT_TRUE(animator.parameterNames().empty());
    EXPECT_EQ(animator.GetLayerWeight(0), 1.f);
    EXPECT_EQ(animator.GetLayerWeight(2), 0.f);
    animator.SetFloat("Speed", 1.f);
    animator.SetBool("Carry", true);
    EXPECT_EQ(animator.GetFloat("Speed"), 1.f);
    // "Speed" now leads although it was set after "Run" before the reset, so the old order is
    // forgotten too. Bools and floats share one list.
    EXPECT_EQ(animator.parameterNames(), (std::vector<std::string>{"Speed", "Carry"}));
}

TEST_F(AnimatorTest, LayerWeightsGrowOnDemandAndClamp) {
    animator.SetLayerWeight(1, 1.f);
    EXPECT_EQ(animator.GetLayerWeight(1), 1.f);
    // Setting index 3 while layer 2 has never been set gives four layers, 0 to 3, and the skipped
    // one reads 0.
    animator.SetLayerWeight(3, 0.25f);
    EXPECT_EQ(animator.layerCount(), 4);
    EXPECT_EQ(animator.GetLayerWeight(2), 0.f);
    EXPECT_EQ(animator.GetLayerWeight(3), 0.25f);
    // Weights are held to the range 0 to 1: 7 becomes 1, and -2 below becomes 0.
    animator.SetLayerWeight(1, 7.f);
    EXPECT_EQ(animator.GetLayerWeight(1), 1.f);
    animator.SetLayerWeight(1, -2.f);
    EXPECT_EQ(animator.GetLayerWeight(1), 0.f);
    // A negative index has no layer to grow to, so the write is dropped and reading it still gives
    // 0.
    animator.SetLayerWeight(-1, 0.5f);
    EXPECT_EQ(animator.GetLayerWeight(-1), 0.f);
}

} // namespace
} // namespace shoreline
