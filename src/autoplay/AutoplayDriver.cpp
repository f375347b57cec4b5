// Observation, decision and steering of the autoplay bot, once per frame; the bot touches nothing but
// the gamepad stick and the pointer (a tap on a button).
#include "autoplay/AutoplayDriver.h"

#include "cash/CoinPickup.h"
#include "core/CurrencyManager.h"
#include "platform/input/Input.h"
#include "platform/nav/NavigationWorld.h"
#include "platform/object/Engine.h"
#include "platform/time/Time.h"
#include "player/MovementHandler.h"
#include "player/PlayerController.h"

#include <cstdio>

namespace shoreline {

// Plays the game through the input state and keeps the run's figures. Before a frame the scene is
// observed, the brain turns that observation into a goal, and the goal becomes a stick vector and
// perhaps a tap; the order matters, as each step reads the result of the one before. After the
// frame the elapsed time is booked to that same goal's state and the coin ledger is compared with
// its last reading. The summary prints these figures with the observer's tally as one JSON object.
void AutoplayDriver::BeforeFrame(GameSession&) {
    const float time = Time::time();
    m_Observer.Observe(time, m_Obs);
    m_Goal = m_Brain.Decide(m_Obs);
    m_Stick = SteerTo(m_Goal, time);
    InputState& input = Input::State();
    input.SetGamepadConnected(true, false);
    input.SetGamepadStick(m_Stick);
    if (m_Goal.tap) {
        // Down and up before the frame: one tap, seen by the UI as a press and release in one frame.
        input.SetPointer(m_Goal.tapAt, true);
        input.SetPointer(m_Goal.tapAt, false);
        ++m_Stats.taps;
    }
}

// The next routing time is set before the result is known, so a failed search also waits out the
// interval. With fewer than two corners there is no leg to walk and the old path is dropped.
void AutoplayDriver::Repath(glm::vec3 from, glm::vec3 to, float time) {
    m_NextRepath = time + kRepathInterval;
    std::vector<glm::vec3> corners;
    const NavigationWorld* nav = Engine::Current().FindModule<NavigationWorld>();
    // A partial path still leads to the reachable point nearest the goal, which is the best there is.
    if (nav && nav->HasSurface()) nav->CalculatePath(from, to, corners);
    if (corners.size() >= 2)
        m_Steering.SetPath(std::move(corners), to);
    else
        m_Steering.ClearPath();
}

glm::vec2 AutoplayDriver::SteerTo(const BotGoal& goal, float time) {
    const PlayerController* player = PlayerController::Instance();
    if (!player || !goal.hasTarget) return glm::vec2(0.f);

    AutoplaySteering::Body body;
    body.position = player->transform().position();
    body.forward = player->transform().forward();
    // Speed and turn rate are read anew each frame, so an upgrade takes effect at once. A speed of
    // zero or less leaves the body's default in place.
    if (const MovementHandler* move = player->MovementHandler()) {
        if (move->m_MoveSpeed > 0.f) body.speed = move->m_MoveSpeed;
        body.turnDegreesPerSecond = move->m_RotationSpeed;
    }
    glm::vec3 target = goal.target;
    // Flattened to the player's height, so that the distances below measure ground to cover and
    // not a difference in height.
    target.y = body.position.y;

    // The sidestep runs its full time before routing or stuck checks resume; a goal that changes
    // meanwhile is picked up afterwards.
    if (time < m_UnstickUntil) return m_UnstickStick;

    const bool newTarget =
        goal.targetId != m_PathTargetId || glm::distance(m_Steering.pathTarget(), target) > 0.5f;
    if (newTarget || time >= m_NextRepath) {
        // Only a new target resets the headway record. A timed reroute comes every 0.5 s, so
        // resetting there too would keep the 2 s stuck limit from ever being reached.
        if (newTarget) {
            m_BestRemaining = 1e9f;
            m_ProgressSince = time;
        }
        m_PathTargetId = goal.targetId;
        Repath(body.position, target, time);
    }

    const glm::vec2 stick = m_Steering.Steer(body, target, goal.arriveRadius);
    // A zero stick means the bot has no wish to move, so standing still must not count as being
    // stuck.
    if (stick == glm::vec2(0.f)) {
        m_ProgressSince = time;
        return stick;
    }
    const float remaining = m_Steering.hasPath() ? m_Steering.RemainingLength(body.position, target)
                                                 : glm::distance(body.position, target);
    // Headway is measured against the best distance so far, not the last frame's. With a best of
    // 5.0, 4.8 changes nothing, while 4.6 becomes the new best and restarts the clock; slow
    // walking therefore still adds up.
    if (remaining < m_BestRemaining - kStuckProgress) {
        m_BestRemaining = remaining;
        m_ProgressSince = time;
    } else if (time - m_ProgressSince > kStuckTime) {
        // Blocked by something the path does not know (a crowd, the car): step aside, then route again.
        ++m_Stats.stuckEvents;
        const glm::vec2 fwd(body.forward.x, body.forward.z);
        // The side alternates with the event count, so a second try goes the other way. Facing (0,
        // 1), the first event gives (1, 0), and half a step back makes it about (0.89, -0.45) once
        // normalised. A zero forward has no side and falls back to (1, 0), as a zero vector cannot
        // be normalised.
        const glm::vec2 side =
            (m_Stats.stuckEvents % 2) ? glm::vec2(fwd.y, -fwd.x) : glm::vec2(-fwd.y, fwd.x);
        m_UnstickStick = glm::length(side) > 0.f ? glm::normalize(side - fwd * 0.5f) : glm::vec2(1.f, 0.f);
        m_UnstickUntil = time + kUnstickTime;
        // Zero makes the route due on the first frame after the sidestep.
        m_NextRepath = 0.f;
        m_BestRemaining = 1e9f;
        // Set ahead of the present so the sidestep is not charged as stuck time: stuck at 10.0,
        // the bot moves aside until 10.6 and cannot be stuck again before 12.6.
        m_ProgressSince = m_UnstickUntil;
        return m_UnstickStick;
    }
    return stick;
}

void AutoplayDriver::AfterFrame(GameSession&) {
    const float time = Time::time();
    ++m_Stats.frames;
    m_Stats.secondsIn[static_cast<size_t>(m_Goal.state)] += time - m_LastTime;
    m_LastTime = time;
    if (const int lessons = m_Observer.tally().lessons; lessons > m_LastLessons) {
        m_LastLessons = lessons;
        m_Stats.lastProgressTime = time;
    }

    const CurrencyManager* ledger = CoinPickup::Ledger();
    if (!ledger) return;
    const int coins = ledger->GetCurrencyCount(Currencies::COINS);
    // The first reading is only a baseline, so coins from a restored save do not count as earned.
    // Later readings are compared frame by frame, which books the net change: 10 gained and 30
    // paid within one frame count as 20 spent.
    if (m_LedgerSeen) {
        if (coins > m_LastCoins) {
            m_Stats.coinsEarned += coins - m_LastCoins;
            m_Stats.lastProgressTime = time;
            if (m_Stats.firstCoinTime < 0.f) m_Stats.firstCoinTime = time;
        } else if (coins < m_LastCoins) {
            // Paying for something is headway too.
            m_Stats.coinsSpent += m_LastCoins - coins;
            m_Stats.lastProgressTime = time;
        }
    }
    // Needs at least one coin earned, so a run that starts above the target is not stamped on its
    // first reading.
    if (m_Stats.affordTime < 0.f && coins >= affordTarget && m_Stats.coinsEarned > 0)
        m_Stats.affordTime = time;
    m_LedgerSeen = true;
    m_LastCoins = coins;
    m_Stats.coins = coins;
}

// The formatted head leaves its object open; the lists are appended to a string that can grow, and
// the last brace closes it. A first coin or afford time that never came prints as -1.00, and the
// target is part of its key, as in coins_150_s.
std::string AutoplayDriver::Summary() const {
    const SceneTally& t = m_Observer.tally();
    char line[640];
    std::snprintf(
        line, sizeof line,
        "{\"seconds\":%.2f,\"coins_earned\":%d,\"coins_spent\":%d,\"coins\":%d,\"lessons\":%d,"
        "\"customers_served\":%d,\"cones_placed\":%d,\"first_coin_s\":%.2f,\"first_lesson_s\":%.2f,"
        "\"coins_%d_s\":%.2f,\"idle_s\":%.2f,\"stuck\":%d,\"drop_stalls\":%d,\"last_progress_s\":%.2f,"
        "\"progress_stopped\":%s,\"tutorial_step\":%d,\"tutorial_steps\":%d,\"tutorial_end_s\":%.2f",
        static_cast<double>(m_LastTime), m_Stats.coinsEarned, m_Stats.coinsSpent, m_Stats.coins, t.lessons,
        t.customersServed, t.conesPlaced, static_cast<double>(m_Stats.firstCoinTime),
        static_cast<double>(t.firstLessonTime), affordTarget, static_cast<double>(m_Stats.affordTime),
        static_cast<double>(m_Stats.secondsIn[static_cast<size_t>(BotState::Idle)]), m_Stats.stuckEvents,
        m_Brain.dropStalls(), static_cast<double>(m_Stats.lastProgressTime),
        ProgressStopped() ? "true" : "false", t.tutorialStep, t.tutorialSteps,
        static_cast<double>(t.tutorialEndTime));
    std::string out = line;
    auto appendTime = [&out](float s) {
        char b[32];
        std::snprintf(b, sizeof b, "%.2f", static_cast<double>(s));
        out.append(b);
    };
    auto appendKey = [&out](bool first, const std::string& key) {
        if (!first) out.push_back(',');
        out.push_back('"');
        out.append(key);
        out.append("\":");
    };
    out.append(",\"blocks\":{");
    for (size_t i = 0; i < t.blocks.size(); ++i) {
        appendKey(i == 0, t.blocks[i].id);
        appendTime(t.blocks[i].time);
    }
    out.append("},\"upgrades\":{");
    // Upgradables without a level are skipped, so the comma depends on what was written and not on
    // the index.
    bool first = true;
    for (size_t u = 0; u < kUpgradableCount; ++u) {
        const std::vector<float>& ups = t.levelUps[u];
        if (ups.empty()) continue;
        appendKey(first, EnumName(static_cast<Upgradable>(u)));
        first = false;
        out.push_back('[');
        for (size_t i = 0; i < ups.size(); ++i) {
            if (i) out.push_back(',');
            appendTime(ups[i]);
        }
        out.push_back(']');
    }
    // A helper slot is bought with its first level.
    int helpers = 0;
    out.append("},\"helpers\":{");
    // The count also serves as the comma flag, so it may rise only after its entry is written.
    for (Upgradable slot : {Upgradable::HELPER, Upgradable::HELPER_TWO, Upgradable::HELPER_THREE}) {
        const std::vector<float>& ups = t.levelUps[static_cast<size_t>(slot)];
        if (ups.empty()) continue;
        appendKey(helpers == 0, EnumName(slot));
        appendTime(ups.front());
        ++helpers;
    }
    out.append("},\"helpers_hired\":" + std::to_string(helpers));
    out.append(",\"taps\":" + std::to_string(m_Stats.taps));
    out.append(",\"purchase_stalls\":" + std::to_string(m_Brain.purchaseStalls()));
    out.append(",\"markers_left\":" + std::to_string(m_Brain.markersLeft()));
    out.push_back('}');
    return out;
}

} // namespace shoreline
