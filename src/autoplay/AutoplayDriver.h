// The --autoplay player: each frame it reads the scene, asks the brain where to go, and steers there
// with the gamepad stick along a navigation path; the shop's buttons it taps as a finger would. It keeps
// the run's numbers for the summary line.
#pragma once

#include "autoplay/AutoplayBrain.h"
#include "autoplay/AutoplaySteering.h"
#include "autoplay/SceneObserver.h"
#include "platform/app/App.h"

#include <array>
#include <string>

namespace shoreline {

struct AutoplayStats {
    int coinsEarned = 0; // every rise of the ledger's coin count
    int coinsSpent = 0;  // every fall
    int coins = 0;       // the ledger now
    float firstCoinTime = -1.f;
    // When the ledger first held AutoplayDriver::affordTarget coins.
    float affordTime = -1.f;
    int stuckEvents = 0;
    // Game time of the last coin earned or lesson driven: a run whose last progress lies far back has
    // stopped playing, whatever its state counters say.
    float lastProgressTime = 0.f;
    int frames = 0;
    std::array<float, kBotStateCount> secondsIn{}; // game time spent in each BotState
    int taps = 0;                                  // presses on the screen's buttons
};

class AutoplayDriver : public FrameDriver {
public:
    // How long without headway before the bot backs off and tries again.
    static constexpr float kStuckTime = 2.f;
    static constexpr float kStuckProgress = 0.3f;
    static constexpr float kUnstickTime = 0.6f;
    static constexpr float kRepathInterval = 0.5f;
    // No coin and no lesson for this long: the run has stopped making progress.
    static constexpr float kNoProgressLimit = 300.f;

    AutoplayDriver() = default;
    explicit AutoplayDriver(AutoplayBrain::Options options) : m_Brain(options) {}

    // The coin count worth timing (the first map block's price).
    int affordTarget = 150;

    void BeforeFrame(GameSession& session) override;
    void AfterFrame(GameSession& session) override;
    std::string Summary() const override;
    bool ProgressStopped() const { return m_LastTime - m_Stats.lastProgressTime > kNoProgressLimit; }

    const AutoplayStats& stats() const { return m_Stats; }
    const SceneTally& tally() const { return m_Observer.tally(); }
    const SceneObserver& observer() const { return m_Observer; }
    const AutoplayBrain& brain() const { return m_Brain; }
    const BotObservation& lastObservation() const { return m_Obs; }
    const BotGoal& lastGoal() const { return m_Goal; }
    glm::vec2 lastStick() const { return m_Stick; }

private:
    glm::vec2 SteerTo(const BotGoal& goal, float time);
    void Repath(glm::vec3 from, glm::vec3 to, float time);

    SceneObserver m_Observer;
    AutoplayBrain m_Brain;
    AutoplaySteering m_Steering;
    BotObservation m_Obs;
    BotGoal m_Goal;
    glm::vec2 m_Stick{0.f};
    AutoplayStats m_Stats;

    float m_NextRepath = 0.f;
    BotObservation::Id m_PathTargetId = 0;
    float m_BestRemaining = 0.f;
    float m_ProgressSince = 0.f;
    float m_UnstickUntil = -1.f;
    glm::vec2 m_UnstickStick{0.f};
    bool m_LedgerSeen = false;
    int m_LastCoins = 0;
    float m_LastTime = 0.f;
    int m_LastLessons = 0;
};

} // namespace shoreline
