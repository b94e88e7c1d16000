// Seats of a car: filling them, the wrong calls, held handles and getting out.
#include "Units/Car/CarFixture.h"
#include "World/Spot.h"

namespace {

using kv2test::CarTest;

TEST_F(CarTest, EnterCarTakesTheLowestEmptySeat) {
    struct Case {
        // Seats filled before the person enters; `seat` is the index EnterCar must then return.
        // With {0, 2} taken in a three-seat car, seat 1 is the gap, so 1 is expected; with all
        // three taken the answer is -1.
        std::vector<int> taken;
        int32_t seat;
    } cases[] = {{{}, 0}, {{0}, 1}, {{0, 2}, 1}, {{1, 2}, 0}, {{0, 1, 2}, -1}};
    CCarType* type = Write(Vehicle("F301", 3));
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.taken));
        CCar* car = Make(type, 2, 500, 500);
        // Seating by index leaves gaps that entering one after another could not produce. The x
        // offset depends on the seat, so the persons stand 20 apart.
        for (int s : c.taken)
            car->SetCrew(s, Person(100.0f + 20.0f * s, 100)->m_ppHandle);
        CPerson* p = Person(300, 300);
        EXPECT_EQ(car->EnterCar(p->m_ppHandle), c.seat);
        if (c.seat >= 0) {
            EXPECT_EQ(car->GetCrew(c.seat), p->m_ppHandle);
            EXPECT_EQ(p->m_iLayer, 1);
            EXPECT_EQ(p->m_ppLink, car->m_ppHandle);
            EXPECT_EQ(p->m_iLinkId, car->m_iId);
        } else {
            EXPECT_EQ(p->m_iLayer, 0);
        }
        // The person who just entered counts too: two taken seats plus one make three, so {0, 2}
        // ends full, while {0} ends with two of three. The -1 case was full beforehand.
        EXPECT_EQ(car->IsCarFull(), c.seat == -1 || c.taken.size() == 2);
        EXPECT_FALSE(car->IsCarEmpty());
        // The next round puts its car on the same coordinates, so this one has to go first.
        world->DeleteCar(car->m_ppHandle, false);
    }
}

TEST_F(CarTest, EveryCarHasTenSecondSeatsAndTheWrongCallsChangeNothing) {
    // With no seats at all, full and empty hold together: there is neither a free seat nor anyone
    // sitting.
    CCar* none = Make(Write(Vehicle("Anhaenger", 0)), 1, 500, 500);
    EXPECT_TRUE(none->IsCarFull());
    EXPECT_TRUE(none->IsCarEmpty());
    EXPECT_EQ(none->EnterCar(Person(100, 100)->m_ppHandle), -1);
    EXPECT_EQ(none->m_pF204Crew.size(), 10u);
    EXPECT_TRUE(none->IsF204CarEmpty());
    EXPECT_FALSE(none->IsF204CarFull());

    CCar* car = Make(Type("F201"), 2, 700, 500);
    CPerson* p = Person(100, 100);
    // Indexes just outside either array, -1 and 2 for the crew and 10 for the ten second seats,
    // must be ignored by the setters and read back as nullptr.
    car->SetCrew(-1, p->m_ppHandle);
    car->SetCrew(2, p->m_ppHandle);
    car->SetF204Crew(10, p->m_ppHandle);
    EXPECT_TRUE(car->IsCarEmpty());
    EXPECT_TRUE(car->IsF204CarEmpty());
    EXPECT_EQ(car->GetCrew(2), nullptr);
    EXPECT_EQ(car->GetCrew(-1), nullptr);
    // The second seats also fill from the lowest index, so the calls return 0 to 9 and the next
    // person gets -1.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(car->EnterF204Car(Person(100.0f + i, 200)->m_ppHandle), i);
    EXPECT_TRUE(car->IsF204CarFull());
    EXPECT_EQ(car->EnterF204Car(p->m_ppHandle), -1);

    // Before the seats are made: the answers of a missing seat array.
    CCar bare;
    EXPECT_EQ(bare.GetCrew(0), nullptr);
    EXPECT_TRUE(bare.IsCarFull());
    EXPECT_TRUE(bare.IsCarEmpty());
    EXPECT_TRUE(bare.IsF204CarFull());
    EXPECT_EQ(bare.EnterCar(p->m_ppHandle), -1);
    EXPECT_EQ(bare.EnterF204Car(p->m_ppHandle), -1);
    bare.SetCrew(0, p->m_ppHandle);
    EXPECT_TRUE(boxes.boxes.empty()); // severity 3 shows nothing
}

TEST_F(CarTest, ASeatNeverNamesAStrangerInTheSlotOfADeletedPerson) {
    CCar* car = Make(Type("F101"), 2, 500, 500);
    CPerson* crew = Person(100, 100);
    CPerson* patient = Person(120, 100);
    // The handles are copied now because `crew` and `patient` must not be dereferenced once the
    // persons are deleted, while the slots live on.
    CBaseObject** crewSlot = crew->m_ppHandle;
    CBaseObject** patientSlot = patient->m_ppHandle;
    ASSERT_EQ(car->EnterCar(crewSlot), 0);
    ASSERT_EQ(car->EnterF204Car(patientSlot), 0);
    world->DeletePerson(crewSlot, false);
    world->DeletePerson(patientSlot, false);
    CPerson* stranger = Person(300, 300);
    CPerson* other = Person(320, 300);
    // Precondition of the test: freed slots are handed out again in the order of deletion. Without
    // this reuse the seats would only hold handles to empty slots, and the checks below would
    // prove much less.
    ASSERT_EQ(stranger->m_ppHandle, crewSlot);
    ASSERT_EQ(other->m_ppHandle, patientSlot);

    // The stored handle points at a living person again, so a null check on the slot cannot reveal
    // the change; the seat has to notice that it is a different person.
    EXPECT_EQ(car->GetCrew(0), nullptr);
    EXPECT_TRUE(car->IsCarEmpty());
    EXPECT_TRUE(car->IsF204CarEmpty());
    EXPECT_FALSE(car->CrewGetOut(0));
    // Deleting the car must not take the new owners of the slots with it, so both strangers are
    // still counted afterwards.
    world->DeleteCar(car->m_ppHandle, false);
    EXPECT_EQ(*crewSlot, stranger);
    EXPECT_EQ(*patientSlot, other);
    EXPECT_EQ(world->Persons().GetLiveCount(), 2);
}

class CrewGetOutTest : public CarTest {
protected:
    // Gets the person out once to learn where the exit is, and seats it again.
    SPointF ExitOf(CCar& car, CPerson& p) {
        // Seat 0 must be free on entry. EXPECT is used since ASSERT macros cannot return from a
        // function that yields a value.
        EXPECT_EQ(car.EnterCar(p.m_ppHandle), 0);
        EXPECT_TRUE(car.CrewGetOut(0));
        SPointF at{p.m_fPosX, p.m_fPosY};
        EXPECT_EQ(car.EnterCar(p.m_ppHandle), 0);
        return at;
    }
    // Wrecks stacked downwards from (x, y): the way a person steps aside from the exit
    // at the right of a car facing up.
    void Wall(float x, float y, int count) {
        // Wrecks stand 20 apart starting at the exit itself, so 6 of them reach from y to y + 100.
        // Call ExitOf first, or the wall would shift the exit being measured.
        for (int i = 0; i < count; ++i)
            Make(Type("Wrack"), 3, x, y + 20.0f * static_cast<float>(i), 0);
    }
};

TEST_F(CrewGetOutTest, APersonSideStepsPastWhatStandsAtTheExit) {
    CCar* car = Make(Type("F101"), 2, 2000, 2000, 0);
    CPerson* p = Person(100, 100);
    const SPointF exit = ExitOf(*car, *p);
    EXPECT_GT(exit.x, 2000.0f); // mode 1: the exit faces right of a car facing up
    Wall(exit.x, exit.y, 6);
    ASSERT_TRUE(car->CrewGetOut(0));
    EXPECT_EQ(p->m_iLayer, 0);
    EXPECT_EQ(p->m_ppLink, nullptr);
    EXPECT_EQ(car->GetCrew(0), nullptr);
    // Past the centre of the last of the six wrecks, which stands at exit.y + 100.
    EXPECT_GT(p->m_fPosY, exit.y + 100.0f);
    EXPECT_EQ(p->GetCollisionAt(p->m_fPosX, p->m_fPosY, -1, -1), nullptr);
}

TEST_F(CrewGetOutTest, APersonThatFindsNoPlaceWithinTwentyStepsStaysInside) {
    CCar* car = Make(Type("F101"), 2, 2000, 2000, 0);
    CPerson* p = Person(100, 100);
    const SPointF exit = ExitOf(*car, *p);
    // The last of 28 wrecks stands 27 * 20 = 540 below the exit, further than the allowed steps
    // lead. The failed attempt must leave seat, layer and link as they were.
    Wall(exit.x, exit.y, 28);
    EXPECT_FALSE(car->CrewGetOut(0));
    EXPECT_EQ(car->GetCrew(0), p->m_ppHandle);
    EXPECT_EQ(p->m_iLayer, 1);
    EXPECT_EQ(p->m_ppLink, car->m_ppHandle);
}

TEST_F(CrewGetOutTest, TheF108UsesItsThirdExitSet) {
    kv2w::CarTypeFile f = Vehicle("F108", 2);
    // The first set is present as well, so the test can tell whether the third one is really
    // preferred.
    f.exits[0].present = true;
    f.exits[2].present = true;
    f.exits[2].mode = 2;
    for (auto& point : f.exits[2].points)
        point = {150, 0};
    CCar* car = Make(Write(f), 2, 2000, 2000, 0);
    CPerson* p = Person(100, 100);
    ASSERT_EQ(car->EnterCar(p->m_ppHandle), 0);
    ASSERT_TRUE(car->CrewGetOut(0));
    // Each point of the third set lies 150 to the side, which puts the person near x = 2150; 2100
    // leaves some tolerance.
    EXPECT_GT(p->m_fPosX, 2100.0f);
    EXPECT_EQ(p->m_cActDir, 0); // mode 2 faces the car's own direction

    f.name = "F108";
    f.exits[2].present = false; // written as -1111: the set is absent
    // A holder of its own reads the rewritten file, independent of the F108 loaded above. The file
    // must be written before LoadCarType runs.
    CTypeHolder fresh;
    fresh.Init();
    ASSERT_TRUE(kv2w::WriteCarType(Game(), f));
    CCar* closed = Make(fresh.LoadCarType("F108", kOnDemand), 2, 3000, 2000, 0);
    CPerson* q = Person(200, 100);
    ASSERT_EQ(closed->EnterCar(q->m_ppHandle), 0);
    // The first set is still present, yet it does not serve as a fallback: without the third set
    // nobody gets out.
    EXPECT_FALSE(closed->CrewGetOut(0));
    EXPECT_EQ(q->m_iLayer, 1);
    // The car uses a type loaded by `fresh`, which ends with this test body, so the car is removed
    // before that.
    world->DeleteCar(closed->m_ppHandle, false);
}

TEST_F(CrewGetOutTest, TheBoatLetsItsCrewOutOnlyAtALandingSpot) {
    CCar* boat = Make(Write(Vehicle("F116", 2)), 2, 2000, 2000, 0);
    CPerson* p = Person(100, 100);
    ASSERT_EQ(boat->EnterCar(p->m_ppHandle), 0);
    EXPECT_FALSE(boat->CrewGetOut(0));
    EXPECT_EQ(p->m_iLayer, 1);

    auto* spot = new CSpot;
    spot->m_iKind = 1;
    // The spot is about 100 from the boat, well within its radius of 200. Its x differs from the
    // boat's by 10, so the last check shows that the person lands at the spot's x and not at the
    // boat's.
    spot->m_iX = 2010;
    spot->m_iY = 2100;
    spot->m_iRadius = 200;
    world->m_Spots.push_back(spot);
    ASSERT_TRUE(boat->CrewGetOut(0));
    EXPECT_EQ(p->m_iLayer, 0);
    EXPECT_NEAR(p->m_fPosX, 2010.0f, 1.0f);
}

TEST_F(CrewGetOutTest, AnInjuredPersonLiesDownBesideTheCarOrStaysInsideWithoutAPlace) {
    CCar* car = Make(Type("F201"), 2, 2000, 2000, 0);
    CPerson* p = Person(100, 100);
    CPersonType* type = p->GetPersonType();
    ASSERT_NE(type->m_pLay, nullptr);
    p->m_bInjured = 1;
    ASSERT_EQ(car->EnterCar(p->m_ppHandle), 0);
    ASSERT_TRUE(car->CrewGetOut(0));
    EXPECT_EQ(p->m_iLayer, 0);
    EXPECT_EQ(car->GetCrew(0), nullptr);
    EXPECT_LT(DistanceXY(p->m_fPosX, p->m_fPosY, 2000.0f, 2000.0f), 200.0f) << "beside the car";
    EXPECT_EQ(p->GetCollisionAt(p->m_fPosX, p->m_fPosY, p->m_cActDir, -1), nullptr);

    // A type that cannot lie finds no place: the person stays seated.
    ASSERT_EQ(car->EnterCar(p->m_ppHandle), 0);
    // The type object is changed in place, so the animation must be put back. EXPECT in between
    // matters: a failing ASSERT would leave the test before the pointer is restored.
    CAnimation* lay = type->m_pLay;
    type->m_pLay = nullptr;
    EXPECT_FALSE(car->CrewGetOut(0));
    type->m_pLay = lay;
    EXPECT_EQ(p->m_iLayer, 1);
    EXPECT_EQ(car->GetCrew(0), p->m_ppHandle);
}

TEST_F(CrewGetOutTest, WalkersAndHostilePersonsTakeUpTheirPathAgain) {
    // Role 0 is the counterpart: its path state must stay 0, while 2 and 4 switch to 2.
    for (int32_t role : {2, 4, 0}) {
        SCOPED_TRACE(role);
        CCar* car = Make(Type("F101"), 1, 2000, 2000, 0);
        CPerson* p = Person(100, 100, "Civil - Man1", role);
        // Path and state start at known values, so a state of 2 afterwards can only come from
        // entering or leaving the car.
        p->m_iPath = 0;
        p->m_iPathState = 0;
        ASSERT_EQ(car->EnterCar(p->m_ppHandle), 0);
        ASSERT_TRUE(car->CrewGetOut(0));
        EXPECT_EQ(p->m_iPathState, role == 0 ? 0 : 2) << "restart at the nearest point";
        world->DeleteCar(car->m_ppHandle, false);
    }
}

} // namespace
