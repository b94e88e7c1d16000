/*
 * Checks the skills around casualties and the special units that serve them: treating, taking up,
 * setting down, rescue dogs, the helicopter, the ambulance bus, decontamination and evacuation.
 * CanApply is tried against single changes of state, and Apply is judged by the orders it leaves
 * in the queue, down to places and facings. Expected places are computed with the same unit
 * methods for points beside or before a target, so the tests pin the choice of side and heading
 * and not the geometry itself. Headings run from 0 to 15, and adding 8 modulo 16 gives the
 * opposite one.
 */
#include "Skill/MedicalSkills.h"
#include "Mission/Mission14.h"
#include "Skill/SkillFixture.h"

namespace kv2test {
namespace {

// Expected queues are written with these numbers in running order, so a step that a skill adds,
// drops or swaps shows up as a different list.
constexpr int32_t kWait = 4, kParamedicPickup = 19, kHeal = 27, kStandUp = 28, kParamedicDrop = 29,
                  kPsychologistSpeak = 31, kHeliTakeOff = 36, kStopTarget = 43, kGoToSide = 44, kTurnToObject = 2,
                  kPullAway = 57, kPutDown = 58, kDogJoinTrainer = 69, kF203Pickup = 71, kF203Drop = 72, kEvacuate = 74,
                  kFeedF204 = 80, kDischargeF204 = 81, kDecontaminate = 82, kPickupDrowning = 95, kGo = 143,
                  kGoNearest = 145, kTurn = 147;

class MedicalSkills : public SkillTest {
protected:
    // Finds the skill by its class, so the tests do not depend on slot numbers.
    template <class T> static CSkill* S() { return Skill(SkillSlotOf<T>()); }
    // Sets the injured flag as well as the medical state. The flag is what the first test clears
    // to make a casualty untreatable, so a state alone would not do.
    CPerson* Casualty(float x, float y, int8_t dir) {
        CPerson* p = Make("Civil - Man1", kRoleCivilian, x, y, dir);
        p->m_bInjured = 1;
        p->m_iMedicalState = 2;
        return p;
    }
    // The point beside the target in direction d, as the unit would be sent there.
    static std::vector<double> Beside(CPerson* unit, CBaseObject* target, int32_t d) {
        // The unit is asked and the target is the argument. Who asks matters when a person is set
        // down: there it is the carried one, not the carrier.
        int32_t x = 0, y = 0;
        unit->GetPointBesideObject(target->m_ppHandle, d, &x, &y);
        return {static_cast<double>(x), static_cast<double>(y)};
    }
    // Links both sides: the carrier gets the handle with its id, and AttachTo ties the person to
    // the carrier. The tests that follow rely on both, since they check the held handle as well as
    // layer and link.
    static void Carry(CPerson* carrier, CPerson* person) {
        SetHandle(person->m_ppHandle, carrier->m_hCarried, carrier->m_iCarriedId);
        person->AttachTo(carrier->m_ppHandle, true);
    }
};

TEST_F(MedicalSkills, WhoIsTreatedTakenUpAndPulledAway) {
    CPerson* doctor = Make("Doctor", kRolePlayer, 500, 500);
    // Builds an ordinary casualty and applies one change to it, so each row of the table differs
    // from the first in a single respect.
    auto casualty = [&](auto change) {
        CPerson* p = Casualty(700, 500, 2);
        change(*p);
        return p->m_ppHandle;
    };
    // Being carried by someone else still allows treatment but neither taking up nor pulling away,
    // which is why the table has two answers for each casualty.
    struct Case {
        const char* what;
        CBaseObject** target;
        bool heal, takeUp;
    } cases[] = {
        {"injured", casualty([](CPerson&) {}), true, true},
        {"not injured", casualty([](CPerson& p) { p.m_bInjured = 0; }), false, false},
        {"not counted", casualty([](CPerson& p) { p.m_iRole = kRoleAnimal; }), false, false},
        {"held by another rescuer", casualty([](CPerson& p) { p.m_bBeingCarried = 1; }), true, false},
        {"kurshid outside mission 14", casualty([](CPerson& p) { p.SetName("kurshid"); }), true, true},
    };
    // The dog is injured like the others and is refused all the same, so the flag is not enough
    // for healing.
    CPerson* dog = Make("RescueDog", kRolePlayer, 900, 500);
    dog->m_bInjured = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(S<CSkill_HealInjured>()->CanApply(c.target, doctor->m_ppHandle), c.heal);
        EXPECT_EQ(S<CSkill_ParamedicPickupInjured>()->CanApply(c.target, doctor->m_ppHandle), c.takeUp);
        EXPECT_EQ(S<CSkill_PullAwayInjured>()->CanApply(c.target, doctor->m_ppHandle), c.takeUp);
    }
    EXPECT_FALSE(S<CSkill_HealInjured>()->CanApply(dog->m_ppHandle, doctor->m_ppHandle)) << "a dog";
    // Mission 14 holds Kurshid until "mac" has been pushed off him.
    CMission14 mission14;
    // The global points at a local object, so it must be set back to null before the test ends and
    // the mission goes out of scope.
    g_pCurrentMission = &mission14;
    for (CSkill* skill : {S<CSkill_HealInjured>(), S<CSkill_ParamedicPickupInjured>(), S<CSkill_PullAwayInjured>()})
        EXPECT_FALSE(skill->CanApply(cases[4].target, doctor->m_ppHandle)) << skill->GetName();
    // The mission holds back Kurshid alone; an ordinary casualty can still be treated while it
    // runs.
    EXPECT_TRUE(S<CSkill_HealInjured>()->CanApply(cases[0].target, doctor->m_ppHandle));
    mission14.m_bMacMoved = 1;
    for (CSkill* skill : {S<CSkill_HealInjured>(), S<CSkill_ParamedicPickupInjured>(), S<CSkill_PullAwayInjured>()})
        EXPECT_TRUE(skill->CanApply(cases[4].target, doctor->m_ppHandle)) << skill->GetName() << ", once freed";
    g_pCurrentMission = nullptr;
}

TEST_F(MedicalSkills, StandPointsBesideTheCasualtyFollowItsDirection) {
    CPerson* doctor = Make("Doctor", kRolePlayer, 500, 500);
    // A casualty with direction 2 is treated and taken up from sides 6 and 14 but pulled away from
    // sides 2 and 10. With direction 6 the two pairs change places.
    struct Case {
        int8_t lying;
        int32_t along, across;
    } cases[] = {
        {2, 6, 2},
        {10, 6, 2},
        {6, 2, 6},
        {14, 2, 6},
        // Other directions take the diagonal of their quadrant.
        {0, 6, 2},
        {5, 2, 6},
        {9, 6, 2},
        {15, 2, 6},
    };
    float x = 800;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lying);
        x += 200;
        CPerson* casualty = Casualty(x, 800, c.lying);
        // The integer division picks the quadrant and 2 its middle: 5 / 4 * 4 + 2 = 6, 15 gives 14
        // and 0 gives 2.
        const int32_t diagonal = c.lying / 4 * 4 + 2;
        const int32_t along2 = (c.along + 8) % 16, across2 = (c.across + 8) % 16;

        // The three skills are applied in turn to the same doctor, and each list below holds the
        // latest orders alone, so an Apply replaces what the one before had queued.
        ASSERT_TRUE(S<CSkill_HealInjured>()->Apply(casualty->m_ppHandle, doctor->m_ppHandle));
        std::vector<SOrder> orders = Orders(doctor);
        ASSERT_EQ(Numbers(doctor), (std::vector<int32_t>{kGoNearest, kHeal}));
        std::vector<double> p = Beside(doctor, casualty, c.along), q = Beside(doctor, casualty, along2);
        // Each place is paired with the opposite heading: whoever stands on side 6 faces 14, and
        // the other way round, so the doctor looks at the casualty from either side.
        EXPECT_EQ(orders[1].values,
                  (std::vector<double>{0, 2, p[0], p[1], double(along2), q[0], q[1], double(c.along)}));

        ASSERT_TRUE(S<CSkill_ParamedicPickupInjured>()->Apply(casualty->m_ppHandle, doctor->m_ppHandle));
        orders = Orders(doctor);
        ASSERT_EQ(Numbers(doctor), (std::vector<int32_t>{kGoNearest, kParamedicPickup}));
        // When taking up, both places share one facing, opposite to the casualty's diagonal. For
        // direction 5 the diagonal is 6 and the facing 14, whichever place is nearer.
        const double facing = (diagonal + 8) % 16;
        EXPECT_EQ(orders[0].values, (std::vector<double>{2, p[0], p[1], facing, q[0], q[1], facing, 0}));
        EXPECT_EQ(orders[1].values, (std::vector<double>{0, x, 800, p[0], p[1], q[0], q[1]}));

        ASSERT_TRUE(S<CSkill_PullAwayInjured>()->Apply(casualty->m_ppHandle, doctor->m_ppHandle));
        orders = Orders(doctor);
        ASSERT_EQ(Numbers(doctor), (std::vector<int32_t>{kGoNearest, kPullAway}));
        // Pulling away uses the other pair of sides. The facings again point across the casualty,
        // so the place on side 2 comes with facing 10.
        p = Beside(doctor, casualty, c.across), q = Beside(doctor, casualty, across2);
        EXPECT_EQ(orders[1].values,
                  (std::vector<double>{0, x, 800, p[0], p[1], double(across2), q[0], q[1], double(c.across)}));
    }
}

TEST_F(MedicalSkills, AKneelingDoctorStandsUpFirst) {
    CPerson* doctor = Make("Doctor", kRolePlayer, 500, 500);
    CPersonType* type = doctor->GetPersonType();
    // The type needs an animation for getting up, and the one for falling down serves. With the
    // use animation as the current one the doctor counts as kneeling, and standing up is queued
    // before the walk.
    type->m_pGoUp = type->m_pFallDown;
    doctor->SetAnimation(type->m_pUse);
    ASSERT_TRUE(S<CSkill_HealInjured>()->Apply(Casualty(800, 800, 2)->m_ppHandle, doctor->m_ppHandle));
    EXPECT_EQ(Numbers(doctor), (std::vector<int32_t>{kStandUp, kGoNearest, kHeal}));
}

TEST_F(MedicalSkills, ACarriedPersonIsSetDownAtTheFirstFreeHeading) {
    struct Case {
        const char* type;
        int8_t facing;
        bool paramedic;
        // Column k belongs together: the heading the person is laid down with and the side of the
        // carrier he is laid on. For the paramedic facing 0 the first try is heading 2 on side 6;
        // for the firefighter facing 5 heading and side are the same.
        int32_t headings[4], places[4];
    } cases[] = {
        {"ParamedicWithInjured", 0, true, {2, 6, 10, 14}, {6, 10, 14, 2}},
        {"FirefighterWithPerson", 5, false, {14, 2, 6, 10}, {14, 2, 6, 10}},
    };
    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        x += 1000;
        CPerson* carrier = Make(c.type, kRolePlayer, x, 1000, c.facing);
        CPerson* person = Casualty(x, 1000, 0);
        Carry(carrier, person);
        CSkill* skill = c.paramedic ? S<CSkill_ParamedicDropInjured>() : S<CSkill_PutDownInjured>();
        const int32_t work = c.paramedic ? kParamedicDrop : kPutDown;
        // Each place the carrier tries, blocked one after another.
        std::vector<CPerson*> blockers;
        // Each pass leaves one more place blocked, so in pass k the first k places are taken and
        // the skill has to move on to the next pair.
        for (int32_t k = 0; k < 4; ++k) {
            SCOPED_TRACE(k);
            // The person is turned to the heading under test first, because the place is then
            // asked of him in that heading, as he would lie there.
            person->SetPositionFacing(person->m_fPosX, person->m_fPosY, false, c.headings[k]);
            const std::vector<double> place = Beside(person, carrier, c.places[k]);
            ASSERT_TRUE(skill->Apply(carrier->m_ppHandle, carrier->m_ppHandle));
            std::vector<SOrder> orders = Orders(carrier);
            ASSERT_EQ(Numbers(carrier), (std::vector<int32_t>{kTurn, work}));
            // The carrier turns to the heading opposite to the person's: heading 2 gives 10,
            // heading 14 gives 6.
            EXPECT_EQ(orders[0].values, (std::vector<double>{0, 0, double((c.headings[k] + 8) % 16), 1, 0}));
            EXPECT_EQ(orders[1].values, (std::vector<double>{place[0], place[1], double(c.headings[k])}));
            EXPECT_EQ(person->m_iLayer, 1) << "carried until the drop";
            // The blocker goes exactly where this pass would have laid the person, which closes
            // that place for the next pass.
            blockers.push_back(Make("Civil - Man1", kRoleCivilian, float(place[0]), float(place[1])));
        }
        // No room anywhere: still carried, nothing queued.
        carrier->ClearActions();
        // The two skills answer differently when no place is free. The paramedic's Apply returns
        // false, the firefighter's returns true, and neither queues anything. Callers cannot read
        // success from the second one. The queue was cleared just before, so the count of 0 is the
        // work of this call.
        EXPECT_EQ(skill->Apply(carrier->m_ppHandle, carrier->m_ppHandle), !c.paramedic);
        EXPECT_EQ(carrier->GetActionCount(), 0);
        EXPECT_EQ(person->m_iLayer, 1);
        EXPECT_EQ(person->m_ppLink, carrier->m_ppHandle);
        for (CPerson* b : blockers)
            m_pWorld->DeletePerson(b->m_ppHandle, false);
    }
}

TEST_F(MedicalSkills, DrowningAndPsychologist) {
    CCar* boat = Car(CarType("F116", 17), 2, 500, 500);
    // The role makes the difference between the two persons here: the one in the water may be
    // picked up, the one on land may not.
    CPerson* swimmer = Make("Civil - Man1", kRoleInWater, 700, 500);
    CPerson* walker = Make("Civil - Man1", kRoleCivilian, 800, 500, 4);
    EXPECT_FALSE(S<CSkill_PickupDrowning>()->CanApply(walker->m_ppHandle, boat->m_ppHandle));
    ASSERT_TRUE(S<CSkill_PickupDrowning>()->Apply(swimmer->m_ppHandle, boat->m_ppHandle));
    EXPECT_EQ(Numbers(boat), (std::vector<int32_t>{kGo, kStopTarget, kGoToSide, kPickupDrowning}));
    EXPECT_EQ(Orders(boat)[3].values, (std::vector<double>{0, 80}));

    CPerson* psychologist = Make("Psychologist", kRolePlayer, 500, 600);
    ASSERT_TRUE(S<CSkill_PsychologistSpeak>()->Apply(walker->m_ppHandle, psychologist->m_ppHandle));
    EXPECT_EQ(Numbers(psychologist), (std::vector<int32_t>{kGoToSide, kPsychologistSpeak})) << "standing still";
    std::vector<SOrder> orders = Orders(psychologist);
    // 100 in front of the person facing 4, facing back at it, 5000 ms.
    EXPECT_EQ(orders[1].values, (std::vector<double>{0, 900, 500, 12, 100}));
    // With an action running the walker no longer stands still, so the psychologist first goes
    // after him and stops him before stepping to his side.
    kv2test::Queue(walker, 34, ActRunning);
    ASSERT_TRUE(S<CSkill_PsychologistSpeak>()->Apply(walker->m_ppHandle, psychologist->m_ppHandle));
    EXPECT_EQ(Numbers(psychologist), (std::vector<int32_t>{kGo, kStopTarget, kGoToSide, kPsychologistSpeak}));
    EXPECT_EQ(Orders(psychologist)[0].values[11], 50);

    // The gangster faces 8, so 100 in front of him is 800, 900. He is not stopped and there is no
    // step to his side; the psychologist goes to that point and turns to him.
    CGangster* hostile = MakeHostile("Gangster", 0, 800, 800, 8);
    ASSERT_TRUE(S<CSkill_PsychologistSpeak>()->Apply(hostile->m_ppHandle, psychologist->m_ppHandle));
    orders = Orders(psychologist);
    ASSERT_EQ(Numbers(psychologist), (std::vector<int32_t>{kGo, kTurnToObject, kPsychologistSpeak}));
    EXPECT_EQ(orders[0].values[0], 800);
    EXPECT_EQ(orders[0].values[1], 900);
    EXPECT_EQ(orders[0].handles[8], hostile->m_ppHandle);
    EXPECT_EQ(orders[0].values[11], 100);
    EXPECT_FALSE(S<CSkill_PsychologistSpeak>()->CanApply(psychologist->m_ppHandle, psychologist->m_ppHandle));
    CHouse* plane = House(3000, 3000);
    // Houses are no partners for talking; the one with this name is accepted, and then only while
    // mission 25 runs.
    plane->SetName("Flugzeug");
    EXPECT_FALSE(S<CSkill_PsychologistSpeak>()->CanApply(plane->m_ppHandle, psychologist->m_ppHandle));
    Mission(25);
    EXPECT_TRUE(S<CSkill_PsychologistSpeak>()->CanApply(plane->m_ppHandle, psychologist->m_ppHandle));
}

TEST_F(MedicalSkills, TheTrainerCallsTheNearestOfHisFirst64Dogs) {
    CPerson* trainer = Make("RescueDogTrainer", kRolePlayer, 2000, 2000);
    CPerson* far = Make("RescueDog", kRolePlayer, 2900, 2000);
    EXPECT_TRUE(S<CSkill_CallDog>()->CanApply(far->m_ppHandle, trainer->m_ppHandle));
    far->m_iMedicalState = 2;
    EXPECT_FALSE(S<CSkill_CallDog>()->CanApply(far->m_ppHandle, trainer->m_ppHandle)) << "a hurt dog";
    // The only dog is hurt, so nobody is called. Apply still returns true, and the dog's empty
    // queue is what shows that nothing happened.
    ASSERT_TRUE(S<CSkill_CallDog>()->Apply(trainer->m_ppHandle, trainer->m_ppHandle)) << "none in reach";
    EXPECT_EQ(far->GetActionCount(), 0);
    far->m_iMedicalState = 0;
    // This adds 62 dogs to the first one, which makes 63. The closest of them, at i = 31, is 850
    // from the trainer.
    for (int i = 1; i < 63; ++i)
        Make("RescueDog", kRolePlayer, 2850, 2000 + 15 * float(i - 31));
    // As the 64th dog at a distance of 800 it beats the 63 before it. The next one, at 50, would
    // win if it were looked at, so the order in which the dogs are made must not change.
    CPerson* nearest64 = Make("RescueDog", kRolePlayer, 2000, 2800);
    CPerson* nearest65 = Make("RescueDog", kRolePlayer, 2000, 2050);
    ASSERT_TRUE(S<CSkill_CallDog>()->Apply(trainer->m_ppHandle, trainer->m_ppHandle));
    EXPECT_EQ(nearest65->GetActionCount(), 0) << "the 65th is not considered";
    std::vector<SOrder> orders = Orders(nearest64);
    ASSERT_EQ(Numbers(nearest64), (std::vector<int32_t>{kGo, kStopTarget, kGoToSide, kDogJoinTrainer}));
    EXPECT_EQ(orders[0].handles[8], trainer->m_ppHandle);
    EXPECT_EQ(orders[0].values[11], 40);
    EXPECT_EQ(orders[1].values, (std::vector<double>{0, 60, 10000}));
    EXPECT_EQ(orders[3].handles[0], trainer->m_ppHandle);

    // The held dog decides which skill is open: with one on the leash the trainer can send but not
    // call, although his person type has not changed.
    Carry(trainer, nearest65);
    EXPECT_FALSE(S<CSkill_CallDog>()->CanApply(trainer->m_ppHandle, trainer->m_ppHandle)) << "has his dog";
    EXPECT_TRUE(S<CSkill_SendDog>()->CanApply(trainer->m_ppHandle, trainer->m_ppHandle));
}

TEST_F(MedicalSkills, TheDogSearchesNinePointsNearestFirst) {
    // Sending the dog changes the trainer to this type, so it has to exist before Apply looks for
    // it.
    Type("RescueDogTrainer");
    CPerson* trainer = Make("RescueDogTrainerWithDog", kRolePlayer, 2000, 2000, 4);
    CPerson* dog = Make("RescueDog", kRolePlayer, 2000, 2000);
    // The type says that a dog is with him, but no dog is held yet, and that is what the skill
    // goes by.
    EXPECT_FALSE(S<CSkill_SendDog>()->CanApply(trainer->m_ppHandle, trainer->m_ppHandle)) << "no dog with him";
    Carry(trainer, dog);
    // The points are drawn at random, so a fixed seed makes the run repeatable. The checks below
    // hold for ranges and order and not for exact points.
    Platform::SRand(7);
    ASSERT_TRUE(S<CSkill_SendDog>()->Apply(trainer->m_ppHandle, trainer->m_ppHandle));
    EXPECT_EQ(trainer->GetPersonType()->m_pName, "RescueDogTrainer");
    EXPECT_EQ(trainer->m_hCarried, nullptr);
    EXPECT_EQ(dog->m_iLayer, 0);
    EXPECT_EQ(dog->m_ppLink, nullptr);
    EXPECT_EQ(dog->m_bDogSearch, 1);
    std::vector<SOrder> orders = Orders(dog);
    ASSERT_EQ(orders.size(), 18u);
    double last = 0;
    std::vector<std::pair<int, int>> cells;
    // Orders come in pairs, a walk and a wait, so the 18 orders are nine points and i steps by
    // two.
    for (size_t i = 0; i < 18; i += 2) {
        ASSERT_EQ(orders[i].number, kGo);
        ASSERT_EQ(orders[i + 1].number, kWait);
        const double x = orders[i].values[0], y = orders[i].values[1];
        // Without a view the square starts at the world's corner.
        EXPECT_GE(x, 0);
        EXPECT_LT(x, 1500);
        EXPECT_GE(y, 0);
        EXPECT_LT(y, 1500);
        // Dividing by 500 turns a point into its square, 0 to 2 each way. Nine different squares
        // out of three by three mean that none is left out.
        cells.emplace_back(int(x) / 500, int(y) / 500);
        const double d = DistanceXY(2000, 2000, float(x), float(y));
        EXPECT_GE(d, last) << "nearest first";
        last = d;
    }
    // Sorting comes first because unique compares neighbours only; equal squares further apart
    // would slip through.
    std::sort(cells.begin(), cells.end());
    EXPECT_EQ(std::unique(cells.begin(), cells.end()), cells.end()) << "one point in each 500 square";
}

TEST_F(MedicalSkills, WithNoRoomBesideTheTrainerTheDogStaysOnTheLeash) {
    // The type without a dog is made here as well, so the trainer keeping his present type comes
    // from the lack of room and not from a missing type.
    Type("RescueDogTrainer");
    CPerson* trainer = Make("RescueDogTrainerWithDog", kRolePlayer, 2000, 2000, 4);
    CPerson* dog = Make("RescueDog", kRolePlayer, 2000, 2000);
    // A fence of posts closer than a dog's width, wider than the search around the trainer.
    auto closed = MakeTerrain("closed", 0);
    CObjectType* post = ObjectType("Post", "misc");
    // Given by half lengths, each post is 2 wide and 520 long.
    auto box = MakeBox(1, 260);
    SetShape(*post, *box);
    post->m_pTerrain = closed.get();
    // The 101 posts stand 5 apart from x 1750 to 2250 and reach from y 1740 to 2260, so the gap
    // between two of them is 3.
    for (int k = 0; k <= 100; ++k)
        ASSERT_NE(m_pWorld->CreateObject(post, 1750 + 5 * float(k), 2000), nullptr);
    Carry(trainer, dog);
    // Apply returns true even though the dog was not let go. The state has to be complete again:
    // type, held handle, layer and link as before, and no search begun.
    ASSERT_TRUE(S<CSkill_SendDog>()->Apply(trainer->m_ppHandle, trainer->m_ppHandle));
    EXPECT_EQ(trainer->GetPersonType()->m_pName, "RescueDogTrainerWithDog");
    EXPECT_EQ(CPerson::Resolve(trainer->m_hCarried, trainer->m_iCarriedId), dog);
    EXPECT_EQ(dog->m_iLayer, 1);
    EXPECT_EQ(dog->m_ppLink, trainer->m_ppHandle);
    EXPECT_EQ(dog->GetActionCount(), 0);
    EXPECT_EQ(dog->m_bDogSearch, 0);
}

TEST_F(MedicalSkills, TheHelicopterHoversAboveTheCasualtyAndSetsItDownBelow) {
    CCar* heli = Car(CarType("F203", 25), 2, 500, 500, 5);
    CPerson* casualty = Casualty(1000, 1000, 7);
    EXPECT_FALSE(S<CSkill_F203Pickup>()->CanApply(heli->m_ppHandle, heli->m_ppHandle));
    casualty->m_bBeingCarried = 1;
    EXPECT_FALSE(S<CSkill_F203Pickup>()->CanApply(casualty->m_ppHandle, heli->m_ppHandle)) << "locked";
    casualty->m_bBeingCarried = 0;
    // Layer 3 is refused in general and accepted once mission 7 is set, with nothing changed on
    // the casualty in between.
    casualty->m_iLayer = 3;
    EXPECT_FALSE(S<CSkill_F203Pickup>()->CanApply(casualty->m_ppHandle, heli->m_ppHandle));
    Mission(7);
    EXPECT_TRUE(S<CSkill_F203Pickup>()->CanApply(casualty->m_ppHandle, heli->m_ppHandle)) << "the bridge";
    casualty->m_iLayer = 0;
    // At this height the helicopter has to take off before it can fly to the casualty, hence the
    // extra first order.
    heli->m_iHeight = 40;
    ASSERT_TRUE(S<CSkill_F203Pickup>()->Apply(casualty->m_ppHandle, heli->m_ppHandle));
    std::vector<SOrder> orders = Orders(heli);
    ASSERT_EQ(Numbers(heli), (std::vector<int32_t>{kHeliTakeOff, kGo, kTurn, kF203Pickup}));
    EXPECT_EQ(orders[1].values[0], 1000);
    // The hover point lies 125 above the casualty in y: 1000 - 125 = 875. The helicopter then
    // takes over the casualty's direction, 7.
    EXPECT_EQ(orders[1].values[1], 875);
    EXPECT_EQ(orders[2].values, (std::vector<double>{1000, 875, 7, 1, 0}));
    EXPECT_EQ(orders[3].values, (std::vector<double>{0, 1000, 875, 7}));

    EXPECT_FALSE(S<CSkill_F203Drop>()->CanApply(heli->m_ppHandle, heli->m_ppHandle)) << "nothing carried";
    heli->m_hCarried = SHeldHandle(casualty->m_ppHandle);
    ASSERT_TRUE(S<CSkill_F203Drop>()->Apply(heli->m_ppHandle, heli->m_ppHandle));
    orders = Orders(heli);
    ASSERT_EQ(Numbers(heli), (std::vector<int32_t>{kTurn, kF203Drop}));
    EXPECT_EQ(orders[0].values, (std::vector<double>{0, 0, 6, 1, 0})) << "the diagonal of direction 5";
    // The drop point is the same 125 further down that the pickup hovers above, so a person
    // standing there closes it.
    Make("Civil - Man1", kRoleCivilian, heli->m_fPosX, heli->m_fPosY + 125);
    EXPECT_FALSE(S<CSkill_F203Drop>()->CanApply(heli->m_ppHandle, heli->m_ppHandle)) << "someone below";
}

TEST_F(MedicalSkills, TheAmbulanceBusIsServedAtTheNearerSideDoorFacingItsDirection) {
    CPerson* paramedic = Make("Paramedic", kRolePlayer, 500, 500);
    CCarType* both = CarType("F204", 27);
    Door(both, 3, -20, 10, 0);
    Door(both, 4, 20, 10, 1);
    CCarType* rear = CarType("F204", 27);
    Door(rear, 4, 0, 30, 3);
    CCar* bus = Car(both, 2, 1000, 1000, 4);
    CCar* other = Car(rear, 2, 1400, 1000, 4);
    auto approach = [&](CCar* car, int32_t side, int16_t dx, int16_t dy) {
        int32_t x = 0, y = 0;
        // Packs the offset as two 16 bit halves, dx low and dy high. The casts through uint16_t
        // keep the sign of a negative dx out of the upper half: -20 and 10 give 0x000AFFEC.
        const int32_t offset = static_cast<int32_t>(uint16_t(dx) | (uint32_t(uint16_t(dy)) << 16));
        paramedic->GetApproachPoint(car->m_ppHandle, side, offset, &x, &y);
        return std::vector<double>{double(x), double(y)};
    };
    EXPECT_FALSE(S<CSkill_DischargeF204>()->CanApply(bus->m_ppHandle, paramedic->m_ppHandle)) << "empty";
    ASSERT_TRUE(S<CSkill_FeedF204>()->Apply(bus->m_ppHandle, paramedic->m_ppHandle));
    std::vector<SOrder> orders = Orders(paramedic);
    ASSERT_EQ(Numbers(paramedic), (std::vector<int32_t>{kGoNearest, kFeedF204}));
    // Kind 0 is approached from a - 4, kind 1 from a + 4; both face the bus's direction.
    const std::vector<double> p3 = approach(bus, 0, -20, 10), p4 = approach(bus, 8, 20, 10);
    EXPECT_EQ(orders[0].values, (std::vector<double>{2, p3[0], p3[1], 4, p4[0], p4[1], 4, 0}));
    EXPECT_EQ(orders[1].values, (std::vector<double>{0, p3[0], p3[1], 4, p4[0], p4[1], 4}));

    // One door: walk there and turn.
    CPerson* patient = Casualty(2000, 2000, 0);
    // With one patient inside the vehicle may be discharged, which the empty bus above refused.
    ASSERT_EQ(other->EnterF204Car(patient->m_ppHandle), 0);
    ASSERT_TRUE(S<CSkill_DischargeF204>()->Apply(other->m_ppHandle, paramedic->m_ppHandle));
    orders = Orders(paramedic);
    ASSERT_EQ(Numbers(paramedic), (std::vector<int32_t>{kGo, kTurn, kDischargeF204}));
    // Kind 3 is approached from the side opposite to the vehicle's direction: 4 + 8 = 12.
    const std::vector<double> p = approach(other, 12, 0, 30);
    EXPECT_EQ(orders[1].values, (std::vector<double>{p[0], p[1], 4, 1, 0}));
    // The work order has room for two places; with one door the same place and facing fill both.
    EXPECT_EQ(orders[2].values, (std::vector<double>{0, p[0], p[1], 4, p[0], p[1], 4}));
    // Nine more join the one already inside, and with ten the vehicle takes no further patient.
    for (int i = 1; i < 10; ++i)
        other->EnterF204Car(Casualty(2000, 2000 + 20 * float(i), 0)->m_ppHandle);
    EXPECT_FALSE(S<CSkill_FeedF204>()->CanApply(other->m_ppHandle, paramedic->m_ppHandle)) << "full";
}

TEST_F(MedicalSkills, DecontaminationNeedsTheFirstSideDoorAndSomeoneContaminated) {
    CPerson* firefighter = Make("Firefighter3", kRolePlayer, 500, 500);
    CCarType* first = CarType("F109", 28);
    Door(first, 3, -20, 10, 2);
    CCarType* second = CarType("F109", 28);
    Door(second, 4, 20, 10, 1);
    CCar* vehicle = Car(first, 2, 1000, 1000, 0);
    CCar* secondOnly = Car(second, 2, 1400, 1000, 0);
    EXPECT_FALSE(S<CSkill_Decontaminate>()->CanApply(vehicle->m_ppHandle, firefighter->m_ppHandle)) << "clean";
    CPerson* led = Make("Civil - Man1", kRoleCivilian, 520, 500);
    // The firefighter himself stays uncontaminated throughout, so the acceptance comes from the
    // person he leads.
    SetHandle(led->m_ppHandle, firefighter->m_hLed, firefighter->m_iLedId);
    led->m_cContamination = 3;
    EXPECT_TRUE(S<CSkill_Decontaminate>()->CanApply(vehicle->m_ppHandle, firefighter->m_ppHandle)) << "the led one";
    EXPECT_FALSE(S<CSkill_Decontaminate>()->CanApply(secondOnly->m_ppHandle, firefighter->m_ppHandle))
        << "its place is behind the first side door";
    ASSERT_TRUE(S<CSkill_Decontaminate>()->Apply(vehicle->m_ppHandle, firefighter->m_ppHandle));
    std::vector<SOrder> orders = Orders(firefighter);
    ASSERT_EQ(Numbers(firefighter), (std::vector<int32_t>{kGo, kTurn, kDecontaminate}));
    // Kind 2 is approached from the vehicle's direction and faces back at it.
    EXPECT_EQ(orders[1].values[2], 8);
    EXPECT_EQ(orders[2].values[3], 8);
    // The led person is still contaminated; the vehicle already holding someone is the reason for
    // the refusal.
    vehicle->m_hCarried = SHeldHandle(led->m_ppHandle);
    EXPECT_FALSE(S<CSkill_Decontaminate>()->CanApply(vehicle->m_ppHandle, firefighter->m_ppHandle)) << "occupied";
}

TEST_F(MedicalSkills, EvacuationAtTheEntranceOrUnderTheLastDoor) {
    CHouse* house = House(3000, 3000);
    CPerson* firefighter = Make("Firefighter", kRolePlayer, 2500, 2500);
    EXPECT_FALSE(S<CSkill_Evacuate>()->CanApply(firefighter->m_ppHandle, firefighter->m_ppHandle));
    ASSERT_TRUE(S<CSkill_Evacuate>()->Apply(house->m_ppHandle, firefighter->m_ppHandle));
    std::vector<SOrder> orders = Orders(firefighter);
    ASSERT_EQ(Numbers(firefighter), (std::vector<int32_t>{kGo, kTurn, kEvacuate}));
    // The entrance (0, 40) faces up: the firefighter stands below it, half his width plus 4.
    const double y = 3000 + 40 + firefighter->GetMaxWidth() / 2 + 4;
    EXPECT_EQ(orders[0].values[0], 3000);
    EXPECT_EQ(orders[0].values[1], y);
    EXPECT_EQ(orders[2].values, (std::vector<double>{0, 3000, y, 0, 0, 0}));

    CPerson* net = Make("FirefightersWithSafetyNet", kRolePlayer, 2500, 2600);
    ASSERT_TRUE(S<CSkill_Evacuate>()->Apply(house->m_ppHandle, net->m_ppHandle));
    orders = Orders(net);
    ASSERT_EQ(Numbers(net), (std::vector<int32_t>{kGo, kTurn, kEvacuate}));
    // The safety net goes under the last door in the type's list, while the single firefighter
    // used the entrance.
    const CHouseDoor& door = house->GetHouseType()->m_DoorData.back();
    // The net stands on the side opposite to the door's approach direction. Turning that by 8
    // again for the facing gives the approach direction itself.
    const int32_t k = (door.m_iApproachDir + 8) % 16;
    int32_t px = 0, py = 0;
    // The offset is packed as for the bus, with 20 added to the door's y before the cast, so the
    // net lies that much further down than the approach point.
    net->GetApproachPoint(house->m_ppHandle, k,
                          int32_t(uint16_t(door.m_Approach.x) | (uint32_t(uint16_t(door.m_Approach.y + 20)) << 16)),
                          &px, &py);
    EXPECT_EQ(orders[2].values, (std::vector<double>{0, double(px), double(py), double((k + 8) % 16), 1, 1}));
}

} // namespace
} // namespace kv2test
