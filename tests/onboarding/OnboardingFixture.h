// Test support for the tutorial: the core fixture's hub and stores, plus a small chain built in code (step
// markers on a row of stations, the arrow, the text box, a player body moved by hand) and what it shows.
#pragma once

#include "core/CoreFixture.h"
#include "core/SaveKeys.h"
#include "onboarding/OnboardingArrow.h"
#include "onboarding/OnboardingInteraction.h"
#include "onboarding/OnboardingManager.h"
#include "onboarding/OnboardingStepText.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/ui/Text.h"

#include <cmath>
#include <string>
#include <vector>

namespace shoreline::test {

struct StepCase {
    StepCase(std::string id_, OnboardingInteractionType type_ = OnboardingInteractionType::CONTINUE,
             std::string resumeOnBlock_ = "", bool stationClosed_ = false)
        : id(std::move(id_)), type(type_), resumeOnBlock(std::move(resumeOnBlock_)),
          stationClosed(stationClosed_) {}
    std::string id;
    OnboardingInteractionType type = OnboardingInteractionType::CONTINUE;
    std::string resumeOnBlock;
    // The marker sits under a station object that starts inactive, as a block not bought yet.
    bool stationClosed = false;
};

// The level's chain: five continue steps (one delayed), the stop at the first block, three more, the end.
inline std::vector<StepCase> LevelChain() {
    using T = OnboardingInteractionType;
    return {{"PickCones"},
            {"PlaceCones"},
            {"PickCustomer"},
            {"DropCustomer", T::CONTINUE_DELAYED},
            {"CollectCash"},
            {"OpenNewArea", T::STOP, "BlueCircleLesson"},
            {"ConvertCones"},
            {"PickBlueCones"},
            {"PlaceBlueCones", T::STOP}};
}

struct TutorialScene {
    OnboardingManager* manager = nullptr;
    std::vector<GameObject*> markers;
    std::vector<GameObject*> stations;
    GameObject* arrow = nullptr;
    GameObject* arrowVisual = nullptr;
    GameObject* panel = nullptr;
    GameObject* box = nullptr;
    Text* label = nullptr;
    GameObject* player = nullptr;
};

class OnboardingTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        Build();
    }

    // Marker i stands at (10 i, 0, 20) on its station; the player starts at the origin, away from all.
    static glm::vec3 MarkerPosition(size_t i) { return {10.f * static_cast<float>(i), 0.f, 20.f}; }

    void Build(std::vector<StepCase> steps = LevelChain()) {
        m_steps = steps;
        game = BuildGameScene();
        engine->BeginBatch();
        TutorialScene s;
        GameObject& root = engine->CreateGameObject("Onboarding");
        s.manager = &root.AddComponent<OnboardingManager>();
        for (size_t i = 0; i < steps.size(); ++i) {
            GameObject& station = engine->CreateGameObject("Station" + std::to_string(i));
            station.transform().localPosition = MarkerPosition(i);
            station.SetActive(!steps[i].stationClosed);
            // Built apart from its station, as in the scene file; it moves under the station at creation.
            GameObject& marker = engine->CreateGameObject("Marker" + steps[i].id);
            auto& trigger = marker.AddComponent<SphereCollider>();
            trigger.isTrigger = true;
            trigger.radius = 1.5f;
            auto& step = marker.AddComponent<OnboardingInteraction>();
            step.m_InteractionType = steps[i].type;
            step.m_ThisCollider = trigger;
            step.m_TutorialEventID = steps[i].id;
            step.m_StepText = "Text of " + steps[i].id;
            step.m_ResumeOnMapBlock = steps[i].resumeOnBlock;
            step.m_Station = station.transform();
            s.manager->m_OnboardingInteractions.emplace_back(marker);
            s.stations.push_back(&station);
            s.markers.push_back(&marker);
        }
        s.player = &engine->CreateGameObject("Player");
        s.player->tag = "Player";
        s.player->AddComponent<Rigidbody>().isKinematic = true;
        s.player->AddComponent<SphereCollider>().radius = 0.4f;
        s.arrow = &engine->CreateGameObject("Arrow", &s.player->transform());
        s.arrow->AddComponent<OnboardingArrow>().m_ArrowVisual =
            *(s.arrowVisual = &engine->CreateGameObject("Visual", &s.arrow->transform()));
        s.panel = &engine->CreateGameObject("Panel");
        s.panel->SetActive(false);
        s.box = &engine->CreateGameObject("Box", &s.panel->transform());
        s.label = &s.box->AddComponent<Text>();
        auto& stepText = s.panel->AddComponent<OnboardingStepText>();
        stepText.m_Box = *s.box;
        stepText.m_Label = *s.label;
        s.manager->m_PlayerBodyTransform = s.player->transform();
        s.manager->m_OnboardingArrow = s.arrow->transform();
        s.manager->m_OnboardingsPanel = *s.panel;
        engine->EndBatch();
        tut = s;
        Frame();
    }
    void RestartGame(std::vector<StepCase> steps = {}) {
        Restart();
        Build(steps.empty() ? m_steps : steps);
    }

    // The index of the one marker on show, -1 for none, -2 when several are.
    int ShownMarker() const {
        int shown = -1;
        for (size_t i = 0; i < tut.markers.size(); ++i)
            if (tut.markers[i]->activeSelf()) shown = shown == -1 ? static_cast<int>(i) : -2;
        return shown;
    }
    bool ArrowShown() const { return tut.arrow->activeInHierarchy() && tut.arrowVisual->activeInHierarchy(); }
    std::string TextShown() const { return tut.box->activeInHierarchy() ? tut.label->text : ""; }

    void MovePlayer(glm::vec3 to) { tut.player->transform().localPosition = to; }
    // Into marker i and back out to the origin, a few frames each.
    void Visit(size_t i) {
        MovePlayer(MarkerPosition(i));
        Frames(3);
        MovePlayer({0.f, 0.f, 0.f});
        Frames(3);
    }
    void RunFor(float seconds, float dt = 1.f / 60.f) {
        Frames(static_cast<int>(std::ceil(seconds / dt - 1e-3f)), dt);
    }

    std::vector<std::string> TutorialEvents() const {
        std::vector<std::string> ids;
        for (auto& e : analytics->events)
            if (e.id.rfind("Tutorial_", 0) == 0) ids.push_back(e.id);
        return ids;
    }
    // The position as on disk now, with no commit asked for: each step is written through, so a crash
    // right after it keeps it.
    std::optional<OnboardingManager::Payload> StoredPosition() {
        for (auto& [key, value] : SaveFileOnDisk())
            if (key == SaveKeys::ONBOARDING_STATE_KEY) {
                OnboardingManager::Payload p{-1, false};
                if (FromRecord(value, p)) return p;
            }
        return std::nullopt;
    }
    void StorePosition(int number, bool status) {
        game.db->SetPayload(std::string(SaveKeys::ONBOARDING_STATE_KEY),
                            OnboardingManager::Payload{number, status});
        game.db->CommitDB();
    }
    void BuyBlock(const std::string& id) { settings->SetInt(SaveKeys::MapBlockBoughtKey(id), 1); }

    GameScene game;
    TutorialScene tut;

private:
    std::vector<StepCase> m_steps;
};

} // namespace shoreline::test
