// The tutorial chain: step order and kinds, halts and resumes, the saved position across restarts, bad
// stored positions, a block bought before its stop step, and a marker whose station is still closed.
#include "OnboardingFixture.h"

namespace shoreline::test {
namespace {

using Payload = OnboardingManager::Payload;

TEST_F(OnboardingTest, NewSaveShowsTheFirstMarkerWithArrowAndText) {
    EXPECT_EQ(ShownMarker(), 0);
    EXPECT_TRUE(ArrowShown());
    EXPECT_TRUE(tut.panel->activeSelf());
    EXPECT_EQ(TextShown(), "Text of PickCones");
    EXPECT_TRUE(tut.manager->CanPoint());
    EXPECT_EQ(tut.manager->ArrowTarget(), &tut.markers[0]->transform());
    EXPECT_EQ(tut.manager->GetCurrentState(), (Payload{0, true}));
    EXPECT_TRUE(TutorialEvents().empty());
}

TEST_F(OnboardingTest, StepsGoInOrderToTheStopAndReportEachOnce) {
    // Walking into a later marker first does nothing: only the one on show is up.
    MovePlayer(MarkerPosition(2));
    Frames(3);
    EXPECT_EQ(ShownMarker(), 0);
    EXPECT_TRUE(TutorialEvents().empty());

    const std::vector<std::string> ids = {"PickCones",    "PlaceCones",  "PickCustomer",
                                          "DropCustomer", "CollectCash", "OpenNewArea"};
    for (size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(ids[i]);
        ASSERT_EQ(ShownMarker(), static_cast<int>(i));
        Visit(i);
        if (i == 3) RunFor(1.f); // the delayed step
    }
    std::vector<std::string> expected;
    for (auto& id : ids)
        expected.push_back("Tutorial_" + id);
    EXPECT_EQ(TutorialEvents(), expected);
    for (auto& e : analytics->events)
        EXPECT_EQ(e.status, ProgressionStatus::Complete);

    // Halted after the stop step: nothing on show, the text gone, the position stored.
    EXPECT_EQ(ShownMarker(), -1);
    EXPECT_FALSE(ArrowShown());
    EXPECT_EQ(TextShown(), "");
    EXPECT_EQ(tut.manager->GetCurrentState(), (Payload{6, false}));
    EXPECT_EQ(StoredPosition(), (Payload{6, false}));

    // Walking through the old markers again sends nothing more.
    for (size_t i = 0; i < ids.size(); ++i)
        Visit(i);
    EXPECT_EQ(TutorialEvents().size(), ids.size());
}

TEST_F(OnboardingTest, ContinueStepShowsTheNextMarkerAtOnce) {
    Visit(0);
    EXPECT_EQ(ShownMarker(), 1);
    EXPECT_TRUE(ArrowShown());
    EXPECT_EQ(TextShown(), "Text of PlaceCones");
    EXPECT_FALSE(tut.markers[0]->GetComponent<SphereCollider>()->enabled())
        << "a done step cannot fire again";
    EXPECT_EQ(StoredPosition(), (Payload{1, true}));
}

TEST_F(OnboardingTest, DelayedStepHidesAtOnceAndShowsTheNextAfterItsWait) {
    for (size_t i = 0; i < 3; ++i)
        Visit(i);
    MovePlayer(MarkerPosition(3));
    Frame();
    const float done = Time::time();
    ASSERT_EQ(TutorialEvents().back(), "Tutorial_DropCustomer") << "reported when walked into, not after";
    EXPECT_EQ(ShownMarker(), -1);
    EXPECT_FALSE(ArrowShown());
    EXPECT_EQ(TextShown(), "");
    MovePlayer({0.f, 0.f, 0.f});
    RunFor(0.9f);
    EXPECT_EQ(ShownMarker(), -1);
    EXPECT_EQ(tut.manager->GetCurrentState().InteractionNumber, 3) << "the step counts when its wait is over";
    RunFor(done + 1.f - Time::time() + 1.f / 60.f);
    EXPECT_EQ(ShownMarker(), 4);
    EXPECT_TRUE(ArrowShown());
    EXPECT_EQ(StoredPosition(), (Payload{4, true}));
}

TEST_F(OnboardingTest, QuitDuringADelayedWaitKeepsTheStepDone) {
    for (size_t i = 0; i < 4; ++i)
        Visit(i);
    ASSERT_EQ(tut.manager->GetCurrentState().InteractionNumber, 3);
    engine->SendApplicationQuit();
    RestartGame();
    EXPECT_EQ(ShownMarker(), 4) << "the delayed step was reported; it must not be played again";
    EXPECT_EQ(tut.manager->GetCurrentState(), (Payload{4, true}));
}

TEST_F(OnboardingTest, PositionSurvivesRestartsHaltedAndResumed) {
    Visit(0);
    Visit(1);
    RestartGame();
    EXPECT_EQ(ShownMarker(), 2) << "a running chain shows its stored step again";
    EXPECT_TRUE(ArrowShown());
    EXPECT_EQ(TextShown(), "Text of PickCustomer");

    for (size_t i = 2; i < 6; ++i) {
        Visit(i);
        RunFor(1.1f);
    }
    ASSERT_EQ(tut.manager->GetCurrentState(), (Payload{6, false}));
    RestartGame();
    EXPECT_EQ(ShownMarker(), -1) << "a halted chain shows nothing after a restart";
    EXPECT_FALSE(tut.arrow->activeSelf());
    EXPECT_FALSE(tut.panel->activeSelf());

    // The map manager's resume: the step after the stop, with the panel and its text.
    tut.manager->_PlayerNextStoppedOnboarding();
    Frame();
    EXPECT_EQ(ShownMarker(), 6);
    EXPECT_TRUE(ArrowShown());
    EXPECT_EQ(TextShown(), "Text of ConvertCones");
    EXPECT_EQ(StoredPosition(), (Payload{6, true}));
    RestartGame();
    EXPECT_EQ(ShownMarker(), 6) << "the resumed step again after a restart";
}

TEST_F(OnboardingTest, ResumeWorksOnceAndOnlyOnAHaltedChain) {
    // While running a resume changes nothing.
    tut.manager->_PlayerNextStoppedOnboarding();
    EXPECT_EQ(ShownMarker(), 0);
    EXPECT_EQ(tut.manager->GetCurrentState(), (Payload{0, true}));

    for (size_t i = 0; i < 6; ++i) {
        Visit(i);
        RunFor(1.1f);
    }
    tut.manager->_PlayerNextStoppedOnboarding();
    tut.manager->_PlayerNextStoppedOnboarding();
    EXPECT_EQ(tut.manager->GetCurrentState(), (Payload{6, true})) << "a second resume does not skip a step";
    EXPECT_EQ(ShownMarker(), 6);
    for (size_t i = 6; i < 9; ++i)
        Visit(i);
    EXPECT_EQ(tut.manager->GetCurrentState(), (Payload{9, false}));
    EXPECT_EQ(ShownMarker(), -1);

    // After the last stop there is nothing to resume: no marker past the end is read or shown.
    tut.manager->_PlayerNextStoppedOnboarding();
    EXPECT_EQ(tut.manager->GetCurrentState(), (Payload{9, false}));
    EXPECT_EQ(ShownMarker(), -1);
    EXPECT_FALSE(tut.arrow->activeSelf());
    EXPECT_EQ(StoredPosition(), (Payload{9, false}));
    EXPECT_EQ(TutorialEvents().size(), 9u);
}

TEST_F(OnboardingTest, StopStepGoesOnAtOnceWhenItsBlockWasBoughtEarlier) {
    // The block was bought while the chain still ran, so its one resume came too early.
    BuyBlock("BlueCircleLesson");
    tut.manager->_PlayerNextStoppedOnboarding(); // what the purchase did: ignored, the chain runs
    for (size_t i = 0; i < 6; ++i) {
        Visit(i);
        RunFor(1.1f);
    }
    EXPECT_EQ(ShownMarker(), 6);
    EXPECT_EQ(tut.manager->GetCurrentState(), (Payload{6, true}));
    EXPECT_EQ(StoredPosition(), (Payload{6, true}));
    // The last stop step waits for no block: the tutorial ends there.
    for (size_t i = 6; i < 9; ++i)
        Visit(i);
    EXPECT_EQ(tut.manager->GetCurrentState(), (Payload{9, false}));
    EXPECT_EQ(ShownMarker(), -1);
}

TEST_F(OnboardingTest, HaltedStartGoesOnWhenItsBlockIsAlreadyBought) {
    // A crash between the settings store's write (block and resume key) and the save file's.
    StorePosition(6, false);
    BuyBlock("BlueCircleLesson");
    settings->SetInt(SaveKeys::BlueConeCheck, 1);
    RestartGame();
    EXPECT_EQ(ShownMarker(), 6);
    EXPECT_TRUE(ArrowShown());
    EXPECT_TRUE(tut.panel->activeSelf());
    EXPECT_EQ(TextShown(), "Text of ConvertCones");
    EXPECT_EQ(StoredPosition(), (Payload{6, true}));
}

TEST_F(OnboardingTest, HaltedStartWithTheBlockNotBoughtKeepsWaiting) {
    StorePosition(6, false);
    BuyBlock("QuickTurn");
    RestartGame();
    EXPECT_EQ(ShownMarker(), -1);
    EXPECT_EQ(StoredPosition(), (Payload{6, false}));
}

TEST_F(OnboardingTest, FinishedOrOutOfRangeSavesShowNothingAndStartCleanly) {
    struct Case {
        Payload stored;
        const char* why;
    };
    const Case cases[] = {
        {{9, false}, "finished normally"},
        {{9, true}, "finished, running flag left on"},
        {{12, true}, "past the end, e.g. a resume after the settings store was erased"},
        {{12, false}, "past the end, halted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        StorePosition(c.stored.InteractionNumber, c.stored.InteractionStatus);
        BuyBlock("BlueCircleLesson");
        RestartGame();
        EXPECT_EQ(ShownMarker(), -1);
        EXPECT_FALSE(tut.arrow->activeSelf());
        EXPECT_FALSE(tut.manager->CanPoint());
        EXPECT_EQ(TextShown(), "");
        EXPECT_TRUE(tut.manager->IsFinished());
        tut.manager->_PlayerNextStoppedOnboarding();
        tut.manager->InteractionComplete(true);
        Frames(2);
        EXPECT_EQ(ShownMarker(), -1) << "nothing past the end is ever shown";
        for (size_t i = 0; i < tut.markers.size(); ++i)
            Visit(i);
        EXPECT_TRUE(TutorialEvents().empty());
        EXPECT_EQ(tut.manager->GetCurrentState().InteractionNumber, 9);
        analytics->events.clear();
    }
}

TEST_F(OnboardingTest, ContinueStepLastInTheArrayEndsTheTutorial) {
    RestartGame({{"One"}, {"Two"}});
    Visit(0);
    Visit(1);
    EXPECT_EQ(ShownMarker(), -1);
    EXPECT_EQ(tut.manager->GetCurrentState(), (Payload{2, false}));
    RestartGame({{"One"}, {"Two"}});
    EXPECT_EQ(ShownMarker(), -1);
}

TEST_F(OnboardingTest, MarkerOfAClosedStationWaitsForItToOpen) {
    using T = OnboardingInteractionType;
    RestartGame({{"PickCones"}, {"ConvertCones", T::CONTINUE, "", true}, {"End", T::STOP}});
    Visit(0);
    // The step is current, but its station (and so the marker) is not there yet.
    EXPECT_EQ(ShownMarker(), 1);
    EXPECT_FALSE(tut.markers[1]->activeInHierarchy());
    EXPECT_TRUE(tut.arrow->activeSelf());
    EXPECT_FALSE(tut.arrowVisual->activeSelf()) << "no arrow pointing at an empty spot";
    EXPECT_EQ(TextShown(), "");
    Visit(1);
    EXPECT_TRUE(TutorialEvents().size() == 1u) << "a closed station's marker cannot be walked into";

    tut.stations[1]->SetActive(true); // the block opens
    Frame();
    EXPECT_TRUE(tut.markers[1]->activeInHierarchy());
    EXPECT_TRUE(ArrowShown());
    EXPECT_EQ(TextShown(), "Text of ConvertCones");
    Visit(1);
    EXPECT_EQ(ShownMarker(), 2);
    EXPECT_EQ(TutorialEvents().back(), "Tutorial_ConvertCones");
}

TEST_F(OnboardingTest, OnlyThePlayersBodyCompletesAStep) {
    GameObject& walker = engine->CreateGameObject("Customer");
    walker.tag = "Untagged";
    walker.AddComponent<Rigidbody>().isKinematic = true;
    walker.AddComponent<SphereCollider>().radius = 0.4f;
    walker.transform().localPosition = MarkerPosition(0);
    Frames(3);
    EXPECT_EQ(ShownMarker(), 0);
    EXPECT_TRUE(TutorialEvents().empty());
    // A collider on a child of the player's body counts as the player.
    GameObject& foot = engine->CreateGameObject("Foot", &tut.player->transform());
    foot.AddComponent<SphereCollider>().radius = 0.2f;
    tut.player->GetComponent<SphereCollider>()->SetEnabled(false);
    MovePlayer(MarkerPosition(0));
    Frames(3);
    EXPECT_EQ(ShownMarker(), 1);
    EXPECT_EQ(TutorialEvents().size(), 1u);
}

} // namespace
} // namespace shoreline::test
