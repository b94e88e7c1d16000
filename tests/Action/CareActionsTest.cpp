// Taking persons up and setting them down, the doctor's treatment and the rescue boat,
// ticked as the world does.
#include "Action/RescueFixture.h"

#include "Action/Actions/CareActions.h"

#include <gtest/gtest.h>

using kv2test::RescueTest;

namespace {
// Each test places persons and vehicles at fixed points, queues an order with AddAction, steps the
// world and reads the outcome from the queue, the animation, the layer, the link and the type
// name. SetUp registers both types of each carrying pair, since taking a person up or setting it
// down swaps the carrier's type. Heal and Pull build the argument lists in the order the actions
// expect them. Reload puts a running order through a save in mid-action, so the steps after it
// show whether phase, target and locks survive.
class CareTest : public RescueTest {
protected:
    void SetUp() override {
        RescueTest::SetUp();
        for (const char* name : {"Doctor", "Paramedic", "ParamedicWithInjured", "Firefighter", "FirefighterWithPerson",
                                 "Firefighter3", "Firefighter3WithPerson"})
            Worker(name);
    }
    CPerson* Unit(const char* type, float x, float y, int8_t dir) { return Person(Worker(type), x, y, dir); }
    // The doctor's order on the person with one stand point (x, y) heading 4.
    static ActionArgs Heal(CPerson* target, int32_t x = 960, int32_t y = 1000) {
        // The 1 stands ahead of the single x, y, heading triple. The default point lies 40 left of
        // a person at (1000, 1000), so a patient elsewhere needs its own point, as (960, 1100) for
        // one at (1000, 1100).
        return ActionArgs().Handle(target->m_ppHandle).Int(1).Int(x).Int(y).Int(4);
    }
    // A pull-away with the points 40 left (heading 4) and 40 right (heading 12) of (1000, 1000).
    static ActionArgs Pull(CPerson* target) {
        // The person's position is fixed here and not read from the target, so a caller has to
        // place the target at (1000, 1000).
        return ActionArgs()
            .Handle(target->m_ppHandle)
            .Int(1000)
            .Int(1000)
            .Int(960)
            .Int(1000)
            .Int(4)
            .Int(1040)
            .Int(1000)
            .Int(12);
    }
    // The cast gives null when another kind of action is in front, for example the stand-up, so
    // check for that before using the result.
    CAction_HealInjured* Healing(CPerson* doctor) {
        return dynamic_cast<CAction_HealInjured*>(doctor->GetFrontAction());
    }
};
} // namespace

// Going down and getting up have the same length, so a stop at frame 3 continues at the matching
// pose 10 - 3 = 7 of the other animation and not at its start.
TEST_F(CareTest, ADoctorStoppedWhileKneelingGetsUpFromTheMirroredFrame) {
    CPerson* target = Injured(1000, 1000);
    CPerson* doctor = Unit("Doctor", 960, 1000, 4);
    const CPersonType* type = doctor->GetPersonType();
    ASSERT_TRUE(doctor->AddAction(0, kActHealInjured, Heal(target)));
    Step();
    EXPECT_EQ(doctor->m_pActAnim, type->m_pGoDown);
    ASSERT_TRUE(Reload(doctor));
    // The frame is set by hand so that the expected 7 does not depend on how many frames the steps
    // before it have played.
    doctor->m_iFrame = 3;
    // A patient that moves by a single unit ends the treatment: the stand-up takes its place in
    // the queue and the patient is free for treatment again.
    target->SetPosition(1001, 1000, false, 0);
    Step();
    ASSERT_EQ(doctor->GetActionNumber(), kActStandUp);
    EXPECT_EQ(target->m_bInTreatment, 0);
    // Without this the step could advance the animation before m_iFrame is read, and the check for
    // 7 would fail.
    doctor->m_dwFrameTime = g_dwGameTime; // the frame does not move on in this tick
    Step();
    EXPECT_EQ(doctor->m_pActAnim, type->m_pGoUp);
    EXPECT_EQ(doctor->m_iFrame, 7) << "10 frames, 3 knelt: GOUP from 7";
    EXPECT_GT(StepUntilIdle(doctor), 1);
    EXPECT_EQ(doctor->m_pActAnim, type->m_pStand);

    // A start frame beyond GOUP's frames starts at 0.
    ASSERT_TRUE(doctor->AddAction(0, kActStandUp, ActionArgs().Int(10)));
    // The 10 frames run from 0 to 9, so 10 is the first start value out of range.
    Step();
    EXPECT_EQ(doctor->m_iFrame, 0);
}

// The person starts in medical state 5, and the revival shows as that state changing while the
// check is still playing.
TEST_F(CareTest, ADoctorRevivesHalfWayThroughCheckThenTreats) {
    CPerson* target = Injured(1000, 1000, 100, 5);
    CPerson* doctor = Unit("Doctor", 960, 1000, 4);
    const CPersonType* type = doctor->GetPersonType();
    ASSERT_TRUE(doctor->AddAction(0, kActHealInjured, Heal(target)));
    int revivedAt = -1;
    // The limit of 200 keeps a stuck action from hanging the test. The queue length is tested
    // before Healing is dereferenced, because an empty queue has no treatment to read a phase
    // from.
    for (int n = 0; n < 200 && doctor->GetActionCount() > 0 && Healing(doctor)->m_iPhase != 1; ++n) {
        Step();
        // Only the first tick with a changed state is recorded; later ticks must not overwrite the
        // frame.
        if (revivedAt < 0 && target->m_iMedicalState != 5) {
            EXPECT_EQ(doctor->m_pActAnim, type->m_pCheck);
            revivedAt = doctor->m_iFrame;
        }
    }
    // Half of 9 frames is 4 in integer division.
    EXPECT_EQ(revivedAt, 4) << "CHECK of 9 frames";
    EXPECT_EQ(target->m_iEnergy, 150000);
    ASSERT_NE(Healing(doctor), nullptr);
    EXPECT_EQ(target->m_bDiagnosed, 1);
    EXPECT_EQ(target->m_bInTreatment, 1);

    // Treating heals by the treatment value through push slot 0.
    ASSERT_TRUE(Reload(doctor));
    // The phase comes back from the save, so the doctor goes on treating and does not check the
    // patient a second time.
    EXPECT_EQ(Healing(doctor)->m_iPhase, 1);
    // The slot is compared before and after one tick, so whatever it already held does not matter.
    const int32_t before = target->m_aEscape[0].weight;
    Step();
    EXPECT_EQ(doctor->m_pActAnim, type->m_pUse);
    EXPECT_EQ(doctor->m_iPlayMode, 6);
    // Healing uses the same slot as harm, where a positive weight hurts, hence the minus sign.
    EXPECT_EQ(target->m_aEscape[0].weight - before, -target->m_sHealing);

    // Dying outside the revival ends the treatment: a stand-up from 0 is left.
    target->m_iEnergy = 0;
    // The treating phase notices the energy of 0 on its next tick, gives the patient free and
    // leaves only the way back to standing.
    Step();
    EXPECT_EQ(doctor->GetActionNumber(), kActStandUp);
    EXPECT_EQ(target->m_bInTreatment, 0);

    // Deleting the doctor's treatment lets the patient call again.
    ASSERT_TRUE(doctor->AddAction(0, kActHealInjured, Heal(Injured(1000, 1100), 960, 1100)));
    // The doctor is put on the second patient's stand point by hand; from the first one he would
    // be 100 away.
    doctor->SetPosition(960, 1100, false, 0);
    Step(2);
    // The patient was created inside the order, so it is fetched through the action's handle. This
    // has to come before ClearActions, which deletes the action.
    CPerson* second = static_cast<CPerson*>(*Healing(doctor)->m_hTarget);
    doctor->ClearActions();
    EXPECT_EQ(second->m_bInTreatment, 0);
}

// Kinds 1 and 2 pass to the doctor with an exposure of 10000, while kind 3 leaves both values at
// 0.
TEST_F(CareTest, ADoctorTakesTheRadioactiveAndBiologicalContaminationOfItsPatient) {
    for (uint8_t kind : {1, 2, 3}) {
        SCOPED_TRACE(kind);
        CPerson* target = Injured(1000, 1000, 100, 2);
        target->m_cContamination = kind;
        CPerson* doctor = Unit("Doctor", 960, 1000, 4);
        ASSERT_TRUE(doctor->AddAction(0, kActHealInjured, Heal(target)));
        // Runs through the checking phase. It reads the phase without a null check and so relies
        // on the treatment staying in front of the queue.
        for (int n = 0; n < 100 && Healing(doctor)->m_iPhase == 0; ++n)
            Step();
        // One more tick, spent in the treating phase, before the doctor's contamination is read.
        Step();
        EXPECT_EQ(doctor->m_cContamination, kind == 3 ? 0 : kind);
        EXPECT_EQ(doctor->m_iExposure, kind == 3 ? 0 : 10000);
        // Both persons go, so the next kind starts with an empty place and a doctor without
        // exposure.
        m_pWorld->DeletePerson(doctor->m_ppHandle, false);
        m_pWorld->DeletePerson(target->m_ppHandle, false);
    }
}

TEST_F(CareTest, AParamedicTakesUpFromTwentyUnitsAndSetsDown) {
    struct Case {
        const char* name;
        float x, y;
        bool taken;
    };
    // The limit of 20 holds for each axis and not for the straight line: (940, 1020) is 20 off
    // (960, 1000) in x and in y, about 28 in all, and is accepted. At x = 939 the difference is 21
    // and the order is refused. Either stand point will do.
    const Case cases[] = {
        {"exactly 20 from the first point", 940, 1020, true},
        {"21 from both points", 939, 1000, false},
        {"20 from the second point", 1060, 980, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPerson* target = Injured(1000, 1000);
        // Selected beforehand, to show that being taken up ends the selection and a refusal leaves
        // it alone.
        target->m_bSelected = 1;
        CPerson* p = Unit("Paramedic", c.x, c.y, 0);
        // The arguments are the person, its position and two stand points. Unlike the pull-away
        // these points carry no heading, so the paramedic may face any way.
        ASSERT_TRUE(p->AddAction(
            0, kActParamedicPickupInjured,
            ActionArgs().Handle(target->m_ppHandle).Int(1000).Int(1000).Int(960).Int(1000).Int(1040).Int(1000)));
        EXPECT_EQ(StepUntilIdle(p), 1);
        EXPECT_EQ(target->m_iLayer, c.taken ? 1 : 0);
        EXPECT_EQ(target->m_bSelected, c.taken ? 0 : 1);
        // A carried person is on layer 1 and links to its carrier, and the carrier shows it by its
        // type. Setting down has to undo each of these.
        if (c.taken) {
            EXPECT_EQ(target->m_ppLink, p->m_ppHandle);
            EXPECT_EQ(p->m_pType->m_pName, "ParamedicWithInjured");
            // The person lands exactly where the order says, here 160 to the right of the first
            // paramedic; the reach of 20 does not apply to setting down.
            ASSERT_TRUE(p->AddAction(0, kActParamedicDropInjured, ActionArgs().Int(1100).Int(1000).Int(6)));
            EXPECT_EQ(StepUntilIdle(p), 1);
            EXPECT_EQ(target->m_iLayer, 0);
            EXPECT_EQ(target->m_ppLink, nullptr);
            EXPECT_EQ(target->m_fPosX, 1100.0f);
            EXPECT_EQ(target->GetDirection(), 6);
            EXPECT_EQ(p->m_hCarried, nullptr);
            EXPECT_EQ(p->m_pType->m_pName, "Paramedic");
        }
        // Setting down with empty hands changes nothing.
        CPersonType* before = static_cast<CPersonType*>(p->m_pType);
        // Both outcomes arrive here with empty hands, one after setting down and the other after a
        // refusal, so this check covers both.
        ASSERT_TRUE(p->AddAction(0, kActParamedicDropInjured, ActionArgs().Int(1200).Int(1000).Int(6)));
        EXPECT_EQ(StepUntilIdle(p), 1);
        EXPECT_EQ(p->m_pType, before);
        m_pWorld->DeletePerson(p->m_ppHandle, false);
        m_pWorld->DeletePerson(target->m_ppHandle, false);
    }
}

// m_bBeingCarried is the lock on the person. The first firefighter sets it when his action starts,
// and the second, starting in the same step, finds it set and is cancelled. It ends once the
// person is in the first one's hands.
TEST_F(CareTest, TheSecondFirefighterMeetsTheRescueLockAndTheCarryKeepsItsPhaseThroughASave) {
    CPerson* target = Injured(1000, 1000);
    target->m_cContamination = 2;
    CPerson* first = Unit("Firefighter", 960, 1000, 4);
    CPerson* second = Unit("Firefighter", 1040, 1000, 12);
    ASSERT_TRUE(first->AddAction(0, kActPullAwayInjured, Pull(target)));
    ASSERT_TRUE(second->AddAction(0, kActPullAwayInjured, Pull(target)));
    Step();
    EXPECT_EQ(second->GetActionCount(), 0) << "cancelled at its start";
    EXPECT_EQ(target->m_bBeingCarried, 1);
    EXPECT_EQ(first->m_pActAnim, first->GetPersonType()->m_pToGd);
    // Saved while the lock is held: the loaded action has to go on and must not be refused by the
    // lock it took itself.
    ASSERT_TRUE(Reload(first));
    EXPECT_GT(StepUntilIdle(first), 3);
    EXPECT_EQ(first->m_pType->m_pName, "FirefighterWithPerson");
    EXPECT_EQ(first->GetDirection(), 12) << "turned around";
    EXPECT_EQ(target->m_iLayer, 1);
    EXPECT_EQ(target->m_ppLink, first->m_ppHandle);
    EXPECT_EQ(target->m_bBeingCarried, 0) << "the lock is released";
    EXPECT_EQ(first->m_cContamination, 2);
    EXPECT_EQ(first->m_iExposure, 10000);

    // Full hands take nobody else.
    CPerson* other = Injured(1000, 1000);
    ASSERT_TRUE(first->AddAction(0, kActPullAwayInjured, Pull(other)));
    // After the pull-away he faces 12. Turning him back to the stand point's heading 4 leaves the
    // full hands as the reason for the refusal.
    first->SetDirection(4);
    Step();
    EXPECT_EQ(first->GetActionCount(), 0);
    EXPECT_EQ(other->m_bBeingCarried, 0);

    // Putting down, saved while kneeling: the person lands once, the lock ends with it.
    ASSERT_TRUE(first->AddAction(0, kActPutDownInjured, ActionArgs().Int(900).Int(1100).Int(2)));
    Step(2);
    ASSERT_TRUE(Reload(first));
    // There has to be work left after loading; a put-down that was already over would give 0 here.
    int n = StepUntilIdle(first);
    EXPECT_GT(n, 0);
    EXPECT_EQ(first->m_pType->m_pName, "Firefighter");
    EXPECT_EQ(target->m_iLayer, 0);
    EXPECT_EQ(target->m_fPosX, 900.0f);
    EXPECT_EQ(target->m_bBeingCarried, 0);
    EXPECT_EQ(first->m_hCarried, nullptr);
}

TEST_F(CareTest, AFirefighterInTheProtectionSuitStaysClean) {
    for (uint8_t kind : {1, 3}) {
        for (const char* type : {"Firefighter", "Firefighter3"}) {
            SCOPED_TRACE(std::string(type) + " kind " + std::to_string(kind));
            CPerson* target = Injured(1000, 1000);
            target->m_cContamination = kind;
            CPerson* f = Unit(type, 960, 1000, 4);
            ASSERT_TRUE(f->AddAction(0, kActPullAwayInjured, Pull(target)));
            StepUntilIdle(f);
            EXPECT_EQ(target->m_ppLink, f->m_ppHandle);
            // Only the plain Firefighter takes kind 1. Firefighter3 stays clean with either kind,
            // and kind 3 passes to neither type.
            const bool takes = kind == 1 && std::string(type) == "Firefighter";
            EXPECT_EQ(f->m_cContamination, takes ? kind : 0);
            m_pWorld->DeletePerson(target->m_ppHandle, false);
            m_pWorld->DeletePerson(f->m_ppHandle, false);
        }
    }
}

TEST_F(CareTest, ABoatTakesADrowningPersonUnlessFullOrTooFar) {
    CCarType* boatType = Car("F301");
    // With one seat, a single passenger is enough to make the boat full.
    boatType->m_iCrew = 1;
    // The rescued person changes from the drowning type to this one, so it has to exist before the
    // first rescue.
    PersonType("Civil - Man1");
    struct Case {
        const char* name;
        int32_t maxDistance;
        float dx;
        bool full;
        bool aboard;
    };
    // The limit is inclusive: with 100 allowed, a person 100 away is taken and one 101 away is
    // not.
    const Case cases[] = {
        {"-1 accepts any distance", -1, 900, false, true},
        {"within the distance", 100, 100, false, true},
        {"beyond the distance", 100, 101, false, false},
        {"a full boat", -1, 10, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorded hooks are cleared so that the count of OnAction95 belongs to this case
        // alone.
        mission->calls.clear();
        CCar* boat = MakeCar(boatType, 3000, 3000, 0);
        if (c.full)
            ASSERT_EQ(boat->EnterCar(Injured(10, 10)->m_ppHandle), 0);
        CPerson* drowning = Person(PersonType("Civil - Drowning01"), 3000 + c.dx, 3000, 0, kRoleInWater);
        ASSERT_TRUE(
            boat->AddAction(0, kActPickupDrowning, ActionArgs().Handle(drowning->m_ppHandle).Int(c.maxDistance)));
        Step();
        EXPECT_EQ(boat->GetActionCount(), 0);
        EXPECT_EQ(drowning->m_iLayer == 1, c.aboard);
        EXPECT_EQ(Calls("OnAction95"), c.aboard ? 1 : 0);
        // Coming aboard also turns the swimmer into an ordinary injured civilian: role, type and
        // injury change together.
        if (c.aboard) {
            EXPECT_EQ(drowning->m_iRole, kRoleCivilian);
            EXPECT_EQ(drowning->m_pType->m_pName, "Civil - Man1");
            EXPECT_EQ(drowning->m_bInjured, 1);
        }
        m_pWorld->DeleteCar(boat->m_ppHandle, false);
    }
    // A person is no boat.
    CPerson* swimmer = Person(PersonType("Civil - Drowning01"), 500, 500, 0, kRoleInWater);
    // The paramedic is only 10 away and the distance is unlimited, so nothing but the kind of the
    // owner can stop the order.
    CPerson* p = Unit("Paramedic", 510, 500, 0);
    ASSERT_TRUE(p->AddAction(0, kActPickupDrowning, ActionArgs().Handle(swimmer->m_ppHandle).Int(-1)));
    Step();
    EXPECT_EQ(swimmer->m_iLayer, 0);
}

TEST_F(CareTest, AContaminatedUnitStepsIntoAStandingDecontaminationVehicleOneAtATime) {
    CCar* f109 = MakeCar(Car("F109"), 2000, 2000, 0);
    // Door points 40 left (heading 4) and 40 right (heading 12) of the vehicle.
    const ActionArgs order =
        ActionArgs().Handle(f109->m_ppHandle).Int(1960).Int(2000).Int(4).Int(2040).Int(2000).Int(12);
    // Standing 10 off the left door point on both axes is still close enough to step in.
    CPerson* first = Unit("Firefighter", 1950, 2010, 4);
    first->m_cContamination = 1;
    CPerson* carried = Injured(10, 10);
    carried->m_cContamination = 2;
    CPerson* second = Unit("Paramedic", 2040, 2000, 12);
    // Puts the person into the paramedic's hands directly, without ticking a pickup order.
    carry::TakeUp(*second, *carried);
    ASSERT_TRUE(first->AddAction(0, kActDecontaminate, order));
    // The first tick only opens the vehicle's rear door through its own queue; the unit steps in
    // on the next one, after the save in between.
    Step();
    EXPECT_EQ(f109->GetActionNumber(), kActOpenRearDoor) << "the vehicle opens";
    ASSERT_TRUE(Reload(first));
    Step();
    EXPECT_EQ(first->GetActionCount(), 0);
    EXPECT_EQ(first->m_iLayer, 1);
    // The stay is stored on both sides, as the unit's link and as the vehicle's m_hCarried. That
    // one handle is what limits the vehicle to one unit.
    EXPECT_EQ(first->m_ppLink, f109->m_ppHandle);
    EXPECT_EQ(f109->m_hCarried.Object(), first);

    // The place is taken: the next unit is refused.
    ASSERT_TRUE(second->AddAction(0, kActDecontaminate, order));
    Step();
    EXPECT_EQ(second->GetActionCount(), 0);
    EXPECT_EQ(second->m_iLayer, 0);
    // Free again: a clean unit carrying a contaminated person takes its kind on the way in.
    f109->m_hCarried = SHeldHandle();
    ASSERT_TRUE(second->AddAction(0, kActDecontaminate, order));
    Step(2);
    EXPECT_EQ(second->m_ppLink, f109->m_ppHandle);
    EXPECT_EQ(second->m_cContamination, 2);
    EXPECT_EQ(second->m_iExposure, 10000);

    // A vehicle that moved more than 5 refuses.
    f109->m_hCarried = SHeldHandle();
    CPerson* third = Unit("Firefighter", 1960, 2000, 4);
    ASSERT_TRUE(third->AddAction(0, kActDecontaminate, order));
    // The vehicle is moved by 6 after the order was given but before its first tick. The unit
    // stands exactly on the ordered door point, so the move alone causes the refusal.
    f109->SetPosition(2006, 2000, false, 0);
    Step();
    EXPECT_EQ(third->GetActionCount(), 0);
    EXPECT_EQ(third->m_iLayer, 0);
}

TEST_F(CareTest, AFirefighterCarriesAPersonOutOfABurningHouse) {
    CHouse* house = House(1000, 1000, kHouseOpen);
    house->m_iFireState = 1;
    CPerson* target = Injured(1000, 1000);
    // The order is the same as in the open; taking the person up must also end its stay in the
    // house.
    target->SetInHouse(house->m_ppHandle);
    CPerson* f = Unit("Firefighter", 960, 1000, 4);
    ASSERT_TRUE(f->AddAction(0, kActPullAwayInjured, Pull(target)));
    EXPECT_GT(StepUntilIdle(f), 3);
    EXPECT_EQ(target->GetHouse(), nullptr) << "out of the house";
    // The put-down takes the person the firefighter carries when it is ordered.
    ASSERT_TRUE(f->AddAction(0, kActPutDownInjured, ActionArgs().Int(900).Int(1200).Int(0)));
    EXPECT_GT(StepUntilIdle(f), 3);
    EXPECT_EQ(target->m_iLayer, 0);
    EXPECT_EQ(target->m_fPosX, 900.0f);
    EXPECT_EQ(target->m_fPosY, 1200.0f);
    EXPECT_EQ(f->m_pType->m_pName, "Firefighter");
}
