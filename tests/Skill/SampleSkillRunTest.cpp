// A scripted run on the sample level: every equipment, fire-fighting, technical and
// special-vehicle skill is given once to units made from the sample's written types,
// and the orders each queues are checked as recorded.
#include "Skill/SampleSkillRun.h"
#include "Action/Actions/PontoonActions.h"
#include "Skill/EquipmentSkills.h"
#include "Skill/FireSkills.h"
#include "Skill/VehicleSkills.h"

namespace kv2test {
namespace {

// Drives one long scenario in which crews and special vehicles are given their skills in turn and
// the queued order numbers are compared with fixed lists. The world is not updated in between, so
// results that a later skill depends on, such as an installed ladder or a loaded wreck, are
// written straight into the units' fields. Vehicles and level objects are reused from section to
// section, which makes the order of the steps matter. The clock function here gives 1320, that is
// 22 hours in minutes, and puts the searchlight part at night.
int Night() { return 22 * 60; }

TEST_F(SampleSkillRun, EachSkillOfTheCrewsAndSpecialVehiclesQueuesItsOrders) {
    if (IsSkipped())
        return;
    // The function captures the fixture, not a copy of the point, so the later assignments to
    // point reach the skills that ask for a clicked place.
    SkillScope skills([this] { return point; });
    // The bridge skill near the end needs a piece that really belongs to a bridge, so this order
    // kind must be made real before the piece is given it.
    orders.Real(kActBelongToBridge);
    ASSERT_TRUE(kv2w::WriteSampleLevel(nullptr));
    ASSERT_TRUE(world->LoadLevel("level/sample.klf", -1));
    auto* store = AsHouse(Named(world->Houses(), "Lager Nord"));
    auto* home = AsHouse(Named(world->Houses(), "Wohnhaus Nord"));
    auto* tree = AsThing(Named(world->Objects(), "Baum 1"));
    auto* barrel = AsThing(Named(world->Objects(), "Fass"));
    ASSERT_TRUE(store && home && tree && barrel);

    // Equipment at the fetch vehicle.
    CCar* equipment = Vehicle("F102", 1300, 700);
    ASSERT_NE(equipment, nullptr);
    CPerson* firefighter = Person(1200, 700);
    // The six fetch skills run on one firefighter without clearing. Each result has four orders,
    // so a new fetch replaces the one before.
    EXPECT_EQ(Give<CSkill_GetAxeFromCar>(equipment, firefighter), (Queued{kGo, kTurn, kActGetAxeFromCar, kTurn}));
    EXPECT_EQ(Give<CSkill_GetExtFromCar>(equipment, firefighter), (Queued{kGo, kTurn, kActGetExtFromCar, kTurn}));
    EXPECT_EQ(Give<CSkill_GetChainsawFromCar>(equipment, firefighter),
              (Queued{kGo, kTurn, kActGetChainsawFromCar, kTurn}));
    EXPECT_EQ(Give<CSkill_GetShearsFromCar>(equipment, firefighter), (Queued{kGo, kTurn, kActGetShearsFromCar, kTurn}));
    EXPECT_EQ(Give<CSkill_GetHoseFromCar>(equipment, firefighter), (Queued{kGo, kTurn, kActGetHoseFromCar, kTurn}));
    EXPECT_EQ(Give<CSkill_GetRopeFromCar>(equipment, firefighter), (Queued{kGo, kTurn, kActGetRopeFromCar, kTurn}));
    EXPECT_EQ(Give<CSkill_DropEquipment>(firefighter, firefighter), (Queued{kActDropEquipment}));

    // Trees, locked houses and logs.
    tree->m_abFlags[kThingCuttable] = 1;
    EXPECT_EQ(Give<CSkill_CutTree>(tree, firefighter), (Queued{kGoNearest, kActCutTree}));
    home->m_iEntry = kHouseLocked;
    // Locking the house changes nothing for the firefighter, who still has the two orders from the
    // tree. The next check looks at the last order alone and so leaves the approach to the house
    // open.
    EXPECT_EQ(Numbers(firefighter).size(), 2u);
    EXPECT_EQ(Give<CSkill_BreakHouseWithAxe>(home, firefighter).back(), kActBreakHouseWithAxe);
    CObjectType logType("log02", "Nature");
    SetShape(logType, *MakeBox(30, 2));
    logType.m_iMaxWidth = 20;
    CObject* log = AsThing(*world->CreateObject(&logType, 1250, 1500));
    EXPECT_EQ(Give<CSkill_PullAwayLog>(log, firefighter), (Queued{kGoNearest, kActPullAwayLog}));
    // Builds the carried state by hand, since the pull was only queued: handle and id on the
    // firefighter, link and id on the log, and the log moved to the firefighter's position on
    // layer 1.
    SetHandle(log->m_ppHandle, firefighter->m_hCarried, firefighter->m_iCarriedId);
    log->SetPosition(firefighter->m_fPosX, firefighter->m_fPosY, false, 0);
    log->m_ppLink = firefighter->m_ppHandle;
    log->m_iLinkId = firefighter->m_iId;
    log->m_iLayer = 1;
    EXPECT_EQ(Give<CSkill_PutDownLog>(firefighter, firefighter), (Queued{kTurn, kActPutDownLog}));
    // The carried handle is cleared before the log is deleted, so the firefighter, who is still in
    // the world, does not keep a handle to an object that is gone.
    firefighter->m_hCarried = nullptr;
    world->DeleteObject(log->m_ppHandle);

    // Fire: the engine drives into range of a burning house; cooling the next one.
    CCar* engine = Make(Type("F101"), 2, 300, 300); // no cannon: it always drives up
    ASSERT_NE(engine, nullptr);
    store->m_iFireState = 1;
    EXPECT_EQ(Give<CSkill_Extinguish>(store, engine), (Queued{kGo, kActTurnToObject, kActExtinguish}));
    // With the fire state back at 0 the same house becomes a target for cooling. The expected
    // orders are the same as for extinguishing; the house's state is what differs.
    store->m_iFireState = 0;
    EXPECT_EQ(Give<CSkill_CoolDown>(store, engine), (Queued{kGo, kActTurnToObject, kActExtinguish}));
    barrel->m_iFireState = 1;
    CPerson* extinguisher = Person(1450, 860, "Firefighter");
    EXPECT_EQ(Give<CSkill_SmallExtinguish>(barrel, extinguisher), (Queued{kGoNearest, kActSmallExtinguish}));
    barrel->m_iFireState = 0;
    CObject* hydrant = AsThing(*world->CreateObject(types.LoadObjectType("Hydrant", "Misc", kOnDemand), 1340, 1030));
    EXPECT_EQ(Give<CSkill_PlugHose>(hydrant, extinguisher), (Queued{kGoNearest, kActPlugHose}));

    // The turntable ladder at the store's last door, climbed up and down.
    CCar* ladder = Vehicle("F106", 1700, 900);
    ASSERT_NE(ladder, nullptr);
    EXPECT_EQ(Give<CSkill_F106Install>(store, ladder), (Queued{kGo, kTurn, kActF106Install}));
    ladder->ClearActions();
    // The install order was only queued, so the ladder is marked as installed at the store, with
    // handle and id, before someone climbs it.
    ladder->m_bInstalled = 1;
    ladder->m_hInstalledAt = store->m_ppHandle;
    ladder->m_iInstalledAtId = store->m_iId;
    CPerson* climber = Person(1650, 950);
    EXPECT_EQ(Give<CSkill_F106GoUp>(ladder, climber), (Queued{kGo, kTurn, kActEnterF106Ladder}));
    // Puts the climber inside the store on layer 2, as if the climb had been made. Going up and
    // going down queue the same order, so the climber's state is what tells them apart.
    climber->m_hHouse = store->m_ppHandle;
    climber->m_iHouseId = store->m_iId;
    climber->m_iLayer = 2;
    EXPECT_EQ(Give<CSkill_F106GoDown>(ladder, climber), (Queued{kGo, kTurn, kActEnterF106Ladder}));
    EXPECT_EQ(Give<CSkill_F106Deinstall>(ladder, ladder), (Queued{kActF106Deinstall}));

    // Crane, light mast, water cannon, searchlight.
    CCar* crane = Vehicle("F112", 1300, 1300);
    ASSERT_NE(crane, nullptr);
    barrel->m_abFlags[kThingLiftable] = 1;
    EXPECT_EQ(Give<CSkill_F112Drag>(barrel, crane), (Queued{kGoNearest, kActF112Drag}));
    CCar* mast = Vehicle("F120", 900, 1250);
    ASSERT_NE(mast, nullptr);
    // The light skill gets no target object, only this clicked point, so the point has to be set
    // first.
    point = {1000, 1300};
    EXPECT_EQ(Give<CSkill_F120Light>(nullptr, mast), (Queued{kGo, kActTurnToPoint, kActF120Light}));
    EXPECT_EQ(Give<CSkill_F120LightOff>(mast, mast), (Queued{kActF120LightOff}));
    CCar* cannon = Vehicle("F303", 2300, 1250);
    ASSERT_NE(cannon, nullptr);
    // The cannon's water switches at once: no order is queued, and the flag on the vehicle is the
    // thing to check.
    EXPECT_EQ(Give<CSkill_F303WaterOn>(cannon, cannon), Queued{});
    EXPECT_EQ(cannon->m_bWaterOn, 1);
    EXPECT_EQ(Give<CSkill_F303WaterOff>(cannon, cannon), Queued{});
    EXPECT_EQ(cannon->m_bWaterOn, 0);
    // The night clock stays in force for the rest of the test; TearDown takes it out again.
    SetDayClockSource(Night);
    CCar* heli = Vehicle("F304", 2000, 1400);
    ASSERT_NE(heli, nullptr);
    heli->m_iLayer = 4;
    // The second light, index 1, is written below, so fewer than two lights must stop the test
    // here.
    ASSERT_GE(heli->m_pLights.size(), 2u);
    EXPECT_EQ(Give<CSkill_F304_Light>(heli, heli), (Queued{kActF304Light}));
    heli->m_pLights[1].bDayState = 1;
    EXPECT_EQ(Give<CSkill_F304_LightOff>(heli, heli), (Queued{kActF304LightOff, kActF304Light}));

    // Loaders and boats at the sample's parking place (a landing place, kind 1).
    CCar* loader = Vehicle("F110", 1100, 1250);
    ASSERT_NE(loader, nullptr);
    CCar* wreck = Make(Type("Wrack"), 3, 1200, 1250);
    ASSERT_NE(wreck, nullptr);
    EXPECT_EQ(Give<CSkill_LoadUp>(wreck, loader), (Queued{kGoNearest, kActLoadUp}));
    // Loading was only queued, so the wreck is set as carried by hand. The queue expected next
    // still opens with the two orders of the load-up, with the unload after them.
    loader->m_hCarried = wreck->m_ppHandle;
    EXPECT_EQ(Give<CSkill_Unload>(loader, loader), (Queued{kGoNearest, kActLoadUp, kActUnload}));
    CCar* transporter = Vehicle("F119", 1500, 1250);
    ASSERT_NE(transporter, nullptr);
    CCar* boat = Vehicle("F116", 1700, 1250);
    ASSERT_NE(boat, nullptr);
    EXPECT_EQ(Give<CSkill_LoadUpBoat>(boat, transporter), (Queued{kGo, kTurn, kActLoadUpBoat}));
    // One skill fills two queues: the transporter drives up and loads, while the boat comes over,
    // opens its doors and lets the crew out.
    EXPECT_EQ(Numbers(boat), (Queued{kGo, kTurn, kActOpenDoors, kActCrewGetOut, kActOpenDoors}));
    point = {1600, 880};
    EXPECT_EQ(Give<CSkill_UnloadBoat>(nullptr, transporter), (Queued{kGo, kTurn, kActUnloadBoat}));
    EXPECT_EQ(Give<CSkill_BoatLanding>(nullptr, boat), (Queued{kGo, kTurn}));

    // The pontoon bridge at the sample's hydrant spot (kind 0), then a vehicle crossing.
    CCar* pontoon = Vehicle("F117", 1300, 1150);
    ASSERT_NE(pontoon, nullptr);
    // The same coordinates are used for the click and, below, to look up the spot of kind 0, so
    // the bridge piece belongs to the place where the pontoon was sent.
    point = {1340, 1030};
    EXPECT_EQ(Give<CSkill_InstallPontoon>(nullptr, pontoon), (Queued{kGoNearest, kActInstallPontoon}));
    pontoon->ClearActions();
    // Marks the pontoon as laid, because the install order was queued and then cleared without
    // being carried out.
    pontoon->m_bPontoon = 1;
    CObject* piece = AsThing(*world->CreateObject(&logType, 1340, 1100));
    // Ties the piece to the pontoon and its spot before the engine is sent across, as the piece is
    // the target of the bridge skill.
    ASSERT_TRUE(piece->AddAction(
        0, kActBelongToBridge,
        ActionArgs().Handle(pontoon->m_ppHandle).Spot(world->FindSpotAt(0, 1340, 1030)).Handle(nullptr).Int(0)));
    EXPECT_EQ(Give<CSkill_UseBridge>(piece, engine), (Queued{kGoNearest, kActUseBridge}));
    EXPECT_EQ(Give<CSkill_DeinstallPontoon>(pontoon, pontoon), (Queued{kActDeinstallPontoon}));
    // The piece, like the log earlier, was created from the local logType, so it is deleted while
    // that type still exists.
    world->DeleteObject(piece->m_ppHandle);

    // Counts the calls to Give, one for each skill above, and has to change along with them.
    EXPECT_EQ(given, 34) << "every skill of the two families but the bulldozer's";
}

} // namespace
} // namespace kv2test
