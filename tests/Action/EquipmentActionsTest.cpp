// Fetching equipment at a vehicle's rear, dropping it, drawing and holstering weapons.
#include "Action/RescueFixture.h"

#include "Action/Actions/EquipmentActions.h"
#include "Action/Actions/UnitPose.h"
#include "Units/UnitKinds.h"

#include <gtest/gtest.h>

using kv2test::RescueTest;
using unitpose::TypeNameIs;

namespace {
// Has persons fetch equipment from a car, drop it, and draw or holster weapons, and checks that
// each ends up with the right person type. Carrying something is expressed by the type alone, and
// the actions pick the new type by name, so SetUp makes the types first. A fetch takes two steps:
// the first opens the car's rear door, the second swaps the type. Order puts a long wait behind
// the fetch, so the queue afterwards tells success (the wait is left) from failure (the queue is
// empty). The car is shared by all cases of a test, so its door and queue carry over unless they
// are reset.
class EquipTest : public RescueTest {
protected:
    void SetUp() override {
        RescueTest::SetUp();
        // The gaps matter as much as the names: Firefighter3 has only an axe variant, Firefighter2
        // has no rope, and Policeman and Mafioso have no variant with a gun. Adding one could
        // change what the tests expect.
        for (const char* name : {"Firefighter",
                                 "FirefighterAxe",
                                 "FirefighterExt",
                                 "FirefighterChainsaw",
                                 "FirefighterCarryHose",
                                 "FirefighterShears",
                                 "FirefighterRope",
                                 "FirefighterHose",
                                 "Firefighter2",
                                 "Firefighter2Axe",
                                 "Firefighter2Ext",
                                 "Firefighter2Chainsaw",
                                 "Firefighter2CarryHose",
                                 "Firefighter2Shears",
                                 "Firefighter2Hose",
                                 "Firefighter3",
                                 "Firefighter3Axe",
                                 "Policeman",
                                 "PolicemanWithRoadblock",
                                 "ShooterWithFlashGrenade",
                                 "Doctor",
                                 "Mafioso"})
            Worker(name, true);
        // Armed and unarmed types both get the two gun animations, because the person has already
        // changed type when the animation plays: drawing uses the armed type's, holstering the
        // unarmed type's.
        for (const char* name : {"Shooter", "ShooterWithGun", "Civil - Man1", "Civil - Man1WithGun"}) {
            CPersonType* t = Worker(name, true);
            t->m_pToGun = Animation(t->m_pAnims, t->m_iAnimCount, 3);
            t->m_pFromGun = Animation(t->m_pAnims, t->m_iAnimCount, 3);
        }
        van = Car("F102");
        car = MakeCar(van, 1000, 1000, 0);
    }
    CPerson* Someone(const char* type, float x = 1000, float y = 1060) {
        return Person(FindPersonTypeNamed(type), x, y, 0);
    }
    // A fetch at the car standing at (1000, 1000) from (1000, 1060), and (1040, 1000) for two points.
    ActionArgs Fetch(int count = 1) const {
        // The order is car, the car's position, point count, then one x and y pair for each point.
        // The count must match the pairs that follow, and the car's position is what the fetch
        // later compares with.
        ActionArgs a = ActionArgs().Handle(car->m_ppHandle).Int(1000).Int(1000).Int(count).Int(1000).Int(1060);
        if (count > 1)
            a.Int(1040).Int(1000);
        return a;
    }
    // The fetch and a wait behind it: the wait is left when the fetch finished, not when it failed.
    void Order(CPerson* p, int32_t number, int count = 1) {
        ASSERT_TRUE(p->AddAction(0, number, Fetch(count)));
        // The 4 queues the wait behind the fetch. Its time of 10000 is long enough for it to be
        // still there after the few steps a test takes.
        ASSERT_TRUE(p->AddAction(4, kActWait, ActionArgs().Int(10000)));
    }
    CCarType* van = nullptr;
    CCar* car = nullptr;
};
} // namespace

TEST_F(EquipTest, EachFetchSwapsTheTypesOfItsTable) {
    struct Case {
        int32_t number;
        const char* from;
        const char* to;
    };
    // Rows with the same name on both sides are persons who cannot take the item, already have it,
    // or hold a plugged hose. Their type stays, but the fetch still finishes and does not fail.
    const Case cases[] = {
        {kActGetAxeFromCar, "Firefighter", "FirefighterAxe"},
        {kActGetAxeFromCar, "FirefighterRope", "FirefighterAxe"},
        {kActGetAxeFromCar, "Firefighter2CarryHose", "Firefighter2Axe"},
        {kActGetAxeFromCar, "Firefighter3", "Firefighter3Axe"},
        {kActGetAxeFromCar, "FirefighterAxe", "FirefighterAxe"},
        {kActGetAxeFromCar, "FirefighterHose", "FirefighterHose"},
        {kActGetExtFromCar, "FirefighterChainsaw", "FirefighterExt"},
        {kActGetExtFromCar, "Firefighter2Shears", "Firefighter2Ext"},
        {kActGetExtFromCar, "Firefighter3", "Firefighter3"},
        {kActGetChainsawFromCar, "FirefighterAxe", "FirefighterChainsaw"},
        {kActGetChainsawFromCar, "Firefighter2", "Firefighter2"},
        {kActGetShearsFromCar, "FirefighterExt", "FirefighterShears"},
        {kActGetShearsFromCar, "Firefighter2Axe", "Firefighter2Shears"},
        {kActGetRoadblockFromCar, "Policeman", "PolicemanWithRoadblock"},
        {kActGetRoadblockFromCar, "Firefighter", "Firefighter"},
        {kActGetFlashGrenadeFromCar, "Shooter", "ShooterWithFlashGrenade"},
        {kActGetHoseFromCar, "FirefighterShears", "FirefighterCarryHose"},
        {kActGetHoseFromCar, "Firefighter2Ext", "Firefighter2CarryHose"},
        {kActGetHoseFromCar, "Firefighter2Hose", "Firefighter2Hose"},
        {kActGetRopeFromCar, "FirefighterChainsaw", "FirefighterRope"},
        {kActGetRopeFromCar, "Firefighter2", "Firefighter2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.number) + " " + c.from);
        CPerson* p = Someone(c.from);
        Order(p, c.number);
        // One step to start the fetch at the rear door, one to end it with the swap.
        Step(2);
        EXPECT_TRUE(TypeNameIs(*p, c.to)) << p->m_pType->m_pName;
        EXPECT_EQ(p->GetActionNumber(), kActWait) << "the fetch finished";
        // The animation must be the new type's own; keeping the old type's would leave the person
        // showing the wrong equipment.
        EXPECT_EQ(p->m_pActAnim, p->GetPersonType()->m_pStand);
        m_pWorld->DeletePerson(p->m_ppHandle, false);
    }
    // Names compare without case.
    CPerson* shouting = Person(Worker("FIREFIGHTER2", true), 1000, 1060, 0);
    Order(shouting, kActGetAxeFromCar);
    Step(2);
    EXPECT_EQ(shouting->m_pType->m_pName, "Firefighter2Axe");
}

TEST_F(EquipTest, TheFetcherMustStandAtAPointOfAnUnmovedVehicleWhoseRearDoorOpens) {
    struct Case {
        const char* name;
        int count;
        float x, y;
        bool fetched;
    };
    // With two points, (1010, 1050) is 10 off the first on each axis and still counts, while
    // (1011, 1071) is 11 off and does not. (1045, 995) is 5 off the second point. With a single
    // point the distance is not looked at, so even (1500, 1500) works.
    const Case cases[] = {
        {"one point: anywhere will do", 1, 1500, 1500, true},
        {"two points: 10 from the first", 2, 1010, 1050, true},
        {"two points: at the second", 2, 1045, 995, true},
        {"two points: 11 from both", 2, 1011, 1071, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a closed rear door and an idle car; a door left open by the case before
        // would not be opened again, and the check below would fail.
        car->ClearActions();
        car->SetStayAnimation();
        CPerson* p = Someone("Firefighter", c.x, c.y);
        Order(p, kActGetAxeFromCar, c.count);
        Step();
        // -1 is the action number of an empty queue: a fetcher standing in the wrong place must
        // not make the car open its door.
        EXPECT_EQ(car->GetActionNumber(), c.fetched ? kActOpenRearDoor : -1);
        Step();
        EXPECT_EQ(TypeNameIs(*p, "FirefighterAxe"), c.fetched);
        // After a success only the wait is left, so the count is 1. A failure takes the wait away
        // too, giving 0.
        EXPECT_EQ(p->GetActionCount(), c.fetched ? 1 : 0) << "a failed fetch clears the queue";
        m_pWorld->DeletePerson(p->m_ppHandle, false);
    }

    // A rear door standing open is left alone; a vehicle that moved makes the fetch fail.
    car->ClearActions();
    // The car is put straight into its open rear door animation, so the fetch has no reason to
    // give it an action.
    car->SetAnimation(van->m_pHOpen);
    CPerson* p = Someone("Firefighter");
    Order(p, kActGetExtFromCar);
    Step();
    EXPECT_EQ(car->GetActionCount(), 0);
    // The car moves between the two steps, so the position has to be checked when the fetch ends
    // and not only when it starts. A single unit away from the ordered (1000, 1000) is enough to
    // fail.
    car->SetPosition(1001, 1000, false, 0);
    Step();
    EXPECT_EQ(p->GetActionCount(), 0);
    EXPECT_TRUE(TypeNameIs(*p, "Firefighter"));
}

TEST_F(EquipTest, AFetchSavedAfterItsStartEndsTheSameAndABadCountIsRefused) {
    CPerson* p = Someone("Firefighter");
    Order(p, kActGetAxeFromCar, 2);
    Step();
    // Saved between the two steps: the door has been asked for, the type is not yet swapped. The
    // loaded action must go on from there and still end with the axe, leaving the wait.
    ASSERT_TRUE(Reload(p));
    ASSERT_EQ(p->GetActionNumber(), kActGetAxeFromCar);
    Step();
    EXPECT_TRUE(TypeNameIs(*p, "FirefighterAxe"));
    EXPECT_EQ(p->GetActionNumber(), kActWait);

    // The point count sits after the base record, the car's index and id and the stored point.
    CPerson* q = Someone("Firefighter");
    Order(q, kActGetHoseFromCar);
    Platform::MemorySink sink;
    {
        // The inner block ends the writer's life before the bytes are taken from the sink.
        Platform::BinaryWriter out(sink);
        ASSERT_TRUE(q->SaveActions(out));
    }
    std::vector<uint8_t> bytes = sink.Data();
    const int32_t three = 3;
    // 4 + 14 bytes come before the car, 8 hold its index and id and 8 the stored point, so the
    // count starts at byte 34. Any change to the saved layout has to change this sum. Three is one
    // more than the two points a fetch is given.
    memcpy(&bytes[4 + 14 + 8 + 8], &three, 4);
    Platform::MemorySource src(bytes);
    Platform::BinaryReader in(src);
    // The queue is emptied first, so what follows depends on the bytes alone. A refusal may show
    // as a false result or as a reader that is no longer Ok.
    q->ClearActions();
    EXPECT_FALSE(q->LoadActions(in) && in.Ok());
}

TEST_F(EquipTest, DroppingTurnsEveryEquippedTypeBack) {
    struct Case {
        const char* from;
        const char* to;
    };
    // A plugged hose goes back to the carried hose and not straight to empty hands. Doctor has
    // nothing to drop: the type stays, and the action must still end.
    for (const Case& c : {Case{"FirefighterAxe", "Firefighter"}, Case{"FirefighterHose", "FirefighterCarryHose"},
                          Case{"FirefighterCarryHose", "Firefighter"},
                          Case{"Firefighter2Hose", "Firefighter2CarryHose"}, Case{"Firefighter2Shears", "Firefighter2"},
                          Case{"Firefighter3Axe", "Firefighter3"}, Case{"ShooterWithFlashGrenade", "Shooter"},
                          Case{"PolicemanWithRoadblock", "Policeman"}, Case{"Doctor", "Doctor"}}) {
        SCOPED_TRACE(c.from);
        CPerson* p = Someone(c.from);
        ASSERT_TRUE(p->AddAction(0, kActDropEquipment));
        Step();
        EXPECT_EQ(p->GetActionCount(), 0) << "done on its first tick";
        EXPECT_TRUE(TypeNameIs(*p, c.to));
        m_pWorld->DeletePerson(p->m_ppHandle, false);
    }
    // Twice from a plugged hose: the hose is carried, then gone.
    CPerson* p = Someone("FirefighterHose");
    ASSERT_TRUE(p->AddAction(0, kActDropEquipment));
    ASSERT_TRUE(p->AddAction(4, kActDropEquipment));
    // One step for each drop, since each is done on its first tick: FirefighterHose becomes
    // FirefighterCarryHose, then Firefighter.
    Step(2);
    EXPECT_TRUE(TypeNameIs(*p, "Firefighter"));
}

TEST_F(EquipTest, WeaponsAreDrawnAndHolsteredToTheLastFrame) {
    CPerson* p = Someone("Shooter");
    ASSERT_TRUE(p->AddAction(0, kActDragWeapon));
    Step();
    // The type changes at the start, before the animation has played, so the animation compared
    // next is the armed type's.
    EXPECT_TRUE(TypeNameIs(*p, "ShooterWithGun"));
    EXPECT_EQ(p->m_pActAnim, p->GetPersonType()->m_pToGun);
    // The three frames need more than one step. Only then may the person go back to standing, now
    // as the armed type.
    EXPECT_GT(StepUntilIdle(p), 1);
    EXPECT_EQ(p->m_pActAnim, p->GetPersonType()->m_pStand);

    ASSERT_TRUE(p->AddAction(0, kActDropWeapon));
    Step();
    EXPECT_TRUE(TypeNameIs(*p, "Shooter"));
    EXPECT_EQ(p->m_pActAnim, p->GetPersonType()->m_pFromGun);
    EXPECT_GT(StepUntilIdle(p), 1);

    // No armed variant, or one that cannot be had: done at once, nothing changed.
    for (const char* name : {"Policeman", "Mafioso"}) {
        // Neither name has a gun variant among the types made in SetUp. The action must not wait
        // for an animation that will never start.
        SCOPED_TRACE(name);
        CPerson* q = Someone(name);
        ASSERT_TRUE(q->AddAction(0, kActDragWeapon));
        Step();
        EXPECT_EQ(q->GetActionCount(), 0);
        EXPECT_TRUE(TypeNameIs(*q, name));
    }
    // A name with blanks and a hyphen works too: WithGun is added to the whole type name.
    CPerson* civil = Someone("Civil - Man1");
    ASSERT_TRUE(civil->AddAction(0, kActDragWeapon));
    Step();
    EXPECT_TRUE(TypeNameIs(*civil, "Civil - Man1WithGun"));
}
