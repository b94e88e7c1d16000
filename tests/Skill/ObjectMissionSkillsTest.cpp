/*
 * Checks skills that work on mission objects such as switches, a rocket, sand, barrels and a
 * hospital: when CanApply offers them and what Apply leaves in the unit's queue. A test places its
 * units and targets, makes a mission current where the skill depends on one, and reads the queue
 * back with Numbers for the action numbers and Orders for their arguments. The queue is the state
 * to watch: some skills replace it and others append, so tests put an action in beforehand and
 * look whether it survives. Mission fields are changed between calls to show that the offer
 * follows the mission's present state.
 */
#include "Skill/ObjectMissionSkills.h"
#include "Mission/Mission03.h"
#include "Mission/Mission05.h"
#include "Mission/Mission10.h"
#include "Mission/Mission15.h"
#include "Mission/Mission22.h"
#include "Skill/Mission01Skills.h"
#include "Skill/MissionSkillFixture.h"

namespace kv2test {
namespace {

using ObjectMissionSkills = MissionSkillTest;

// The four diagonal sides of a switch, each facing back at it.
const std::initializer_list<std::pair<int, int>> kSwitchSides{{2, 10}, {14, 6}, {10, 2}, {6, 14}};

// Each row goes through the same steps: a wrong target and a null one are refused, then the right
// one is applied from outdoors and again from inside a house. Only the rows with houseMoves set
// have to put the way out of the house in front of the approach.
TEST_F(ObjectMissionSkills, SwitchesAreWorkedFromTheNearestOfTheirFourSides) {
    struct Case {
        CSkill* skill;
        const char* name;
        bool person;     // the target is a person
        bool houseMoves; // a unit in a house walks out first
    } cases[] = {
        {S<CSkill_M01_SwitchSignal>(), "switch_1", false, false},
        {S<CSkill_M16_SwitchGasSupply>(), "SWITCH_1", false, false},
        {S<CSkill_M04_Switch>(), "schalter40", false, false},
        {S<CSkill_M05_Switch>(), "switch_1", false, false},
        {S<CSkill_M12_ClosePipe>(), "PipeSwitch", false, false},
        {S<CSkill_M23_UseRadioSet>(), "guard_wt", true, false},
        {S<CSkill_M12_MasterSwitch>(), "masterswitch_a", false, true},
        {S<CSkill_M12_MasterSwitch>(), "masterswitch_b", false, true},
    };
    CHouse* house = House(3000, 3000);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.skill->GetName()) + " on " + c.name);
        CBaseObject* target = c.person ? static_cast<CBaseObject*>(Make("Civil - Man1", kRoleCivilian, 1200, 1000))
                                       : Named(c.name, 1200, 1000);
        // Make is not given the row's name, so a person gets it only here; for an object this
        // repeats the name it already has.
        target->SetName(c.name);
        // The decoy is wrong in one respect. In the person row it is an object with the right
        // name, so the refusal must come from its kind; in the other rows it is an object called
        // switch_2, so the name has to decide.
        CBaseObject* other =
            c.person ? static_cast<CBaseObject*>(Named(c.name, 1400, 1000)) : Named("switch_2", 1400, 1000);
        CPerson* unit = Firefighter();
        EXPECT_FALSE(c.skill->CanApply(other->m_ppHandle, unit->m_ppHandle)) << "another name or kind";
        EXPECT_FALSE(c.skill->CanApply(nullptr, unit->m_ppHandle));
        unit->AddAction(4, kDoNothing);
        ASSERT_TRUE(c.skill->Apply(target->m_ppHandle, unit->m_ppHandle));
        const std::vector<SOrder> orders = Orders(unit);
        ASSERT_EQ(Numbers(unit), (std::vector<int32_t>{kGoNearest, kUseObject})) << "the queue is replaced";
        EXPECT_EQ(orders[0].values, NearestOrder(unit, target, kSwitchSides));
        // Arguments are read by their place, and a handle reads as 0 among the values. So the use
        // action holds the target, the number of stand points and then x, y and heading of each, 2
        // + 4 * 3 = 14 values. The points must be the ones the approach chooses from, in the same
        // order.
        std::vector<double> use{0, 4};
        for (double v : StandPoints(unit, target, kSwitchSides))
            use.push_back(v);
        EXPECT_EQ(orders[1].values, use);
        EXPECT_EQ(orders[1].handles[0], target->m_ppHandle);

        Inside(unit, house);
        ASSERT_TRUE(c.skill->Apply(target->m_ppHandle, unit->m_ppHandle));
        const std::vector<int32_t> leave{kGo, kTurn, kLeaveHouse, kGoNearest, kUseObject};
        // The flag is compared with the outcome, so it works both ways: rows with houseMoves must
        // give exactly this queue, while the others must give a different one.
        EXPECT_EQ(Numbers(unit) == leave, c.houseMoves);
    }
}

// CanApply is asked again after each change to a mission, so the skills have to read the current
// mission on every call and may not keep an earlier answer.
TEST_F(ObjectMissionSkills, SwitchesTheirMissionsWatch) {
    CPerson* unit = Firefighter();
    CObject* signal = Named("switch_1", 1200, 1000);
    CCar* lorry1 = Car(CarType("Terroristen", 40), 1, 1500, 1000);
    lorry1->SetName("Terroristen1");
    CCar* lorry2 = Car(CarType("Terroristen", 40), 1, 1800, 1000);
    lorry2->SetName("Terroristen2");
    CObject* reactor = Named("ReaktorSwitch", 1200, 1300);
    CObject* torpedo = Named("TorpedoSwitch", 1200, 1600);

    // Mission 5: the switch is offered until the mission has recorded the supply as off.
    CSkill* m05 = S<CSkill_M05_Switch>();
    EXPECT_TRUE(m05->CanApply(signal->m_ppHandle, unit->m_ppHandle)) << "no mission";
    CMission05& five = Current<CMission05>();
    EXPECT_TRUE(m05->CanApply(signal->m_ppHandle, unit->m_ppHandle));
    five.m_bOilSupplyOff = 1;
    EXPECT_FALSE(m05->CanApply(signal->m_ppHandle, unit->m_ppHandle));
    Mission(5);
    EXPECT_TRUE(m05->CanApply(signal->m_ppHandle, unit->m_ppHandle)) << "a mission of another class";

    // Mission 10: each lorry while it is there and its gas flows.
    CSkill* gas = S<CSkill_M10_SwitchGas>();
    // Current makes the mission anew, with its fields back at their start values, so the lorries
    // must be recorded again each time. A lorry is kept as a handle together with the id of its
    // object, and both have to be filled in.
    auto ten = [&]() -> CMission10& {
        CMission10& m = Current<CMission10>();
        m.m_pLorry[0] = lorry1->m_ppHandle, m.m_iLorryId[0] = lorry1->m_iId;
        m.m_pLorry[1] = lorry2->m_ppHandle, m.m_iLorryId[1] = lorry2->m_iId;
        return m;
    };
    CMission10& m10 = ten();
    EXPECT_TRUE(gas->CanApply(lorry1->m_ppHandle, unit->m_ppHandle)) << "the gas of lorry 1 flows at the start";
    EXPECT_FALSE(gas->CanApply(lorry2->m_ppHandle, unit->m_ppHandle));
    // Both flags are flipped at once and the two answers change places, which ties each lorry to
    // its own entry in m_bGasOn.
    m10.m_bGasOn[0] = 0, m10.m_bGasOn[1] = 1;
    EXPECT_FALSE(gas->CanApply(lorry1->m_ppHandle, unit->m_ppHandle));
    EXPECT_TRUE(gas->CanApply(lorry2->m_ppHandle, unit->m_ppHandle));
    // The handle still leads to lorry 2 and its gas still flows, but the recorded id no longer
    // matches the object. The id must therefore be compared as well as the handle.
    m10.m_iLorryId[1] = -7;
    EXPECT_FALSE(gas->CanApply(lorry2->m_ppHandle, unit->m_ppHandle)) << "the lorry is gone";
    EXPECT_FALSE(gas->CanApply(signal->m_ppHandle, unit->m_ppHandle));
    // Lorry 1 is the one to pass here, because its gas flows in a newly made mission; lorry 2
    // would be refused even in mission 10.
    ExpectOnlyInOwnMission(
        gas, lorry1, unit, [&] { ten(); }, 10);

    // Mission 22: the reactor switch while the reactor runs, the torpedo switch until used.
    CSkill* sw = S<CSkill_M22_Switch>();
    CSkill* tor = S<CSkill_M22_SwitchTorpedo>();
    CMission22& m22 = Current<CMission22>();
    EXPECT_TRUE(sw->CanApply(reactor->m_ppHandle, unit->m_ppHandle));
    EXPECT_TRUE(tor->CanApply(torpedo->m_ppHandle, unit->m_ppHandle));
    EXPECT_FALSE(sw->CanApply(torpedo->m_ppHandle, unit->m_ppHandle));
    m22.m_bReactorOn = 0;
    m22.m_bSilosOpen = 1;
    EXPECT_FALSE(sw->CanApply(reactor->m_ppHandle, unit->m_ppHandle));
    EXPECT_FALSE(tor->CanApply(torpedo->m_ppHandle, unit->m_ppHandle));
    ExpectOnlyInOwnMission(
        sw, reactor, unit, [&] { Current<CMission22>(); }, 22);
    ExpectOnlyInOwnMission(
        tor, torpedo, unit, [&] { Current<CMission22>(); }, 22);
    // m22 was left with its reactor off, so a new mission with a running reactor is needed before
    // the switch can be applied.
    Current<CMission22>();
    ASSERT_TRUE(sw->Apply(reactor->m_ppHandle, unit->m_ppHandle));
    EXPECT_EQ(Numbers(unit), (std::vector<int32_t>{kGoNearest, kUseObject}));
}

TEST_F(ObjectMissionSkills, TheRocketIsDisarmedAfterAWaitAppendedToWhatTheUnitDoes) {
    CSkill* disarm = S<CSkill_M22_Disarm>();
    CObject* rocket = Named("rakete", 1300, 1000);
    CPerson* unit = Firefighter();
    CCar* car = Car(CarType("F101", 1), 2, 900, 900);
    EXPECT_FALSE(disarm->CanApply(rocket->m_ppHandle, car->m_ppHandle)) << "a vehicle";
    // Apart from its capital this name begins with "rakete", so a comparison of the first letters
    // that ignores case would accept it.
    EXPECT_FALSE(disarm->CanApply(Named("Raketen", 1500, 1000)->m_ppHandle, unit->m_ppHandle));
    unit->AddAction(4, kDoNothing);
    ASSERT_TRUE(disarm->Apply(rocket->m_ppHandle, unit->m_ppHandle));
    const std::vector<SOrder> orders = Orders(unit);
    // The action queued beforehand stays in front, since this skill appends. The wait comes
    // between the approach and the use, so the time passes beside the rocket.
    ASSERT_EQ(Numbers(unit), (std::vector<int32_t>{kDoNothing, kGoNearest, kWait, kUseObject}));
    EXPECT_EQ(orders[1].values, NearestOrder(unit, rocket, kSwitchSides));
    // 15000 ms at 50 ms a tick make 300 ticks.
    EXPECT_EQ(orders[2].values, (std::vector<double>{15000 / 50})) << "15 s, in ticks";
    EXPECT_EQ(orders[3].values.size(), 2u + 12u);

    CHouse* house = House(3000, 3000);
    // Because the skill appends, the four actions from the first Apply would otherwise stand
    // before the way out of the house.
    unit->ClearActions();
    Inside(unit, house);
    ASSERT_TRUE(disarm->Apply(rocket->m_ppHandle, unit->m_ppHandle));
    EXPECT_EQ(Numbers(unit), (std::vector<int32_t>{kGo, kTurn, kLeaveHouse, kGoNearest, kWait, kUseObject}));
}

// The clicked hospital only selects which of the mission's stored handles is used; the unit is
// sent to the object behind that handle.
TEST_F(ObjectMissionSkills, AHospitalSendsTheUnitToItsPickUpObjectWhileThatIsThere) {
    CSkill* getOne = S<CSkill_M03_GetOne>();
    CObject* hospital1 = Named("HOSPITAL1", 1500, 1000);
    CObject* hospital2 = Named("Hospital2", 1500, 1500);
    // This stands 1000 away from HOSPITAL1, so stand points around the one cannot be taken for
    // stand points around the other.
    CVObject* brunhild = Zone(2500, 1000, 40, 100);
    CPerson* unit = Make("Paramedic", kRolePlayer, 1000, 1000);
    auto three = [&]() -> CMission03& {
        CMission03& m = Current<CMission03>();
        m.m_pBrunhild = brunhild->m_ppHandle;
        return m;
    };
    CMission03& m = three();
    EXPECT_TRUE(getOne->CanApply(hospital1->m_ppHandle, unit->m_ppHandle));
    EXPECT_FALSE(getOne->CanApply(hospital2->m_ppHandle, unit->m_ppHandle)) << "no pick-up object kept";
    EXPECT_FALSE(getOne->CanApply(Named("Hospital3", 0, 0)->m_ppHandle, unit->m_ppHandle));

    ASSERT_TRUE(getOne->Apply(hospital1->m_ppHandle, unit->m_ppHandle));
    const std::vector<SOrder> orders = Orders(unit);
    ASSERT_EQ(Numbers(unit), (std::vector<int32_t>{kGoNearest, kUseObject}));
    EXPECT_EQ(orders[0].values, NearestOrder(unit, brunhild, kSwitchSides)) << "beside the pick-up object";
    EXPECT_EQ(orders[1].handles[0], brunhild->m_ppHandle) << "not the clicked hospital";

    CBaseObject* gone = nullptr;
    // A handle points to a slot that holds the object pointer. Here the handle itself is not null
    // but its slot is, so the skill has to look into the slot before it offers anything.
    m.m_pBrunhild = &gone;
    unit->ClearActions();
    EXPECT_FALSE(getOne->CanApply(hospital1->m_ppHandle, unit->m_ppHandle)) << "the slot holds no object";
    EXPECT_FALSE(getOne->Apply(hospital1->m_ppHandle, unit->m_ppHandle));
    EXPECT_TRUE(Numbers(unit).empty());
    ExpectOnlyInOwnMission(
        getOne, hospital1, unit, [&] { three(); }, 3);
}

TEST_F(ObjectMissionSkills, FireIsSetToAnythingButPersonsWrecksAndBurntOutThings) {
    CSkill* fire = S<CSkill_MB2_SetOnFire>();
    CPerson* unit = Firefighter();
    CObject* thing = Named("Heu", 1300, 1000);
    // Energy is set by hand: 10 for the thing and 5 for the house leave something to burn, while 0
    // marks the object as burnt out.
    thing->m_iEnergy = 10;
    CObject* burnt = Named("Asche", 1300, 1300);
    burnt->m_iEnergy = 0;
    CHouse* house = House(2000, 2000);
    house->m_iEnergy = 5;
    CCar* wreck = Car(CarType("Wrack", 40), 3, 1600, 1000);
    CCar* car = Car(CarType("Auto", 41), 1, 1600, 1300);
    CVObject* scenery = Zone(2500, 1000, 40, 100);
    struct Case {
        const char* what;
        CBaseObject* target;
        bool offered;
    } cases[] = {
        {"a person", Make("Civil - Man1", kRoleCivilian, 1100, 1100), false},
        {"a thing", thing, true},
        {"a burnt-out thing", burnt, false},
        {"a house", house, true},
        {"a wreck", wreck, false},
        {"a car", car, true},
        {"scenery", scenery, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fire->CanApply(c.target->m_ppHandle, unit->m_ppHandle), c.offered) << c.what;
    EXPECT_FALSE(fire->CanApply(nullptr, unit->m_ppHandle));
    unit->AddAction(4, kDoNothing);
    ASSERT_TRUE(fire->Apply(thing->m_ppHandle, unit->m_ppHandle));
    const std::vector<SOrder> orders = Orders(unit);
    ASSERT_EQ(Numbers(unit), (std::vector<int32_t>{kGoNearest, kSetOnFire}));
    // These are the pairs of kSwitchSides in another order. The order matters to the comparison,
    // since the approach lists its points in the order of the pairs.
    const std::initializer_list<std::pair<int, int>> around{{6, 14}, {14, 6}, {10, 2}, {2, 10}};
    EXPECT_EQ(orders[0].values, NearestOrder(unit, thing, around));
    EXPECT_EQ(orders[1].values[1], 4);
}

TEST_F(ObjectMissionSkills, GateSwitchesAreOfferedByNameUnlessTheFloodHasLockedThem) {
    CSkill* door = S<CSkill_UseDoor>();
    CPerson* unit = Firefighter();
    // The names trace a prefix rule: "Switch" at the start in upper or lower case is enough,
    // whatever follows it. "Swit" is too short, and "aSwitch" has the word in the wrong place.
    struct Case {
        const char* name;
        bool offered;
    } cases[] = {{"Switch3", true}, {"SWITCHED", true}, {"switch_1", true}, {"Swit", false}, {"aSwitch", false}};
    for (const Case& c : cases)
        EXPECT_EQ(door->CanApply(Named(c.name, 1300, 1000)->m_ppHandle, unit->m_ppHandle), c.offered) << c.name;
    CObject* gate = Named("Switch0", 1300, 1300);
    CMission15& m = Current<CMission15>();
    EXPECT_TRUE(door->CanApply(gate->m_ppHandle, unit->m_ppHandle)) << "before the flood";
    m.m_bFlooded = 1;
    EXPECT_FALSE(door->CanApply(gate->m_ppHandle, unit->m_ppHandle)) << "after the flood";
    // Either field locks the gates without the other: first m_bFlooded was set alone, and now
    // m_bDefencesBroken is set with m_bFlooded back at 0.
    m.m_bFlooded = 0, m.m_bDefencesBroken = 1;
    EXPECT_FALSE(door->CanApply(gate->m_ppHandle, unit->m_ppHandle));
    Mission(15);
    EXPECT_TRUE(door->CanApply(gate->m_ppHandle, unit->m_ppHandle)) << "a mission of another class";

    unit->AddAction(4, kDoNothing);
    ASSERT_TRUE(door->Apply(gate->m_ppHandle, unit->m_ppHandle));
    const std::vector<SOrder> orders = Orders(unit);
    ASSERT_EQ(Numbers(unit), (std::vector<int32_t>{kGoToSide, kUseDoor}));
    // This action takes directions and not points: after the place of the handle come the count 4
    // and the sides 2, 6, 10 and 14.
    EXPECT_EQ(orders[0].values, (std::vector<double>{0, 4, 2, 6, 10, 14}));
}

TEST_F(ObjectMissionSkills, SandbagsGoOnBreachesUntilTheirBagsShow) {
    CSkill* loadSand = S<CSkill_M15_LoadUpSand>();
    CSkill* drop = S<CSkill_M15_DropSand>();
    CCar* loader = Car(CarType("F110WithObj", 11), 2, 1000, 1000);
    CPerson* person = Firefighter(900, 900);
    CObject* sand = Named("sand", 1300, 1000);
    EXPECT_TRUE(loadSand->CanApply(sand->m_ppHandle, loader->m_ppHandle));
    EXPECT_FALSE(loadSand->CanApply(sand->m_ppHandle, person->m_ppHandle));
    loader->AddAction(4, kDoNothing);
    ASSERT_TRUE(loadSand->Apply(sand->m_ppHandle, loader->m_ppHandle));
    // The first number of a pair is the side and the second the heading. The switches pair
    // opposite directions, such as 2 and 10, to face the target; here both are equal, so the
    // loader stands with its back to the sand.
    const std::initializer_list<std::pair<int, int>> load{{2, 2}, {6, 6}, {10, 10}, {14, 14}};
    std::vector<SOrder> orders = Orders(loader);
    ASSERT_EQ(Numbers(loader), (std::vector<int32_t>{kGoNearest, kLoadUpSand})) << "the path choice replaces";
    // The points follow the handle's place directly, with no count before them as in the use
    // action.
    std::vector<double> sandArgs{0};
    for (double v : StandPoints(loader, sand, load))
        sandArgs.push_back(v);
    EXPECT_EQ(orders[1].values, sandArgs);

    CObject* breach = Named("11", 1600, 1000, "Defekt_A2");
    CObject* other = Named("12", 1600, 1300, "Deich");
    Current<CMission15>();
    EXPECT_TRUE(drop->CanApply(breach->m_ppHandle, loader->m_ppHandle));
    EXPECT_FALSE(drop->CanApply(other->m_ppHandle, loader->m_ppHandle)) << "no breach type";
    EXPECT_FALSE(drop->CanApply(breach->m_ppHandle, person->m_ppHandle));
    // The bags are tied to their breach by name, "s" in front of "11". As long as m_bVisible is 0
    // the breach counts as open, although the bags object already exists.
    CObject* bags = Named("s11", 1600, 1000);
    bags->m_bVisible = 0;
    EXPECT_TRUE(drop->CanApply(breach->m_ppHandle, loader->m_ppHandle)) << "the bags are still hidden";
    loader->AddAction(4, kDoNothing);
    ASSERT_TRUE(drop->Apply(breach->m_ppHandle, loader->m_ppHandle));
    EXPECT_EQ(Numbers(loader), (std::vector<int32_t>{kGoNearest, kDropSand}));
    bags->m_bVisible = 1;
    EXPECT_FALSE(drop->CanApply(breach->m_ppHandle, loader->m_ppHandle)) << "sealed";
    // With visible bags the breach would be refused in mission 15 too, and the check below needs
    // it to be offered there.
    bags->m_bVisible = 0;
    ExpectOnlyInOwnMission(
        drop, breach, loader, [&] { Current<CMission15>(); }, 15);
}

TEST_F(ObjectMissionSkills, BarrelsAreLoadedAfterWhatTheLoaderDoesOneAtATimeOnTheRescueLoader) {
    CSkill* barrel = S<CSkill_M15_LoadUpBarrel>();
    CObject* fass = Named("Fass", 1300, 1000);
    CCar* loader = Car(CarType("F110", 9), 2, 1000, 1000);
    CCar* f116 = Car(CarType("F116", 17), 2, 1000, 1300);
    EXPECT_TRUE(barrel->CanApply(fass->m_ppHandle, loader->m_ppHandle));
    EXPECT_TRUE(barrel->CanApply(fass->m_ppHandle, f116->m_ppHandle));
    EXPECT_FALSE(barrel->CanApply(fass->m_ppHandle, Firefighter()->m_ppHandle));
    // The load is a second barrel and not the one clicked, so the refusal comes from carrying
    // something and not from the target.
    f116->m_hCarried = SHeldHandle(Named("Fass", 2000, 2000)->m_ppHandle);
    EXPECT_FALSE(barrel->CanApply(fass->m_ppHandle, f116->m_ppHandle)) << "it carries one";
    // The F110 gets the same load and is still offered the skill, so the limit of one barrel holds
    // for the F116 and not for the F110.
    loader->m_hCarried = f116->m_hCarried;
    EXPECT_TRUE(barrel->CanApply(fass->m_ppHandle, loader->m_ppHandle));

    loader->AddAction(4, kDoNothing);
    ASSERT_TRUE(barrel->Apply(fass->m_ppHandle, loader->m_ppHandle));
    const std::vector<SOrder> orders = Orders(loader);
    ASSERT_EQ(Numbers(loader), (std::vector<int32_t>{kDoNothing, kGo, kStopTarget, kGoToSide, kLoadUpBarrel}));
    EXPECT_EQ(orders[1].values.back(), 50) << "arrival distance";
}

TEST_F(ObjectMissionSkills, TheTutorialExtinguishesFromTheCannonsRange) {
    CSkill* tuto = S<CSkill_TutoExtinguish>();
    CCarType* type = CarType("F101", 1);
    type->m_pCannon = std::make_unique<CCarCannon>();
    // The flame is 500 from the engine and the cannon reaches 400, so the engine has to close in.
    // The range must turn up again as the arrival distance, the last argument of the go action.
    type->m_pCannon->sRange = 400;
    CCar* engine = Car(type, 2, 1000, 1000);
    CObject* flame = Named("flame", 1500, 1000);
    EXPECT_FALSE(tuto->CanApply(engine->m_ppHandle, engine->m_ppHandle)) << "the unit itself";
    EXPECT_FALSE(tuto->CanApply(nullptr, engine->m_ppHandle));
    engine->AddAction(4, kDoNothing);
    ASSERT_TRUE(tuto->Apply(flame->m_ppHandle, engine->m_ppHandle));
    const std::vector<SOrder> orders = Orders(engine);
    ASSERT_EQ(Numbers(engine), (std::vector<int32_t>{kGo, kTurn, kExtinguish}));
    EXPECT_EQ(orders[0].handles[8], flame->m_ppHandle);
    EXPECT_EQ(orders[0].values.back(), 400);
    EXPECT_EQ(orders[1].values, (std::vector<double>{0, 0, 10, 1, 0}));
    EXPECT_EQ(orders[2].values, (std::vector<double>{0, 0}));
}

} // namespace
} // namespace kv2test
