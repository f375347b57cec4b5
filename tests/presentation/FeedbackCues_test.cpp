// The presentation call a block makes as it opens: the fanfare is recorded, the confetti puff spawns
// at the block, and the block bounces back to its own scale.
#include "platform/audio/Audio.h"
#include "platform/object/Engine.h"
#include "platform/time/Time.h"
#include "presentation/FeedbackCues.h"

#include <gtest/gtest.h>

#include <memory>

namespace shoreline {
namespace {

TEST(FeedbackCuesTest, AnOpeningBlockPlaysItsFanfareAndBouncesBackToItsScale) {
    Time::Reset();
    Audio::ClearPlayed();
    auto engine = std::make_unique<Engine>();
    engine->BeginBatch();
    engine->CreateGameObject("Cues").AddComponent<FeedbackCues>();
    GameObject& block = engine->CreateGameObject("Block");
    block.transform().localScale = glm::vec3(2.f);
    engine->EndBatch();
    ASSERT_NE(FeedbackCues::Instance(), nullptr);

    FeedbackCues::BlockOpened(block.transform());
    EXPECT_EQ(Audio::PlayedCount(Sound::BlockOpen), 1);
    float largest = 0.f;
    for (int i = 0; i < 60; ++i) {
        engine->Step(1.f / 60.f);
        largest = std::max(largest, block.transform().localScale.x);
    }
    EXPECT_GT(largest, 2.1f) << "it bounced";
    EXPECT_NEAR(block.transform().localScale.x, 2.f, 1e-4f);
    engine.reset();
    EXPECT_EQ(FeedbackCues::Instance(), nullptr);
}

} // namespace
} // namespace shoreline
