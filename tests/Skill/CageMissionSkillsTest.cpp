/*
 * Checks when the cage, banana and log skills are offered and which orders they queue. The tests
 * ask CanApply, call Apply and then read the unit's queue back; no tick is run, so the orders are
 * compared as given and not carried out. Expected positions come from the fixture's helpers,
 * worked out from where the unit and the target stand. Tests that depend on mission 21 call
 * TwentyOne first, since the cage parts are tied to a mission only there.
 */
#include "Skill/CageMissionSkills.h"
#include "Mission/Mission21.h"
#include "Skill/MissionSkillFixture.h"

namespace kv2test {
namespace {

// Two cages, each a front part at x 1500 and a back part 60 further right, 400 apart in y so that
// the parts of one are far from the other's.
class CageMissionSkills : public MissionSkillTest {
protected:
    void SetUp() override {
        MissionSkillTest::SetUp();
        front = Named("Cage1F", 1500, 1000, "CageFront");
        back = Named("Cage1B", 1560, 1000, "CageBack");
        front2 = Named("Cage2F", 1500, 1400, "CageFront");
        back2 = Named("Cage2B", 1560, 1400, "CageBack");
    }
    // Makes mission 21 current and hands it the handles of the four parts. It is also called again
    // from the set-up callbacks below, so the handles are set on each call. The returned reference
    // lets a test set the cage flags directly.
    CMission21& TwentyOne() {
        CMission21& m = Current<CMission21>();
        m.m_hCage1Front = front->m_ppHandle, m.m_hCage1Back = back->m_ppHandle;
        m.m_hCage2Front = front2->m_ppHandle, m.m_hCage2Back = back2->m_ppHandle;
        return m;
    }
    CObject *front = nullptr, *back = nullptr, *front2 = nullptr, *back2 = nullptr;
};

// The side pairs expected for both loading a cage and loosening the logs.
const std::initializer_list<std::pair<int, int>> kLoadSides{{2, 2}, {6, 6}, {10, 10}, {14, 14}};

TEST_F(CageMissionSkills, OpenAndCloseAreNeverBothOffered) {
    CSkill* open = S<CSkill_M21_OpenCage>();
    CSkill* close = S<CSkill_M21_CloseCage>();
    CPerson* unit = Firefighter();
    CMission21& m = TwentyOne();
    // A part named like a cage front but tied to neither cage of the mission; it too must get
    // exactly one of the two offers.
    CObject* stray = Named("Cage9F", 1500, 1800, "CageFront");
    for (uint8_t flag : {0, 1}) {
        m.m_bCageOpen[0] = flag;
        // The cages are kept in opposite states, so a skill that reads the other cage's flag gives
        // the wrong answer. With flag 0, cage 1 is closed and cage 2 open: the front of cage 1
        // must offer opening and refuse closing.
        m.m_bCageOpen[1] = !flag;
        for (CObject* part : {front, back, front2, back2, stray}) {
            SCOPED_TRACE(std::string(part->GetName()) + (flag ? " cage 1 open" : " cage 1 closed"));
            const bool o = open->CanApply(part->m_ppHandle, unit->m_ppHandle);
            const bool c = close->CanApply(part->m_ppHandle, unit->m_ppHandle);
            EXPECT_NE(o, c);
            if (part == front || part == back)
                EXPECT_EQ(c, flag != 0);
        }
    }
    EXPECT_FALSE(open->CanApply(Named("Kiste", 1500, 1800)->m_ppHandle, unit->m_ppHandle)) << "no cage part";
    CCar* loader = Car(CarType("F110", 9), 2, 1000, 1300);
    EXPECT_FALSE(open->CanApply(back2->m_ppHandle, loader->m_ppHandle)) << "a vehicle";
    ExpectOnlyInOwnMission(
        close, front, unit, [&] { TwentyOne(); }, 21);
    // Cage 2 is set closed here so that opening is the offer to expect on it.
    ExpectOnlyInOwnMission(
        open, front2, unit, [&] { TwentyOne().m_bCageOpen[1] = 0; }, 21);
}

TEST_F(CageMissionSkills, TheCageIsWorkedFromOffItsSideFacingTheDoor) {
    CPerson* unit = Firefighter();
    TwentyOne().m_bCageOpen[0] = 1;
    // An order already waiting; it is missing from the numbers expected below, so closing replaces
    // the queue instead of adding to it.
    unit->AddAction(4, kDoNothing);
    ASSERT_TRUE(S<CSkill_M21_CloseCage>()->Apply(back->m_ppHandle, unit->m_ppHandle));
    const std::vector<SOrder> orders = Orders(unit);
    ASSERT_EQ(Numbers(unit), (std::vector<int32_t>{kGo, kTurn, kCloseCage}));
    // The unit's spot is the one beside the back part, moved by 50 less in x and 30 more in y.
    // Walk and turn must name the same spot, and the turn ends in direction 6, not in the 10 used
    // to find it.
    const SSkillPoint p = Beside(unit, back, 10);
    EXPECT_EQ(orders[0].values[0], p.x - 50);
    EXPECT_EQ(orders[0].values[1], p.y + 30);
    EXPECT_EQ(orders[1].values, (std::vector<double>{double(p.x - 50), double(p.y + 30), 6, 1, 0}));
    EXPECT_EQ(orders[2].handles[0], back->m_ppHandle);
}

TEST_F(CageMissionSkills, ABananaGoesIntoTheBackPartWhicheverPartWasClicked) {
    CSkill* put = S<CSkill_M21_PutBananaIntoCage>();
    CPerson* unit = Firefighter();
    TwentyOne();
    EXPECT_FALSE(put->CanApply(front->m_ppHandle, unit->m_ppHandle)) << "no banana";
    unit->m_bBanana = 1;
    // The queue is not cleared between the passes, so the second one also shows that Apply drops
    // the three orders of the first. Both passes expect the back part as the target.
    for (CObject* clicked : {front, back}) {
        SCOPED_TRACE(clicked->GetName());
        ASSERT_TRUE(put->Apply(clicked->m_ppHandle, unit->m_ppHandle));
        const std::vector<SOrder> orders = Orders(unit);
        ASSERT_EQ(Numbers(unit), (std::vector<int32_t>{kGo, kTurn, kPutBanana}));
        const SSkillPoint p = Beside(unit, back, 10);
        EXPECT_EQ(orders[1].values, (std::vector<double>{double(p.x), double(p.y), 10, 1, 0}));
        EXPECT_EQ(orders[2].handles[0], back->m_ppHandle);
    }
    ExpectOnlyInOwnMission(
        put, front, unit, [&] { TwentyOne(); }, 21);
}

TEST_F(CageMissionSkills, TheLoaderAndTheLogsAppendToWhatTheUnitDoes) {
    CCar* loader = Car(CarType("F110", 9), 2, 1000, 1300);
    CPerson* person = Firefighter();
    CSkill* load = S<CSkill_M21_LoadUpCage>();
    CSkill* unload = S<CSkill_M21_UnloadCage>();
    CSkill* logs = S<CSkill_M21_LooseLogs>();
    EXPECT_TRUE(load->CanApply(front->m_ppHandle, loader->m_ppHandle)) << "no mission needed";
    EXPECT_FALSE(load->CanApply(front->m_ppHandle, person->m_ppHandle));
    // The waiting order must stay in front this time: these skills add to the queue.
    loader->AddAction(4, kDoNothing);
    ASSERT_TRUE(load->Apply(front->m_ppHandle, loader->m_ppHandle));
    std::vector<SOrder> orders = Orders(loader);
    ASSERT_EQ(Numbers(loader), (std::vector<int32_t>{kDoNothing, kGoNearest, kLoadUpCage}));
    EXPECT_EQ(orders[1].values, NearestOrder(loader, front, kLoadSides));

    EXPECT_FALSE(unload->CanApply(loader->m_ppHandle, loader->m_ppHandle)) << "nothing loaded";
    // The load is set by hand, since the loading order above was only queued and never run.
    loader->m_hCarried = SHeldHandle(front->m_ppHandle);
    EXPECT_TRUE(unload->CanApply(loader->m_ppHandle, loader->m_ppHandle));
    EXPECT_FALSE(unload->CanApply(front->m_ppHandle, loader->m_ppHandle)) << "only on itself";
    // Clears the loading orders, which would otherwise still stand before the unloading.
    loader->ClearActions();
    loader->AddAction(4, kDoNothing);
    ASSERT_TRUE(unload->Apply(loader->m_ppHandle, loader->m_ppHandle));
    EXPECT_EQ(Numbers(loader), (std::vector<int32_t>{kDoNothing, kUnloadCage}));

    CObject* trunks = Named("Baumstämme", 2000, 1000);
    EXPECT_FALSE(logs->CanApply(trunks->m_ppHandle, loader->m_ppHandle));
    person->AddAction(4, kDoNothing);
    ASSERT_TRUE(logs->Apply(trunks->m_ppHandle, person->m_ppHandle));
    orders = Orders(person);
    ASSERT_EQ(Numbers(person), (std::vector<int32_t>{kDoNothing, kGoNearest, kLooseLogs}));
    EXPECT_EQ(orders[1].values, NearestOrder(person, trunks, kLoadSides));
}

TEST_F(CageMissionSkills, BananasAreFetchedFromOutsideAnyHouse) {
    CSkill* get = S<CSkill_GetBanana>();
    CObject* bananas = Named("BANANEN", 2000, 1000);
    CPerson* unit = Firefighter();
    EXPECT_FALSE(get->CanApply(bananas->m_ppHandle, Car(CarType("F110", 9), 2, 1000, 1300)->m_ppHandle));
    unit->AddAction(4, kDoNothing);
    ASSERT_TRUE(get->Apply(bananas->m_ppHandle, unit->m_ppHandle));
    EXPECT_EQ(Numbers(unit), (std::vector<int32_t>{kGoNearest, kGetBanana}));
    // From inside a house the same skill first queues the way to the door and out, then the two
    // orders from before. The earlier queue is replaced here as well.
    Inside(unit, House(3000, 3000));
    ASSERT_TRUE(get->Apply(bananas->m_ppHandle, unit->m_ppHandle));
    EXPECT_EQ(Numbers(unit), (std::vector<int32_t>{kGo, kTurn, kLeaveHouse, kGoNearest, kGetBanana}));
}

} // namespace
} // namespace kv2test
