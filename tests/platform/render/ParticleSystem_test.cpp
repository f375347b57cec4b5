// Particle bursts, rates, lifetimes and motion, simulated headless through ordinary engine frames.
#include "platform/object/Engine.h"
#include "platform/render/ParticleSystem.h"
#include "platform/time/Time.h"

#include <gtest/gtest.h>

#include <functional>

namespace shoreline {
namespace {

class ParticleTest : public ::testing::Test {
protected:
    // Time is global state, and one test below changes its scale, so each test starts from a
    // reset.
    void SetUp() override { Time::Reset(); }
    ParticleSystem& Make(const std::function<void(ParticleSystem&)>& setup, glm::vec3 at = glm::vec3(0.f)) {
        // The batch holds back the component's start until EndBatch(), so a system that plays on
        // awake starts with the values from setup and not with the defaults. Its burst is already
        // there when Make() returns.
        engine.BeginBatch();
        GameObject& go = engine.CreateGameObject("Effect");
        go.transform().localPosition = at;
        auto& ps = go.AddComponent<ParticleSystem>();
        setup(ps);
        engine.EndBatch();
        return ps;
    }
    void Run(float seconds) {
        // Rounds to the nearest whole frame: 0.4 s gives 24. Without the added half, a product
        // that falls just under a whole number would lose a frame.
        for (int i = 0, n = int(seconds * 60.f + 0.5f); i < n; ++i)
            engine.Step(1.f / 60.f);
    }
    Engine engine;
};

TEST_F(ParticleTest, PlayOnAwakeBurstsOnceAndDiesAfterItsLifetime) {
    auto& ps = Make([](ParticleSystem& p) {
        p.burstCount = 25;
        p.startLifetime = 0.5f;
        p.duration = 0.2f;
    });
    EXPECT_EQ(ps.particleCount(), 25);
    EXPECT_TRUE(ps.isPlaying());
    Run(0.4f);
    EXPECT_EQ(ps.particleCount(), 25) << "no particle dies before its lifetime";
    EXPECT_FALSE(ps.isEmitting()) << "a one-shot stops emitting after its duration";
    EXPECT_TRUE(ps.isPlaying()) << "still playing while particles live";
    // Total time is now 0.55 s, past the 0.5 s lifetime.
    Run(0.15f);
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_FALSE(ps.isPlaying());
}

TEST_F(ParticleTest, WithoutPlayOnAwakeNothingHappensUntilPlay) {
    auto& ps = Make([](ParticleSystem& p) {
        p.playOnAwake = false;
        p.burstCount = 8;
    });
    Run(0.5f);
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_FALSE(ps.isPlaying());
    ps.Play();
    // Play() emits the burst within the call; no frame has run since.
    EXPECT_EQ(ps.particleCount(), 8);
    ps.Emit(3);
    EXPECT_EQ(ps.particleCount(), 11) << "Emit adds on top of the burst";
}

TEST_F(ParticleTest, RateOverTimeEmitsPerSecondOfDuration) {
    auto& ps = Make([](ParticleSystem& p) {
        p.burstCount = 0;
        p.rateOverTime = 30.f;
        p.duration = 1.f;
        p.startLifetime = 10.f;
    });
    Run(0.5f);
    // 0.5 s at 30 a second is 15. The tolerance of one allows for a particle that falls on the
    // frame boundary, and the 10 s lifetime keeps deaths out of the count.
    EXPECT_NEAR(ps.particleCount(), 15, 1);
    Run(1.f);
    EXPECT_NEAR(ps.particleCount(), 30, 1) << "emission ends with the duration";
}

TEST_F(ParticleTest, LoopingRestartsTheBurstEachCycle) {
    auto& ps = Make([](ParticleSystem& p) {
        p.burstCount = 5;
        p.duration = 0.5f;
        p.startLifetime = 10.f;
        p.loop = true;
    });
    // Ends midway through the third cycle, so a frame more or less at a cycle's edge cannot change
    // the number of bursts: 3 * 5 = 15.
    Run(1.25f);
    EXPECT_EQ(ps.particleCount(), 15) << "bursts at 0, 0.5 and 1.0 s";
    EXPECT_TRUE(ps.isEmitting());
}

TEST_F(ParticleTest, StopEndsEmissionAndClearRemovesTheRest) {
    auto& ps = Make([](ParticleSystem& p) {
        p.burstCount = 10;
        p.rateOverTime = 100.f;
        p.loop = true;
        p.startLifetime = 5.f;
    });
    Run(0.1f);
    ps.Stop();
    // Taken after Stop() and compared 0.2 s later; with a 5 s lifetime no particle dies in
    // between, so a difference could only come from new ones.
    const int alive = ps.particleCount();
    Run(0.2f);
    EXPECT_EQ(ps.particleCount(), alive) << "stopped: no new particles, the old ones fly on";
    EXPECT_TRUE(ps.isPlaying());
    ps.Stop(true);
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_FALSE(ps.isPlaying());
}

TEST_F(ParticleTest, MaxParticlesCapsEveryKindOfEmission) {
    auto& ps = Make([](ParticleSystem& p) {
        p.burstCount = 50;
        p.maxParticles = 30;
        p.rateOverTime = 100.f;
        p.startLifetime = 5.f;
    });
    // The burst of 50 is cut to 30. Nothing dies within the test to make room, so the 10 from
    // Emit() and about 20 from the rate must be dropped as well.
    EXPECT_EQ(ps.particleCount(), 30);
    ps.Emit(10);
    Run(0.2f);
    EXPECT_EQ(ps.particleCount(), 30);
}

TEST_F(ParticleTest, ParticlesLeaveUpwardThenFallAndFadeTowardTheEndValues) {
    auto& ps = Make(
        [](ParticleSystem& p) {
            p.burstCount = 40;
            p.startSpeed = 4.f;
            p.startLifetime = 2.f;
            p.gravity = 1.f;
            p.spreadAngle = 20.f;
            p.startSize = 0.4f;
            p.endSize = 0.f;
            p.startColor = glm::vec4(1.f, 0.8f, 0.1f, 1.f);
            p.endColor = glm::vec4(1.f, 0.8f, 0.1f, 0.f);
        },
        glm::vec3(3.f, 1.f, -2.f));
    // No frame has run yet, so the particles are still at the emitter, given in world space.
    for (const auto& p : ps.particles())
        EXPECT_EQ(p.position, glm::vec3(3.f, 1.f, -2.f));
    Run(0.2f);
    for (const auto& p : ps.particles()) {
        // At the cone's edge the upward speed is 4 * cos 20° = 3.76, so after 0.2 s the rise is
        // about 0.55 less or more by step rounding, above the 0.4 asked for.
        EXPECT_GT(p.position.y, 1.4f) << "thrown up along the emitter's up axis";
        EXPECT_LT(glm::length(glm::vec2(p.position.x - 3.f, p.position.z + 2.f)), p.position.y - 1.f)
            << "inside the 20 degree cone";
    }
    Run(1.f); // 4 m/s up against 9.81 m/s²: falling well before 1.2 s
    // At 1.2 s of a 2 s lifetime the particles are all still alive. Size and alpha fall in a
    // straight line with age: 1 - 1.2 / 2 = 0.4, so the size is 0.16 and alpha 0.4.
    for (const auto& p : ps.particles()) {
        EXPECT_LT(p.velocity.y, 0.f);
        EXPECT_NEAR(ps.SizeAt(p), 0.4f * (1.f - p.age / p.lifetime), 1e-4f);
        EXPECT_NEAR(ps.ColorAt(p).a, 1.f - p.age / p.lifetime, 1e-4f);
    }
}

TEST_F(ParticleTest, PausedTimeFreezesTheSimulation) {
    auto& ps = Make([](ParticleSystem& p) {
        p.burstCount = 5;
        p.startLifetime = 0.3f;
    });
    Time::timeScale = 0.f;
    // Sixty frames are stepped, more than three lifetimes in real time, so the particles survive
    // only if their age follows scaled time.
    Run(1.f);
    EXPECT_EQ(ps.particleCount(), 5);
    Time::timeScale = 1.f;
    Run(0.5f);
    EXPECT_EQ(ps.particleCount(), 0);
}

} // namespace
} // namespace shoreline
