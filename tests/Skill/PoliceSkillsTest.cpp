/*
 * Checks whom or what the police skills accept and which actions they put in the policeman's
 * queue. Targets are other persons, police vehicles, roadblock segments or the policeman himself.
 * Orders are compared by argument place, where a handle reads as 0 among the values and is looked
 * up in handles instead. The roadblock tests rest on the link actions of the segments: SetUp makes
 * those real before a segment is built, Segment joins the links, and the skill walks them in both
 * directions to find the two ends of a chain.
 */
#include "Skill/PoliceSkills.h"
#include "Action/Actions/PoliceActions.h"
#include "Skill/SkillFixture.h"

namespace kv2test {
namespace {

constexpr int32_t kGo = 143, kGoNearest = 145, kTurn = 147, kTurnToObject = 2, kLeadAway = 40, kStopTarget = 43,
                  kGoToSide = 44, kCheckPerson = 48, kGetRoadblock = 52, kRollOut = 53, kUnroll = 55,
                  kGetFlashGrenade = 60, kThrowFlashGrenade = 62, kSlayAlien = 68, kBlockCivils = 84,
                  kDisplaceCivils = 85, kStopCars = 120, kRedirect = 135;

// Adds builders for segments and policemen with lengths fixed by hand, because the stand points
// expected in the roadblock tests are worked out from those lengths.
class PoliceSkills : public SkillTest {
protected:
    void SetUp() override {
        SkillTest::SetUp();
        m_Orders.Real(kActBelongToRoadblock); // the skill reads the segment's own links
    }
    template <class T> static CSkill* S() { return Skill(SkillSlotOf<T>()); }

    // A segment of a type of length 40 in every direction, after a previous one.
    CObject* Segment(const char* type, float x, float y, int32_t roll, CObject* previous = nullptr) {
        CObject* segment = Thing(type, x, y);
        // One length for every direction keeps the distance to a stand point the same whatever the
        // roll.
        for (int32_t& along : segment->m_pType->m_aiAlong)
            along = 40;
        EXPECT_TRUE(segment->AddAction(0, kActBelongToRoadblock,
                                       ActionArgs().Handle(previous ? previous->m_ppHandle : nullptr).Int(roll)));
        // The new segment's action names the one before it; the link the other way is written here
        // into the previous segment's action, so that a chain can be walked from any of its
        // members.
        if (previous)
            SetHandle(segment->m_ppHandle, Link(previous)->m_hNext, Link(previous)->m_iNextId);
        return segment;
    }
    // Gives null when the front action is of another class. The tests use the result without
    // asking, so the link action has to stay at the front of a segment's queue.
    static CAction_BelongToRoadblock* Link(CObject* segment) {
        return dynamic_cast<CAction_BelongToRoadblock*>(segment->GetFrontAction());
    }
    CPerson* Policeman(float x, float y) {
        CPerson* p = Make("Policeman", kRolePlayer, x, y);
        // A length of 10 makes half a policeman 5. Together with a segment's 40 that is the
        // distance of 45 seen in the roadblock tests.
        for (int32_t& along : p->m_pType->m_aiAlong)
            along = 10;
        return p;
    }
};

TEST_F(PoliceSkills, RolesAndModesDecideArrestCheckAndAttack) {
    CPerson* police = Policeman(500, 500);
    // The last four flags are the answers expected from four skills about the same person. Mode 6
    // outweighs the role: it opens the attack, even for an animal in a house, and closes the other
    // three. Otherwise an injury or a place in a vehicle, layer 1, is enough for all four to
    // refuse.
    struct Case {
        const char* what;
        int32_t role, mode;
        bool injured;
        int32_t layer;
        bool gangster, civilian, check, slay;
    } cases[] = {
        {"hostile", kRoleHostile, 0, false, 0, true, false, true, false},
        {"hostile in mode 6 is only attackable", kRoleHostile, 6, false, 0, false, false, false, true},
        {"civilian", kRoleCivilian, 0, false, 0, false, true, true, false},
        {"walker", kRoleWalker, 0, false, 0, false, true, true, false},
        {"role 3 is checked, not led away", kRoleVictim, 0, false, 0, false, false, true, false},
        {"player unit", kRolePlayer, 0, false, 0, false, false, false, false},
        {"not counted", kRoleAnimal, 0, false, 0, false, false, false, false},
        {"injured hostile", kRoleHostile, 0, true, 0, false, false, false, false},
        {"civilian in a vehicle", kRoleCivilian, 0, false, 1, false, false, false, false},
        {"alien in a house", kRoleAnimal, 6, false, 2, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPerson* p = Make("Civil - Man1", c.role, 700, 500);
        p->m_iMode = c.mode;
        p->m_bInjured = c.injured;
        p->m_iLayer = c.layer;
        EXPECT_EQ(S<CSkill_CatchGangster>()->CanApply(p->m_ppHandle, police->m_ppHandle), c.gangster);
        EXPECT_EQ(S<CSkill_CatchCivilian>()->CanApply(p->m_ppHandle, police->m_ppHandle), c.civilian);
        EXPECT_EQ(S<CSkill_CheckPerson>()->CanApply(p->m_ppHandle, police->m_ppHandle), c.check);
        EXPECT_EQ(S<CSkill_SlayAlien>()->CanApply(p->m_ppHandle, police->m_ppHandle), c.slay);
    }
    // As a hostile in mode 0 he now has the role that the arrest accepts, so being the unit itself
    // is the reason left for the refusal.
    police->m_iRole = kRoleHostile;
    EXPECT_FALSE(S<CSkill_CatchGangster>()->CanApply(police->m_ppHandle, police->m_ppHandle)) << "not himself";
    EXPECT_FALSE(S<CSkill_CheckPerson>()->CanApply(nullptr, police->m_ppHandle));
}

TEST_F(PoliceSkills, ArrestAndCheckCloseInThenWork) {
    CPerson* police = Policeman(500, 500);
    CGangster* gangster = MakeHostile("Gangster", 0, 700, 500);
    CPerson* civilian = Make("Civil - Man1", kRoleCivilian, 800, 500);
    // An action is already running when the arrest is ordered. Its number 34 is missing from the
    // queue expected below, so the arrest replaces what was there.
    kv2test::Queue(police, 34, ActRunning);
    ASSERT_TRUE(S<CSkill_CatchGangster>()->Apply(gangster->m_ppHandle, police->m_ppHandle));
    std::vector<SOrder> orders = Orders(police);
    ASSERT_EQ(Numbers(police), (std::vector<int32_t>{kGo, kStopTarget, kGoToSide, kLeadAway}));
    EXPECT_EQ(orders[0].handles[8], gangster->m_ppHandle);
    EXPECT_EQ(orders[0].values[2], -1) << "no heading";
    EXPECT_EQ(orders[0].values[11], 50) << "arrival distance";
    EXPECT_EQ(orders[1].handles[0], gangster->m_ppHandle);
    // The 0 is the place of the gangster's handle, which the line above checks through handles.
    EXPECT_EQ(orders[1].values, (std::vector<double>{0, 70, 10000}));
    EXPECT_EQ(orders[2].values, (std::vector<double>{0, 4, 2, 6, 10, 14}));
    EXPECT_EQ(orders[3].values, (std::vector<double>{0, 40, 0}));

    // The queue is not cleared between these calls, so each skill has to throw out the actions
    // that the one before it left.
    ASSERT_TRUE(S<CSkill_CatchCivilian>()->Apply(civilian->m_ppHandle, police->m_ppHandle));
    EXPECT_EQ(Numbers(police), (std::vector<int32_t>{kGo, kStopTarget, kGoToSide, kLeadAway}));
    ASSERT_TRUE(S<CSkill_CheckPerson>()->Apply(civilian->m_ppHandle, police->m_ppHandle));
    orders = Orders(police);
    ASSERT_EQ(Numbers(police), (std::vector<int32_t>{kGo, kStopTarget, kGoToSide, kCheckPerson}));
    EXPECT_EQ(orders[3].values, (std::vector<double>{0, 40}));

    // A refusal changes nothing.
    civilian->m_bInjured = 1;
    EXPECT_FALSE(S<CSkill_CheckPerson>()->Apply(civilian->m_ppHandle, police->m_ppHandle));
    EXPECT_EQ(Numbers(police).back(), kCheckPerson);
}

TEST_F(PoliceSkills, AlienAttackAndFlashGrenade) {
    CPerson* police = Make("ShooterWithFlashGrenade", kRolePlayer, 500, 500);
    CGangster* alien = MakeHostile("Alien", 6, 700, 500);
    ASSERT_TRUE(S<CSkill_SlayAlien>()->Apply(alien->m_ppHandle, police->m_ppHandle));
    std::vector<SOrder> orders = Orders(police);
    ASSERT_EQ(Numbers(police), (std::vector<int32_t>{kGo, kStopTarget, kGoToSide, kTurn, kSlayAlien}));
    EXPECT_EQ(orders[3].values, (std::vector<double>{0, 0, 14, 1, 0}));
    // At 50 ms a tick, 2000 ms come to 40 ticks.
    EXPECT_EQ(orders[4].values[1], 2000 / 50) << "2000 ms";

    // Out of mode 6 he is a plain hostile, which is enough for the flash grenade; the mode matters
    // to the attack before it.
    alien->m_iMode = 0;
    EXPECT_FALSE(S<CSkill_ThrowFlashGrenade>()->CanApply(police->m_ppHandle, police->m_ppHandle));
    ASSERT_TRUE(S<CSkill_ThrowFlashGrenade>()->Apply(alien->m_ppHandle, police->m_ppHandle));
    orders = Orders(police);
    ASSERT_EQ(Numbers(police), (std::vector<int32_t>{kGo, kTurnToObject, kThrowFlashGrenade}));
    // The place of the arrival distance. The two stand 200 apart, so he goes 20 nearer and throws
    // from 180, where an arrest closes in to 50.
    EXPECT_EQ(orders[0].values[11], 180);
    EXPECT_EQ(orders[2].handles[0], alien->m_ppHandle);
}

TEST_F(PoliceSkills, UnlinkEndsEitherSideOfTheLeadWithoutQueueing) {
    CPerson* police = Policeman(500, 500);
    CPerson* led = Make("Civil - Man1", kRoleCivilian, 520, 500);
    CPerson* other = Make("Civil - Man1", kRoleCivilian, 600, 500);
    EXPECT_FALSE(S<CSkill_Unlink>()->CanApply(police->m_ppHandle, police->m_ppHandle)) << "no lead";
    // A lead is kept on both persons, each with a handle and an id: the leader's m_hLed and the
    // led one's m_hLeader. Both halves are set by hand, as the two CanApply calls below ask from
    // either side.
    SetHandle(led->m_ppHandle, police->m_hLed, police->m_iLedId);
    SetHandle(police->m_ppHandle, led->m_hLeader, led->m_iLeaderId);
    EXPECT_TRUE(S<CSkill_Unlink>()->CanApply(police->m_ppHandle, police->m_ppHandle));
    EXPECT_TRUE(S<CSkill_Unlink>()->CanApply(led->m_ppHandle, police->m_ppHandle));
    EXPECT_TRUE(S<CSkill_Unlink>()->CanApply(police->m_ppHandle, led->m_ppHandle)) << "the led one lets go too";
    EXPECT_FALSE(S<CSkill_Unlink>()->CanApply(other->m_ppHandle, police->m_ppHandle));
    ASSERT_TRUE(S<CSkill_Unlink>()->Apply(led->m_ppHandle, police->m_ppHandle));
    // Both halves have to be gone at once, although the skill was applied to the led person only.
    EXPECT_EQ(police->GetLed(), nullptr);
    EXPECT_EQ(led->GetLeader(), nullptr);
}

TEST_F(PoliceSkills, SkillsOnThePolicemanHimselfFollowHisCurrentAction) {
    CPerson* police = Policeman(500, 500);
    CPerson* other = Policeman(600, 500);
    struct Case {
        CSkill* skill;
        int32_t action;
    } cases[] = {{S<CSkill_BlockCivils>(), kBlockCivils},
                 {S<CSkill_CallDog2>(), kDisplaceCivils},
                 {S<CSkill_StopCars>(), kStopCars},
                 {S<CSkill_Redirect>(), kRedirect},
                 {S<CSkill_RollOutRoadblock>(), kRollOut}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skill->GetName());
        // The skills look at his current action, so each row starts from an empty queue and not
        // from the action of the row before.
        police->ClearActions();
        EXPECT_FALSE(c.skill->CanApply(other->m_ppHandle, police->m_ppHandle));
        ASSERT_TRUE(c.skill->Apply(police->m_ppHandle, police->m_ppHandle));
        EXPECT_EQ(Numbers(police), std::vector<int32_t>{c.action});
    }
    // Not twice over.
    for (CSkill* skill : {S<CSkill_BlockCivils>(), S<CSkill_StopCars>(), S<CSkill_Redirect>()}) {
        police->ClearActions();
        // The result is not asserted, as the table above has already shown that Apply succeeds on
        // an empty queue. What counts is the action it leaves, which must make the same skill
        // refuse.
        skill->Apply(police->m_ppHandle, police->m_ppHandle);
        EXPECT_FALSE(skill->CanApply(police->m_ppHandle, police->m_ppHandle)) << skill->GetName();
    }
    police->ClearActions();
    police->m_iLayer = 2;
    EXPECT_FALSE(S<CSkill_StopCars>()->CanApply(police->m_ppHandle, police->m_ppHandle)) << "in a house";
    police->m_iLayer = 0;
    // Nothing about the policeman changes between missions 4 and 5, so the number of the mission
    // decides: 4 withholds the skill and 5 allows it.
    Mission(4);
    EXPECT_FALSE(S<CSkill_Redirect>()->CanApply(police->m_ppHandle, police->m_ppHandle));
    Mission(5);
    EXPECT_TRUE(S<CSkill_Redirect>()->CanApply(police->m_ppHandle, police->m_ppHandle));
    // His own link to a leader is enough, without the leader's link back to him. It is not undone,
    // so this check has to come last.
    SetHandle(other->m_ppHandle, police->m_hLeader, police->m_iLeaderId);
    EXPECT_FALSE(S<CSkill_Redirect>()->CanApply(police->m_ppHandle, police->m_ppHandle)) << "led by someone";
}

TEST_F(PoliceSkills, UnblockingLeavesThePolicemanStanding) {
    CPerson* police = Policeman(500, 500);
    EXPECT_FALSE(S<CSkill_UnblockCivils>()->CanApply(police->m_ppHandle, police->m_ppHandle));
    ASSERT_TRUE(S<CSkill_BlockCivils>()->Apply(police->m_ppHandle, police->m_ppHandle));
    EXPECT_FALSE(S<CSkill_BlockCivils>()->CanApply(police->m_ppHandle, police->m_ppHandle));
    // He is given another animation and another play mode first, so that the return to standing
    // and to play mode 1 shows up in the checks below.
    police->SetAnimation(police->GetPersonType()->m_pUse);
    police->m_iPlayMode = 3;
    ASSERT_TRUE(S<CSkill_UnblockCivils>()->Apply(police->m_ppHandle, police->m_ppHandle));
    EXPECT_EQ(police->GetActionCount(), 0);
    EXPECT_EQ(police->m_pActAnim, police->GetPersonType()->m_pStand);
    EXPECT_EQ(police->m_iPlayMode, 1);
}

TEST_F(PoliceSkills, EquipmentComesFromTheSideDoorsOfThePoliceVehicles) {
    CPerson* police = Policeman(500, 500);
    CCarType* f302 = CarType("F302", 40);
    CCarType* f305 = CarType("F305", 41);
    // A second F305 type that gets no doors. It has the same name as the one above, so when its
    // car is refused the missing doors are the reason and not the type.
    CCarType* bare = CarType("F305", 41);
    Door(f302, 3, -30, 0, 0);
    Door(f302, 4, 30, 0, 1);
    Door(f305, 4, 30, 0, 1);
    CCar* van = Car(f302, 2, 800, 800);
    CCar* swat = Car(f305, 2, 1000, 800);
    CCar* doorless = Car(bare, 2, 1200, 800);
    EXPECT_TRUE(S<CSkill_GetRoadblockFromCar>()->CanApply(van->m_ppHandle, police->m_ppHandle));
    EXPECT_TRUE(S<CSkill_GetRoadblockFromCar>()->CanApply(swat->m_ppHandle, police->m_ppHandle));
    EXPECT_FALSE(S<CSkill_GetRoadblockFromCar>()->CanApply(doorless->m_ppHandle, police->m_ppHandle));
    // The van has usable doors and gives out roadblocks, yet no grenades: here the type name
    // decides, F305 against F302.
    EXPECT_FALSE(S<CSkill_GetFlashGrenadeFromCar>()->CanApply(van->m_ppHandle, police->m_ppHandle));
    EXPECT_TRUE(S<CSkill_GetFlashGrenadeFromCar>()->CanApply(swat->m_ppHandle, police->m_ppHandle));
    EXPECT_FALSE(S<CSkill_GetFlashGrenadeFromCar>()->CanApply(swat->m_ppHandle, van->m_ppHandle)) << "a vehicle";

    ASSERT_TRUE(S<CSkill_GetRoadblockFromCar>()->Apply(van->m_ppHandle, police->m_ppHandle));
    std::vector<SOrder> orders = Orders(police);
    ASSERT_EQ(Numbers(police), (std::vector<int32_t>{kGoNearest, kGetRoadblock, kTurn}));
    EXPECT_EQ(orders[0].values[0], 2) << "both doors";
    // Directions run from 0 to 15, so 8 is half a turn, away from the vehicle.
    EXPECT_EQ(orders[2].values, (std::vector<double>{0, 0, 8, 0, 0})) << "turns about";
    ASSERT_TRUE(S<CSkill_GetFlashGrenadeFromCar>()->Apply(swat->m_ppHandle, police->m_ppHandle));
    // The F305 has a single door, so there is nothing to choose: a go and a turn take the place of
    // the kGoNearest used for the two doors of the F302.
    EXPECT_EQ(Numbers(police), (std::vector<int32_t>{kGo, kTurn, kGetFlashGrenade, kTurn}));
}

TEST_F(PoliceSkills, OneSegmentGivesTwoOppositeStandPoints) {
    CPerson* police = Policeman(500, 500);
    CObject* only = Segment("roadblock", 1000, 800, 4);
    EXPECT_FALSE(S<CSkill_UnrollRoadblock>()->CanApply(police->m_ppHandle, police->m_ppHandle));
    ASSERT_TRUE(S<CSkill_UnrollRoadblock>()->CanApply(only->m_ppHandle, police->m_ppHandle));
    ASSERT_TRUE(S<CSkill_UnrollRoadblock>()->Apply(only->m_ppHandle, police->m_ppHandle));
    std::vector<SOrder> orders = Orders(police);
    ASSERT_EQ(Numbers(police), (std::vector<int32_t>{kGoNearest, kUnroll}));
    // Half the policeman (5) and the whole segment (40) on either side, facing it.
    EXPECT_EQ(orders[0].values, (std::vector<double>{2, 955, 800, 4, 1045, 800, 12, 0}));
    EXPECT_EQ(orders[1].handles[0], only->m_ppHandle);
    EXPECT_EQ(orders[1].handles[4], only->m_ppHandle);
    // Roll 4 points right, so the points lie left and right of the segment: 1000 - 45 = 955 with
    // heading 4, and 1000 + 45 = 1045 with heading 12. Places 0 and 4 hold the handles of the two
    // ends, which are the same segment here.
    EXPECT_EQ(orders[1].values, (std::vector<double>{0, 955, 800, 4, 0, 1045, 800, 12}));
}

TEST_F(PoliceSkills, ChainsAreWalkedToBothEndsAndStopWhereTheyCloseOnThemselves) {
    CPerson* police = Policeman(500, 500);
    CObject* first = Segment("roadblock_1", 1000, 800, 4);
    CObject* middle = Segment("roadblock_1", 1040, 800, 4, first);
    // Its roll of 0 differs from the other two, which shows whose roll is used for the second
    // point: 45 up from the first segment gives y = 800 - 45 = 755, with heading 8 facing back
    // down.
    CObject* last = Segment("roadblock_1", 1080, 800, 0, middle);
    ASSERT_TRUE(S<CSkill_UnrollRoadblock>()->Apply(middle->m_ppHandle, police->m_ppHandle));
    std::vector<SOrder> orders = Orders(police);
    ASSERT_EQ(Numbers(police), (std::vector<int32_t>{kGoNearest, kUnroll}));
    // The skill was applied to the middle one, so it had to go back along m_hPrev to reach this
    // end and forward along m_hNext to reach the other.
    EXPECT_EQ(orders[1].handles[0], first->m_ppHandle);
    EXPECT_EQ(orders[1].handles[4], last->m_ppHandle);
    // Both measured from the first segment; the second along the last one's roll (0, up).
    EXPECT_EQ(orders[1].values, (std::vector<double>{0, 955, 800, 4, 0, 1000, 755, 8}));

    // Closed on itself: the walk ends where it would meet a segment again.
    SetHandle(last->m_ppHandle, Link(first)->m_hPrev, Link(first)->m_iPrevId);
    SetHandle(first->m_ppHandle, Link(last)->m_hNext, Link(last)->m_iNextId);
    ASSERT_TRUE(S<CSkill_UnrollRoadblock>()->Apply(middle->m_ppHandle, police->m_ppHandle));
    orders = Orders(police);
    // Going back from the middle the walk meets first, then last, and the next would be middle
    // again, so it stops at last. Going forward it meets last and then first, and stops there for
    // the same reason. The two ends therefore change places.
    EXPECT_EQ(orders[1].handles[0], last->m_ppHandle);
    EXPECT_EQ(orders[1].handles[4], first->m_ppHandle);

    // A neighbour that is gone ends the walk at the segment before it.
    Link(middle)->m_hPrev = nullptr;
    ASSERT_TRUE(S<CSkill_UnrollRoadblock>()->Apply(middle->m_ppHandle, police->m_ppHandle));
    // The walk follows middle's own link only. That first is still there, and linked to last, does
    // not help it, so middle counts as the first end.
    EXPECT_EQ(Orders(police)[1].handles[0], middle->m_ppHandle);
}

TEST_F(PoliceSkills, AFirstSegmentOfAnotherTypeHasNoStandPoints) {
    CPerson* police = Policeman(500, 500);
    CObject* first = Segment("barrier", 1000, 800, 4);
    CObject* second = Segment("roadblock", 1040, 800, 4, first);
    kv2test::Queue(police, 34, ActRunning);
    // CanApply is content with the type of the clicked segment. Apply then walks back to the
    // barrier at the start of the chain, gets no stand points from it and fails, so an offered
    // skill can still be refused.
    ASSERT_TRUE(S<CSkill_UnrollRoadblock>()->CanApply(second->m_ppHandle, police->m_ppHandle));
    EXPECT_FALSE(S<CSkill_UnrollRoadblock>()->Apply(second->m_ppHandle, police->m_ppHandle));
    // The running action survives, so the queue may be emptied only after the stand points have
    // been found.
    EXPECT_EQ(Numbers(police), std::vector<int32_t>{34});
}

} // namespace
} // namespace kv2test
