// Entering and leaving houses, changing the exit, evacuation and the rescue dog, ticked
// as the world does.
#include "Action/RescueFixture.h"

#include "Action/Actions/HouseActions.h"

#include <gtest/gtest.h>

using kv2test::RescueTest;

namespace {
// Adds persons who are already inside a house. House and door are set directly, so the tests of
// exits and evacuation do not depend on the entering action.
class HouseTest : public RescueTest {
protected:
    CPerson* Civilian(float x, float y, int32_t role = kRoleCivilian) {
        return Person(PersonType("Civil - Man1"), x, y, 0, role);
    }
    // A person inside the house at a door.
    CPerson* Inside(CHouse* house, int32_t door, int32_t role = kRoleCivilian) {
        // The person starts at the draw origin of the house. Tests that need a certain place move
        // it afterwards.
        CPerson* p = Civilian(house->m_fDrawX, house->m_fDrawY, role);
        p->SetInHouse(house->m_ppHandle);
        p->SetHouseDoor(door);
        return p;
    }
    static ActionArgs Enter(CHouse* house, bool force, int32_t x, int32_t y) {
        return ActionArgs().Handle(house->m_ppHandle).Byte(force ? 1 : 0).Int(x).Int(y);
    }
};
} // namespace

// Entering depends on the lock, the force flag and the entrance of the house type. The place
// inside is 40 below the position of a plain house, while the tower uses its own offset of (150,
// 180).
TEST_F(HouseTest, APersonEntersAnOpenOrForcedHouseAtItsEntrance) {
    struct Case {
        const char* name;
        int32_t entry;
        bool force;
        const char* type;
        bool enters;
        float x, y; // where it stands inside
    };
    const Case cases[] = {
        {"locked without force", kHouseLocked, false, "Haus", false, 0, 0},
        {"locked with force", kHouseLocked, true, "Haus", true, 2000, 2040},
        {"open", kHouseOpen, false, "Haus", true, 2000, 2040},
        {"the tower's own entrance", kHouseOpen, false, "Tower01", true, 2150, 2180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The script calls are counted for each case, so those of the case before have to go
        // first.
        mission->calls.clear();
        CHouse* house = House(2000, 2000, c.entry, c.type);
        // The person stands 10 off the ordered point on each axis, about 14 away, which is within
        // the allowed 20.
        CPerson* p = Civilian(2010, 2070);
        ASSERT_TRUE(p->AddAction(0, kActEnterHouse, Enter(house, c.force, 2000, 2060)));
        // The reload comes before the first tick, so the house, the force flag and the point all
        // have to survive saving for the case to pass.
        ASSERT_TRUE(Reload(p));
        StepUntilIdle(p);
        EXPECT_EQ(p->GetHouse() == house, c.enters);
        EXPECT_EQ(Calls("OnAction41"), c.enters ? 1 : 0);
        if (c.enters) {
            EXPECT_EQ(p->m_iLayer, 2);
            EXPECT_EQ(p->m_iDoor, 0);
            EXPECT_EQ(p->m_fPosX, c.x);
            EXPECT_EQ(p->m_fPosY, c.y);
            EXPECT_EQ(p->GetDirection(), 8);
        }
        m_pWorld->DeletePerson(p->m_ppHandle, false);
        m_pWorld->DeleteHouse(house->m_ppHandle);
    }
}

// A refusal must leave the person outside, on layer 0, and must not tell the script that anyone
// entered.
TEST_F(HouseTest, AnEntranceBlockedForTwoHundredStepsRefusesThePerson) {
    CHouse* house = House(2000, 2000, kHouseOpen);
    // Inside the house, a wall down the whole way from the entrance.
    Stone(2000, 2440, 420, 2);
    CPerson* p = Civilian(2000, 2060);
    ASSERT_TRUE(p->AddAction(0, kActEnterHouse, Enter(house, false, 2000, 2060)));
    StepUntilIdle(p);
    EXPECT_EQ(p->GetHouse(), nullptr);
    EXPECT_EQ(p->m_iLayer, 0);
    EXPECT_EQ(Calls("OnAction41"), 0);

    // Further than 20 from its point: refused at the start.
    CPerson* far = Civilian(2021, 2060);
    // Force is set here, so a lock cannot be the reason for the refusal, only the distance of 21.
    ASSERT_TRUE(far->AddAction(0, kActEnterHouse, Enter(house, true, 2000, 2060)));
    EXPECT_EQ(StepUntilIdle(far), 1);
    EXPECT_EQ(far->GetHouse(), nullptr);
}

// The person is hidden while it changes doors and then appears at the new door. If that fails, it
// goes back to where it stood and keeps its former door. Both ways take eight ticks.
TEST_F(HouseTest, AnExitChangeComesOutAtTheDoorOrBackWhereItStood) {
    CHouse* house = House(2000, 2000, kHouseOpen);
    CPerson* p = Inside(house, 0);
    p->SetPosition(2010, 2000, false, 0);
    ASSERT_TRUE(p->AddAction(0, kActChangeExit, ActionArgs().Int(1).Int(2000).Int(2000)));
    Step(3);
    EXPECT_EQ(p->m_fPosX, -490.0f) << "hidden while walking through";
    // Saved while hidden: the loaded action brings the person out.
    ASSERT_TRUE(Reload(p));
    // Three ticks before the reload and five after it make the same eight ticks that the failing
    // cases need, so the reload does not restart the walk.
    EXPECT_EQ(StepUntilIdle(p), 5);
    EXPECT_EQ(p->m_iDoor, 1);
    EXPECT_NEAR(p->m_fPosX, 2054, 8);
    EXPECT_NEAR(p->m_fPosY, 2000, 8);
    EXPECT_EQ(p->GetDirection(), 12);

    struct Case {
        const char* name;
        int32_t door;
        bool inHouse;
    };
    const Case cases[] = {
        {"a door the house does not have", 5, true},
        {"a door far outside the map has no free spot", 2, true},
        {"no house any more", 1, false},
    };
    // The new door gets index 2, which the second case uses. Its point lies far off the map, so no
    // free spot can be found there.
    house->GetHouseType()->m_DoorData.push_back({});
    house->GetHouseType()->m_DoorData.back().m_Point = {-5000, -5000};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        p->SetHouseDoor(0);
        // This is not undone afterwards, so the case without a house has to stay the last one.
        if (!c.inHouse)
            p->SetInHouse(nullptr);
        p->SetPosition(2020, 2000, false, 0);
        ASSERT_TRUE(p->AddAction(0, kActChangeExit, ActionArgs().Int(c.door).Int(2000).Int(2000)));
        EXPECT_EQ(StepUntilIdle(p), 8);
        EXPECT_EQ(p->m_fPosX, 2020.0f);
        EXPECT_EQ(p->m_fPosY, 2000.0f);
        EXPECT_EQ(p->m_iDoor, 0) << "the former door";
    }

    // Deleting the action while hidden puts the person back.
    ASSERT_TRUE(p->AddAction(0, kActChangeExit, ActionArgs().Int(1).Int(2000).Int(2000)));
    // One tick is enough to hide the person. Clearing the actions then has to restore the x of
    // 2020 left by the last case, or the person would stay hidden for good.
    Step();
    EXPECT_EQ(p->m_fPosX, -490.0f);
    p->ClearActions();
    EXPECT_EQ(p->m_fPosX, 2020.0f);
}

// The same house is evacuated with and without the last-door flag. Among those inside are some who
// must not be sent out and one who is already leaving, and all of them stand at the entrance, so
// their door cannot be the reason.
TEST_F(HouseTest, EvacuationSendsOutOnlyThoseWhoMayGoThroughTheirDoorOrTheLastOne) {
    for (bool lastDoor : {false, true}) {
        SCOPED_TRACE(lastDoor ? "with the last-door flag" : "without the last-door flag");
        CHouse* house = House(2000, 2000, kHouseOpen);
        CPerson* atEntrance = Inside(house, 0);
        CPerson* atSide = Inside(house, 1);
        // Each of these is held back by a single property: the role of the first three, the
        // medical state of the fourth and the layer of the fifth.
        std::vector<CPerson*> stay = {Inside(house, 0, kRoleHostile), Inside(house, 0, kRolePlayer),
                                      Inside(house, 0, kRoleAnimal)};
        stay.push_back(Inside(house, 0));
        stay.back()->m_iMedicalState = 2;
        stay.push_back(Inside(house, 0));
        stay.back()->m_iLayer = 1;
        CPerson* following = Inside(house, 0);
        // This queue already ends with following a rescuer. The person must be left alone, so the
        // queue still holds two actions afterwards.
        following->AddAction(4, kActWait, ActionArgs().Int(5000));
        following->AddAction(4, kActFollowRescuer, ActionArgs().Handle(nullptr));
        // The rescuer comes last in the table, so the evacuees' queues run a tick later.
        CPerson* rescuer = Person(Worker("Firefighter"), 2000, 2060, 0);
        ASSERT_TRUE(rescuer->AddAction(
            0, kActEvacuate,
            ActionArgs().Handle(house->m_ppHandle).Int(2000).Int(2060).Int(0).Byte(0).Byte(lastDoor ? 1 : 0)));
        Step();
        EXPECT_EQ(rescuer->GetActionCount(), 0);
        for (CPerson* p : stay)
            EXPECT_EQ(p->GetActionCount(), 0);
        EXPECT_EQ(following->GetActionCount(), 2);
        EXPECT_EQ(atEntrance->GetLastActionNumber(), kActFollowRescuer);
        EXPECT_EQ(atSide->GetLastActionNumber(), kActFollowRescuer);
        // The follow action is always the last in the queue, behind the way out, so it is fetched
        // from the end.
        auto* follow = dynamic_cast<CAction_FollowRescuer*>(atSide->GetAction(atSide->GetActionCount() - 1));
        ASSERT_NE(follow, nullptr);
        // With the flag the person from the side door follows this rescuer. Without it the handle
        // stays empty.
        EXPECT_EQ(follow->m_hRescuer, lastDoor ? rescuer->m_ppHandle : nullptr);
        if (lastDoor) {
            EXPECT_EQ(atSide->GetActionNumber(), kActGo) << "to the last door";
            EXPECT_EQ(atSide->GetActionCount(), 2);
        } else {
            EXPECT_GT(atSide->GetActionCount(), 2) << "out through its own door";
        }
        auto* fromEntrance =
            dynamic_cast<CAction_FollowRescuer*>(atEntrance->GetAction(atEntrance->GetActionCount() - 1));
        // The person at the entrance gets no rescuer in either round, so the flag changes nothing
        // for that door.
        EXPECT_EQ(fromEntrance->m_hRescuer, nullptr);
        ASSERT_TRUE(Reload(atSide));
        EXPECT_EQ(atSide->GetLastActionNumber(), kActFollowRescuer);
        // Everyone is removed before the house, the rescuer included, so the second round starts
        // with nobody left over.
        for (int i = 0; i < m_pWorld->Persons().GetHighWater(); ++i)
            if (CBaseObject** h = m_pWorld->Persons().Slot(i); h && *h)
                m_pWorld->DeletePerson(h, false);
        m_pWorld->DeleteHouse(house->m_ppHandle);
    }
}

TEST_F(HouseTest, AnEvacuationThatWaitsForTheFireKeepsSendingOutNewcomers) {
    CHouse* house = House(2000, 2000, kHouseOpen);
    CPerson* rescuer = Person(Worker("Firefighter"), 2000, 2060, 0);
    // The first byte is 1 here, which makes the evacuation wait for a fire and keeps it running
    // after the first people have been sent out.
    ASSERT_TRUE(rescuer->AddAction(0, kActEvacuate,
                                   ActionArgs().Handle(house->m_ppHandle).Int(2000).Int(2060).Int(0).Byte(1).Byte(0)));
    CPerson* p = Inside(house, 0);
    Step(3);
    EXPECT_EQ(p->GetActionCount(), 0) << "no fire yet";
    // The reload happens while the action is still waiting, so the waiting itself has to be saved.
    ASSERT_TRUE(Reload(rescuer));
    house->m_iFireState = 1;
    Step();
    EXPECT_EQ(rescuer->GetActionCount(), 1) << "it goes on";
    EXPECT_EQ(p->GetLastActionNumber(), kActFollowRescuer);
    // This person comes in after the first group was sent out and must still be found, so the
    // house is searched on every tick and not just once.
    CPerson* late = Inside(house, 0);
    Step();
    EXPECT_EQ(late->GetLastActionNumber(), kActFollowRescuer);
    // Turned away from its heading, the rescuer stops.
    rescuer->SetDirection(4);
    Step();
    EXPECT_EQ(rescuer->GetActionCount(), 0);
}

TEST_F(HouseTest, TwoDogsReportingOnePersonLeaveOnePuddleAndTheDogJoinsItsTrainerOnlyNearby) {
    CObjectType* blood = FlatObject("blood", "misc", 3);
    CPersonType* hiddenType = PersonType("Civil - Hidden");
    // All blood types point to one object type, so the count below finds the puddle whichever of
    // them is picked.
    for (CObjectType*& b : hiddenType->m_pBloodType)
        b = blood;
    CPerson* hidden = Person(hiddenType, 3000, 3000, 0, kRoleCivilian);
    hidden->m_bVisible = 0;
    CPersonType* dogType = Worker("RescueDog", true);
    CPerson* dog1 = Person(dogType, 2980, 3000, 0);
    CPerson* dog2 = Person(dogType, 3020, 3000, 0);
    // Both dogs get the order before the first step, so they report the same person at the same
    // time and the second must not add another puddle.
    for (CPerson* dog : {dog1, dog2})
        ASSERT_TRUE(dog->AddAction(0, kActDogReport, ActionArgs().Handle(hidden->m_ppHandle)));
    Step(3);
    EXPECT_EQ(CountObjects("blood"), 1);
    EXPECT_EQ(hidden->m_bVisible, 1);
    EXPECT_EQ(dog1->m_pActAnim, dogType->m_pUse);
    ASSERT_TRUE(Reload(dog2));
    EXPECT_EQ(dog2->GetActionNumber(), kActDogReport) << "stays with the person";
    hidden->m_iLayer = 1; // carried away
    Step();
    EXPECT_EQ(dog1->GetActionCount(), 0);
    EXPECT_EQ(dog2->GetActionCount(), 0);
    EXPECT_EQ(dog1->m_pActAnim, dogType->m_pStand);

    // The trainer changes to this type when the dog joins, so it has to exist beforehand.
    Worker("RescueDogTrainerWithDog");
    CPerson* trainer = Person(Worker("RescueDogTrainer"), 3000, 3100, 0);
    struct Case {
        const char* name;
        float x, y;
        bool joins;
    };
    // The limit of 40 holds for each axis and not for the straight distance: the second dog is 40
    // off both ways, almost 57 away, and still joins, while 41 on one axis is too far.
    const Case cases[] = {
        {"41 away", 3041, 3100, false},
        {"40 away", 3040, 3140, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dog1->SetPosition(c.x, c.y, false, 0);
        ASSERT_TRUE(dog1->AddAction(0, kActDogJoinTrainer, ActionArgs().Handle(trainer->m_ppHandle)));
        // The wait behind the order tells the two results apart. A refused dog drops only the join
        // and keeps the wait, while a joining dog loses its whole queue.
        ASSERT_TRUE(dog1->AddAction(4, kActWait, ActionArgs().Int(5000)));
        Step();
        EXPECT_EQ(dog1->GetActionCount(), c.joins ? 0 : 1);
        EXPECT_EQ(dog1->m_iLayer, c.joins ? 1 : 0);
        EXPECT_EQ(trainer->m_pType->m_pName, c.joins ? "RescueDogTrainerWithDog" : "RescueDogTrainer");
        dog1->ClearActions();
    }
    EXPECT_EQ(CPerson::Resolve(trainer->m_hCarried, trainer->m_iCarriedId), dog1);
    // A trainer with a dog on the leash takes no second one.
    ASSERT_TRUE(dog2->AddAction(0, kActDogJoinTrainer, ActionArgs().Handle(trainer->m_ppHandle)));
    // The second dog stands only 20 from the trainer, so the distance cannot be what refuses it.
    dog2->SetPosition(3000, 3120, false, 0);
    Step();
    EXPECT_EQ(dog2->m_iLayer, 0);
}
