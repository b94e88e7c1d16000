/*
 * Checks the skills for tools, trees, logs and locked houses at the level of orders. A test builds
 * units and targets with the shared fixture, asks CanApply who may do what, calls Apply and reads
 * the person's queue back through Numbers and Orders. The world is not ticked here, so what counts
 * is which orders are queued, in what sequence and with which values. Several tests keep one
 * person and one target and change a single field between calls, so the order of their statements
 * matters.
 */
#include "Skill/EquipmentSkills.h"
#include "Skill/SkillFixture.h"

#include "Base/Helper.h"

namespace kv2test {
namespace {

using EquipmentSkills = SkillTest;

// The walks and turns are compared by bare number, next to the kAct constants for the work that
// follows them.
constexpr int32_t kGo = 143, kStraight = 144, kGoNearest = 145, kTurn = 147;

TEST_F(EquipmentSkills, EachFetchSkillTakesItsToolFromItsVehicles) {
    struct Case {
        int32_t slot;
        const char* vehicle;
        bool accepted;
    } cases[] = {
        {SkillSlotOf<CSkill_GetAxeFromCar>(), "F105", false},
        {SkillSlotOf<CSkill_GetExtFromCar>(), "F105", true},
        {SkillSlotOf<CSkill_GetAxeFromCar>(), "F108", true},
        {SkillSlotOf<CSkill_GetAxeFromCar>(), "f104", true}, // names without case
        {SkillSlotOf<CSkill_GetShearsFromCar>(), "F108", true},
        {SkillSlotOf<CSkill_GetShearsFromCar>(), "F104", false},
        {SkillSlotOf<CSkill_GetChainsawFromCar>(), "F102", true},
        {SkillSlotOf<CSkill_GetChainsawFromCar>(), "F104", false},
        {SkillSlotOf<CSkill_GetHoseFromCar>(), "F102", true},
        {SkillSlotOf<CSkill_GetHoseFromCar>(), "F108", false},
        {SkillSlotOf<CSkill_GetRopeFromCar>(), "F102", true},
        {SkillSlotOf<CSkill_GetRopeFromCar>(), "F105", false},
    };
    CPerson* person = Make("Firefighter", kRolePlayer, 1000, 1000);
    // The x runs on by 200 for each case, so the twelve vehicles stand at 1700 to 3900 and those
    // made after the loop begin clear of them at 4000.
    float x = 1500;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.vehicle) + " slot " + std::to_string(c.slot));
        CCarType* type = CarType(c.vehicle, 3);
        // Each vehicle in the table gets door set 3, so a refusal comes from the pairing of tool
        // and vehicle name and not from a missing equipment door.
        Door(type, 3, 30, 0, 0);
        CCar* car = Car(type, 2, x += 200, 1500);
        EXPECT_EQ(Skill(c.slot)->CanApply(car->m_ppHandle, person->m_ppHandle), c.accepted);
    }
    // Without an equipment door, or for a unit that is no person, nothing is fetched.
    CCar* doorless = Car(CarType("F102", 3), 2, 4000, 1500);
    CCar* other = Car(CarType("F101", 1), 2, 4200, 1500);
    EXPECT_FALSE(Skill(SkillSlotOf<CSkill_GetHoseFromCar>())->CanApply(doorless->m_ppHandle, person->m_ppHandle));
    // This vehicle has an equipment door, so the refusal that follows comes from a car being the
    // unit; the last check then uses a proper person and fails on the null target.
    CCarType* engine = CarType("F102", 3);
    Door(engine, 4, 30, 0, 0);
    CCar* car = Car(engine, 2, 4400, 1500);
    EXPECT_FALSE(Skill(SkillSlotOf<CSkill_GetHoseFromCar>())->CanApply(car->m_ppHandle, other->m_ppHandle));
    EXPECT_FALSE(Skill(SkillSlotOf<CSkill_GetHoseFromCar>())->CanApply(nullptr, person->m_ppHandle));
}

TEST_F(EquipmentSkills, FetchWalksToTheEquipmentDoorAndTurnsAbout) {
    // Door set 4 alone: walk, turn, fetch with one point, turn about.
    CCarType* type = CarType("F102", 3);
    Door(type, 4, 30, 0, 0); // side kind 0: the person faces the vehicle's direction + 4
    CCar* car = Car(type, 2, 1500, 1500);
    CPerson* person = Make("Firefighter", kRolePlayer, 1000, 1000);
    // This action must be gone from the list below, which shows that Apply replaces the queue
    // instead of adding to it.
    kv2test::Queue(person, kActDoNothing, ActRunning);
    ASSERT_TRUE(Skill(SkillSlotOf<CSkill_GetChainsawFromCar>())->Apply(car->m_ppHandle, person->m_ppHandle));
    std::vector<SOrder> orders = Orders(person);
    ASSERT_EQ(Numbers(person), (std::vector<int32_t>{kGo, kTurn, kActGetChainsawFromCar, kTurn}));
    EXPECT_EQ(orders[1].values[2], 4) << "faces the door";
    EXPECT_EQ(orders[2].handles[0], car->m_ppHandle);
    // The vehicle's position, the count of one point, then the point itself. It has to equal the
    // end of the walk, or the person would be fetching from a place he was not sent to.
    EXPECT_EQ(orders[2].values, (std::vector<double>{0, 1500, 1500, 1, orders[0].values[0], orders[0].values[1]}));
    // Sixteen headings make a full circle, so 8 is half a turn, whichever way the person faces
    // after the fetch.
    EXPECT_EQ(orders[3].values, (std::vector<double>{0, 0, 8, 0, 0})) << "a relative turn by 8";

    // Both equipment doors: the nearer of the two, then the fetch with both points.
    Door(type, 3, -30, 0, 1);
    ASSERT_TRUE(Skill(SkillSlotOf<CSkill_GetShearsFromCar>())->Apply(car->m_ppHandle, person->m_ppHandle));
    orders = Orders(person);
    // With two places to choose from there is no turn between the walk and the fetch. Both orders
    // carry the count, the walk as its first value and the fetch as its fourth.
    ASSERT_EQ(Numbers(person), (std::vector<int32_t>{kGoNearest, kActGetShearsFromCar, kTurn}));
    EXPECT_EQ(orders[0].values[0], 2);
    EXPECT_EQ(orders[1].values[3], 2);
    // Set 4 was given to the type before set 3, yet set 3 leads the list, so the order of adding
    // does not decide.
    EXPECT_EQ(orders[1].values[4], orders[0].values[1]) << "set 3 first";
}

TEST_F(EquipmentSkills, DropEquipmentWalksBackAlongAPluggedHoseOnly) {
    CObject* hydrant = Thing("Hydrant", 1200, 900);
    CSkill* drop = Skill(SkillSlotOf<CSkill_DropEquipment>());
    CPerson* carrier = Make("FirefighterCarryHose", kRolePlayer, 1000, 1000);
    CPerson* layer = Make("FirefighterHose", kRolePlayer, 1100, 1000);
    CPerson* loose = Make("Firefighter2Hose", kRolePlayer, 1300, 1000);
    // Carrier and layer get the same hose start at the same hydrant, so the difference in their
    // orders comes from their person types. The loose one gets none and shows that the missing
    // handle is coped with.
    SetHandle(hydrant->m_ppHandle, carrier->m_hHoseStart, carrier->m_iHoseStartId);
    SetHandle(hydrant->m_ppHandle, layer->m_hHoseStart, layer->m_iHoseStartId);
    EXPECT_FALSE(drop->CanApply(layer->m_ppHandle, carrier->m_ppHandle)) << "only on itself";
    EXPECT_FALSE(drop->CanApply(nullptr, carrier->m_ppHandle));

    ASSERT_TRUE(drop->Apply(carrier->m_ppHandle, carrier->m_ppHandle));
    EXPECT_EQ(Numbers(carrier), std::vector<int32_t>{kActDropEquipment}) << "the hose is not plugged";
    ASSERT_TRUE(drop->Apply(layer->m_ppHandle, layer->m_ppHandle));
    ASSERT_EQ(Numbers(layer), (std::vector<int32_t>{kStraight, kActDropEquipment}));
    // The target is the hydrant's own position, 1200 and 900, and not a point beside it.
    EXPECT_EQ(Orders(layer)[0].values, (std::vector<double>{1200, 900, 3, MoveStraightLine}));
    // A hose layer without a connection (as a savegame may hold) only drops.
    ASSERT_TRUE(drop->Apply(loose->m_ppHandle, loose->m_ppHandle));
    EXPECT_EQ(Numbers(loose), std::vector<int32_t>{kActDropEquipment});
}

TEST_F(EquipmentSkills, CutTreeFellsCuttableTreesThatStillStand) {
    CPerson* person = Make("FirefighterChainsaw", kRolePlayer, 1000, 1000);
    CObject* tree = Thing("Baum", 1200, 1000);
    CSkill* cut = Skill(SkillSlotOf<CSkill_CutTree>());
    EXPECT_FALSE(cut->CanApply(tree->m_ppHandle, person->m_ppHandle)) << "not cuttable";
    // Flag 1 of the object is what makes it cuttable; nothing else has changed since the refusal
    // above.
    tree->m_abFlags[1] = 1;
    EXPECT_TRUE(cut->CanApply(tree->m_ppHandle, person->m_ppHandle));
    tree->m_iFireState = 1;
    EXPECT_FALSE(cut->CanApply(tree->m_ppHandle, person->m_ppHandle)) << "burning";
    tree->m_iFireState = 0;
    // Burnt down: the terrain it leaves decides (its value for class 7 below 100).
    tree->m_bBurnt = 1;
    tree->m_iEnergy = 0;
    // The local pointer keeps ownership and the type gets a bare one, so the terrain has to stay
    // in scope until the last check and the Apply on this tree.
    auto after = MakeTerrain("ash", 0);
    tree->GetObjectType()->m_pTerrainAfterFire = after.get();
    // The two values sit on either side of the limit: 100 is refused, 99 accepted. 99 has to come
    // last, because the Apply below needs a tree that may be cut.
    for (int32_t value : {100, 99}) {
        after->m_aiPassage[7] = value;
        EXPECT_EQ(cut->CanApply(tree->m_ppHandle, person->m_ppHandle), value < 100) << value;
    }
    // The tree is cuttable for the person at this point, so it is the car as unit that is refused.
    EXPECT_FALSE(cut->CanApply(tree->m_ppHandle, Car(CarType("F102", 3), 2, 500, 500)->m_ppHandle));

    ASSERT_TRUE(cut->Apply(tree->m_ppHandle, person->m_ppHandle));
    const std::vector<SOrder> orders = Orders(person);
    ASSERT_EQ(Numbers(person), (std::vector<int32_t>{kGoNearest, kActCutTree}));
    EXPECT_EQ(orders[0].values[0], 4);
    // Two leading values and four places of three values each: 2 + 4 * 3 = 14.
    ASSERT_EQ(orders[1].values.size(), 14u);
    EXPECT_EQ(orders[1].values[1], 10000 / 50) << "10 s, in ticks";
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // The two lists are shifted by one. Place i starts at 1 + 3 * i in the walk and at 2 + 3 *
        // i in the work, so for i = 1 value 4 must equal value 5, and the facing 6 is found at
        // value 7.
        EXPECT_EQ(orders[1].values[2 + 3 * i], orders[0].values[1 + 3 * i]) << "the same places";
        EXPECT_EQ(orders[1].values[4 + 3 * i], (std::vector<double>{14, 6, 2, 10})[static_cast<size_t>(i)]);
    }
}

TEST_F(EquipmentSkills, BreakHouseWithAxeStandsBeforeTheEntrance) {
    CHouse* locked = House(2000, 2000, kHouseLocked);
    CHouse* open = House(3000, 2000, kHouseOpen);
    CPerson* person = Make("FirefighterAxe", kRolePlayer, 1000, 1000);
    CSkill* axe = Skill(SkillSlotOf<CSkill_BreakHouseWithAxe>());
    EXPECT_TRUE(axe->CanApply(locked->m_ppHandle, person->m_ppHandle));
    EXPECT_FALSE(axe->CanApply(open->m_ppHandle, person->m_ppHandle));
    // Both skills must give the same answer for the same house and person, so a change to the rule
    // in one of them has to reach the other.
    EXPECT_EQ(axe->CanApply(locked->m_ppHandle, person->m_ppHandle),
              Skill(SkillSlotOf<CSkill_EnterLockedHouse>())->CanApply(locked->m_ppHandle, person->m_ppHandle));
    // The house is still locked; the shown interior is enough to refuse. It is reset afterwards
    // because the Apply below needs the house to be accepted.
    locked->m_bInterior = 1;
    EXPECT_FALSE(axe->CanApply(locked->m_ppHandle, person->m_ppHandle)) << "interior shown";
    locked->m_bInterior = 0;

    ASSERT_TRUE(axe->Apply(locked->m_ppHandle, person->m_ppHandle));
    const std::vector<SOrder> orders = Orders(person);
    // The walk to the entrance (a locked house is not entered), then the axe.
    ASSERT_EQ(Numbers(person), (std::vector<int32_t>{kGo, kTurn, kActBreakHouseWithAxe}));
    // The entrance (0, 40) facing 0; the person stands 8 / 2 + 4 behind it.
    const SDirectionRow& back = g_DirectionTable[8];
    // The expected coordinates are cut to whole numbers because the order holds a whole point. The
    // last value is 4000 ms in ticks of 50 ms, which makes 80.
    EXPECT_EQ(orders[2].values, (std::vector<double>{0, double(TruncToInt(2000 + 8 * back.fDirX)),
                                                     double(TruncToInt(2040 + 8 * back.fDirY)), 0, 4000 / 50}));
    EXPECT_EQ(orders[2].handles[0], locked->m_ppHandle);
}

TEST_F(EquipmentSkills, PullAwayLogTakesTheSidesOfItsLogType) {
    CPerson* person = Make("Firefighter", kRolePlayer, 1000, 1000);
    CObject* along = Thing("log02", 1300, 1000);
    // The upper case name must be taken for a log too.
    CObject* across = Thing("LOG06", 1600, 1000);
    CObject* stone = Thing("Stein", 1900, 1000);
    CSkill* pull = Skill(SkillSlotOf<CSkill_PullAwayLog>());
    EXPECT_FALSE(pull->CanApply(stone->m_ppHandle, person->m_ppHandle));
    struct Case {
        CObject* log;
        // A log is worked on from two places whose facings are opposite, eight apart: 14 and 6 for
        // one log type, 10 and 2 for the other.
        double facings[2];
    } cases[] = {{along, {14, 6}}, {across, {10, 2}}};
    for (const Case& c : cases) {
        ASSERT_TRUE(pull->Apply(c.log->m_ppHandle, person->m_ppHandle));
        const std::vector<SOrder> orders = Orders(person);
        ASSERT_EQ(Numbers(person), (std::vector<int32_t>{kGoNearest, kActPullAwayLog}));
        EXPECT_EQ(orders[0].values[0], 2);
        // Three leading values and two places of three: 3 + 2 * 3 = 9, which puts the facings at
        // values 5 and 8.
        ASSERT_EQ(orders[1].values.size(), 9u);
        EXPECT_EQ(orders[1].values[1], c.log->m_fPosX);
        EXPECT_EQ(orders[1].values[2], 1000);
        EXPECT_EQ(orders[1].values[5], c.facings[0]);
        EXPECT_EQ(orders[1].values[8], c.facings[1]);
    }
}

TEST_F(EquipmentSkills, PutDownLogPlacesTheLogAtTheFirstFreeSide) {
    CPerson* person = Make("FirefighterWithLog", kRolePlayer, 1000, 1000);
    // A log 60 long and 4 thick, carried where the person stands.
    CObjectType* logType = ObjectType("log02", "Nature");
    // The box is given by its half lengths, so 30 and 2 make the log 60 by 4.
    SetShape(*logType, *MakeBox(30, 2));
    logType->m_iMaxWidth = 20;
    CObject* log = As<CObject>(m_pWorld->CreateObject(logType, 1000, 1000));
    // Carrying is recorded on both sides: the person holds the log's handle and id, the log links
    // back to the person with his id and moves to layer 1. The checks after a failed Apply look at
    // the log's side of it.
    auto carry = [&] {
        SetHandle(log->m_ppHandle, person->m_hCarried, person->m_iCarriedId);
        log->m_ppLink = person->m_ppHandle;
        log->m_iLinkId = person->m_iId;
        log->m_iLayer = 1;
    };
    CSkill* put = Skill(SkillSlotOf<CSkill_PutDownLog>());
    EXPECT_FALSE(put->CanApply(person->m_ppHandle, person->m_ppHandle)) << "carries nothing";
    carry();
    ASSERT_TRUE(put->CanApply(person->m_ppHandle, person->m_ppHandle));
    // The skill is aimed at the carrier himself; the log he carries is no valid target.
    EXPECT_FALSE(put->CanApply(log->m_ppHandle, person->m_ppHandle));

    // Every side blocked: the log stays carried where it was and nothing is queued.
    auto solid = MakeTerrain("wall", 0);
    std::vector<CObject*> blockers;
    for (int32_t d : {2, 6, 10, 14}) {
        int32_t x = 0, y = 0;
        // The log is asked for the points, not the person, so each blocker stands where the log
        // would lie on that side.
        log->GetPointBesideObject(person->m_ppHandle, d, &x, &y);
        blockers.push_back(Thing("Stein", static_cast<float>(x), static_cast<float>(y), solid.get()));
    }
    // A failed Apply must leave this action alone. A skill that cleared the queue before it had
    // found a free side would be caught here.
    kv2test::Queue(person, kActDoNothing, ActRunning);
    EXPECT_FALSE(put->Apply(person->m_ppHandle, person->m_ppHandle));
    EXPECT_EQ(Numbers(person), std::vector<int32_t>{kActDoNothing});
    EXPECT_EQ(log->m_ppLink, person->m_ppHandle);
    EXPECT_EQ(log->m_iLinkId, person->m_iId);
    EXPECT_EQ(log->m_iLayer, 1);
    EXPECT_EQ(log->m_fPosX, 1000);

    // The first side free: the log lies there and the person turns to it.
    for (CObject* blocker : blockers)
        m_pWorld->DeleteObject(blocker->m_ppHandle);
    int32_t x = 0, y = 0;
    log->GetPointBesideObject(person->m_ppHandle, 2, &x, &y);
    // If the free side had the same x as the carried log, the position check below would pass even
    // for a log that had not moved.
    ASSERT_NE(x, 1000);
    ASSERT_TRUE(put->Apply(person->m_ppHandle, person->m_ppHandle));
    const std::vector<SOrder> orders = Orders(person);
    ASSERT_EQ(Numbers(person), (std::vector<int32_t>{kTurn, kActPutDownLog})) << "the turn replaced the queue";
    // The fourth value is 1 here but 0 in the relative turn after a fetch, so the 2 is the heading
    // itself and not an amount to turn by.
    EXPECT_EQ(orders[0].values, (std::vector<double>{0, 0, 2, 1, 0}));
    EXPECT_EQ(orders[1].values, (std::vector<double>{double(x), double(y), 2}));
    // Apply moves the log at once, while its link and layer wait for the queued action.
    EXPECT_EQ(log->m_fPosX, x);
    EXPECT_EQ(log->m_fPosY, y);
    EXPECT_EQ(log->m_ppLink, person->m_ppHandle) << "still carried until the action sets it down";
    EXPECT_EQ(log->m_iLayer, 1);
}

} // namespace
} // namespace kv2test
