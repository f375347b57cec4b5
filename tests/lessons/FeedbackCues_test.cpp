// The presentation call a block makes as it opens: the fanfare and the tap are recorded, with or
// without the cues' object in the scene.
#include "lessons/FeedbackCues.h"
#include "platform/audio/Audio.h"
#include "platform/input/Haptics.h"
#include "platform/input/Input.h"
#include "platform/object/Engine.h"
#include "platform/time/Time.h"
#include "presentation/HapticManager.h"

#include <gtest/gtest.h>

#include <memory>

namespace shoreline {
namespace {

TEST(FeedbackCuesTest, AnOpeningBlockPlaysItsFanfareWithOrWithoutTheCuesObject) {
    for (const bool withCues : {true, false}) {
        SCOPED_TRACE(withCues ? "with the cues' object" : "without it");
        Time::Reset();
        Audio::ClearPlayed();
        Haptics::ClearPlayed();
        Input::State().SetGamepadConnected(true, true);
        auto engine = std::make_unique<Engine>();
        engine->BeginBatch();
        if (withCues) engine->CreateGameObject("Cues").AddComponent<FeedbackCues>();
        engine->CreateGameObject("Haptics").AddComponent<HapticManager>();
        engine->EndBatch();

        FeedbackCues::BlockOpened(glm::vec3(10.f, 0.f, 5.f));
        engine->Step(1.f / 60.f);
        EXPECT_EQ(Audio::PlayedCount(Sound::BlockOpen), 1);
        EXPECT_EQ(Haptics::PlayedCount(HapticKind::Success), 1);
        engine.reset();
        Input::State().Reset();
        EXPECT_EQ(FeedbackCues::Instance(), nullptr);
    }
}

} // namespace
} // namespace shoreline
