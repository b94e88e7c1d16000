#include "Screens/Base/LocBaseFixture.h"

#include "Mission/MissionFactory.h"
#include "Screens/Hud/HudCommon.h"
#include "Skill/SkillKinds.h"
#include "World/HelpSys.h"
#include "support/TestSupport.h"
#include "writers/CarTypeWriter.h"
#include "writers/MissionTextWriter.h"
#include "writers/PersonTypeWriter.h"
#include "writers/Sample.h"
#include "writers/SampleTypes.h"

#include <algorithm>
#include <cmath>

namespace kv2test {
namespace {

TEST_F(LocBaseTest, TheStageChoosesTheBaseLevelAndTheVehiclesOnOffer) {
    struct Case {
        int32_t mission;
        const char* level;
        int garages;
    };
    // Vehicles named 1, 5 and 9: offered from the stage of their number on.
    const Case cases[] = {{1, "level/base01.klf", 1},  {4, "level/base02.klf", 1},
                          {16, "level/base03.klf", 2}, {14, "level/base05.klf", 3},
                          {26, "level/base08.klf", 3}, {kBareMission, "level/base08.klf", 3}};
    WriteBase({{"1", "F101"}, {"5", "F201"}, {"9", "F301"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mission);
        EXPECT_EQ(CLocBase::GetBaseLevelName(c.mission), c.level);
        mission->m_iMissionNumber = c.mission;
        ASSERT_TRUE(base->LoadBase(c.mission));
        ASSERT_EQ(base->m_iGarages, c.garages);
        EXPECT_TRUE(Garage(0).m_pCarType && Garage(0).m_pCarType->m_pName == "F101");
        base->UnloadBase();
    }
}

TEST_F(LocBaseTest, ARouteOfFewerThanSixPointsMakesNoGarage) {
    kv2w::LevelFile level = kv2w::BaseLevel({{"1", "F101"}, {"1", "F201"}});
    // Points 0 to 4 only: the front place is still under the vehicle.
    level.paths[1].points.resize(5);
    level.paths[1].values.resize(5);
    ASSERT_TRUE(harness.WriteLevel("base08", level));
    ASSERT_TRUE(base->LoadBase(kBareMission));
    ASSERT_EQ(base->m_iGarages, 1);
    EXPECT_EQ(Garage(0).m_pCarType->m_pName, "F101");
}

TEST_F(LocBaseTest, EveryGarageShowsTwoVehiclesWithItsGateClosedAndNoPerson) {
    LoadSampleBase();
    ASSERT_EQ(base->m_iGarages, 3);
    EXPECT_EQ(CountCars(), 6);
    EXPECT_EQ(CountPersons(), 0);
    for (int g = 0; g < 3; ++g) {
        SCOPED_TRACE(g);
        const kv2w::Ring route = kv2w::BaseRoute(g);
        ASSERT_EQ(Garage(g).m_iPlaces, 2);
        EXPECT_EQ(Garage(g).m_aiPlaceState[0], CGarage::kPlaceBack);
        EXPECT_EQ(Garage(g).m_aiPlaceState[1], CGarage::kPlaceFront);
        EXPECT_FLOAT_EQ(Vehicle(g, 0)->m_fPosY, route[3].y);
        EXPECT_FLOAT_EQ(Vehicle(g, 1)->m_fPosY, route[4].y);
        EXPECT_EQ(Vehicle(g, 1)->GetDirection(), 8);
        EXPECT_TRUE(Vehicle(g, 1)->m_bBase);
        EXPECT_EQ(Garage(g).m_iGateState, CGarage::kGateClosed);
        EXPECT_TRUE(Garage(g).m_GatePanel1.IsValid());
        EXPECT_EQ(Garage(g).m_iDepartureState, 0);
    }
    EXPECT_TRUE(base->m_MainGate1.IsValid());
    EXPECT_TRUE(base->m_MainGate2.IsValid());
    ASSERT_NE(base->m_pGateTrigger, nullptr);
    EXPECT_EQ(base->m_iMainGateState, CLocBase::kMainClosed);
}

TEST_F(LocBaseTest, TheTutorialFindsTheFrontPlaceOfAType) {
    LoadSampleBase();
    int32_t x = 0, y = 0;
    base->GetVehiclePosition("f201", x, y);
    EXPECT_EQ(x, kv2w::BaseRoute(1)[4].x);
    EXPECT_EQ(y, kv2w::kBaseFrontY);
    base->GetVehiclePosition("F111", x, y);
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, -1);
}

float Distance(const CBaseObject* o, SPoint16 p) {
    return std::hypot(o->m_fPosX - static_cast<float>(p.x), o->m_fPosY - static_cast<float>(p.y));
}

TEST_F(LocBaseTest, ADispatchedVehicleTakesItsCrewOutAndTheGarageRefillsItself) {
    LoadSampleBase();
    const kv2w::Ring route = kv2w::BaseRoute(2);
    CGarage& g = Garage(2);
    CCar* front = Vehicle(2, 1);
    const int32_t frontId = front->m_iId;
    const int32_t backId = Vehicle(2, 0)->m_iId;
    CPersonType* police = PersonType("Policeman");
    CPersonType* dog = PersonType("RescueDog");
    ASSERT_TRUE(police && dog);
    ASSERT_GT(dog->m_fSpeed, police->m_fSpeed);
    Dispatch(front, {police, dog});

    // The gate opens and the crew stands in a row from point 1, the faster one first.
    EXPECT_EQ(g.m_iGateState, CGarage::kGateOpening);
    EXPECT_EQ(g.m_iDepartureState, 1);
    ASSERT_EQ(g.m_iCrewCount, 2);
    const CBaseObject* first = g.m_aCrew[0].Object();
    const CBaseObject* second = g.m_aCrew[1].Object();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->m_pType, static_cast<CBaseType*>(dog));
    EXPECT_EQ(second->m_pType, static_cast<CBaseType*>(police));
    EXPECT_NEAR(Distance(first, route[1]), 20.0f, 0.01f);
    EXPECT_NEAR(Distance(second, route[1]), 40.0f, 0.01f);
    EXPECT_GT(second->m_fPosY, first->m_fPosY); // further along the parking direction (down)
    EXPECT_EQ(front->m_iMode, 2);

    // Meanwhile a click on the garage's vehicles does nothing.
    auto clickOn = [&](CCar* car) {
        ClickOn(car);
        return base->GetCarDialog()->IsOpen();
    };
    EXPECT_FALSE(clickOn(front));

    ASSERT_LT(TickUntil([&] { return g.m_iDepartureState == 2; }, 100), 100);
    EXPECT_EQ(g.m_iGateState, CGarage::kGateOpen);
    // Walk and board: the crew gets in, then the vehicle leaves.
    ASSERT_LT(TickUntil([&] { return g.m_iDepartureState == 3; }, 600), 600);
    EXPECT_EQ(front->m_iLayer, 0);
    EXPECT_EQ(front->m_pCrew.size() >= 2 ? front->m_pCrew[0].Object() : nullptr, first);
    EXPECT_EQ(g.m_aiPlaceState[1], CGarage::kPlaceLeaving);
    EXPECT_FALSE(clickOn(Vehicle(2, 0)));

    // 80 ticks after it left the back vehicle moves up.
    Tick(79);
    EXPECT_EQ(g.m_abMoving[0], 0);
    Tick();
    EXPECT_EQ(g.m_abMoving[0], 1);

    // At the end of its route it is gone from the base with its crew.
    ASSERT_LT(TickUntil([&] { return base->m_pWorld->GetCarIndex(frontId) == -1; }, 1000), 1000);
    EXPECT_EQ(CountPersons(), 0);
    // Its entry reaches the overview with the crew's types.
    ASSERT_EQ(overviewScreen->m_iEntries, 1);
    const COverviewEntry* entry = overviewScreen->GetEntry(0);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->m_iRoute, COverviewEntry::kRouteRoad);
    EXPECT_EQ(entry->m_pCarType->m_pName, "F301");
    ASSERT_EQ(entry->m_iCrewTypes, 2);
    EXPECT_EQ(std::count(entry->m_pCrewTypes, entry->m_pCrewTypes + 2, dog), 1);
    EXPECT_EQ(std::count(entry->m_pCrewTypes, entry->m_pCrewTypes + 2, police), 1);

    // The back vehicle moves up, the gate closes and a new vehicle stands at the back.
    ASSERT_LT(TickUntil([&] { return g.m_iDepartureState == 0; }, 600), 600);
    ASSERT_EQ(g.m_iPlaces, 2);
    EXPECT_EQ(Vehicle(2, 0)->m_iId, backId);
    EXPECT_EQ(g.m_aiPlaceState[0], CGarage::kPlaceFront);
    EXPECT_LT(Distance(Vehicle(2, 0), route[4]), CLocBase::kArriveDistance);
    EXPECT_EQ(g.m_aiPlaceState[1], CGarage::kPlaceBack);
    EXPECT_NEAR(Distance(Vehicle(2, 1), route[3]), 0.0f, 0.01f);
    EXPECT_EQ(g.m_iGateState, CGarage::kGateClosed);
    EXPECT_TRUE(Vehicle(2, 1)->m_bBase);
}

} // namespace
} // namespace kv2test

namespace kv2test {
namespace {

TEST_F(LocBaseTest, AClickOnTheVehicleUnderThePointerOpensItsDialog) {
    LoadSampleBase();
    // The dialog offers the registered person types that may ride in the vehicle.
    CPersonType* firefighter = PersonType("Firefighter");
    base->MoveCameraToArea(2, true);
    CCar* car = Vehicle(0, 1);
    // A point of the vehicle's roof, above the gate in front of it.
    const int x = static_cast<int>((car->m_fPosX - static_cast<float>(base->m_iCameraX)) * base->m_fZoom);
    const int y = static_cast<int>((car->m_fPosY - 30.0f - static_cast<float>(base->m_iCameraY)) * base->m_fZoom);
    WndProc(Platform::WM_MOUSEMOVE, 0, Platform::MakeLParam(x, y));
    ASSERT_TRUE(BeginTestFrame());
    base->PreDraw();
    base->Draw();
    ASSERT_EQ(base->m_pHovered, car->m_ppHandle);
    WndProc(Platform::WM_LBUTTONDOWN, 0, Platform::MakeLParam(x, y));
    WndProc(Platform::WM_LBUTTONUP, 0, Platform::MakeLParam(x, y));
    CBaseCarDialog* dialog = base->GetCarDialog();
    ASSERT_TRUE(dialog->IsOpen());
    EXPECT_EQ(dialog->GetVehicle(), car);
    const int32_t price = car->GetCarType()->m_iTypeParamA;
    EXPECT_EQ(mission->m_iMoney, 5000 - price);

    // Two firefighters from the first row, the second seat emptied again, then OK.
    ASSERT_EQ(dialog->m_aRows[0].pType, firefighter);
    const int32_t wage = firefighter->m_iTypeParamA;
    const auto click = [&](int dx, int dy) {
        const int px = dialog->GetX() + dx, py = dialog->GetY() + dy;
        WndProc(Platform::WM_LBUTTONDOWN, 0, Platform::MakeLParam(px, py));
        WndProc(Platform::WM_LBUTTONUP, 0, Platform::MakeLParam(px, py));
    };
    click(400, CBaseCarDialog::kRowTop[0] + 30);
    click(400, CBaseCarDialog::kRowTop[0] + 30);
    EXPECT_EQ(mission->m_iMoney, 5000 - price - 2 * wage);
    click(CBaseCarDialog::kSeatX[1] + 10, CBaseCarDialog::kSeatY[1] + 11);
    EXPECT_EQ(mission->m_iMoney, 5000 - price - wage);
    click(100, 330);
    EXPECT_FALSE(dialog->IsOpen());
    EXPECT_EQ(Garage(0).m_iGateState, CGarage::kGateOpening);
    ASSERT_EQ(Garage(0).m_iCrewCount, 1);
    EXPECT_EQ(Garage(0).m_aCrew[0].Object()->m_pType, static_cast<CBaseType*>(firefighter));
    EXPECT_EQ(mission->m_iMoney, 5000 - price - wage);
}

// A firefighter who takes up a tool, a paramedic who takes up a casualty and a loader with
// its load change type while the mission runs, to types registered only then; the
// selection panel names them from the database read when the base was loaded.
TEST_F(LocBaseTest, TypesRegisteredAfterTheBaseWasLoadedAreNamedFromTheDatabase) {
    ASSERT_TRUE(kv2w::WritePersonType(harness.Game(), kv2w::SamplePerson("FirefighterRope", 0xF238, {"F101"}, 10)));
    ASSERT_TRUE(kv2w::WriteCarType(harness.Game(), kv2w::SampleVehicle("F110Roped", 0xFF80, 0xFFFF, 1, 3.0f, -1)));
    ASSERT_TRUE(kv2w::WriteGameFile("data/database/kv2.kdb",
                                    kv2w::KdbBytes({{"F101", {{"Name", "L\xF6schfahrzeug"}}},
                                                    {"F110", {{"Name", "Bergefahrzeug"}}},
                                                    {"FirefighterRope", {{"Name", "Feuerwehrmann mit Seil"}}},
                                                    {"F110Roped", {{"Alias", "F110"}}}})));
    LoadSampleBase();
    ASSERT_NE(g_HudServices.unitRecordName, nullptr);
    const CUnitRecord* engine = base->FindUnitRecord("F101");
    ASSERT_NE(engine, nullptr);
    ASSERT_EQ(g_pTypeHolder->FindPersonType("FirefighterRope", true), nullptr);
    ASSERT_EQ(g_pTypeHolder->FindCarType("F110Roped", true), nullptr);
    ASSERT_NE(g_pTypeHolder->LoadPersonType("FirefighterRope", kOnDemand), nullptr);
    ASSERT_NE(g_pTypeHolder->LoadCarType("F110", kOnDemand), nullptr);
    ASSERT_NE(g_pTypeHolder->LoadCarType("F110Roped", kOnDemand), nullptr);
    const char* rope = g_HudServices.unitRecordName("FirefighterRope", true);
    EXPECT_STREQ(rope ? rope : "(none)", "Feuerwehrmann mit Seil");
    const char* loader = g_HudServices.unitRecordName("F110Roped", true);
    EXPECT_STREQ(loader ? loader : "(none)", "Bergefahrzeug") << "its alias names the loader";
    EXPECT_EQ(base->FindUnitRecord("F101"), engine) << "a record handed out stays where it is";
    EXPECT_EQ(g_HudServices.unitRecordName("Civil - Man1", true), nullptr) << "no section, no name";
}

// A person moves onto a vehicle and clicks before the next frame is drawn: the click
// takes the vehicle under the pointer, not what the last frame found there.
TEST_F(LocBaseTest, AClickRightAfterAMoveOpensTheDialogOfTheVehicleUnderThePointer) {
    LoadSampleBase();
    base->MoveCameraToArea(2, true);
    const auto pointOn = [&](CCar* car) {
        return Platform::MakeLParam(
            static_cast<int>((car->m_fPosX - static_cast<float>(base->m_iCameraX)) * base->m_fZoom),
            static_cast<int>((car->m_fPosY - 30.0f - static_cast<float>(base->m_iCameraY)) * base->m_fZoom));
    };
    CCar* engine = Vehicle(0, 1);
    CCar* police = Vehicle(2, 1);
    // The last frame saw the pointer on the fire engine.
    WndProc(Platform::WM_MOUSEMOVE, 0, pointOn(engine));
    ASSERT_TRUE(BeginTestFrame());
    base->PreDraw();
    base->Draw();
    ASSERT_EQ(base->m_pHovered, engine->m_ppHandle);
    WndProc(Platform::WM_MOUSEMOVE, 0, pointOn(police));
    WndProc(Platform::WM_LBUTTONDOWN, 0, pointOn(police));
    WndProc(Platform::WM_LBUTTONUP, 0, pointOn(police));
    CBaseCarDialog* dialog = base->GetCarDialog();
    ASSERT_TRUE(dialog->IsOpen());
    EXPECT_EQ(dialog->GetVehicle(), police);
    EXPECT_EQ(mission->m_iMoney, 5000 - police->GetCarType()->m_iTypeParamA);
    dialog->Cancel();

    // From the police car onto the empty yard: the click there opens nothing.
    WndProc(Platform::WM_MOUSEMOVE, 0, Platform::MakeLParam(500, 450));
    WndProc(Platform::WM_LBUTTONDOWN, 0, Platform::MakeLParam(500, 450));
    WndProc(Platform::WM_LBUTTONUP, 0, Platform::MakeLParam(500, 450));
    EXPECT_FALSE(dialog->IsOpen());
    EXPECT_EQ(mission->m_iMoney, 5000);
}

// The pointer goes from garage to garage, a move and then a frame each, as a person
// moves it: the tooltip names the vehicle under the pointer, never the one the last
// frame found where the pointer was before; off the vehicles it is cleared.
TEST_F(LocBaseTest, TheTooltipNamesTheVehicleUnderThePointerNotTheOneBefore) {
    {
        ScopedCurrentDir cd(harness.Game());
        std::string error;
        ASSERT_TRUE(kv2w::WriteSampleBase(&error)) << error;
    }
    mission->m_iMoney = -1;
    ASSERT_TRUE(base->LoadBase(kBareMission));
    Show();
    base->MoveCameraToArea(2, true);
    for (int i = 0; i < 40; ++i)
        Tick();
    const auto frame = [&] {
        ASSERT_TRUE(BeginTestFrame());
        base->PreDraw();
        base->Draw();
    };
    const auto tooltip = [] { return g_pHelpSys->m_pTooltip.value_or("(none)"); };
    const auto garageOf = [&](const char* type) {
        for (int g = 0; g < base->m_iGarages; ++g)
            if (Garage(g).m_pCarType && Garage(g).m_pCarType->m_pName == type)
                return g;
        return -1;
    };
    const struct {
        const char* type;
        const char* name;
    } kCases[] = {{"F101", "L\xF6schgruppenfahrzeug"},
                  {"F102", "R\xFCstwagen"},
                  {"F201", "Rettungswagen"},
                  {"F101", "L\xF6schgruppenfahrzeug"}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.type);
        const int g = garageOf(c.type);
        ASSERT_GE(g, 0);
        const CCar* car = Vehicle(g, 1);
        const auto at = Platform::MakeLParam(static_cast<int>(car->m_fPosX) - base->m_iCameraX,
                                             static_cast<int>(car->m_fPosY) - 30 - base->m_iCameraY);
        WndProc(Platform::WM_MOUSEMOVE, 0, at);
        frame();
        ASSERT_EQ(base->m_pHovered, car->m_ppHandle);
        EXPECT_EQ(tooltip(), c.name);
        frame();
        EXPECT_EQ(tooltip(), c.name) << "a further frame keeps it";
    }
    WndProc(Platform::WM_MOUSEMOVE, 0, Platform::MakeLParam(500, 450));
    frame();
    EXPECT_EQ(tooltip(), "(none)");
}

// Mission 1 needs shears from the equipment truck, an ambulance, a police car and the
// loader, the crane jobs of missions 11 and 14 the crane, missions 10 and 22 the
// protected firefighter, 24 and 25 the plain police car, 25 the ladder, 8 and 15 the
// boat transporter and its empty form: the sample's base offers each with a crew to hire.
TEST_F(LocBaseTest, TheSampleBaseOffersTheVehiclesOfTheFirstMissionWithTheirCrews) {
    {
        ScopedCurrentDir cd(harness.Game());
        std::string error;
        ASSERT_TRUE(kv2w::WriteSampleBase(&error)) << error;
    }
    // The crews are registered as the program's preload list registers them.
    for (const char* crew : {"Firefighter", "Firefighter3", "Paramedic", "Policeman"})
        ASSERT_NE(PersonType(crew), nullptr) << crew;
    mission->m_iMissionNumber = 1;
    ASSERT_TRUE(base->LoadBase(1));
    Show();
    const struct {
        const char* vehicle;
        const char* crew;
    } offers[] = {{"F101", "Firefighter"}, {"F102", "Firefighter"}, {"F201", "Paramedic"},    {"F301", "Policeman"},
                  {"F110", "Firefighter"}, {"F112", "Firefighter"}, {"F101", "Firefighter3"}, {"F106", "Firefighter"},
                  {"F117", "Firefighter"}, {"F119", "Firefighter"}, {"F307", "Policeman"}};
    for (const auto& offer : offers) {
        int garage = -1;
        for (int g = 0; g < base->m_iGarages; ++g)
            if (Vehicle(g, 1) && Vehicle(g, 1)->IsType(offer.vehicle))
                garage = g;
        ASSERT_GE(garage, 0) << offer.vehicle;
        CCar* car = Vehicle(garage, 1);
        ClickOn(car);
        CBaseCarDialog* dialog = base->GetCarDialog();
        ASSERT_TRUE(dialog->IsOpen()) << offer.vehicle;
        bool offered = false;
        for (const auto& row : dialog->m_aRows)
            offered = offered || (row.pType && row.pType->m_pName == offer.crew);
        EXPECT_TRUE(offered) << offer.vehicle;
        dialog->Cancel();
    }
    // The shears are fetched through the truck's equipment door; the firefighter who
    // holds them is a type of the game directory.
    CCar* truck = nullptr;
    for (int g = 0; g < base->m_iGarages; ++g)
        if (Vehicle(g, 1) && Vehicle(g, 1)->IsType("F102"))
            truck = Vehicle(g, 1);
    ASSERT_NE(truck, nullptr);
    EXPECT_TRUE(IsDoorSetUsable(truck->GetCarType(), 3));
    ASSERT_NE(g_HudServices.unitRecordName, nullptr);
    // So are the shears and the hose, carried and plugged in; the selection panel names each.
    for (const char* holder : {"FirefighterShears", "FirefighterCarryHose", "FirefighterHose"}) {
        SCOPED_TRACE(holder);
        EXPECT_NE(PersonType(holder), nullptr);
        EXPECT_NE(g_HudServices.unitRecordName(holder, true), nullptr);
    }
    // A paramedic who takes an injured person up changes to the carrying type.
    EXPECT_NE(PersonType("ParamedicWithInjured"), nullptr);
    EXPECT_EQ(mission->m_iMoney, 5000);
}

// The fire boat is offered where there is water, in mission 8's harbour; the boat
// transporter's garage shows the boat on top of it.
TEST_F(LocBaseTest, TheSampleBaseOffersTheFireBoatInTheHarbourMission) {
    {
        ScopedCurrentDir cd(harness.Game());
        std::string error;
        ASSERT_TRUE(kv2w::WriteSampleBase(&error)) << error;
    }
    ASSERT_NE(PersonType("Firefighter"), nullptr);
    mission->m_iMissionNumber = 8;
    ASSERT_TRUE(base->LoadBase(8));
    Show();
    EXPECT_EQ(base->m_iGarages, kv2w::kBaseGarages);
    CCar* boat = nullptr;
    CCar* transporter = nullptr;
    for (int g = 0; g < base->m_iGarages; ++g) {
        if (Vehicle(g, 1) && Vehicle(g, 1)->IsType("F115"))
            boat = Vehicle(g, 1);
        if (Vehicle(g, 1) && Vehicle(g, 1)->IsType("F117"))
            transporter = Vehicle(g, 1);
    }
    ASSERT_NE(boat, nullptr);
    ClickOn(boat);
    CBaseCarDialog* dialog = base->GetCarDialog();
    ASSERT_TRUE(dialog->IsOpen());
    bool offered = false;
    for (const auto& row : dialog->m_aRows)
        offered = offered || (row.pType && row.pType->m_pName == "Firefighter");
    EXPECT_TRUE(offered);
    dialog->Cancel();
    ASSERT_NE(transporter, nullptr);
    CBaseObject* onTop = transporter->m_hCarried.Object();
    ASSERT_NE(onTop, nullptr);
    ASSERT_NE(onTop->m_pType, nullptr);
    EXPECT_EQ(onTop->m_pType->m_pName, "F116");
}

// Mission 2 (stage 2) needs the psychologist, a policeman and the police helicopter,
// mission 18 (stage 3) the psychologist, the plain police car and armed units, mission
// 21 (stage 7) the loader, doctors and a helicopter: each stage's base offers them with
// the crews to hire, and nothing of a later stage.
TEST_F(LocBaseTest, TheSampleBaseOffersEachStageItsVehiclesWithTheirCrews) {
    {
        ScopedCurrentDir cd(harness.Game());
        std::string error;
        ASSERT_TRUE(kv2w::WriteSampleBase(&error)) << error;
    }
    // The crews come in through the program's preload list.
    ASSERT_TRUE(g_pTypeHolder->PreInitTypes());
    struct Offer {
        const char* vehicle;
        std::vector<const char*> crews;
    };
    const struct {
        int32_t mission;
        int garages;
        std::vector<Offer> offered;
        std::vector<const char*> notYet;
    } stages[] = {
        {1, 12, {{"F201", {"Paramedic", "Doctor", "Psychologist"}}}, {"F304", "F203", "F204"}},
        {2,
         13,
         {{"F304", {"Policeman"}}, {"F201", {"Psychologist"}}, {"F301", {"Policeman", "Shooter", "Sniper"}}},
         {"F203", "F204"}},
        {18, 14, {{"F203", {"Paramedic", "Doctor"}}, {"F307", {"Policeman", "Shooter"}}}, {"F204"}},
        {21, 15, {{"F204", {"Paramedic", "Doctor"}}, {"F110", {"Firefighter"}}, {"F304", {"Policeman"}}}, {}},
    };
    const auto garageOf = [&](const char* vehicle) {
        for (int g = 0; g < base->m_iGarages; ++g)
            if (Garage(g).m_pCarType && Garage(g).m_pCarType->m_pName == vehicle)
                return g;
        return -1;
    };
    for (const auto& stage : stages) {
        SCOPED_TRACE(stage.mission);
        mission->m_iMissionNumber = stage.mission;
        ASSERT_TRUE(base->LoadBase(stage.mission));
        Show();
        EXPECT_EQ(base->m_iGarages, stage.garages);
        for (const char* vehicle : stage.notYet)
            EXPECT_EQ(garageOf(vehicle), -1) << vehicle;
        for (const Offer& offer : stage.offered) {
            const int g = garageOf(offer.vehicle);
            ASSERT_GE(g, 0) << offer.vehicle;
            ClickOn(Vehicle(g, 1));
            CBaseCarDialog* dialog = base->GetCarDialog();
            ASSERT_TRUE(dialog->IsOpen()) << offer.vehicle;
            EXPECT_NE(dialog->m_pRecord, nullptr) << offer.vehicle;
            for (const char* crew : offer.crews) {
                bool offered = false;
                for (const auto& row : dialog->m_aRows)
                    offered = offered || (row.pType && row.pType->m_pName == crew && row.pRecord);
                EXPECT_TRUE(offered) << offer.vehicle << " " << crew;
            }
            dialog->Cancel();
        }
        // A helicopter stands landed at the front place.
        if (const int g = garageOf("F304"); g >= 0) {
            const CCarType* heli = Vehicle(g, 1)->GetCarType();
            ASSERT_NE(heli->m_pLanded, nullptr);
            EXPECT_EQ(Vehicle(g, 1)->m_pActAnim, heli->m_pLanded);
        }
        base->UnloadBase();
    }
    EXPECT_EQ(mission->m_iMoney, 5000);
}

// The police helicopter is bought with a click on it and OK: it takes off and leaves,
// the one behind flies up, lands on the front place and the garage closes and refills,
// so a second one can be bought.
TEST_F(LocBaseTest, AHelicopterGarageRefillsItselfAfterADeparture) {
    {
        ScopedCurrentDir cd(harness.Game());
        std::string error;
        ASSERT_TRUE(kv2w::WriteSampleBase(&error)) << error;
    }
    mission->m_iMissionNumber = 2;
    ASSERT_TRUE(base->LoadBase(2));
    Show();
    base->MoveCameraToArea(2, true);
    int g = -1;
    for (int i = 0; i < base->m_iGarages; ++i)
        if (Garage(i).m_pCarType && Garage(i).m_pCarType->m_pName == "F304")
            g = i;
    ASSERT_GE(g, 0);
    const auto clickOnFront = [&] {
        CCar* car = Vehicle(g, 1);
        const auto at = Platform::MakeLParam(static_cast<int>(car->m_fPosX) - base->m_iCameraX,
                                             static_cast<int>(car->m_fPosY) - 30 - base->m_iCameraY);
        WndProc(Platform::WM_MOUSEMOVE, 0, at);
        WndProc(Platform::WM_LBUTTONDOWN, 0, at);
        WndProc(Platform::WM_LBUTTONUP, 0, at);
    };
    clickOnFront();
    CBaseCarDialog* dialog = base->GetCarDialog();
    ASSERT_TRUE(dialog->IsOpen());
    const auto ok = Platform::MakeLParam(dialog->GetX() + 100, dialog->GetY() + 330);
    WndProc(Platform::WM_LBUTTONDOWN, 0, ok);
    WndProc(Platform::WM_LBUTTONUP, 0, ok);
    ASSERT_FALSE(dialog->IsOpen());
    ASSERT_EQ(Garage(g).m_iDepartureState, 2);
    ASSERT_LT(TickUntil([&] { return Garage(g).m_iDepartureState == 0; }, 3000), 3000);
    ASSERT_EQ(Garage(g).m_iPlaces, 2);
    EXPECT_EQ(Garage(g).m_aiPlaceState[0], CGarage::kPlaceFront);
    EXPECT_EQ(Garage(g).m_aiPlaceState[1], CGarage::kPlaceBack);
    CCar* front = Vehicle(g, 0);
    const kv2w::Ring route = kv2w::BaseRoute(g);
    EXPECT_FLOAT_EQ(front->m_fPosX, route[4].x);
    EXPECT_FLOAT_EQ(front->m_fPosY, route[4].y);
    EXPECT_EQ(front->m_iHeight, 0);
    EXPECT_EQ(front->m_pActAnim, front->GetCarType()->m_pLanded);
    EXPECT_EQ(Garage(g).m_iGateState, CGarage::kGateClosed);
}

// Mission control and the other screens bring the player into the base at area 2: at
// 800 x 600 and at 1024 x 768 every garage is then in sight, and a click on its front
// vehicle, as the program receives it, opens that vehicle's dialog.
TEST_F(LocBaseTest, EveryGarageOfTheSampleBaseIsInSightAndClickableAtBothScreenSizes) {
    {
        ScopedCurrentDir cd(harness.Game());
        std::string error;
        ASSERT_TRUE(kv2w::WriteSampleBase(&error)) << error;
    }
    mission->m_iMissionNumber = kBareMission;
    mission->m_iMoney = -1;
    ASSERT_TRUE(base->LoadBase(kBareMission));
    Show();
    ASSERT_EQ(base->m_iGarages, kv2w::kBaseGarages);
    for (const auto [width, height] : {std::pair{800, 600}, std::pair{1024, 768}}) {
        SCOPED_TRACE(width);
        ASSERT_TRUE(UseDevice(width, height));
        base->MoveCameraToArea(2, true);
        for (int g = 0; g < base->m_iGarages; ++g) {
            SCOPED_TRACE(g);
            // The gate panel's picture and both vehicles lie inside the screen.
            const CBaseObject* gate = Garage(g).m_GatePanel1.Object();
            ASSERT_NE(gate, nullptr);
            const int left = static_cast<int>(gate->m_fPosX) - kv2w::kBaseGarageStep / 2 - base->m_iCameraX;
            const int right = static_cast<int>(gate->m_fPosX) + kv2w::kBaseGarageStep / 2 - base->m_iCameraX;
            const int top = static_cast<int>(Vehicle(g, 0)->m_fPosY) - 40 - base->m_iCameraY;
            const int bottom = static_cast<int>(gate->m_fPosY) - base->m_iCameraY;
            EXPECT_GE(left, 0);
            EXPECT_LE(right, width);
            EXPECT_GE(top, 0);
            EXPECT_LE(bottom, height);
            CCar* car = Vehicle(g, 1);
            const auto at = Platform::MakeLParam(static_cast<int>(car->m_fPosX) - base->m_iCameraX,
                                                 static_cast<int>(car->m_fPosY) - 30 - base->m_iCameraY);
            WndProc(Platform::WM_MOUSEMOVE, 0, at);
            WndProc(Platform::WM_LBUTTONDOWN, 0, at);
            WndProc(Platform::WM_LBUTTONUP, 0, at);
            CBaseCarDialog* dialog = base->GetCarDialog();
            CBasePlaneDialog* plane = base->GetPlaneDialog();
            const bool open = dialog->IsOpen() || plane->IsOpen();
            EXPECT_TRUE(open) << car->m_pType->m_pName;
            EXPECT_EQ(dialog->IsOpen() ? dialog->GetVehicle() : plane->IsOpen() ? plane->GetVehicle() : nullptr, car);
            if (dialog->IsOpen())
                dialog->Cancel();
            if (plane->IsOpen())
                plane->Cancel();
        }
    }
    ASSERT_TRUE(UseDevice());
}

} // namespace
} // namespace kv2test
