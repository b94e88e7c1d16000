/*
 * Checks the overview screen, where ordered vehicles travel along routes before they enter the
 * level. An entry added with AddEntry drives its route point by point and then moves to the stack;
 * PushVehicle puts one there directly. With each Tick the stack places vehicles at the entry point
 * of their route, unless a player car stands too close. The later tests cover the report text, the
 * drawing, keys and clicks, and mission control's small map. The fixture's world, mission and
 * overview are shared by the helpers, so counts are often taken before an action and compared
 * after it.
 */
#include "Action/Action.h"
#include "Action/MoveAction.h"
#include "Mission/MissionScreens.h"
#include "Platform/Messages.h"
#include "Screens/LocMissionControl.h"
#include "Screens/Overview/OverviewFixture.h"
#include "Units/Car/Car.h"
#include "Units/Person/Person.h"
#include "Units/Person/PersonType.h"
#include "support/GraphicsSupport.h"
#include "writers/SampleBase.h"
#include "writers/SampleMission04.h"

#include <algorithm>
#include <cmath>

using namespace kv2test;

namespace {

// Squared distances avoid a root: the limit of 16 in the tests is 4 pixels. The 64-bit type keeps
// the squares of far points from overflowing.
int64_t Distance2(const COverviewEntry& e, int x, int y) {
    const int64_t dx = e.m_iX - x, dy = e.m_iY - y;
    return dx * dx + dy * dy;
}

// World objects are reached through slots, so both the slot and the object in it can be null.
CCar* CarAt(CBaseObject** slot) { return slot && *slot ? dynamic_cast<CCar*>(*slot) : nullptr; }

} // namespace

TEST_F(OverviewTest, ARoadVehicleReachesItsRoutePointByPointAndWaitsOnTheStack) {
    // A player car at the entry point keeps the vehicle on the stack.
    ASSERT_NE(World().CreateCar(Car("F201"), 2, kRoadX, kRoadY, 4), nullptr);
    ASSERT_TRUE(overview->AddEntry(Entry(Car("F101"), COverviewEntry::kRouteRoad)));
    COverviewEntry* e = overview->GetEntry(0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(overview->m_iEntries, 1);
    EXPECT_EQ(g_MissionScreens.overviewEntries(), 1) << "the mission's start hint sees it";
    // At speed 3 a segment of 100 takes many ticks, which lets the loop below catch the last
    // position before a point is reached.
    e->m_pCarType->m_fOverviewSpeed = 3.0f;
    // Route 3 is the level's fourth list: (100, 300), (200, 300), (200, 400).
    const int points[2][2] = {{200, 300}, {200, 400}};
    for (int target = 0; target < 2; ++target) {
        SCOPED_TRACE(target);
        int ticks = 0;
        // Renewed before each Tick, so after the loop it holds the distance one tick before the
        // arrival. At least 16 means the vehicle was not yet close enough then.
        int64_t before = Distance2(*e, points[target][0], points[target][1]);
        // m_iPoint is the index of the point being driven to: 1 on the first segment, 2 on the
        // second. Reaching the last point does not raise it but takes the entry out of the list,
        // hence the check of GetEntry.
        while (ticks < 200 && e->m_iPoint == target + 1 && overview->GetEntry(0)) {
            before = Distance2(*e, points[target][0], points[target][1]);
            Tick();
            ++ticks;
        }
        ASSERT_LT(ticks, 200);
        EXPECT_GE(before, 16) << "not reached a tick early";
        // Only the first point leaves the entry in the list. Its progress starts again at 0 for
        // the next segment.
        if (target == 0) {
            EXPECT_EQ(e->m_iPoint, 2);
            EXPECT_FLOAT_EQ(e->m_fProgress, 0.0f);
            EXPECT_LT(Distance2(*e, 200, 300), 16);
            EXPECT_EQ(overview->GetStackCount(), 0);
        }
    }
    // Stacked in the tick in which it came within 4 pixels of its last point.
    EXPECT_EQ(overview->GetEntry(0), nullptr);
    EXPECT_EQ(overview->m_iEntries, 0);
    // The parked car keeps the arrival on the stack, so its final position can still be read.
    ASSERT_NE(overview->GetStackEntry(0), nullptr);
    EXPECT_LT(Distance2(*overview->GetStackEntry(0), 200, 400), 16);
}

TEST_F(OverviewTest, EqualRoutePointsCountAsDrivenAndAOnePointRouteGoesToTheStackAtOnce) {
    // The helicopter's route begins with two equal points, the plane's has one point.
    ASSERT_TRUE(overview->AddEntry(Entry(Car("F101"), COverviewEntry::kRouteHelicopter)));
    ASSERT_TRUE(overview->AddEntry(Entry(Car("F111"), COverviewEntry::kRoutePlane)));
    overview->GetEntry(1)->m_iTargetX = 600;
    // Keep the plane off the world for this test: it is placed from the stack.
    COverviewEntry* heli = overview->GetEntry(0);
    Tick();
    // The first tick goes from point 1 straight to point 2. A segment between two equal points has
    // length 0, and dividing by it would turn the progress into NaN.
    EXPECT_EQ(heli->m_iPoint, 2);
    EXPECT_EQ(heli->m_iX, 150);
    EXPECT_EQ(heli->m_iY, 600);
    EXPECT_FALSE(std::isnan(heli->m_fProgress));
    EXPECT_EQ(overview->GetEntry(1), nullptr) << "the plane's route has no segment";
    EXPECT_EQ(overview->m_iEntries, 1);
}

TEST_F(OverviewTest, AFastVehicleDoesNotOvershootItsPoint) {
    ASSERT_NE(World().CreateCar(Car("F201"), 2, kRoadX, kRoadY, 4), nullptr);
    ASSERT_TRUE(overview->AddEntry(Entry(Car("F301"), COverviewEntry::kRouteRoad)));
    // 150 is more than the first segment's length of 100. The surplus is not carried into the next
    // segment: the vehicle stands exactly on (200, 300) after one tick and needs a second one for
    // the rest.
    overview->GetEntry(0)->m_pCarType->m_fOverviewSpeed = 150.0f;
    Tick();
    COverviewEntry* e = overview->GetEntry(0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->m_iPoint, 2);
    EXPECT_EQ(e->m_iX, 200);
    EXPECT_EQ(e->m_iY, 300);
    Tick();
    EXPECT_EQ(overview->GetStackCount(), 1);
}

TEST_F(OverviewTest, OneVehiclePerRouteAndTickInArrivalOrder) {
    const size_t before = PlayerCars().size();
    // Pushed straight onto the stack, the vehicles skip the drive, and the order of these calls is
    // their order of arrival.
    ASSERT_TRUE(overview->PushVehicle(Entry(Car("F101"), COverviewEntry::kRouteRoad)));
    ASSERT_TRUE(overview->PushVehicle(Entry(Car("F201"), COverviewEntry::kRouteRoad)));
    ASSERT_TRUE(overview->PushVehicle(Entry(Car("F115"), COverviewEntry::kRouteBoat)));
    Tick();
    std::vector<CBaseObject**> cars = PlayerCars();
    // Two of the three come in: one for the road and one for the boats. The second road vehicle
    // waits although the boat behind it was placed.
    ASSERT_EQ(cars.size(), before + 2) << "the first road vehicle and the boat";
    EXPECT_EQ(overview->GetStackCount(), 1);
    ASSERT_NE(overview->GetStackEntry(0), nullptr);
    EXPECT_EQ(overview->GetStackEntry(0)->m_pCarType->m_pName, "F201");
    CCar* road = nullptr;
    CCar* boat = nullptr;
    // The cars are found by type, so the test does not depend on the order in which the world
    // lists them.
    for (CBaseObject** slot : cars) {
        CCar* car = CarAt(slot);
        if (car->IsType("F101"))
            road = car;
        if (car->IsType("F115"))
            boat = car;
    }
    ASSERT_NE(road, nullptr);
    ASSERT_NE(boat, nullptr);
    EXPECT_EQ(static_cast<int>(road->m_fPosX), kRoadX);
    EXPECT_EQ(static_cast<int>(road->m_fPosY), kRoadY);
    EXPECT_EQ(static_cast<int>(boat->m_fPosX), kBoatX);
    EXPECT_EQ(static_cast<int>(boat->m_fPosY), kBoatY);
    EXPECT_EQ(boat->GetDirection(), 4) << "direction 20 wraps to 4";
    EXPECT_EQ(mission->m_iUnitsSent, 2);
    EXPECT_TRUE(overview->m_bArrived);
    // The first one still stands at the entry point: the second waits until it has gone.
    Tick();
    EXPECT_EQ(overview->GetStackCount(), 1);
    // Far beyond the distance of about 120 at which a car still blocks the entry point, as the
    // next test measures.
    road->SetPosition(kRoadX + 400.0f, kRoadY + 200.0f, false, 0);
    Tick();
    EXPECT_EQ(overview->GetStackCount(), 0);
    EXPECT_EQ(mission->m_iUnitsSent, 3);
}

TEST_F(OverviewTest, PlayerCarsNearTheEntryPointBlockItByLayer) {
    // The mode is 2 for a player car and 1 for a civilian one, and the limit lies between 119 and
    // 121. Which layers block depends on the route: 0 counts for road and boats, 4 for the
    // helicopter, 2 and those above 4 count whatever the route, 1 and 3 do not count.
    struct Case {
        const char* name;
        int32_t route;
        int32_t mode;
        int32_t layer;
        float distance;
        bool blocks;
    };
    const Case cases[] = {
        {"a player car at 119 blocks the road", COverviewEntry::kRouteRoad, 2, 0, 119.0f, true},
        {"at 121 it does not", COverviewEntry::kRouteRoad, 2, 0, 121.0f, false},
        {"a civilian car does not", COverviewEntry::kRouteRoad, 1, 0, 60.0f, false},
        {"layer 1 (inside something) never blocks", COverviewEntry::kRouteRoad, 2, 1, 60.0f, false},
        {"layer 3 never blocks", COverviewEntry::kRouteBoat, 2, 3, 60.0f, false},
        {"layer 2 always blocks", COverviewEntry::kRouteHelicopter, 2, 2, 60.0f, true},
        {"layer 4 blocks the helicopter's route", COverviewEntry::kRouteHelicopter, 2, 4, 60.0f, true},
        {"layer 4 leaves the road free", COverviewEntry::kRouteRoad, 2, 4, 60.0f, false},
        {"layer 0 leaves the helicopter's route free", COverviewEntry::kRouteHelicopter, 2, 0, 60.0f, false},
        {"layer 0 blocks the boats", COverviewEntry::kRouteBoat, 2, 0, 60.0f, true},
        {"a layer above 4 always blocks", COverviewEntry::kRouteRoad, 2, 6, 60.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool boat = c.route == COverviewEntry::kRouteBoat;
        // Only boats have an entry point of their own here. The helicopter's route uses the
        // road's.
        const float ex = boat ? kBoatX : kRoadX, ey = boat ? kBoatY : kRoadY;
        // Up from the entry point, where nothing else stands.
        CBaseObject** other = World().CreateCar(Car("F301"), c.mode, ex, ey - c.distance, 4);
        ASSERT_NE(other, nullptr);
        (*other)->m_iLayer = c.layer;
        // Counted after the blocking car was made, so the difference below comes from the pushed
        // vehicle alone.
        const size_t cars = PlayerCars().size();
        const int32_t sent = mission->m_iUnitsSent;
        ASSERT_TRUE(overview->PushVehicle(Entry(Car("F101"), c.route)));
        Tick();
        EXPECT_EQ(overview->GetStackCount(), c.blocks ? 1 : 0);
        // A blocked vehicle must leave no trace: the number of player cars and of units sent stays
        // the same, and it waits on the stack for a later tick.
        EXPECT_EQ(PlayerCars().size(), cars + (c.blocks ? 0 : 1)) << "a blocked vehicle is taken out again";
        EXPECT_EQ(mission->m_iUnitsSent, sent + (c.blocks ? 0 : 1));
        // A vehicle still waiting, or one that came in, would block the entry point for the next
        // case.
        overview->ClearEntries();
        for (CBaseObject** slot : PlayerCars())
            World().DeleteCar(slot, false);
        World().DeleteCar(other, false);
    }
}

TEST_F(OverviewTest, ThePlaneFliesInUnblockedWithoutCrew) {
    // A car at this spot would hold back a road vehicle. The plane must come in all the same.
    CBaseObject** parked = World().CreateCar(Car("F301"), 2, kRoadX, kRoadY, 4);
    ASSERT_NE(parked, nullptr);
    // The order names a firefighter on purpose: the unchanged person count below shows that the
    // plane takes no crew with it.
    auto plane = Entry(Car("F111"), COverviewEntry::kRoutePlane, {Person("Firefighter")});
    plane->m_iTargetX = 900;
    plane->m_iTargetY = 700;
    ASSERT_TRUE(overview->PushVehicle(std::move(plane)));
    const int32_t persons = World().Persons().GetLiveCount();
    Tick();
    EXPECT_EQ(overview->GetStackCount(), 0);
    CCar* flying = nullptr;
    for (CBaseObject** slot : PlayerCars())
        if (CarAt(slot)->IsType("F111"))
            flying = CarAt(slot);
    ASSERT_NE(flying, nullptr);
    EXPECT_EQ(flying->m_iLayer, 5);
    EXPECT_EQ(flying->GetActionNumber(), 38) << "the plane's flight";
    EXPECT_EQ(World().Persons().GetLiveCount(), persons) << "no crew";
    // The plane counts neither as a unit sent nor as forces on the scene, unlike the vehicles in
    // the tests above.
    EXPECT_EQ(mission->m_iUnitsSent, 0);
    EXPECT_FALSE(overview->m_bArrived);
}

TEST_F(OverviewTest, TheRescueDogTrainerArrivesWithTheDogOnTheLeadAndTheVehicleDrivesIn) {
    // The crew list has a gap in the middle. Seats are filled without gaps, so the policeman,
    // third in the list, sits in seat 1.
    ASSERT_TRUE(overview->PushVehicle(
        Entry(Car("F301"), COverviewEntry::kRouteRoad, {Person("rescuedogtrainer"), nullptr, Person("Policeman")})));
    Tick();
    std::vector<CBaseObject**> cars = PlayerCars();
    ASSERT_EQ(cars.size(), 1u);
    CCar* car = CarAt(cars[0]);
    CBaseObject** seat0 = car->GetCrew(0);
    CBaseObject** seat1 = car->GetCrew(1);
    ASSERT_TRUE(seat0 && *seat0 && seat1 && *seat1);
    auto* trainer = static_cast<CPerson*>(*seat0);
    // The trainer ordered as "rescuedogtrainer" arrives as another type, the one with the dog, and
    // the dog is a person of its own that he carries.
    EXPECT_EQ(trainer->GetPersonType()->m_pName, "RescueDogTrainerWithDog");
    EXPECT_EQ(trainer->m_iRole, kRolePlayer);
    // The link points to the car's slot, not to the car itself. The dog's link below points to the
    // trainer's slot instead, so it moves with him and takes no seat.
    EXPECT_EQ(trainer->m_ppLink, cars[0]);
    EXPECT_EQ(trainer->m_iLayer, 1);
    EXPECT_EQ(static_cast<CPerson*>(*seat1)->GetPersonType()->m_pName, "Policeman");
    ASSERT_TRUE(trainer->m_hCarried && *trainer->m_hCarried);
    auto* dog = static_cast<CPerson*>(*trainer->m_hCarried);
    EXPECT_EQ(dog->GetPersonType()->m_pName, "RescueDog");
    // Trainer and dog refer to each other by slot and by id, and both ends have to agree.
    EXPECT_EQ(trainer->m_iCarriedId, dog->m_iId);
    EXPECT_EQ(dog->m_ppLink, seat0) << "the dog rides with the trainer";
    EXPECT_EQ(dog->m_iLinkId, trainer->m_iId);
    EXPECT_EQ(dog->m_iLayer, 1);
    EXPECT_EQ(dog->m_bDogSearch, 0);
    EXPECT_EQ(dog->m_iRole, kRolePlayer);
    // Into the level: E's distance (100) along E's direction (4), begun with its update.
    ASSERT_EQ(car->GetActionCount(), 1);
    CAction* go = car->GetFrontAction();
    EXPECT_EQ(car->GetActionNumber(), kActGo);
    // The action has already begun in the tick that placed the car, so it does not stand at the
    // entry point for a tick.
    EXPECT_EQ(go->m_bStartPending, 0);
    const SDirectionRow& d = g_DirectionTable[4];
    auto* move = dynamic_cast<CMoveAction*>(go);
    ASSERT_NE(move, nullptr);
    // The goal is the entry point plus 100 times the row of direction 4 in the direction table.
    // The tolerance allows for float rounding.
    EXPECT_NEAR(move->m_dX, kRoadX + 100.0 * d.fDirX, 1e-3);
    EXPECT_NEAR(move->m_dY, kRoadY + 100.0 * d.fDirY, 1e-3);
    EXPECT_EQ(move->m_iFlags, 256);
    EXPECT_EQ(mission->m_iUnitsSent, 1);
}

TEST_F(OverviewTest, WithoutTheBoatsEntryPointBoatsWaitAndItIsSaidOnce) {
    // The fixture has already started a level with a boats' entry point. It is taken down and
    // started again without one, and the console is emptied in between so that only the new run's
    // lines are counted.
    TearDown();
    harness.console.lines.clear();
    Start(false);
    ASSERT_TRUE(overview->PushVehicle(Entry(Car("F115"), COverviewEntry::kRouteBoat)));
    ASSERT_TRUE(overview->PushVehicle(Entry(Car("F101"), COverviewEntry::kRouteRoad)));
    // Three ticks give the message three chances to appear. The boat is first on the stack, yet
    // the road vehicle behind it must get through.
    Tick(3);
    EXPECT_EQ(overview->GetStackCount(), 1);
    EXPECT_EQ(overview->GetStackEntry(0)->m_iRoute, COverviewEntry::kRouteBoat);
    // The comparison gives 0 or 1, so the sum is the number of lines that contain the message.
    int said = 0;
    for (const std::string& line : harness.console.lines)
        said += line.find("no entry point for boats") != std::string::npos;
    EXPECT_EQ(said, 1);
}

TEST_F(OverviewTest, FullListAndFullStack) {
    for (int i = 0; i < CLocOverview::kMaxEntries; ++i)
        ASSERT_TRUE(overview->AddEntry(Entry(Car("F101"), COverviewEntry::kRouteRoad)));
    // The 65th is refused (and freed).
    EXPECT_FALSE(overview->AddEntry(Entry(Car("F101"), COverviewEntry::kRouteRoad)));
    // The refused entry must not have been counted: 64 is the size of the list.
    EXPECT_EQ(overview->m_iEntries, 64);
    for (int i = 0; i < CLocOverview::kStackSize; ++i)
        ASSERT_TRUE(overview->PushVehicle(Entry(Car("F111"), 5)));
    // Emptied so that the single box found below belongs to the refused push and not to one of
    // those that fitted.
    harness.boxes.boxes.clear();
    EXPECT_FALSE(overview->PushVehicle(Entry(Car("F111"), 5)));
    ASSERT_EQ(harness.boxes.boxes.size(), 1u);
    EXPECT_NE(harness.boxes.boxes[0].text.find("src/Game/LocOverview(594): Fahrzeugstack in LocOverview"),
              std::string::npos)
        << harness.boxes.boxes[0].text;
    // One call empties both the list and the stack.
    overview->ClearEntries();
    EXPECT_EQ(overview->m_iEntries, 0);
    EXPECT_EQ(overview->GetStackCount(), 0);
}

TEST_F(OverviewTest, TheReferenceIsMadeFromTheTitlesSecondToFourthCharacters) {
    // Characters two to four are raised to upper case and written as numbers: "ase" gives A 65, S
    // 83 and E 69. The first number is padded to three digits and a missing character counts as 0.
    // Bytes are signed, so 0xE4 becomes -28. Its title is written as two literals because "b1"
    // would otherwise be read as more hex digits of the escape.
    const struct {
        const char* title;
        const char* reference;
    } cases[] = {
        {"Gasexplosion!", "Einsatzreferenz EUS-065-83-69"},
        {"Ab", "Einsatzreferenz EUS-066-0-0"},
        {"x", "Einsatzreferenz EUS-000-0-0"},
        {"", "Einsatzreferenz EUS-000-0-0"},
        {nullptr, "Einsatzreferenz EUS-000-0-0"},
        {"A\xe4"
         "b1",
         "Einsatzreferenz EUS--28-66-49"},
    };
    for (const auto& c : cases) {
        // A null title cannot be streamed as text, so the trace uses a word in its place.
        SCOPED_TRACE(c.title ? c.title : "(none)");
        EXPECT_EQ(CLocOverview::MakeReference(c.title), c.reference);
    }
}

TEST_F(OverviewTest, TheReportStaysInsideTheScreen) {
    UseFonts();
    SOverviewReport report;
    ASSERT_TRUE(overview->LayoutReport(report));
    EXPECT_EQ(report.body, "UEB: Gasexplosion!\nZEL Benachrichtigt\nEinsatzreferenz EUS-065-83-69");
    // The area is at x 800. The report moves left of 815 if it would otherwise pass the right
    // edge.
    EXPECT_EQ(report.x, std::min(815, 1024 - report.width)) << "15 right of the area";
    EXPECT_EQ(report.y, 200);
    // The pair is the position of the area. Each case writes it into the settings directly, and
    // LayoutReport has to read it afresh.
    int32_t* area = World().m_Settings.aiOverview + 2;
    const struct {
        const char* name;
        // Without a limit x is the area's x plus 15 and y is the area's y: 500 gives 515. From
        // -200 it would be -185, so it stops at 0. Near the right or lower edge the result depends
        // on the size of the text, which -1 stands for.
        int32_t x, y;
        int32_t wantX, wantY; // -1: the edge's value
    } cases[] = {
        {"near the right edge", 1000, 100, -1, 100},
        {"left of the screen", -200, 100, 0, 100},
        {"above the screen", 500, -30, 515, 0},
        {"near the bottom", 500, 760, 515, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        area[0] = c.x;
        area[1] = c.y;
        ASSERT_TRUE(overview->LayoutReport(report));
        EXPECT_EQ(report.x, c.wantX >= 0 ? c.wantX : 1024 - report.width);
        // The title's height is taken off as well as the body's, so both parts fit above the lower
        // edge of 768.
        EXPECT_EQ(report.y, c.wantY >= 0 ? c.wantY : 768 - report.height - report.titleHeight);
        EXPECT_LE(report.x + report.width, 1024);
    }
    // The arrival of the forces adds a line of its own to the body.
    overview->m_bArrived = true;
    ASSERT_TRUE(overview->LayoutReport(report));
    EXPECT_NE(report.body.find("\nEK vor Ort\n"), std::string::npos);
}

TEST_F(OverviewTest, DrawShowsTheVehiclesOnTheirWay) {
    UseFonts();
    ASSERT_TRUE(overview->AddEntry(Entry(Car("F101"), COverviewEntry::kRouteRoad)));
    // One tick moves the vehicle off its first point, and its position is then read from the
    // entry, so the pixel check follows wherever it stands.
    Tick();
    const COverviewEntry* e = overview->GetEntry(0);
    // On a black frame any other colour proves that something was drawn there.
    ASSERT_TRUE(BeginTestFrame(0xFF000000u));
    overview->Draw();
    // The circle of radius 6 round the vehicle, and the map under it.
    EXPECT_EQ(PixelAt(e->m_iX + 6, e->m_iY), 0xFFFFFFu);
    EXPECT_NE(PixelAt(e->m_iX, e->m_iY + 30), 0x000000u);
}

TEST_F(OverviewTest, KeysAndClicks) {
    struct Case {
        const char* name;
        uint32_t message;
        uint32_t key;
        int x, y;
        std::vector<std::string> events;
    };
    // Area (800, 200), 120 x 80; base (150, 600).
    const Case cases[] = {
        {"P pauses", Platform::WM_KEYDOWN, 'P', 0, 0, {"pause"}},
        {"Pause pauses", Platform::WM_KEYDOWN, 19, 0, 0, {"pause"}},
        {"Esc to the menu", Platform::WM_KEYDOWN, 27, 0, 0, {"menu"}},
        {"Space to mission control", Platform::WM_KEYDOWN, 32, 0, 0, {"mission control"}},
        {"F1 to base area 2", Platform::WM_KEYDOWN, 112, 0, 0, {"camera 2 at once", "base"}},
        {"F2 to base area 0", Platform::WM_KEYDOWN, 113, 0, 0, {"camera 0 at once", "base"}},
        {"F3 to base area 3", Platform::WM_KEYDOWN, 114, 0, 0, {"camera 3 at once", "base"}},
        {"F5 to the game", Platform::WM_KEYDOWN, 116, 0, 0, {"game"}},
        {"a click on the area", Platform::WM_LBUTTONUP, 0, 859, 164, {"game"}},
        {"just above the area", Platform::WM_LBUTTONUP, 0, 800, 145, {}},
        {"a click on the base", Platform::WM_LBUTTONUP, 0, 164, 576, {"camera 2 at once", "base"}},
        {"just below the base", Platform::WM_LBUTTONUP, 0, 150, 610, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before may have left for another screen. The events are cleared after the
        // switch, so that what the switch itself records does not count.
        SwitchScreen(overview);
        events.clear();
        // Key messages carry no position, so the coordinates matter for the mouse cases alone.
        const intptr_t lParam = c.message == Platform::WM_KEYDOWN ? 0 : Platform::MakeLParam(c.x, c.y);
        WndProc(c.message, c.key, lParam);
        EXPECT_EQ(events, c.events);
    }
    SwitchScreen(overview);
    WndProc(Platform::WM_KEYDOWN, 115, 0);
    EXPECT_EQ(g_pCurrentLocation, overview) << "F4: the overview again";
    // A press begins no selection band, so the widgets keep their input.
    WndProc(Platform::WM_LBUTTONDOWN, 0, Platform::MakeLParam(400, 400));
    EXPECT_FALSE(overview->IsWidgetInputBlocked());
}

TEST_F(OverviewTest, AsTheCurrentScreenItRunsTheGameScreensUpdate) {
    g_iCurrentLocationId = 6;
    gameScreen.updates = 0;
    Tick(2);
    EXPECT_EQ(gameScreen.updates, 2);
    EXPECT_EQ(g_pCurrentLocation, overview);
    // The current location stays the overview, and only the id changes. With 6 the game screen's
    // update runs along, with 3 it does not, so the id decides.
    g_iCurrentLocationId = 3;
    Tick();
    EXPECT_EQ(gameScreen.updates, 2);
}

TEST_F(OverviewTest, MissionControlsSmallMapShowsTheVehiclesOnlyWithIconsAtScaleOne) {
    ASSERT_TRUE(overview->AddEntry(Entry(Car("F101"), COverviewEntry::kRouteRoad)));
    overview->GetEntry(0)->m_pCarType->m_fOverviewSpeed = 30.0f;
    // Two ticks at speed 30 bring the vehicle some way along its road before the small map is
    // drawn.
    Tick(2);
    const COverviewEntry* e = overview->GetEntry(0);
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(g_MissionControlPages.drawOverviewMap);
    // The small map is the big one at 0.1708984375.
    const int cx = 88 + static_cast<int>(0.1708984375 * e->m_iX), cy = 177 + static_cast<int>(0.1708984375 * e->m_iY);
    // The circle needs both the icons and scale 1, so one case is missing the icons and another
    // the scale. The map itself is drawn in all three.
    const struct {
        float scale;
        bool icons;
        bool circle;
    } cases[] = {{1.0f, true, true}, {1.0f, false, false}, {0.5f, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scale << " " << c.icons);
        ASSERT_TRUE(BeginTestFrame(0xFF000000u));
        g_MissionControlPages.drawOverviewMap(88, 177, c.scale, c.icons);
        // The circle on the small map is smaller too: its edge is looked for 2 pixels from the
        // centre, against 6 on the big map.
        EXPECT_EQ(PixelAt(cx + 2, cy) == 0xFFFFFFu, c.circle);
        EXPECT_NE(PixelAt(90, 179), 0x000000u) << "the map itself";
    }
}

namespace kv2test {
namespace {

// A mission level of the sample: its vehicles drive in from the left edge of the road.
class OverviewOnSampleMission : public OverviewTest {
protected:
    void SetUp() override {
        // This SetUp does not call the fixture's own, so it has to check the device itself before
        // it starts anything.
        if (!harness.Ready())
            KV2_SKIP_WITHOUT_DEVICE("graphics device");
        // The sample's type files must be in the game folder before Start loads the level that
        // uses them.
        ASSERT_TRUE(kv2w::WriteMission04Types(harness.Game()));
        ASSERT_TRUE(kv2w::WriteBaseTypes(harness.Game()));
        const kv2w::LevelFile level = kv2w::Mission04Level();
        Start(true, &level);
    }
};

TEST_F(OverviewOnSampleMission, RoadVehiclesArrivingOneAfterTheOtherAllComeIn) {
    // A skipped SetUp ends before Start and leaves no overview to test.
    if (!overview)
        return;
    const size_t before = PlayerCars().size();
    // Each waits on the stack until the one before has driven far enough in.
    for (const char* type : {"F102", "F201", "F301", "F110"})
        ASSERT_TRUE(overview->PushVehicle(Entry(Car(type), COverviewEntry::kRouteRoad)));
    // The limit of 4000 ticks ends the run if the vehicles jam at the entry point. The check on
    // the stack then fails and reports the ticks used.
    const int ticks = harness.RunUntil(
        [&] {
            Tick();
            return overview->GetStackCount() == 0;
        },
        4000);
    EXPECT_EQ(overview->GetStackCount(), 0) << "after " << ticks << " ticks";
    // An empty stack alone would not show that the vehicles came in, so the cars in the world and
    // the units sent are counted as well.
    EXPECT_EQ(PlayerCars().size(), before + 4);
    EXPECT_EQ(mission->m_iUnitsSent, 4);
}

} // namespace
} // namespace kv2test
