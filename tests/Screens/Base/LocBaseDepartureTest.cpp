/*
 * Drives the base screen through whole departures and checks the state it leaves in garages,
 * dialogs, main gates, camera, tooltip and overview screen. A test writes vehicle types and a base
 * file, loads the base and shows it, in that order, since loading needs the types on disk. A click
 * or a direct dispatch starts a garage's departure, and ticks carry it from state to state.
 * Switching to another screen turns vehicles under way into overview entries, and showing the base
 * again parks a full set; a pause does neither. Garages, mission, help system and current screen
 * are shared state, so loops over cases reset what they touch.
 */
#include "Screens/Base/LocBaseFixture.h"

#include "Platform/FileSystem.h"
#include "Screens/ScreenKeys.h"
#include "World/HelpSys.h"
#include "writers/CarTypeWriter.h"
#include "writers/ObjectTypeWriter.h"
#include "writers/SampleTypes.h"

#include <algorithm>
#include <cmath>

namespace kv2test {
namespace {

using namespace ScreenKeys;

// The base with a vehicle of every kind that the click treats on its own.
class LocBaseClickTest : public LocBaseTest {
protected:
    void SetUp() override {
        LocBaseTest::SetUp();
        if (Stopped())
            return;
        for (const char* name : {"F111", "F115"})
            ASSERT_TRUE(kv2w::WriteCarType(harness.Game(), kv2w::SampleVehicle(name, 0xF888, 0xFFFF, 0, 8.0f, -1)));
        // The order of the entries fixes the garage numbers the cases use: 0 is F101, 1 is F111, 2
        // is F115 and 3 is F201.
        WriteBase({{"1", "F101"}, {"1", "F111"}, {"1", "F115"}, {"1", "F201"}});
        ASSERT_TRUE(base->LoadBase(kBareMission));
        Show();
        ASSERT_EQ(base->m_iGarages, 4);
    }
    // Tells a derived SetUp whether the base SetUp skipped or failed, since a fatal failure there
    // does not stop the caller by itself.
    bool Stopped() const { return IsSkipped() || HasFatalFailure(); }
};

TEST_F(LocBaseClickTest, AClickOnAFrontVehicleOpensItsDialogUnlessMoneyWeatherOrWaterForbid) {
    // One click with its surroundings and outcome. Money of -1 means unlimited, an empty allowed
    // type permits every vehicle, and an empty message means that none may appear.
    struct Case {
        const char* what;
        int garage;
        int32_t mission; // -1: none current
        int32_t money;
        bool tutorial;
        const char* allowed;
        int dialog; // 0 none, 1 vehicle, 2 aircraft
        const char* message;
    };
    const char* noMoney = "Sie haben nicht mehr genug Geld";
    const char* wind = "Zu starker Wind, Löschflugzeug kann nicht starten!";
    const char* water = "Im Einsatzgebiet steht kein Gewässer mit ausreichendem Tiefgang zur Verfügung um den "
                        "Löschkreuzer einzusetzen!";
    const Case cases[] = {
        {"price above the money", 0, 100, 99, false, "", 0, noMoney},
        {"the price exactly", 0, 100, 100, false, "", 1, ""},
        {"unlimited money", 0, 100, -1, false, "", 1, ""},
        {"no mission", 0, -1, 0, false, "", 0, noMoney},
        {"plane in the wind of mission 8", 1, 8, -1, false, "", 0, wind},
        {"plane elsewhere", 1, 100, -1, false, "", 2, ""},
        {"fire boat without water", 2, 12, -1, false, "", 0, water},
        {"fire boat in mission 15", 2, 15, -1, false, "", 1, ""},
        {"fire boat in mission 8", 2, 8, -1, false, "", 1, ""},
        {"tutorial, another type", 0, 42, -1, true, "F201", 0, ""},
        {"tutorial, the allowed type", 3, 42, -1, true, "f201", 1, ""},
        {"tutorial, any type", 0, 42, -1, true, "", 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A message left by the row before would otherwise be read as this row's result.
        g_pHelpSys->ClearMessage();
        g_pCurrentMission = c.mission < 0 ? nullptr : mission;
        mission->m_iMissionNumber = c.mission;
        mission->m_iMoney = c.money;
        mission->m_bTutorial = c.tutorial ? 1 : 0;
        // The type name is compared without regard to case: "f201" lets F201 through, while "F201"
        // blocks the F101 of garage 0 and gives no message.
        base->SetAllowedVehicle(c.allowed);
        // Place 1 is the front place of a freshly parked garage, place 0 the back one.
        ClickOn(Vehicle(c.garage, 1));
        EXPECT_EQ(base->GetCarDialog()->IsOpen(), c.dialog == 1);
        EXPECT_EQ(base->GetPlaneDialog()->IsOpen(), c.dialog == 2);
        EXPECT_EQ(Message(), c.message);
        // The click itself spends nothing beyond what the dialog charges.
        if (c.dialog == 0 && c.mission >= 0) {
            EXPECT_EQ(mission->m_iMoney, c.money);
        }
        // Both dialogs are closed so that the next row starts without a modal one. Opening and
        // closing alone must not start a departure, so the garage stays in state 0.
        base->GetCarDialog()->Close();
        base->GetPlaneDialog()->Close();
        EXPECT_EQ(Garage(c.garage).m_iDepartureState, 0);
    }
    g_pCurrentMission = mission;
    mission->m_bTutorial = 0;
}

TEST_F(LocBaseClickTest, OnlyTheIdleFrontVehicleOfAnIdleGarageCounts) {
    // Unlimited money rules out the price as a reason for a dialog staying shut.
    mission->m_iMoney = -1;
    ClickOn(Vehicle(0, 0)); // the back place
    EXPECT_FALSE(base->GetCarDialog()->IsOpen());
    ClickOn(nullptr);
    EXPECT_FALSE(base->GetCarDialog()->IsOpen());
    // A queued action makes the vehicle busy and the click is ignored; once the actions are
    // cleared the same click opens the dialog.
    Vehicle(0, 1)->QueueTurn(4, 3, 1); // busy
    ClickOn(Vehicle(0, 1));
    EXPECT_FALSE(base->GetCarDialog()->IsOpen());
    Vehicle(0, 1)->ClearActions();
    ClickOn(Vehicle(0, 1));
    EXPECT_TRUE(base->GetCarDialog()->IsOpen());
}

TEST_F(LocBaseTest, LeavingTheBaseHandsOverWhatIsUnderWayAndReturningParksAfresh) {
    LoadSampleBase();
    CPersonType* firefighter = PersonType("Firefighter");
    CGarage& engine = Garage(0);
    CGarage& ambulance = Garage(1);
    // The engine's crew is still walking (one never gets in); the ambulance is already
    // driving out.
    Dispatch(Vehicle(0, 1), {firefighter, firefighter});
    Dispatch(Vehicle(1, 1), {PersonType("Doctor")});
    // TickUntil gives the number of ticks used, so a result below the limit means that the
    // condition was met and did not time out.
    ASSERT_LT(TickUntil([&] { return engine.m_iDepartureState == 2; }, 100), 100);
    // Without his actions the first firefighter never reaches the vehicle. This holds the engine
    // in state 2 while the ambulance goes on to state 3.
    engine.m_aCrew[0].Object()->ClearActions();
    ASSERT_LT(TickUntil([&] { return ambulance.m_iDepartureState == 3; }, 600), 600);
    // The id is noted now because the vehicle is gone from the base world after the switch and
    // must not be reached through its pointer.
    const int32_t ambulanceId = Vehicle(1, 1)->m_iId;
    ASSERT_EQ(engine.m_iDepartureState, 2);

    SwitchScreen(&menu);
    ASSERT_EQ(overviewScreen->m_iEntries, 2);
    std::vector<std::string> types;
    for (int i = 0; i < 2; ++i) {
        const COverviewEntry* entry = overviewScreen->GetEntry(i);
        ASSERT_NE(entry, nullptr);
        types.push_back(entry->m_pCarType->m_pName + " " + std::to_string(entry->m_iCrewTypes));
    }
    // Sorting makes the comparison independent of the order in which the garages handed their
    // vehicles over.
    std::sort(types.begin(), types.end());
    // The engine with its two recorded crew types, the ambulance with its seated doctor.
    EXPECT_EQ(types, (std::vector<std::string>{"F101 2", "F201 1"}));
    EXPECT_EQ(base->m_pWorld->GetCarIndex(ambulanceId), -1);
    EXPECT_EQ(Garage(2).m_iPlaces, 2);

    Show();
    for (int g = 0; g < 3; ++g) {
        SCOPED_TRACE(g);
        EXPECT_EQ(Garage(g).m_iPlaces, 2);
        EXPECT_EQ(Garage(g).m_iDepartureState, 0);
        EXPECT_EQ(Garage(g).m_iGateState, CGarage::kGateClosed);
    }
    // Three garages of two places each are full again, and no crew member is left walking about.
    EXPECT_EQ(CountCars(), 6);
    EXPECT_EQ(CountPersons(), 0);
}

TEST_F(LocBaseTest, PauseAndBackNeitherParksAgainNorFinishesTheDeparture) {
    LoadSampleBase();
    Dispatch(Vehicle(1, 1), {PersonType("Doctor")});
    ASSERT_LT(TickUntil([&] { return Garage(1).m_iDepartureState == 3; }, 600), 600);
    // The ids are kept to prove that the same two vehicles are there after the pause, rather than
    // newly parked ones of the same types.
    const int32_t leaving = Vehicle(1, 1)->m_iId, parked = Vehicle(0, 1)->m_iId;
    base->OnKeyDown('P');
    EXPECT_EQ(g_pCurrentLocation, &pause);
    EXPECT_EQ(base->m_bGoingToPause, 0);
    SwitchScreen(base);
    // A pause is no departure from the base: nothing goes to the overview, and the ambulance stays
    // in state 3 where it was.
    EXPECT_EQ(overviewScreen->m_iEntries, 0);
    ASSERT_NE(Vehicle(1, 1), nullptr);
    EXPECT_EQ(Vehicle(1, 1)->m_iId, leaving);
    EXPECT_EQ(Vehicle(0, 1)->m_iId, parked);
    EXPECT_EQ(Garage(1).m_iDepartureState, 3);
}

TEST_F(LocBaseTest, TheMainGatesOpenForABaseVehicleAndCloseSixSecondsAfterIt) {
    LoadSampleBase();
    CObject* gate1 = dynamic_cast<CObject*>(base->m_MainGate1.Object());
    CObject* gate2 = dynamic_cast<CObject*>(base->m_MainGate2.Object());
    ASSERT_TRUE(gate1 && gate2 && gate1->m_pPicture);
    // The gate picture runs from open at frame 0 to closed at its last frame.
    const int32_t last = gate1->m_pPicture->GetFrameCount() - 1;
    EXPECT_EQ(gate1->m_iFrame, last);
    EXPECT_EQ(gate1->m_iPlayMode, 0);

    // A car that is no base vehicle does not open them.
    CCurrentWorldScope scope(base->m_pWorld);
    const float tx = static_cast<float>(base->m_pGateTrigger->m_iX);
    const float ty = static_cast<float>(base->m_pGateTrigger->m_iY);
    CCarType* type = Garage(0).m_pCarType;
    // This car stands right on the trigger but lacks the base flag, so the gates must ignore it.
    // It is deleted before the flagged car is placed at the same point.
    CBaseObject** stranger = base->m_pWorld->CreateCar(type, 0, tx, ty, 8);
    Tick(3);
    EXPECT_EQ(base->m_iMainGateState, CLocBase::kMainClosed);
    base->m_pWorld->DeleteCar(stranger, false);

    CBaseObject** car = base->m_pWorld->CreateCar(type, 0, tx, ty, 8);
    static_cast<CCar*>(*car)->m_bBase = 1;
    Tick();
    EXPECT_EQ(base->m_iMainGateState, CLocBase::kMainOpening);
    // Play mode 5 runs the picture towards frame 0 to open, and mode 3 further down runs it back
    // to the last frame.
    EXPECT_EQ(gate2->m_iPlayMode, 5);
    ASSERT_LT(TickUntil([&] { return base->m_iMainGateState == CLocBase::kMainOpen; }, 100), 100);
    EXPECT_EQ(gate1->m_iFrame, 0);
    // While the car stays inside the timer is re-armed.
    Tick(200);
    EXPECT_EQ(base->m_iMainGateState, CLocBase::kMainOpen);
    // The last tick with the car inside re-armed 120 ticks, of which that tick counted one.
    (*car)->SetPosition(tx, ty + 400.0f, false, 0);
    // Of the 120 ticks 119 were left; after 118 one remains and the gates are still open. The next
    // tick uses it up and starts the closing.
    Tick(118);
    EXPECT_EQ(base->m_iMainGateState, CLocBase::kMainOpen);
    Tick();
    EXPECT_EQ(base->m_iMainGateState, CLocBase::kMainClosing);
    EXPECT_EQ(gate1->m_iPlayMode, 3);
    ASSERT_LT(TickUntil([&] { return base->m_iMainGateState == CLocBase::kMainClosed; }, 100), 100);
    EXPECT_EQ(gate1->m_iFrame, last);
}

TEST_F(LocBaseTest, AGarageNeverHoldsMoreThanItsPlacesAndAVehicleNeverMoreThanEightCrew) {
    // A vehicle of twelve seats: the dialog offers eight, and eight persons come.
    kv2w::CarTypeFile bus = kv2w::SampleVehicle("F102", 0xF800, 0xFFFF, 12, 4.0f, -1);
    ASSERT_TRUE(kv2w::WriteCarType(harness.Game(), bus));
    WriteBase({{"1", "F102"}, {"1", "F201"}, {"1", "F301"}});
    ASSERT_TRUE(base->LoadBase(kBareMission));
    Show();
    CGarage& g = Garage(0);
    ASSERT_EQ(g.m_pCarType->m_iCrew, 12);
    CBaseCarDialog* dialog = base->GetCarDialog();
    // The loop variable is a reference to the pointer, so the assignment fills the dialog's own
    // seats.
    for (CPersonType*& seat : dialog->m_apSeats)
        seat = PersonType("Firefighter");
    base->DispatchVehicle(g, 1);
    EXPECT_EQ(g.m_iCrewCount, CGarage::kMaxCrew);
    EXPECT_EQ(CountPersons(), 8);

    // With the departing vehicles stuck, every refill asks for a place: none past 32.
    for (int i = 0; i < 40; ++i) {
        // Gate and state are forced back in each round, so every call of UpdateDeparture is again
        // one that wants to refill the garage. Starting from 2 places, 40 refills without a limit
        // would end far above 32.
        g.m_iGateState = CGarage::kGateClosed;
        g.m_iDepartureState = 5;
        base->UpdateDeparture(g);
    }
    EXPECT_EQ(g.m_iPlaces, CGarage::kMaxPlaces);
    // Of the six cars parked at first, the two of this garage are replaced by its 32: 6 - 2 + 32 =
    // 36.
    EXPECT_EQ(CountCars(), 6 - 2 + CGarage::kMaxPlaces);
}

TEST_F(LocBaseTest, AnEntryTheFullOverviewCannotKeepIsFreed) {
    // Empty entries fill the overview to its limit, so the ambulance leaving next finds no room.
    LoadSampleBase();
    for (int i = 0; i < CLocOverview::kMaxEntries; ++i)
        ASSERT_TRUE(overviewScreen->AddEntry(std::make_unique<COverviewEntry>()));
    Dispatch(Vehicle(1, 1), {});
    ASSERT_LT(TickUntil([&] { return Garage(1).m_iDepartureState == 3; }, 100), 100);
    SwitchScreen(&menu);
    EXPECT_EQ(overviewScreen->m_iEntries, CLocOverview::kMaxEntries);
    // The vehicle leaves the base all the same: its garage drops from 2 places to 1 although the
    // overview did not grow.
    EXPECT_EQ(Garage(1).m_iPlaces, 1);
}

TEST_F(LocBaseTest, TheKeysMoveTheCameraAndSwitchScreens) {
    LoadSampleBase();
    base->OnKeyDown(VK_F2);
    EXPECT_EQ(base->m_iCameraArea, 0);
    base->OnKeyDown(VK_F1);
    EXPECT_EQ(base->m_iCameraArea, 2);
    // Tab: 2, 4, 5, 3, 6, 0, 1, 2.
    const int32_t cycle[] = {4, 5, 3, 6, 0, 1, 2};
    // The cycle is a fixed order, not a count upwards. It starts from area 2, chosen by F1 just
    // before, and ends there again.
    for (int32_t area : cycle) {
        base->OnKeyDown(VK_TAB);
        EXPECT_EQ(base->m_iCameraArea, area);
    }
    base->OnKeyDown(VK_ESCAPE);
    EXPECT_EQ(g_pCurrentLocation, &menu);
    Show();
    base->OnKeyDown(VK_SPACE);
    EXPECT_EQ(g_pCurrentLocation, &control);
    Show();
    // The tutorial keeps Space until it allows mission control.
    mission->m_bTutorial = 1;
    base->m_bSpaceAllowed = 0;
    base->OnKeyDown(VK_SPACE);
    EXPECT_EQ(g_pCurrentLocation, base);
    // F2 led to area 0 at the start of the test; in the tutorial it leaves the camera at area 2.
    base->OnKeyDown(VK_F2);
    EXPECT_EQ(base->m_iCameraArea, 2);
    mission->m_bTutorial = 0;
}

TEST_F(LocBaseTest, TheCameraAreasDependOnTheStageAndTheTutorial) {
    LoadSampleBase();
    // A level big enough for every point.
    base->m_iLevelWidth = 300;
    base->m_iLevelHeight = 600;
    struct Case {
        int32_t mission;
        bool tutorial;
        int32_t area;
        int32_t x, y;
    };
    const Case cases[] = {
        {1, false, 0, 1433, 1181}, {1, false, 5, 3642, 1852},  {20, false, 5, 5101, 420},
        {1, false, 6, 1433, 1181}, {4, false, 6, 3609, 1640},  {42, true, 4, 3357, 1928},
        {42, true, 6, 1568, 1043}, {18, false, 1, 1701, 1968}, {2, false, 1, 1701, 1968}, // stays where area 1 was
    };
    // The rows build on each other and must keep their order: the last one expects the position
    // that the row for mission 18 left behind, with only the area number set.
    for (const Case& c : cases) {
        // Mission and area are packed into one number for the failure output: mission 20 with area
        // 5 reads 205.
        SCOPED_TRACE(c.mission * 10 + c.area);
        mission->m_iMissionNumber = c.mission;
        mission->m_bTutorial = c.tutorial ? 1 : 0;
        // The second argument makes the camera jump, so scroll and camera position can be checked
        // at once without ticks.
        base->MoveCameraToArea(c.area, true);
        EXPECT_EQ(base->m_iScrollX, c.x);
        EXPECT_EQ(base->m_iScrollY, c.y);
        EXPECT_EQ(base->m_iCameraX, c.x);
        EXPECT_EQ(base->m_iCameraArea, c.area);
    }
    mission->m_bTutorial = 0;
}

TEST_F(LocBaseTest, TheTooltipNamesTheVehicleByItsRecordOrItsType) {
    LoadSampleBase();
    CUnitRecord record;
    record.m_pTypeName = "F201";
    record.m_pName = "Rettungswagen";
    // List and count are separate fields and have to be set together.
    base->m_pUnitRecords = {record};
    base->m_iUnitRecords = 1;
    // The view found each hover at the pointer's point.
    base->m_iHoverX = 500;
    // The stored hover point must equal the point passed to OnMouseMove below, so that the hovered
    // handle set by hand counts as current.
    base->m_iHoverY = 400;
    base->m_pHovered = Vehicle(1, 1)->m_ppHandle;
    base->OnMouseMove(500, 400);
    EXPECT_EQ(g_pHelpSys->m_pTooltip.value_or(""), "Rettungswagen");
    base->m_pHovered = Vehicle(0, 1)->m_ppHandle;
    base->OnMouseMove(500, 400);
    // No record carries the type F101, so the type's own name is shown.
    EXPECT_EQ(g_pHelpSys->m_pTooltip.value_or(""), "F101");
    base->m_pHovered = nullptr;
    base->OnMouseMove(500, 400);
    EXPECT_FALSE(g_pHelpSys->m_pTooltip.has_value());
}

} // namespace
} // namespace kv2test

namespace kv2test {
namespace {

// A base with the fire-fighting plane and its two shadows.
class LocBasePlaneTest : public LocBaseTest {
protected:
    // Plane and shadow types are written before the base is loaded. The money is unlimited, so no
    // later dispatch can fail for its price.
    void SetUp() override {
        LocBaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(kv2w::WriteCarType(harness.Game(), kv2w::SampleVehicle("F111", 0xFF00, 0xFFFF, 0, 8.0f, -1)));
        kv2w::ObjectTypeFile shadow;
        shadow.category = "Misc";
        shadow.name = "F111Shadow";
        shadow.footprint = kv2w::RectPolygon(-2, -1, 2, 1);
        shadow.pictures[kPicNormal] = kv2w::BoxGraphic(40, 20, 0x8000, kShadowFrames);
        shadow.material = "unbrennbar";
        shadow.terrain = "kein Hindernis";
        ASSERT_TRUE(kv2w::WriteObjectType(harness.Game(), shadow));
        WriteBase({{"1", "F101"}, {"1", "F111"}});
        ASSERT_TRUE(base->LoadBase(kBareMission));
        Show();
        ASSERT_EQ(base->m_iGarages, 2);
        mission->m_iMoney = -1;
    }
    void DispatchPlane(int32_t targetX, int32_t targetY) {
        int front = 0;
        // The front place is searched by its state because after a refill the waiting plane need
        // not be at index 1.
        while (front < Garage(1).m_iPlaces && Garage(1).m_aiPlaceState[front] != CGarage::kPlaceFront)
            ++front;
        ClickOn(Vehicle(1, front));
        ASSERT_TRUE(base->GetPlaneDialog()->IsOpen());
        // Opening aims the dialog at the middle of the game view, so the target can be set only
        // afterwards. Confirm then takes the place of the OK click.
        base->GetPlaneDialog()->m_iTargetX = targetX;
        base->GetPlaneDialog()->m_iTargetY = targetY;
        base->GetPlaneDialog()->Confirm();
    }
    // Gives null when the handle holds no such object, so callers check it before the first use.
    CObject* Shadow(int which) {
        return dynamic_cast<CObject*>((which == 1 ? Garage(1).m_Shadow1 : Garage(1).m_Shadow2).Object());
    }
    static constexpr int kShadowFrames = 13;
};

TEST_F(LocBasePlaneTest, ThePlaneClimbsWithItsShadowAndTakesItsTargetAlong) {
    CGarage& g = Garage(1);
    ASSERT_TRUE(Shadow(1) && Shadow(2));
    // While no plane is flying the shadows wait at negative coordinates, off the map.
    EXPECT_FLOAT_EQ(Shadow(1)->m_fPosX, -100.0f);
    EXPECT_FLOAT_EQ(Shadow(2)->m_fPosX, -200.0f);
    CCar* plane = Vehicle(1, 1);
    EXPECT_EQ(static_cast<int32_t>(plane->m_fPosX), g.m_pRoute->m_Points[4].x);
    DispatchPlane(1234, 567);
    // Without crew it leaves at once, on the plane's own layer.
    Tick();
    ASSERT_EQ(g.m_aiPlaceState[1], CGarage::kPlaceLeaving);
    EXPECT_EQ(plane->m_iLayer, 5);
    EXPECT_EQ(g.m_iTakeOffX, static_cast<int32_t>(plane->m_fPosX));
    // On the ground for the first 150 units, then higher with every step.
    base->PreDraw();
    EXPECT_EQ(plane->m_iHeight, 0);
    const auto taken = [&] {
        return std::hypot(plane->m_fPosX - static_cast<float>(g.m_iTakeOffX),
                          plane->m_fPosY - static_cast<float>(g.m_iTakeOffY));
    };
    // 200 units is beyond the 150 of the ground run, so the plane must have left the ground by
    // then.
    ASSERT_LT(TickUntil([&] { return taken() > 200.0f; }, 200), 200);
    base->PreDraw();
    EXPECT_GT(plane->m_iHeight, 0);
    // The shadow lies 147 right of and 125 below the plane, counted from the position cut to whole
    // numbers; the expected value repeats that cut to match exactly.
    EXPECT_FLOAT_EQ(Shadow(1)->m_fPosX, static_cast<float>(static_cast<int32_t>(plane->m_fPosX) + 147));
    EXPECT_FLOAT_EQ(Shadow(1)->m_fPosY, static_cast<float>(static_cast<int32_t>(plane->m_fPosY) + 125));

    SwitchScreen(&menu);
    ASSERT_EQ(overviewScreen->m_iEntries, 1);
    const COverviewEntry* entry = overviewScreen->GetEntry(0);
    EXPECT_EQ(entry->m_iRoute, COverviewEntry::kRoutePlane);
    EXPECT_EQ(entry->m_iTargetX, 1234);
    EXPECT_EQ(entry->m_iTargetY, 567);
    EXPECT_EQ(entry->m_iCrewTypes, 0);
    // Leaving the screen also sends the shadow back to its waiting place.
    EXPECT_FLOAT_EQ(Shadow(1)->m_fPosX, -100.0f);
}

TEST_F(LocBasePlaneTest, ATakeOffRunOfNoLengthGivesTheEndHeight) {
    CGarage& g = Garage(1);
    // The plane's own position is read before the dispatch, while it still stands where the
    // take-off begins.
    CCar* plane = Vehicle(1, 1);
    // Route point 5 on the take-off start.
    g.m_pRoute->m_Points[5] = {static_cast<int16_t>(plane->m_fPosX), static_cast<int16_t>(plane->m_fPosY)};
    DispatchPlane(0, 0);
    Tick();
    ASSERT_LT(TickUntil(
                  [&] {
                      return std::hypot(plane->m_fPosX - static_cast<float>(g.m_iTakeOffX),
                                        plane->m_fPosY - static_cast<float>(g.m_iTakeOffY)) > 160.0f;
                  },
                  300),
              300);
    base->PreDraw();
    // With start and end of the run at one point there is no distance to climb over, so the plane
    // gets the full height of 200 and the shadow its last frame, 12, at once.
    EXPECT_EQ(plane->m_iHeight, 200);
    EXPECT_EQ(Shadow(1)->m_iFrame, kShadowFrames - 1);
}

TEST_F(LocBasePlaneTest, TwoPlanesUnderWayHandOverTheirOwnTargets) {
    DispatchPlane(100, 200);
    // Waits until the first departure is over and the garage is refilled. The first plane is still
    // under way then, so both count when the screen changes.
    ASSERT_LT(TickUntil([&] { return Garage(1).m_iDepartureState == 0 && Garage(1).m_iPlaces >= 2; }, 1000), 1000);
    DispatchPlane(300, 400);
    Tick(3);
    SwitchScreen(&menu);
    ASSERT_EQ(overviewScreen->m_iEntries, 2);
    std::vector<std::pair<int32_t, int32_t>> targets;
    for (int i = 0; i < 2; ++i)
        targets.emplace_back(overviewScreen->GetEntry(i)->m_iTargetX, overviewScreen->GetEntry(i)->m_iTargetY);
    std::sort(targets.begin(), targets.end());
    // Both targets came through the same dialog, so each plane must have kept its own copy when it
    // was confirmed.
    EXPECT_EQ(targets, (std::vector<std::pair<int32_t, int32_t>>{{100, 200}, {300, 400}}));
}

} // namespace
} // namespace kv2test
