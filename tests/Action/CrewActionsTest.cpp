// Boarding, seats, doors, getting out and going home, on the car test world.
#include "Action/CrewFixture.h"

#include "Action/ActionFactory.h"
#include "Action/Actions/CrewActions.h"
#include "Action/Actions/DoorActions.h"
#include "Platform/Audio.h"
#include "Platform/Stream.h"
#include "Sound/SoundManager.h"
#include "World/Spot.h"
#include "support/AudioSupport.h"

#include <gtest/gtest.h>
#include <memory>

using kv2test::CrewTest;
using kv2test::HookMission;

namespace {
// The cast cuts the fraction off, so a vehicle at 1000.7 counts as 1000. Orders, door points and
// landing spots carry whole units, and building them all through this cast keeps them in agreement
// with the vehicle they are made for.
int32_t IntX(const CBaseObject* o) { return static_cast<int32_t>(o->m_fPosX); }
int32_t IntY(const CBaseObject* o) { return static_cast<int32_t>(o->m_fPosY); }

// Asks for both halves of the seated state: a crew slot below m_iCrew must hold the person, and
// the person must be on layer 1. A slot that is filled while the person is still on layer 0
// answers false.
bool Seated(const CCar* car, const CBaseObject* person) {
    for (int32_t seat = 0; seat < car->m_iCrew; ++seat)
        if (car->m_pCrew[static_cast<size_t>(seat)].Object() == person)
            return person->m_iLayer == 1;
    return false;
}

// Boarding orders: the vehicle's position and the door points.
ActionArgs Boarding(CCar* car, std::vector<std::pair<int32_t, int32_t>> doors) {
    // The argument order is fixed: vehicle handle, its x and y, the number of door points, then
    // one x, y pair per point. The position is read here, when the order is built, so a vehicle
    // moved afterwards no longer matches its order.
    ActionArgs a;
    a.Handle(car->m_ppHandle).Int(IntX(car)).Int(IntY(car)).Int(static_cast<int32_t>(doors.size()));
    for (auto [x, y] : doors)
        a.Int(x).Int(y);
    return a;
}

// Builds a spot of kind 1 around x, y. The point called B in the boat cases is index 1 of
// m_aiPoints, set from bx and by. The raw pointer goes into world.m_Spots and is not deleted here,
// so callers can still reach it through the list.
CSpot* LandingSpot(CEnvironment& world, int32_t x, int32_t y, int32_t bx, int32_t by) {
    auto* spot = new CSpot();
    spot->m_iKind = 1;
    spot->m_iX = x;
    spot->m_iY = y;
    spot->m_iRadius = 60;
    spot->m_aiPoints[1][0] = bx;
    spot->m_aiPoints[1][1] = by;
    world.m_Spots.push_back(spot);
    return spot;
}
} // namespace

// Table test of the boarding rules. Each row gets a vehicle and a person of its own and runs one
// boarding order. A refused order empties the queue just as a finished one does, so the result is
// read from Seated and not from the action count.
TEST_F(CrewTest, BoardingSeatsOrRefusesByTheRules) {
    struct Case {
        const char* name;
        const char* person;
        const char* vehicle;
        std::vector<const char*> aboard;
        int doors;        // 0, 1 or 2 door points; the person stands near the last one
        int offset;       // from that door point in x
        const char* pose; // "LANDED", "OPEN" or "STAY"
        int spot;         // F116: 1 exactly on point B, 2 one unit off, 0 no spot
        bool seated;
    };
    // The rows come in pairs around a limit: 39 units from a door point boards and 40 does not,
    // and point B must match exactly. The crew rules depend on who is already aboard and on the
    // vehicle: a second doctor is refused by F201 but taken by F101.
    const Case cases[] = {
        {"at 39 of the door", "Firefighter", "F101", {}, 1, 39, "STAY", 0, true},
        {"at 40 of the door", "Firefighter", "F101", {}, 1, 40, "STAY", 0, false},
        {"at 39 of door point 2", "Firefighter", "F101", {}, 2, 39, "STAY", 0, true},
        {"at 40 of both door points", "Firefighter", "F101", {}, 2, 40, "STAY", 0, false},
        {"no door point, far off", "Firefighter", "F101", {}, 0, 300, "STAY", 0, true},
        {"full vehicle", "Firefighter", "F101", {"Firefighter", "Firefighter"}, 1, 0, "STAY", 0, false},
        {"paramedic, carrier aboard", "Paramedic", "F203", {"ParamedicWithInjured"}, 1, 0, "LANDED", 0, false},
        {"carrier, paramedic aboard", "ParamedicWithInjured", "F201", {"Paramedic"}, 1, 0, "STAY", 0, false},
        {"paramedic into an empty F203", "Paramedic", "F203", {}, 1, 0, "LANDED", 0, true},
        {"paramedic beside a doctor", "Paramedic", "F201", {"Doctor"}, 1, 0, "STAY", 0, true},
        {"second doctor", "Doctor", "F201", {"Doctor"}, 1, 0, "STAY", 0, false},
        {"doctors in another vehicle", "Doctor", "F101", {"Doctor"}, 1, 0, "STAY", 0, true},
        {"helicopter not landed", "Firefighter", "F203", {}, 1, 0, "STAY", 0, false},
        {"helicopter open", "Firefighter", "F304", {}, 1, 0, "OPEN", 0, true},
        {"boat on point B", "Firefighter", "F116", {}, 1, 0, "STAY", 1, true},
        {"boat one unit off point B", "Firefighter", "F116", {}, 1, 0, "STAY", 2, false},
        {"boat without a landing spot", "Firefighter", "F116", {}, 1, 0, "STAY", 0, false},
    };
    float x = 400;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Spreads the rows along x, the first vehicle at 800 and the next at 1200, so that units
        // left over from one row stay well away from the next one.
        x += 400;
        const bool helicopter = std::string(c.vehicle) == "F203" || std::string(c.vehicle) == "F304";
        // Helicopters open without an OPENING graphic, so they stay boardable while open.
        CCarType* type = DoorVehicle(c.vehicle, 2, helicopter ? 0 : 3);
        CCar* car = Make(type, 2, x, 1000);
        ASSERT_NE(car, nullptr);
        // EnterCar seats the others directly, without a boarding order, so the rules under test
        // apply to the last person alone. It answers a seat index, hence the check for 0 or more.
        for (const char* other : c.aboard)
            ASSERT_GE(car->EnterCar(Unit(other, x, 900)->m_ppHandle), 0);
        if (std::string(c.pose) == "LANDED")
            car->SetAnimation(type->m_pLanded);
        else if (std::string(c.pose) == "OPEN")
            car->SetAnimation(type->m_pOpen);
        if (c.spot)
            LandingSpot(*world, IntX(car), IntY(car), IntX(car) + (c.spot == 2 ? 1 : 0), IntY(car));
        // With two points the far one comes first. For offset 39 the person stands at x + 139,
        // which is 289 from the first point and 39 from the second, so the row passes if the later
        // points are looked at too.
        std::vector<std::pair<int32_t, int32_t>> doors;
        if (c.doors >= 1)
            doors.push_back({IntX(car) + (c.doors == 2 ? -150 : 100), 1100});
        if (c.doors == 2)
            doors.push_back({IntX(car) + 100, 1100});
        // Measured from the last door point at x + 100. The row without door points uses the same
        // formula and puts the person at x + 400, where a distance check would refuse it.
        const float px = static_cast<float>(IntX(car) + 100 + c.offset);
        CPerson* p = Unit(c.person, px, 1100);
        ASSERT_TRUE(p->AddAction(0, 5, Boarding(car, doors)));
        Tick(3);
        EXPECT_EQ(Seated(car, p), c.seated);
        EXPECT_EQ(p->GetActionCount(), 0);
        if (c.spot)
            world->m_Spots.back()->m_iKind = 9; // out of the next cases' way
        world->DeleteCar(car->m_ppHandle, false);
    }
}

// Follows one boarding tick by tick: the first tick gives the vehicle its door action, the second
// seats the person and moves the selection over. The second half repeats this with two units
// selected, then with a vehicle that has moved.
TEST_F(CrewTest, BoardingOpensTheDoorsOnceAndHandsTheSelectionOn) {
    CCarType* type = DoorVehicle("F101");
    CCar* car = Make(type, 2, 1000, 1000);
    CPerson* p = Unit("Firefighter", 1100, 1100);
    p->m_bSelected = 1;
    p->m_dwLastCry = 12345;
    int rebuilt = 0;
    // The hook lambda captures nothing, so it reaches the local counter through this static
    // pointer.
    static int* s_rebuilt;
    s_rebuilt = &rebuilt;
    g_EnvironmentHooks.rebuildSelection = [](uint8_t flag) {
        EXPECT_EQ(flag, 0);
        ++*s_rebuilt;
    };
    ASSERT_TRUE(p->AddAction(0, 5, Boarding(car, {{1100, 1100}})));
    Tick();
    EXPECT_EQ(car->GetActionNumber(), 9); // the doors open
    Tick();
    EXPECT_TRUE(Seated(car, p));
    EXPECT_EQ(car->m_bSelected, 1) << "the only selected unit hands the selection to the vehicle";
    EXPECT_EQ(p->m_bSelected, 0);
    EXPECT_EQ(p->m_dwLastCry, 0u);
    EXPECT_EQ(rebuilt, 1);

    // With two units selected the vehicle is not selected; a moved vehicle refuses.
    CPerson* a = Unit("Firefighter", 1100, 1100);
    // Stays selected at 1500, 1500 and gets no order. Its selection is what makes the outcome
    // differ from the first boarding.
    CPerson* b = Unit("Firefighter", 1500, 1500);
    a->m_bSelected = b->m_bSelected = 1;
    // The first boarding left the vehicle selected. Without this reset the check after the second
    // boarding would see that old value.
    car->m_bSelected = 0;
    ASSERT_TRUE(a->AddAction(0, 5, Boarding(car, {{1100, 1100}})));
    Tick(2);
    EXPECT_TRUE(Seated(car, a));
    EXPECT_EQ(car->m_bSelected, 0);
    CPerson* late = Unit("Firefighter", 1100, 1100);
    // The order must be built before SetPosition: it then still names x 1000 while the vehicle
    // stands at 1010. Built afterwards it would carry the new position and the mismatch would be
    // gone.
    ActionArgs order = Boarding(car, {{1100, 1100}});
    car->SetPosition(1010, 1000, false, 0);
    ASSERT_TRUE(late->AddAction(0, 5, order));
    Tick();
    EXPECT_EQ(late->GetActionCount(), 0);
    EXPECT_EQ(late->m_iLayer, 0);
    // The lambda writes through s_rebuilt into a local of this test, so the hook must not stay
    // installed once the test returns.
    g_EnvironmentHooks.rebuildSelection = nullptr;
}

// The team's boarding puts action 137 in front of itself, and boarding starts again when that is
// done. The test wraps the factory entry of 137 to count creations: a second start that asked for
// the place again would count 2 or never finish.
TEST_F(CrewTest, TheSafetyNetTeamTakesItsPlaceFirstAndStartsBoardingTwice) {
    CCar* car = Make(DoorVehicle("F101"), 2, 1000, 1000);
    CPerson* team = Unit("FirefightersWithSafetyNet", 1100, 1100);
    team->m_cActDir = 6;
    int seatActions = 0;
    static int* s_count;
    s_count = &seatActions;
    // SetActionClass hands back the entry it replaces. Putting in an empty one is how the test
    // gets hold of the real entry, which the wrapper below calls and which is put back after the
    // run.
    SActionClass seat = SetActionClass(137, {});
    SetActionClass(137, {[seat](CBaseObject** o, ActionArgReader& a) -> CAction* {
                             ++*s_count;
                             return seat.create(o, a);
                         },
                         seat.createEmpty});
    ASSERT_TRUE(team->AddAction(0, 5, Boarding(car, {{1100, 1100}})));
    Tick();
    EXPECT_EQ(team->GetActionNumber(), 137);
    int ticks = RunOut(team, 200);
    // Restored before the expectations, so the real entry is back in the shared table whether they
    // hold or not.
    SetActionClass(137, seat);
    EXPECT_LT(ticks, 200);
    EXPECT_EQ(seatActions, 1);
    EXPECT_TRUE(Seated(car, team));
    EXPECT_EQ(team->m_cActDir, 0) << "turned to the door";
}

// Runs both modes of action 137. Mode 1 leaves the seat and needs no point, while mode 0 takes the
// seat and carries the point where the person is expected to stand.
TEST_F(CrewTest, SeatInCarPlaysTheUseAnimationAndTestsThePlace) {
    CPerson* p = Unit("Firefighter", 500, 500);
    p->m_cActDir = 3;
    CPersonType* type = p->GetPersonType();
    ASSERT_TRUE(p->AddAction(0, 137, ActionArgs().Byte(1)));
    int ticks = RunOut(p, 100);
    EXPECT_LT(ticks, 100);
    EXPECT_EQ(p->m_cActDir, 0);
    EXPECT_EQ(p->m_pActAnim, type->m_pStand) << "leaving the seat ends standing";
    EXPECT_EQ(p->m_iPlayMode, 1);

    // Taking the seat runs USE backwards to frame 0 and holds it.
    ASSERT_TRUE(p->AddAction(0, 137, ActionArgs().Byte(0).Int(505).Int(495)));
    Tick(3); // the turn is pushed, runs, then the animation starts from its last frame
    EXPECT_EQ(p->m_pActAnim, type->m_pUse);
    EXPECT_GE(p->m_iFrame, 1);
    RunOut(p, 100);
    EXPECT_EQ(p->m_iFrame, 0);
    EXPECT_EQ(p->m_iPlayMode, 0);

    // Six units off the expected point: cancelled.
    ASSERT_TRUE(p->AddAction(0, 137, ActionArgs().Byte(0).Int(506).Int(500)));
    // A second action queued behind makes a cancel visible. If the seat action merely ended, this
    // one would remain; a count of 0 after one tick means the whole queue was dropped.
    p->AddAction(4, 4, ActionArgs().Int(1000));
    Tick();
    EXPECT_EQ(p->GetActionCount(), 0);
}

// The waiting order names the place the vehicle should reach, then the point where the person
// should wait. The wait ends when the vehicle is at its place and is cancelled when the person is
// too far from the wait point.
TEST_F(CrewTest, WaitForCarEndsWhenTheVehicleArrives) {
    CCar* car = Make(DoorVehicle("F101"), 2, 1000, 1000);
    CPerson* p = Unit("Firefighter", 700, 700);
    // The person at 700, 700 is 10 off the wait point 710, 690 on both axes, which is near enough.
    // The vehicle is still at 1000, 1000, so the wait goes on.
    ASSERT_TRUE(p->AddAction(0, 142, ActionArgs().Handle(car->m_ppHandle).Int(800).Int(1000).Int(710).Int(690)));
    Tick(2);
    EXPECT_EQ(p->GetActionNumber(), 142);
    // The fractions are deliberate: 800.5 and 1000.2 lie in the same whole units as the ordered
    // 800 and 1000, and that counts as arrived.
    car->SetPosition(800.5f, 1000.2f, false, 0);
    Tick();
    EXPECT_EQ(p->GetActionCount(), 0);
    // Waiting alone seats nobody: the person is still on layer 0 after the vehicle has come.
    EXPECT_EQ(p->m_iLayer, 0);

    // 40 units from the wait point it gives up.
    p->AddAction(0, 142, ActionArgs().Handle(car->m_ppHandle).Int(0).Int(0).Int(740).Int(700));
    p->AddAction(4, 4, ActionArgs().Int(1000));
    Tick();
    EXPECT_EQ(p->GetActionCount(), 0);
}

// Table test of action 16, which takes a seat and a flag. Seat -1 means the whole crew, any other
// value that seat alone. Flag 1 keeps civilians in, except for one name in mission 2 and in the
// boat; flag 0 lets everyone out. The boat must also be on its landing point and the helicopter
// must not be in the air.
TEST_F(CrewTest, CrewGetOutLetsPlayerUnitsOutOrEveryone) {
    struct Case {
        const char* name;
        const char* vehicle;
        int32_t seat;
        int flag;
        int32_t missionNumber;
        const char* civilName;
        int spot;
        bool playerOut, civilOut;
    };
    const Case cases[] = {
        {"player units only", "F101", -1, 1, 100, "passenger", 0, true, false},
        {"the_bitch in mission 2", "F101", -1, 1, 2, "the_bitch", 0, true, true},
        {"the_bitch elsewhere", "F101", -1, 1, 3, "the_bitch", 0, true, false},
        {"everyone", "F101", -1, 0, 100, "passenger", 0, true, true},
        {"one seat", "F101", 1, 0, 100, "passenger", 0, false, true},
        {"the boat lets everyone out", "F116", -1, 1, 100, "passenger", 1, true, true},
        {"the boat off its landing point", "F116", -1, 0, 100, "passenger", 2, false, false},
        {"a helicopter in the air", "F203", -1, 0, 100, "passenger", 0, false, false},
    };
    float x = 400;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        x += 500;
        StartHookMission(c.missionNumber);
        CCar* car = Make(DoorVehicle(c.vehicle), 2, x, 1000);
        CPerson* player = Unit("Firefighter", x, 800);
        CPerson* civil = Unit("Civil - Man1", x, 800, kRoleCivilian);
        civil->SetName(c.civilName);
        // The order of entering fixes the seats: the firefighter gets 0 and the civilian 1. The
        // "one seat" row relies on this, as it empties seat 1 and expects the civilian outside.
        ASSERT_EQ(car->EnterCar(player->m_ppHandle), 0);
        ASSERT_EQ(car->EnterCar(civil->m_ppHandle), 1);
        // Spot 2 moves point B 3 units away from the vehicle, which is enough to keep the whole
        // crew aboard.
        if (c.spot)
            LandingSpot(*world, IntX(car), IntY(car), IntX(car) + (c.spot == 2 ? 3 : 0), IntY(car));
        ASSERT_TRUE(car->AddAction(0, 16, ActionArgs().Int(c.seat).Byte(c.flag)));
        Tick();
        // The action ends within one tick in all rows, also where nobody may get out, so the
        // layers below tell the rows apart.
        EXPECT_EQ(car->GetActionCount(), 0);
        EXPECT_EQ(player->m_iLayer == 0, c.playerOut);
        EXPECT_EQ(civil->m_iLayer == 0, c.civilOut);
        if (c.spot)
            world->m_Spots.back()->m_iKind = 9;
    }
}

// Action 9 in its two forms: -1 opens the doors and leaves them open, a positive time opens, holds
// and closes them. The test samples the running action after each tick to see how long it holds
// and in which direction the closing frames run.
TEST_F(CrewTest, OpenDoorsHoldsClosesBackwardsAndSoundsOnce) {
    // The sound is recognised by the message the sound manager prints when it can't load a wave,
    // so a manager must be running. The loopback device lets it start without sound hardware.
    ASSERT_TRUE(Platform::AudioOpenLoopback(kv2test::kLoopbackRate));
    g_pSoundManager = new CSoundManager();
    ASSERT_TRUE(g_pSoundManager->Init(16, 1, 22050));
    struct Case {
        const char* vehicle;
        bool landed;
    };
    float x = 500;
    for (Case c : {Case{"F101", false}, Case{"F203", true}, Case{"F304", true}, Case{"Civil - Helicopter", true}}) {
        SCOPED_TRACE(c.vehicle);
        x += 300;
        CCarType* type = DoorVehicle(c.vehicle);
        CCar* car = Make(type, 2, x, 1000);
        // Stays open: ends at once in the OPEN posture, no sound.
        kv2test::ConsoleCapture console;
        ASSERT_TRUE(car->AddAction(0, 9, ActionArgs().Int(-1)));
        RunOut(car, 50);
        EXPECT_EQ(car->m_pActAnim, type->m_pOpen);
        EXPECT_TRUE(console.lines.empty());

        // The first order left the vehicle in its open posture. Back in the stay animation, the
        // second order has to go through opening, holding and closing.
        car->SetStayAnimation();
        ASSERT_TRUE(car->AddAction(0, 9, ActionArgs().Int(500)));
        std::vector<int32_t> closing;
        int held = 0, ticks = 0;
        for (; car->GetActionCount() > 0 && ticks < 200; ++ticks) {
            Tick();
            // Fetched anew after each tick, as the action is gone once it has ended. The cast then
            // gives null and the tick is not counted.
            const auto* doors = dynamic_cast<const CAction_OpenDoors*>(car->GetFrontAction());
            if (doors && doors->m_iPhase == 1)
                ++held;
            if (doors && doors->m_iPhase == 2)
                closing.push_back(car->m_iFrame);
        }
        // A hold time of 500 lasts ten ticks, so a tick takes 50 off it.
        EXPECT_EQ(held, 10) << "ten ticks held";
        ASSERT_FALSE(closing.empty());
        EXPECT_GE(closing.front(), 1);
        // Sorted when read from the back means the frames never rise while closing. Equal
        // neighbours are allowed, since a frame may last longer than one tick.
        EXPECT_TRUE(std::is_sorted(closing.rbegin(), closing.rend()));
        EXPECT_EQ(car->m_pActAnim, c.landed ? type->m_pLanded : type->m_pStand);
        int sounds = 0;
        for (const std::string& line : console.lines)
            sounds += line.find("CSoundManager: Could not load audio/autot") != std::string::npos;
        // The capture was still empty after the silent order above, so this one line belongs to
        // the order that opens and closes.
        EXPECT_EQ(sounds, 1) << "the door sound (its wave is missing here)";
    }
    // Without door graphics the action ends at once.
    CCar* plain = Make(DoorVehicle("F301", 2, 3, false), 2, 3000, 1000);
    ASSERT_TRUE(plain->AddAction(0, 9, ActionArgs().Int(500)));
    Tick();
    EXPECT_EQ(plain->GetActionCount(), 0);
    // The manager goes before the audio device it was started on, and the global pointer is
    // cleared so that later tests don't reach a deleted object.
    delete g_pSoundManager;
    g_pSoundManager = nullptr;
    Platform::AudioClose();
}

// Action 10 shows the rear door posture from its first tick. With a time it returns to standing,
// with -1 it ends at once and keeps the door open.
TEST_F(CrewTest, OpenRearDoorHoldsThenStands) {
    CCarType* type = DoorVehicle("F108");
    CCar* car = Make(type, 2, 1000, 1000);
    ASSERT_TRUE(car->AddAction(0, 10, ActionArgs().Int(500)));
    Tick();
    EXPECT_EQ(car->m_pActAnim, type->m_pHOpen);
    int ticks = 1 + RunOut(car, 50);
    EXPECT_EQ(ticks, 11); // Start, then ten counted ticks
    EXPECT_EQ(car->m_pActAnim, type->m_pStand);
    ASSERT_TRUE(car->AddAction(0, 10, ActionArgs().Int(-1)));
    Tick();
    EXPECT_EQ(car->GetActionCount(), 0);
    EXPECT_EQ(car->m_pActAnim, type->m_pHOpen);
    // A person asked to board an F108 opens its rear door.
    car->SetStayAnimation();
    CPerson* p = Unit("Firefighter", 1100, 1100);
    p->AddAction(0, 5, Boarding(car, {{1100, 1100}}));
    Tick(2);
    // Boarding picks the door action by vehicle: F108 gets 10 here where F101 gets 9. Two ticks
    // are well within the hold time, so the action is still in front.
    EXPECT_EQ(car->GetActionNumber(), 10);
}

// The exit point is 500, 500 and the reach is below 100 units: x 600 is exactly 100 away and
// stays, x 599.9 leaves. Entry 0 of aiArrivals is the return point and must not count as an exit.
TEST_F(CrewTest, ReturnToBaseLeavesOnlyWithinReachOfAnExitPoint) {
    HookMission& m = StartHookMission();
    int told = 0;
    m.onAction22 = [&](CBaseObject**) { ++told; };
    world->m_Settings.aiArrivals[0][0] = 2000; // the return point does not count
    world->m_Settings.aiArrivals[3][0] = 500;
    world->m_Settings.aiArrivals[3][1] = 500;
    m.m_iUnitsSent = 1;
    struct Case {
        float x;
        bool leaves;
        int32_t sentAfter;
    };
    // The counter runs on across the rows: it starts at 1, stays 1 for the unit that can't leave,
    // drops to 0 with the first that does and remains 0 for the second.
    for (Case c : {Case{600.0f, false, 1}, Case{599.9f, true, 0}, Case{599.9f, true, 0}}) {
        SCOPED_TRACE(c.x);
        CCar* car = Make(DoorVehicle("F101"), 2, c.x, 500);
        // Handle and id are copied before the tick because the vehicle may be deleted in it.
        // Afterwards car may be used only if IsHandleValid accepts the pair.
        CBaseObject** handle = car->m_ppHandle;
        const int32_t id = car->m_iId;
        ASSERT_TRUE(car->AddAction(0, 22));
        const int before = told;
        Tick();
        EXPECT_EQ(!IsHandleValid(handle, id), c.leaves);
        EXPECT_EQ(told - before, c.leaves ? 1 : 0);
        EXPECT_EQ(m.m_iUnitsSent, c.sentAfter) << "never below 0";
        if (IsHandleValid(handle, id)) {
            EXPECT_EQ(car->GetActionCount(), 0);
            world->DeleteCar(handle, false);
        }
    }
    // Without a mission the unit leaves as well; the return point is no exit.
    g_pCurrentMission = nullptr;
    // The first vehicle is placed by the return point, 50 away from it in x, and must stay. The
    // second is 50 from the exit at 500, 500 and must go, with no mission to notify.
    for (float x : {2050.0f, 550.0f}) {
        CCar* car = Make(DoorVehicle("F101"), 2, x, x > 1000 ? 0.0f : 500.0f);
        CBaseObject** handle = car->m_ppHandle;
        const int32_t id = car->m_iId;
        car->AddAction(0, 22);
        Tick();
        EXPECT_EQ(IsHandleValid(handle, id), x > 1000) << x;
    }
}

// The crew of a fire engine gets out, boards again and the engine drives home through
// an exit point. The level's exit points are set by hand on this world.
TEST_F(CrewTest, AFireEngineCrewGetsOutBoardsAgainAndTheEngineLeavesThroughAnExit) {
    HookMission& m = StartHookMission();
    m.m_iUnitsSent = 1;
    int left = 0;
    m.onAction22 = [&](CBaseObject**) { ++left; };
    // Entry 1, so an exit point. The drive below ends at 1590, 1000, only 10 units short of it and
    // thus well within reach.
    world->m_Settings.aiArrivals[1][0] = 1600;
    world->m_Settings.aiArrivals[1][1] = 1000;
    CCar* engine = Make(DoorVehicle("F101", 2), 2, 1000, 1000, 4);
    CPerson* crew[2] = {Unit("Firefighter", 0, 0), Unit("Firefighter", 0, 0)};
    for (CPerson* p : crew)
        ASSERT_GE(engine->EnterCar(p->m_ppHandle), 0);

    ASSERT_TRUE(engine->AddAction(0, 16, ActionArgs().Int(-1).Byte(1)));
    Tick();
    for (CPerson* p : crew) {
        EXPECT_EQ(p->m_iLayer, 0);
        EXPECT_EQ(p->m_ppLink, nullptr);
    }
    EXPECT_TRUE(engine->IsCarEmpty());

    // The door point is the place where the person stands after getting out, so the distance is 0
    // and nobody has to walk first.
    for (CPerson* p : crew)
        ASSERT_TRUE(p->AddAction(0, 5, Boarding(engine, {{IntX(p), IntY(p)}})));
    Tick(3);
    for (CPerson* p : crew)
        EXPECT_TRUE(Seated(engine, p));
    EXPECT_TRUE(engine->IsCarFull());
    RunOut(engine, 100); // the doors close

    CBaseObject** handle = engine->m_ppHandle;
    const int32_t id = engine->m_iId;
    // The crew is expected to be deleted together with the engine, so its handles and ids must be
    // taken while the pointers are still good.
    CBaseObject** crewHandles[2] = {crew[0]->m_ppHandle, crew[1]->m_ppHandle};
    const int32_t crewIds[2] = {crew[0]->m_iId, crew[1]->m_iId};
    engine->QueueStraightMove(0, 1590, 1000);
    // Queued behind the move. Run at the start, 600 units from the exit, the return order would
    // find no exit in reach and end.
    engine->AddAction(4, 22);
    int ticks = 0;
    // The loop asks the handle, not the engine's queue, since the engine itself disappears. The
    // limit of 1000 ticks ends the test if it never arrives.
    while (IsHandleValid(handle, id) && ticks < 1000) {
        Tick();
        ++ticks;
    }
    EXPECT_FALSE(IsHandleValid(handle, id)) << "the engine left the world";
    EXPECT_EQ(left, 1);
    EXPECT_EQ(m.m_iUnitsSent, 0);
    for (int i = 0; i < 2; ++i)
        EXPECT_FALSE(IsHandleValid(crewHandles[i], crewIds[i])) << "its crew went with it";
}

TEST_F(CrewTest, BoardingAndWaitingSurviveASavegame) {
    // Runs an order on a person n ticks, optionally through a save and load of its queue,
    // and answers where the person ended.
    auto run = [&](bool save, int n) {
        // Each run starts from an emptied world, so the saved and the unsaved run differ in
        // nothing but the save.
        world->DeleteAllCars();
        world->DeleteAllPersons();
        CCar* car = Make(DoorVehicle("F101"), 2, 1000, 1000);
        CPerson* p = Unit("FirefightersWithSafetyNet", 1100, 1100);
        p->AddAction(0, 5, Boarding(car, {{1100, 1100}}));
        Tick(n);
        if (save) {
            Platform::MemorySink sink;
            Platform::BinaryWriter out(sink);
            EXPECT_TRUE(p->SaveActions(out));
            // The queue is emptied between saving and loading, so whatever runs afterwards comes
            // from the saved data.
            p->ClearActions();
            Platform::BinaryReader in = Platform::BinaryReader::FromMemory(sink.Data().data(), sink.Data().size());
            EXPECT_TRUE(p->LoadActions(in));
        }
        RunOut(p, 300);
        return std::make_pair(Seated(car, p), p->m_cActDir);
    };
    // The save falls after 1, 2 or 4 ticks, which catches the order at different points of taking
    // the place and boarding.
    for (int n : {1, 2, 4}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(run(true, n), run(false, n));
        // Two runs that both failed to board would compare equal, so the seat is checked on its
        // own as well.
        EXPECT_TRUE(run(true, n).first);
    }
}

TEST_F(CrewTest, VehicleActionsRefuseWhatIsNotAVehicle) {
    CPerson* p = Unit("Firefighter", 1000, 1000);
    CPerson* other = Unit("Firefighter", 1100, 1000);
    struct Case {
        int32_t number;
        ActionArgs args;
    };
    // In the first four rows the person is given an action meant for a vehicle. In the last two
    // the action suits a person but its target is one. Those targets stand exactly where the order
    // says, without door points or with the wait point under the person, so distance can't be the
    // reason for the refusal.
    const Case cases[] = {
        {9, ActionArgs().Int(500)},
        {10, ActionArgs().Int(500)},
        {16, ActionArgs().Int(-1).Byte(0)},
        {83, ActionArgs()},
        {5, ActionArgs().Handle(other->m_ppHandle).Int(1100).Int(1000).Int(0)},
        {142, ActionArgs().Handle(other->m_ppHandle).Int(1100).Int(1000).Int(1000).Int(1000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        ASSERT_TRUE(p->AddAction(0, c.number, c.args));
        p->AddAction(4, 34);
        // Runs this person's queue directly instead of a world tick. The action queued behind must
        // be gone too, which tells a cancel from a normal end.
        p->ProcessActions();
        EXPECT_EQ(p->GetActionCount(), 0) << "cancelled";
        EXPECT_EQ(p->m_iLayer, 0);
    }
}

TEST_F(CrewTest, DoorsAndWaitingSurviveASavegame) {
    // The doors saved while they are held open close on the same tick as without.
    auto doors = [&](bool save) {
        world->DeleteAllCars();
        CCarType* type = DoorVehicle("F101");
        CCar* car = Make(type, 2, 1000, 1000);
        car->AddAction(0, 9, ActionArgs().Int(500));
        int ticks = 0;
        for (; ticks < 12; ++ticks)
            Tick();
        if (save) {
            Platform::MemorySink sink;
            Platform::BinaryWriter out(sink);
            EXPECT_TRUE(car->SaveActions(out));
            car->ClearActions();
            car->SetAnimation(type->m_pOpen); // the car's own record keeps its posture
            Platform::BinaryReader in = Platform::BinaryReader::FromMemory(sink.Data().data(), sink.Data().size());
            EXPECT_TRUE(car->LoadActions(in));
        }
        // Adds the rest to the 12 ticks already run. The totals match only if the remaining hold
        // time was saved; a hold started afresh would make the saved run longer.
        ticks += RunOut(car, 100);
        return std::make_pair(ticks, car->m_pActAnim == type->m_pStand);
    };
    EXPECT_EQ(doors(true), doors(false));
    EXPECT_TRUE(doors(true).second);

    CCar* car = Make(DoorVehicle("F101"), 2, 1000, 1000);
    CPerson* p = Unit("Firefighter", 700, 700);
    // The wait point is the person's own place, so the wait can't be given up for distance. After
    // loading, the order must still know its vehicle and the place it waits for.
    p->AddAction(0, 142, ActionArgs().Handle(car->m_ppHandle).Int(800).Int(1000).Int(700).Int(700));
    Tick();
    Platform::MemorySink sink;
    Platform::BinaryWriter out(sink);
    ASSERT_TRUE(p->SaveActions(out));
    p->ClearActions();
    Platform::BinaryReader in = Platform::BinaryReader::FromMemory(sink.Data().data(), sink.Data().size());
    ASSERT_TRUE(p->LoadActions(in));
    Tick();
    EXPECT_EQ(p->GetActionNumber(), 142) << "still waiting for its vehicle";
    car->SetPosition(800, 1000, false, 0);
    Tick();
    EXPECT_EQ(p->GetActionCount(), 0);
    EXPECT_EQ(p->m_iLayer, 0);
}

// A mission hook that gives the leaving unit a new order does not keep it in the world.
TEST_F(CrewTest, AUnitLeavesTheWorldAlsoWhenTheHookReplacesItsQueue) {
    HookMission& m = StartHookMission();
    world->m_Settings.aiArrivals[3][0] = 500;
    world->m_Settings.aiArrivals[3][1] = 500;
    // Adds with mode 0, which replaces the queue while the leaving action is still running from
    // it. The unit has to go all the same.
    auto reorder = [](CBaseObject** unit) { (*unit)->AddAction(0, kActWait, ActionArgs().Int(5000)); };
    m.onAction22 = reorder;
    // This hook passes a second handle, so reorder needs a wrapper that drops it.
    m.onAction8 = [&](CBaseObject** unit, CBaseObject**) { reorder(unit); };
    m.m_iUnitsSent = 1;
    // Both ways out of the world are tried. The vehicle at 520 is 20 units from the exit point, so
    // the return order is in reach.
    for (int32_t number : {kActReturnToBase, kActDisappear}) {
        SCOPED_TRACE(number);
        CCar* car = Make(DoorVehicle("F101"), 2, 520, 500);
        CBaseObject** handle = car->m_ppHandle;
        const int32_t id = car->m_iId;
        ASSERT_TRUE(car->AddAction(0, number));
        Tick();
        EXPECT_FALSE(IsHandleValid(handle, id));
        if (IsHandleValid(handle, id))
            world->DeleteCar(handle, false);
    }
    EXPECT_EQ(m.m_iUnitsSent, 0) << "counted once";
}

// Writes the saved form of a seat action by hand to give it mode values that the game's own orders
// in these tests don't use. Modes 0 and 1 must load, 2 and 255 must make Load answer false.
TEST_F(CrewTest, ASavedSeatActionWithAModeAboveOneIsRefused) {
    CPerson* p = Unit("Firefighter", 1100, 1100);
    for (uint8_t mode : {uint8_t{0}, uint8_t{1}, uint8_t{2}, uint8_t{255}}) {
        SCOPED_TRACE(static_cast<int>(mode));
        Platform::MemorySink sink;
        {
            Platform::BinaryWriter out(sink);
            // The fields must stand in the order and width in which Load reads them. A field added
            // to the action's saved form has to be added here too, or the mode byte is read from
            // the wrong place.
            out.U8(1);   // start pending
            out.I32(-1); // no owner kind
            out.U8(0);
            out.U8(mode);
            out.U8(0);
            out.I32(1100);
            out.I32(1100);
        }
        std::unique_ptr<CAction> seat(CreateEmptyAction(kActSeatInCar, p->m_ppHandle));
        ASSERT_TRUE(seat);
        Platform::BinaryReader in = Platform::BinaryReader::FromMemory(sink.Data().data(), sink.Data().size());
        EXPECT_EQ(seat->Load(in), mode <= 1);
    }
}
