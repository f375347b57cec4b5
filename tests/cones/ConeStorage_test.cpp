// The cone storage: the hand-out interval to the player, the refill meter and laying, helpers taking cones,
// and capacity from the linked zone, in game time and under a changed time scale.
#include "cones/ConeSceneFixture.h"

#include <cmath>

namespace shoreline::test {
namespace {

// The fields are set by Build(), which a test calls once per scene. Tests that loop over cases
// rebuild the scene by hand, and Build() then replaces the old pointers.
class ConeStorageTest : public ConeSceneTest {
protected:
    // Stack room: startingCapacity + 2 at carry level 1.
    void Build(int storageCapacity, int stackStartingCapacity = 20, int slots = 16) {
        Begin();
        pool = &MakePool({ConeType::ORANGE});
        stack = MakeStack(stackStartingCapacity);
        rig = MakeStorage(storageCapacity, slots);
        // The objects wake here, but no frame is run. Tests call Frame() once themselves before
        // they count the stocked cones.
        End();
    }
    int Stored() const { return static_cast<int>(rig.storage->ConesInStorage().size()); }
    int Carried() const { return stack.stack->CurrentStackCounter(); }

    // Steps until `done` or the timeout; the game time of every change of `watch`.
    std::vector<float> TimesOf(const std::function<int()>& watch, float seconds, float dt = kDt) {
        // Runs the whole span whatever happens and returns the recorded times, which may be none.
        std::vector<float> times;
        int last = watch();
        for (int i = 0; i < static_cast<int>(seconds / dt); ++i) {
            Frame(dt);
            // Steps by one until the new value is reached, so a jump from 3 to 5 in a single frame
            // is recorded as two equal times. The length of the list is thus the number of cones
            // moved, not the number of frames with a change.
            for (int now = watch(); last != now; last += (now > last ? 1 : -1))
                times.push_back(Time::time());
        }
        return times;
    }

    ConePool* pool = nullptr;
    StackRig stack;
    StorageRig rig;
};

TEST_F(ConeStorageTest, StartsStockedOnItsSlotsAndAPurchaseDoublesTheCapacity) {
    Build(8);
    Frame();
    ASSERT_EQ(rig.storage->MaxCapacity(), 8);
    ASSERT_EQ(Stored(), 8);
    for (int i = 0; i < 8; ++i) {
        const IStackableItem& cone = *rig.storage->ConesInStorage()[static_cast<size_t>(i)];
        EXPECT_TRUE(cone.gameObject().activeInHierarchy());
        EXPECT_EQ(cone.transform().parent(), rig.storage->m_ConeParent.Get());
        EXPECT_NEAR(glm::distance(cone.transform().position(), rig.slots[static_cast<size_t>(i)]->position()),
                    0.f, 1e-4f);
    }
    EXPECT_EQ(ConeStorage::Instance(), rig.storage);

    rig.zone->Buy();
    // Checked without a frame in between: the purchase notice itself raises the capacity and
    // starts the refill.
    EXPECT_EQ(rig.storage->MaxCapacity(), 16);
    EXPECT_TRUE(rig.storage->IsRefilling());
    // One second of meter, a tenth for each of the 8 missing cones and a tenth to spare, 1.9 s in
    // all.
    Seconds(1.f + 0.1f * 8 + 0.1f);
    EXPECT_FALSE(rig.storage->IsRefilling());
    ASSERT_EQ(Stored(), 16) << "topped up to the new capacity, not a second full batch";
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(
            glm::distance(rig.storage->ConesInStorage()[static_cast<size_t>(i)]->transform().position(),
                          rig.slots[static_cast<size_t>(i)]->position()),
            0.f, 1e-4f)
            << "cone " << i << " has a slot of its own";
}

TEST_F(ConeStorageTest, HandsOneConePerIntervalUntilTheStackIsFullInGameTime) {
    for (float scale : {1.f, 2.f, 0.5f}) {
        SCOPED_TRACE("time scale " + std::to_string(scale));
        // Swaps the scene for a fresh one per scale. The first pass discards the scene that the
        // test framework has just set up.
        TearDown();
        SetUp();
        Build(8, 1); // room for 3
        Frame();
        // Set after the rebuild, since SetUp() puts the scale back to 1.
        Time::timeScale = scale;
        rig.storage->BeginZoneInteraction();
        const float entered = Time::time();
        // The span is counted in unscaled frames, so at scale 0.5 it covers half a second of game
        // time, which must still be enough for three cones.
        std::vector<float> times = TimesOf([&] { return Carried(); }, 1.f);
        ASSERT_EQ(times.size(), 3u);
        EXPECT_EQ(Stored(), 5);
        EXPECT_TRUE(stack.stack->HasReachedMaxLimit);
        EXPECT_FALSE(rig.storage->IsHandingOut()) << "a full stack ends the hand-out";
        const float step = kDt * scale;
        EXPECT_NEAR(times[0] - entered, step, 1e-4f) << "the first cone comes at the next frame";
        // A hand-out falls on the first frame at which the interval is over, so a gap may exceed
        // it by up to one scaled step. At scale 2 that step is 1/30 s.
        for (size_t i = 1; i < times.size(); ++i) {
            const float gap = times[i] - times[i - 1];
            EXPECT_GT(gap, ConeStorage::TIME_GIVE_CONE - 1e-4f);
            EXPECT_LT(gap, ConeStorage::TIME_GIVE_CONE + step + 1e-4f);
        }
    }
}

TEST_F(ConeStorageTest, LeavingBetweenTwoHandOutsGivesNoFurtherCone) {
    Build(8);
    Frame();
    rig.storage->BeginZoneInteraction();
    Frame();
    ASSERT_EQ(Carried(), 1);
    // One more frame puts the leaving between two hand-outs, with the interval already running.
    Frame();
    rig.storage->EndZoneInteraction();
    Seconds(0.5f);
    EXPECT_EQ(Carried(), 1);
    EXPECT_EQ(Stored(), 7);

    // Entering again resumes at once: the interval timer was cleared on leaving.
    rig.storage->BeginZoneInteraction();
    Frame();
    EXPECT_EQ(Carried(), 2);
}

TEST_F(ConeStorageTest, TheLastConeShowsTheMeterForOneSecondThenConesReappearOnePerTenthInSlotOrder) {
    for (float scale : {1.f, 2.f}) {
        SCOPED_TRACE("time scale " + std::to_string(scale));
        TearDown();
        SetUp();
        Build(4);
        Frame();
        Time::timeScale = scale;
        // Helper_GiveCone() has no interval, so four calls empty the storage within one frame.
        for (int i = 0; i < 4; ++i)
            ASSERT_NE(rig.storage->Helper_GiveCone(), nullptr);
        EXPECT_EQ(rig.storage->Helper_GiveCone(), nullptr) << "an empty storage gives nothing";
        // The call that took the last cone has already started the refill, so this is also the
        // start of the meter's second.
        const float emptied = Time::time();
        EXPECT_TRUE(rig.storage->IsRefilling());
        EXPECT_TRUE(rig.meterHolder->activeSelf());

        std::vector<float> meterClosed;
        std::vector<float> laid;
        int last = 0;
        // Dividing by the scaled step gives 2 s of game time at either scale: 120 frames at scale
        // 1 and 60 at scale 2. The refill needs about 1.3 s of it, one for the meter and three
        // tenths between the four cones.
        for (int i = 0; i < static_cast<int>(2.f / (kDt * scale)); ++i) {
            Frame();
            if (meterClosed.empty() && !rig.meterHolder->activeSelf()) meterClosed.push_back(Time::time());
            // Adds one entry per new cone, so several cones laid in one frame would show up as
            // equal times and fail the spacing check below.
            for (; last < Stored(); ++last)
                laid.push_back(Time::time());
        }
        ASSERT_EQ(meterClosed.size(), 1u);
        const float step = kDt * scale;
        EXPECT_NEAR(meterClosed[0] - emptied, ConeStorage::TIME_REFILL_STORAGE, step + 1e-3f);
        ASSERT_EQ(laid.size(), 4u);
        EXPECT_NEAR(laid[0], meterClosed[0], 1e-4f) << "the first cone comes as the meter closes";
        for (size_t i = 1; i < laid.size(); ++i)
            EXPECT_NEAR(laid[i] - laid[i - 1], ConeStorage::TIME_LAY_CONE, step + 1e-3f);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(
                glm::distance(rig.storage->ConesInStorage()[static_cast<size_t>(i)]->transform().position(),
                              rig.slots[static_cast<size_t>(i)]->position()),
                0.f, 1e-4f);
        EXPECT_FALSE(rig.storage->IsRefilling());
    }
}

TEST_F(ConeStorageTest, APlayerWhoEnteredAnEmptyStorageGetsNothingFromTheRefillUntilReEntering) {
    Build(2, 20);
    Frame();
    rig.storage->BeginZoneInteraction();
    // Long enough for both cones to change hands, which empties the storage while the player still
    // stands in it.
    Seconds(0.2f);
    ASSERT_EQ(Carried(), 2);
    ASSERT_TRUE(rig.storage->IsRefilling());
    // Covers the whole refill of about 1.1 s. The hand-out ended when the storage ran empty, and
    // new cones alone do not restart it.
    Seconds(1.5f);
    EXPECT_EQ(Stored(), 2);
    EXPECT_EQ(Carried(), 2);
    rig.storage->EndZoneInteraction();
    rig.storage->BeginZoneInteraction();
    Seconds(0.2f);
    EXPECT_EQ(Carried(), 4);
}

TEST_F(ConeStorageTest, AStorageEmptiedWhileItsLastConeIsLaidRefillsAgainInsteadOfStayingEmpty) {
    Build(2);
    Frame();
    rig.storage->Helper_GiveCone();
    rig.storage->Helper_GiveCone();
    int taken = 0;
    // A helper grabs every cone the moment it appears, during the refill.
    for (int i = 0; i < static_cast<int>(1.4f / kDt); ++i) {
        // The two cones appear at about 1.0 and 1.1 s, and taking the second starts a new meter
        // second. The loop ends at 1.4 s, before the second refill lays anything, so the count
        // stays at 2.
        Frame();
        while (rig.storage->Helper_GiveCone())
            ++taken;
    }
    ASSERT_EQ(taken, 2);
    EXPECT_TRUE(rig.storage->IsRefilling()) << "a second refill follows the first";
    Seconds(1.5f);
    EXPECT_EQ(Stored(), 2);
}

TEST_F(ConeStorageTest, AHelperTakesTheLastLaidConeAsItIs) {
    Build(3);
    Frame();
    const IStackableItem* last = rig.storage->ConesInStorage().back().Get();
    const glm::vec3 where = last->transform().position();
    IStackableItem* given = rig.storage->Helper_GiveCone();
    EXPECT_EQ(given, last);
    EXPECT_TRUE(given->gameObject().activeInHierarchy());
    // Compared exactly and not within a tolerance, because the storage must hand the cone over
    // without moving it at all.
    EXPECT_EQ(given->transform().position(), where);
    EXPECT_EQ(Stored(), 2);
    // Two cones are left; giving one away starts a refill only when it was the last.
    EXPECT_FALSE(rig.storage->IsRefilling());
}

TEST_F(ConeStorageTest, ACapacityBoughtWhileConesAreLaidIsLaidInTheSameRefill) {
    // Bought during the meter's second and during the laying: both lays end at the new capacity.
    for (float buyAfter : {0.5f, 1.35f}) {
        SCOPED_TRACE("bought " + std::to_string(buyAfter) + " s after emptying");
        TearDown();
        SetUp();
        // 24 slots leave room for the 16 cones of the upgraded storage.
        Build(8, 20, 24);
        Frame();
        for (int i = 0; i < 8; ++i)
            rig.storage->Helper_GiveCone();
        ASSERT_TRUE(rig.storage->IsRefilling());
        // Laying runs from about 1.0 to 1.7 s. A wait of 0.5 s is still in the meter's second, and
        // 1.35 s falls in the laying with about four of the eight cones down.
        Seconds(buyAfter);
        rig.zone->Buy();
        EXPECT_EQ(rig.storage->MaxCapacity(), 16);
        Seconds(1.f + 0.1f * 16 + 0.2f);
        EXPECT_FALSE(rig.storage->IsRefilling());
        EXPECT_EQ(Stored(), 16) << "8 cones laid for a capacity of 16";
        // Every cone on a slot of its own.
        for (int i = 0; i < Stored(); ++i)
            EXPECT_NEAR(
                glm::distance(rig.storage->ConesInStorage()[static_cast<size_t>(i)]->transform().position(),
                              rig.slots[static_cast<size_t>(i)]->position()),
                0.f, 1e-4f);
    }
}

TEST_F(ConeStorageTest, AStorageSwitchedOffDuringItsRefillRefillsWhenSwitchedOnAgain) {
    struct Case {
        const char* name;
        std::function<void(bool)> setOn;
    };
    const std::vector<Case> cases = {
        {"object deactivated", [this](bool on) { rig.storage->gameObject().SetActive(on); }},
        {"component disabled", [this](bool on) { rig.storage->SetEnabled(on); }},
    };
    for (const Case& c : cases) {
        // The first time falls in the meter's second, the second in the laying, when about three
        // of the four cones are down.
        for (float offAfter : {0.5f, 1.25f}) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(offAfter) + " s into the refill");
            TearDown();
            SetUp();
            Build(4);
            Frame();
            for (int i = 0; i < 4; ++i)
                rig.storage->Helper_GiveCone();
            Seconds(offAfter);
            c.setOn(false);
            // Longer than a whole refill, so one that went on running while off would have filled
            // the storage and failed the check below.
            Seconds(3.f);
            const int whileOff = Stored();
            EXPECT_LT(whileOff, 4);
            c.setOn(true);
            // Switching on starts the refill at once, without waiting for a frame.
            EXPECT_TRUE(rig.storage->IsRefilling());
            // Allows for a refill from the beginning, meter included, as the interrupted one need
            // not resume where it stopped.
            Seconds(1.f + 0.1f * 4 + 0.2f);
            EXPECT_FALSE(rig.storage->IsRefilling());
            EXPECT_EQ(Stored(), 4) << "stays short for good";
            Seconds(2.f);
            EXPECT_EQ(Stored(), 4) << "no second batch from a refill that kept running while off";
        }
    }
}

TEST_F(ConeStorageTest, AFullStorageSwitchedOffAndOnLaysNothing) {
    Build(4);
    Frame();
    // Off and on within one frame. Coming back on must look at the stock first and refill only if
    // cones are missing.
    rig.storage->gameObject().SetActive(false);
    rig.storage->gameObject().SetActive(true);
    EXPECT_FALSE(rig.storage->IsRefilling());
    Seconds(2.f);
    EXPECT_EQ(Stored(), 4);
}

} // namespace
} // namespace shoreline::test
