// Skills, set-up, the plane's pass and the per-tick work of cars.
#include "Action/ActionArgs.h"
#include "Base/BankSprite.h"
#include "Base/DayTime.h"
#include "Base/FloorPolygon.h"
#include "Units/Car/CarFixture.h"
#include "Units/Object/Object.h"
#include "Units/Object/ObjectType.h"
#include "Units/WaterStream.h"
#include "World/Material.h"
#include "support/HookMission.h"

#include <cmath>

namespace {

using kv2test::ActionClassScope;
using kv2test::CarTest;

using Names = std::vector<std::string>;

// Turns the list into plain names in their order, so a comparison checks both content and
// sequence.
Names SkillNames(const CCarType* type, int32_t mode, bool installed) {
    Names names;
    for (const SCarSkillEntry& e : GetCarSkillList(type, mode, installed))
        names.push_back(e.name);
    return names;
}

// The lists depend on type name, crew, mode and whether the ladder is installed. Modes 1 and 4
// offer nothing. F303 has a crew of 0 and so lacks Skill_CrewGetOut, and an F106 with its ladder
// up can only take it down or let the crew out, not drive.
TEST_F(CarTest, SkillsByTypeModeAndLadder) {
    const Names drive = {"Skill_Go", "Skill_UseBridge", "Skill_ReturnToBase", "Skill_CrewGetOut"};
    auto with = [&](Names extra) {
        Names n = drive;
        n.insert(n.end(), extra.begin(), extra.end());
        return n;
    };
    struct Case {
        const char* type;
        int crew;
        int32_t mode;
        bool installed;
        Names skills;
    } cases[] = {
        {"F104", 6, 2, false, with({"Skill_Extinguish", "Skill_CoolDown"})},
        {"F104", 6, 1, false, {}},
        {"F104", 6, 4, false, {}},
        {"F111", 0, 2, false, {}},
        {"F116",
         2,
         2,
         false,
         {"Skill_Go", "Skill_CrewGetOut", "Skill_BoatLanding", "Skill_LoadUpBoat", "Skill_PickupDrowning"}},
        {"F114", 1, 2, false, {"Skill_Go", "Skill_UseBridge", "Skill_CrewGetOut", "Skill_ClearWay"}},
        {"F106", 2, 2, false, with({"Skill_F106Install", "Skill_F106Deinstall"})},
        {"F106", 2, 2, true, {"Skill_F106Deinstall", "Skill_CrewGetOut"}},
        {"F303",
         0,
         2,
         false,
         {"Skill_Go", "Skill_UseBridge", "Skill_ReturnToBase", "Skill_F303WaterOn", "Skill_F303WaterOff"}},
        {"F304",
         2,
         2,
         false,
         {"Skill_Go", "Skill_ReturnToBase", "Skill_CrewGetOut", "Skill_HeliLanding", "Skill_HeliObserve",
          "Skill_F304_Light", "Skill_F304_LightOff"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " mode " + std::to_string(c.mode));
        CCarType type(c.type);
        type.m_iCrew = c.crew;
        EXPECT_EQ(SkillNames(&type, c.mode, c.installed), c.skills);
    }
}

TEST_F(CarTest, SetupSkillsTakesWhatTheRegistryHasWithTheSounds) {
    // The two chars only lend their addresses as distinct skill pointers. They are no CSkill
    // objects, so nothing may look behind them.
    static char go, mission;
    // Knows a single skill. The others on the type's list are not found and must be skipped, not
    // stored as null.
    g_WorldServices.findSkill = [](const char* name) -> CSkill* {
        return std::string(name) == "Skill_Go" ? reinterpret_cast<CSkill*>(&go) : nullptr;
    };
    CBaseObject** told = nullptr;
    auto hooks = std::make_unique<kv2test::HookMission>();
    hooks->addMissionSkills = [&](CBaseObject** unit) {
        told = unit;
        static_cast<CMovedObject*>(*unit)->AddSkill(reinterpret_cast<CSkill*>(&mission), {-1});
    };
    // The qualifier is needed: the static char named mission hides the fixture's member in this
    // function.
    this->mission = std::move(hooks);
    // Must be in place before the car is made, as the set-up of the car calls the mission's hook.
    g_pCurrentMission = this->mission.get();
    CCar* car = Make(Type("F101"), 2, 500, 500);
    // One skill comes from the registry and one from the mission, which is asked last and so lands
    // at index 1. Slot 0 has the six sounds 10 to 15.
    ASSERT_EQ(car->m_iSkillCount, 2);
    EXPECT_EQ(car->GetSkill(0), reinterpret_cast<CSkill*>(&go));
    EXPECT_EQ(car->m_aiSoundCount[0], 6);
    EXPECT_EQ(car->m_aiSounds[0][0], 10);
    EXPECT_EQ(car->m_aiSounds[0][5], 15);
    EXPECT_EQ(car->GetSkill(1), reinterpret_cast<CSkill*>(&mission));
    EXPECT_EQ(told, car->m_ppHandle);
}

TEST_F(CarTest, SetUpAfterPlacement) {
    // Set before the car exists, because the lights take their start time from the tick count.
    StartMission().m_iTicks = 100;
    CCar* car = Make(Type("F101"), 2, 500, 400, 7);
    EXPECT_EQ(car->m_fPosX, 500.0f);
    EXPECT_EQ(car->m_fPosY, 400.0f);
    EXPECT_EQ(car->m_iTurretDir, 7);
    EXPECT_EQ(car->m_iEnergy, 1000000);
    EXPECT_EQ(car->m_iSirenSound, CCarType::GetSirenSound("F101"));
    EXPECT_NE(car->m_iSirenSound, -1);
    ASSERT_EQ(car->m_iLightCount, 2);
    // Each timer starts its own phase back from the current tick, so lights of one car are out of
    // step: a phase of 5 gives 95.
    EXPECT_EQ(car->m_pLights[0].iTimer, 100 - car->m_pLights[0].pRecord->iPhase);
    EXPECT_EQ(car->m_pLights[1].iTimer, 100 - 5);
    EXPECT_EQ(car->m_pActAnim, Type("F101")->m_pStand);
    EXPECT_EQ(car->m_fCurSpeed, Type("F101")->m_fSpeed);
    CCar* wreck = Make(Type("Wrack"), 3, 900, 400);
    // Type and mode make it a wreck from the start, with no energy to lose.
    EXPECT_EQ(wreck->m_iEnergy, 0);
    EXPECT_EQ(world->CreateCar(nullptr, 2, 0, 0, 0), nullptr);
}

TEST_F(CarTest, AnF118BringsItsF114AndAnF117ItsF116) {
    // The types of the loads must be on disk first, since creating a carrier creates its load at
    // once.
    Write(Vehicle("F114", 1));
    Write(Vehicle("F116", 2));
    for (auto [carrier, carried] : {std::pair{"F118", "F114"}, {"F117", "F116"}}) {
        SCOPED_TRACE(carrier);
        CCar* car = Make(Write(Vehicle(carrier, 2)), 2, 800, 600, 3);
        CBaseObject* load = car->m_hCarried.Object();
        ASSERT_NE(load, nullptr);
        EXPECT_EQ(load->m_pType->m_pName, carried);
        EXPECT_EQ(load->m_iLayer, 1);
        EXPECT_EQ(load->m_fPosX, 800.0f);
        EXPECT_EQ(static_cast<CCar*>(load)->m_cActDir, 3);
        EXPECT_EQ(static_cast<CCar*>(load)->m_iMode, 2);
        // The link back to the carrier is a handle together with an id. The handle alone would
        // also match a later unit in the same slot.
        EXPECT_EQ(load->m_ppLink, car->m_ppHandle);
        EXPECT_EQ(load->m_iLinkId, car->m_iId);
    }
    // Two carriers and the two loads they brought.
    EXPECT_EQ(world->Cars().GetLiveCount(), 4);
}

// Records the integer parameters of the actions queued.
struct QueuedAction {
    int32_t number;
    std::vector<int32_t> ints;
};
// Global, because the factories below capture nothing but their action number.
std::vector<QueuedAction> g_Queued;

// Never finishes, so all queued actions stay in the queue and can be counted.
class RecordingAction : public CAction {
public:
    RecordingAction(CBaseObject** owner) : CAction(owner) {}
    int32_t Start() override { return ActRunning; }
    int32_t Update() override { return ActRunning; }
    bool CanSave() override { return false; }
};

TEST_F(CarTest, ThePlaneEntersAtTheTopOrLeftEdgeAndLeavesAtTheBottomOrRight) {
    // Action classes are global, so the ones replaced here are kept and put back at the end.
    std::map<int32_t, SActionClass> old;
    for (int32_t n : {38, 39, 8})
        old[n] = SetActionClass(n, {[n](CBaseObject** owner, ActionArgReader& args) -> CAction* {
                                        QueuedAction q{n, {}};
                                        while (!args.AtEnd())
                                            q.ints.push_back(args.Int());
                                        g_Queued.push_back(q);
                                        return new RecordingAction(owner);
                                    },
                                    nullptr});
    world->SetLevelSize(100, 400); // 6400 x 6400 pixels
    const SDirectionRow& six = g_DirectionTable[6];
    for (auto [x, y] : {std::pair{2000, 1000}, {400, 3000}}) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        // The list is shared by both rounds, and the indices below count from the start of this
        // one.
        g_Queued.clear();
        CCar* plane = Make(Write(Vehicle("F111", 0)), 2, 100, 100, 6);
        plane->FlyOver(x, y);
        EXPECT_EQ(plane->m_iLayer, 5);
        EXPECT_EQ(plane->m_cActDir, 6);
        const float px = static_cast<float>(x - 260), py = static_cast<float>(y - 260);
        // The point that flies along the line is not the plane's position but lies 300 to its
        // right and 150 below it, so edges and direction are checked there.
        const float ex = plane->m_fPosX + 300.0f, ey = plane->m_fPosY + 150.0f;
        EXPECT_TRUE(std::abs(ey) < 1.0f || std::abs(ex) < 1.0f) << ex << "," << ey;
        // The entry point lies on the line through p along direction 6.
        EXPECT_NEAR((px - ex) * six.fDirY - (py - ey) * six.fDirX, 0.0f, 2.0f);
        ASSERT_EQ(g_Queued.size(), 4u);
        // The first goal is the target less 260 on both axes, for example (1740, 740) for (2000,
        // 1000).
        EXPECT_EQ(g_Queued[0].ints, (std::vector<int32_t>{x - 260, y - 260}));
        EXPECT_EQ(g_Queued[1].ints, (std::vector<int32_t>{30, x, y})); // 1500 ms
        // The last goal is given as a position too, so the same offset is taken off to reach the
        // point on the edge.
        const float qx = static_cast<float>(g_Queued[2].ints[0] - 300),
                    qy = static_cast<float>(g_Queued[2].ints[1] - 150);
        EXPECT_TRUE(std::abs(qy - 6400.0f) < 1.0f || std::abs(qx - 6400.0f) < 1.0f) << qx << "," << qy;
        // This is the cross product of the way from p with the direction: it is 0 when both are
        // parallel. The tolerance allows for whole-number goals.
        EXPECT_NEAR((qx - px) * six.fDirY - (qy - py) * six.fDirX, 0.0f, 2.0f);
        EXPECT_EQ(g_Queued[3].number, 8);
        EXPECT_EQ(plane->GetActionCount(), 4);
    }
    for (auto& [n, cls] : old)
        SetActionClass(n, cls);
}

// ---- per tick ----

CBaseObject** Burning(CEnvironment& world, CTypeHolder& types, float x, float y) {
    // The fire state is set directly, so the object burns at once, whatever its material would
    // need to ignite.
    CBaseObject** h = world.CreateObject(types.LoadObjectType("Fass", "Misc", kOnDemand), x, y);
    (*h)->m_iFireState = 2;
    return h;
}

// Works on a copy, so the caller's description stays without a cannon. The result still has to be
// written before a car can use it.
kv2w::CarTypeFile WithCannon(kv2w::CarTypeFile f, int16_t range) {
    f.hasCannon = true;
    f.cannon.graphic = kv2w::BoxGraphic(16, 8, 0xF888, 16);
    f.cannon.nozzleHeight = 20;
    f.cannon.range = range;
    return f;
}

TEST_F(CarTest, AnIdleFireEngineNextToAFireExtinguishesItUnasked) {
    ActionClassScope actions;
    actions.Give(2);
    actions.Give(30);
    actions.Give(34);
    CCar* engine = Make(Write(WithCannon(Vehicle("F104", 6), 300)), 2, 1000, 1000);
    // 150 pixels away and within the cannon's range of 300. The cars are 2000 apart, so none of
    // them can reach another's fire.
    Burning(*world, types, 1150, 1000);
    engine->Update();
    ASSERT_EQ(engine->GetActionCount(), 1);
    EXPECT_EQ(engine->GetActionNumber(), 30);

    CCar* busy = Make(Type("F104"), 2, 3000, 1000);
    Burning(*world, types, 3150, 1000);
    busy->AddAction(4, 34);
    busy->Update();
    // A car that already has an action keeps it, although a fire is as near as before.
    EXPECT_EQ(busy->GetActionNumber(), 34);

    CCar* far = Make(Type("F104"), 2, 5000, 1000);
    // At 600 pixels the fire is beyond the range of 300.
    Burning(*world, types, 5600, 1000);
    far->Update();
    EXPECT_EQ(far->GetActionCount(), 0);

    // A fire engine type without a cannon does not look for fire.
    CCar* bare = Make(Write(Vehicle("F105", 6)), 2, 7000, 1000);
    Burning(*world, types, 7100, 1000);
    bare->Update();
    EXPECT_EQ(bare->GetActionCount(), 0);
}

TEST_F(CarTest, HeatAndDamageByTheMaterial) {
    const CMaterial& car = *Type("F101")->m_pMaterial;
    // The expected values below are worked out from these two numbers, so the test stops if the
    // material differs.
    ASSERT_EQ(car.m_iIgnitionHeat, 6000);
    ASSERT_EQ(car.m_iCooling, 30);
    // Escape vector 3 carries heat, or water when negative. Only the part above 1500 counts: 1600
    // adds 100, and cooling takes 30, leaving 70. In the last case 5990 + 100 - 30 = 6060 is 60
    // above ignition, so the heat is cut to 6000 and 30 energy is lost. Below 0 there is no
    // cooling, and -3000 is the floor.
    struct Case {
        int32_t heat, input, heatAfter, energyLost;
    } cases[] = {
        {0, 1500, 0, 0},        // exactly the threshold adds nothing
        {0, 1600, 70, 0},       // the excess, then cooling
        {100, 0, 70, 0},        // cooling alone
        {-100, -500, -600, 0},  // water cools below 0
        {0, -5000, -3000, 0},   // not below minus half the ignition heat
        {5990, 1600, 6000, 30}, // above ignition: half the excess is damage
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.heat) + " + " + std::to_string(c.input));
        CCar* unit = Make(Type("F101"), 2, 1000, 1000);
        unit->m_iHeat = c.heat;
        unit->m_aEscape[3].weight = c.input;
        unit->Update();
        EXPECT_EQ(unit->m_iHeat, c.heatAfter);
        EXPECT_EQ(unit->m_iEnergy, 1000000 - c.energyLost);
        // The input is used up by the tick. Left in place, it would be applied again in the next
        // one.
        EXPECT_EQ(unit->m_aEscape[3].weight, 0);
        world->DeleteCar(unit->m_ppHandle, false);
    }
    CCar* hit = Make(Type("F101"), 2, 1000, 1000);
    hit->m_aEscape[0].weight = 700;
    hit->m_aEscape[4].weight = 300;
    hit->Update();
    // Vectors 0 and 4 are both damage and add up: 700 + 300 = 1000.
    EXPECT_EQ(hit->m_iEnergy, 999000);
    // A wreck takes neither heat nor damage, but its vectors are cleared all the same.
    CCar* wreck = Make(Type("Wrack"), 3, 2000, 1000);
    wreck->m_aEscape[3].weight = 90000;
    wreck->m_aEscape[0].weight = 90000;
    wreck->Update();
    EXPECT_EQ(wreck->m_iHeat, 0);
    EXPECT_EQ(wreck->m_aEscape[0].weight, 0);
}

// What one world tick leaves of a car that was reached by heat, water, a hit or a turn.
struct WholeTickCase {
    const char* name;
    void (*set)(CCar&);
    int32_t heatAfter, energyAfter, turretAfter;
};

void ExpectWholeTick(const CCar& car, const WholeTickCase& c) {
    EXPECT_EQ(car.m_iHeat, c.heatAfter);
    EXPECT_EQ(car.m_iEnergy, c.energyAfter);
    EXPECT_EQ(car.m_iTurretDir, c.turretAfter);
    for (const SEscapeVector& v : car.m_aEscape)
        EXPECT_EQ(v.weight, 0);
}

// Goes through the world's Update instead of the car's own, so it also covers the decision which
// cars get a full tick. A parked car with nothing to do may be passed over, but each of these
// changes must bring the same result as a direct update. The cold case shows that an untouched car
// stays as it is.
TEST_F(CarTest, AParkedCarGetsItsWholeTickFromTheWorldWhenSomethingReachesIt) {
    // The fire engine's steel: ignition 6000, cooling 30; energy 1000000.
    const WholeTickCase cases[] = {
        {"standing cold", [](CCar&) {}, 0, 1000000, 0},
        {"warm: cools", [](CCar& c) { c.m_iHeat = 100; }, 70, 1000000, 0},
        {"heat above the threshold", [](CCar& c) { c.m_aEscape[3].weight = 1600; }, 70, 1000000, 0},
        {"water", [](CCar& c) { c.m_aEscape[3].weight = -500; }, -500, 1000000, 0},
        {"below minus half the ignition heat", [](CCar& c) { c.m_iHeat = -4000; }, -3000, 1000000, 0},
        {"shot and hit", [](CCar& c) { c.m_aEscape[0].weight = 700, c.m_aEscape[4].weight = 300; }, 0, 999000, 0},
        {"turret turned away", [](CCar& c) { c.m_iTurretDir = 4; }, 0, 1000000, 3},
    };
    for (const WholeTickCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Mode 1 and no action make this the parked case. The body faces 0, so a turret at 4 goes
        // back to 3 in one tick.
        CCar* car = Make(Type("F101"), 1, 1000, 1000);
        ASSERT_NE(car, nullptr);
        c.set(*car);
        world->Update();
        ExpectWholeTick(*car, c);
        world->DeleteCar(car->m_ppHandle, false);
    }
}

TEST_F(CarTest, APlayersCarWaitingOnAnIdleActionGetsItsWholeTickWhenSomethingReachesIt) {
    // The fire engine's steel: ignition 6000, cooling 30; energy 1000000.
    const WholeTickCase cases[] = {
        {"waiting cold", [](CCar&) {}, 0, 1000000, 0},
        {"warm: cools", [](CCar& c) { c.m_iHeat = 100; }, 70, 1000000, 0},
        {"heat above the threshold", [](CCar& c) { c.m_aEscape[3].weight = 1600; }, 70, 1000000, 0},
        {"shot and hit", [](CCar& c) { c.m_aEscape[0].weight = 700, c.m_aEscape[4].weight = 300; }, 0, 999000, 0},
        {"turret turned away", [](CCar& c) { c.m_iTurretDir = 4; }, 0, 1000000, 3},
    };
    for (const WholeTickCase& c : cases) {
        SCOPED_TRACE(c.name);
        CCar* car = Make(Type("F101"), 2, 1000, 1000);
        ASSERT_NE(car, nullptr);
        car->AddAction(4, kActIdle);
        // Has to come before the change. Otherwise the tick that starts the action would be the
        // one tested, not a tick spent waiting.
        world->Update(); // starts the idle action
        c.set(*car);
        world->Update();
        ExpectWholeTick(*car, c);
        // The full tick must not end or replace the action the car waits on.
        ASSERT_EQ(car->GetActionCount(), 1);
        EXPECT_EQ(car->GetActionNumber(), kActIdle);
        world->DeleteCar(car->m_ppHandle, false);
    }
    // A bulldozer's own work runs while it waits: it takes up its type's speed again.
    CCar* dozer = Make(Write(Vehicle("F114", 1)), 2, 3000, 1000);
    ASSERT_NE(dozer, nullptr);
    dozer->AddAction(4, kActIdle);
    world->Update();
    dozer->m_fCurSpeed = 1.0f;
    world->Update();
    EXPECT_EQ(dozer->m_fCurSpeed, 4.0f);
}

TEST_F(CarTest, ADestroyedCarExplodesOrIsRemovedAfterItsUpdate) {
    ActionClassScope actions;
    actions.Give(kActExplode);
    kv2w::CarTypeFile plain = Vehicle("Civil - Car9", 2);
    // Without an explosion the car has nothing to play and is removed at once. The engine below
    // keeps its own and gets the action instead.
    plain.explosion.clear();
    CCar* civil = Make(Write(plain), 1, 1000, 1000);
    CPerson* driver = Person(100, 100, "Civil - Man1", 0);
    civil->EnterCar(driver->m_ppHandle);
    // Twice the full energy of 1000000, so one hit destroys the car. The energy ends at 0, not
    // below it.
    civil->m_aEscape[4].weight = 2000000;
    CCar* engine = Make(Type("F101"), 2, 3000, 1000);
    engine->m_aEscape[0].weight = 2000000;
    engine->m_bSelected = 1;
    world->Update();
    // The pointer civil is dangling by now, so the slot is looked up in the table. Slots follow
    // the order of creation: 0 is the civilian, 1 the engine.
    EXPECT_EQ(world->Cars().At(0), nullptr);
    // The driver inside is deleted together with the car.
    EXPECT_EQ(world->Persons().GetLiveCount(), 0);
    ASSERT_EQ(world->Cars().At(1), engine);
    EXPECT_EQ(engine->GetActionNumber(), kActExplode);
    EXPECT_EQ(engine->m_iEnergy, 0);
    // A destroyed car is deselected, so the player can no longer give it orders through the
    // selection.
    EXPECT_EQ(engine->m_bSelected, 0);
    // A pending explosion takes no more damage and keeps its escape vectors clear.
    engine->m_aEscape[3].weight = 50000;
    engine->Update();
    EXPECT_EQ(engine->m_iHeat, 0);
    EXPECT_EQ(engine->m_aEscape[3].weight, 0);
}

TEST_F(CarTest, TheWaterCannonSpraysOnePersonForAtMostTwentyFiveTicks) {
    CCar* cannon = Make(Write(WithCannon(Vehicle("F303", 0), 300)), 2, 1000, 1000, 0);
    CPerson* target = Person(1000, 1150, "Civil - Man1", 0);
    Person(1000, 900, "Policeman", 5); // player units are never sprayed
    cannon->m_bWaterOn = 1;
    // The first tick only picks the target; spraying begins in a later one.
    cannon->Update();
    ASSERT_EQ(cannon->m_hTarget, target->m_ppHandle);
    int sprayTicks = 0;
    // Ticks that do not raise the spray time do not count as spraying. The bound of 60 leaves room
    // for those and ends the loop if the target is never dropped.
    for (int tick = 0; tick < 60 && cannon->m_hTarget; ++tick) {
        int32_t before = cannon->m_iSprayTime;
        cannon->Update();
        if (cannon->m_iSprayTime > before) {
            ++sprayTicks;
            ASSERT_NE(cannon->m_pWaterJet, nullptr);
            // Each spraying tick adds 80 times its number: 80, then 240, then 480, up to 26000
            // after 25. The sum can grow because the person is never updated here, which would
            // consume the vector.
            EXPECT_EQ(target->m_aEscape[2].weight, [&] {
                int32_t sum = 0;
                for (int k = 1; k <= sprayTicks; ++k)
                    sum += 80 * k;
                return sum;
            }());
        }
    }
    EXPECT_EQ(sprayTicks, 25);
    EXPECT_EQ(cannon->m_hTarget, nullptr);
    EXPECT_EQ(cannon->m_pWaterJet, nullptr);
    EXPECT_EQ(cannon->m_iSprayTime, 0);
    cannon->Update();
    // The limit holds for one turn of spraying, not for the person: the same target may be picked
    // again.
    EXPECT_EQ(cannon->m_hTarget, target->m_ppHandle);
    // Injured persons are dropped at once.
    target->m_bInjured = 1;
    cannon->Update();
    EXPECT_EQ(cannon->m_hTarget, nullptr);
    EXPECT_TRUE(boxes.boxes.empty());

    // A water cannon type without a cannon record sprays nothing.
    Type("F303")->m_pCannon.reset();
    Type("F303")->m_bCannon = false;
    CCar* bare = Make(Type("F303"), 2, 4000, 1000, 0);
    Person(4000, 1100, "Civil - Man1", 0);
    bare->m_bWaterOn = 1;
    // Two updates, because the first could only choose a target and the second would spray.
    bare->Update();
    bare->Update();
    EXPECT_EQ(bare->m_hTarget, nullptr);
    EXPECT_EQ(bare->m_pWaterJet, nullptr);
}

// Whether an object is shoved is decided by flag 4 of the object, not by that of its type. The
// test sets the two against each other, both ways round.
TEST_F(CarTest, TheBulldozerShovesWhatTheObjectsOwnFlagAllows) {
    ActionClassScope actions;
    actions.Give(kActGoStraight);
    CCarType* type = Write(Vehicle("F114", 1));
    CObjectType* barrel = types.LoadObjectType("Fass", "Misc", kOnDemand);
    ASSERT_NE(barrel, nullptr);
    const uint8_t typeFlag = barrel->m_abFlags[4];
    barrel->m_abFlags[4] = 0; // the type forbids it; the level record allows it
    // One trial: a new bulldozer heading up towards (1000, 500) and a barrel d pixels ahead of it,
    // updated once. Both are deleted again, so no trial sees what another left behind.
    auto pushedAt = [&](float d, uint8_t own) {
        CCar* dozer = Make(type, 2, 1000, 1000, 0);
        CBaseObject** h = world->CreateObject(barrel, 1000, 1000 - d);
        auto* thing = static_cast<CObject*>(*h);
        thing->m_abFlags[4] = own;
        dozer->AddAction(0, kActGoStraight, ActionArgs().Double(1000).Double(500).Int(1).Int(128));
        dozer->m_fCurSpeed = type->m_fSpeed * 0.5f;
        dozer->Update();
        // Compared before the deletions, while both handles still belong to this pair.
        const bool pushed = dozer->m_hPushed == h;
        world->DeleteCar(dozer->m_ppHandle, false);
        world->DeleteObject(h);
        return pushed;
    };
    float found = -1;
    // Searches for the nearest distance that is shoved, in steps of 2, so the test does not depend
    // on the exact reach. A value below 0 means none was found.
    for (float d = 2; d <= 160 && found < 0; d += 2)
        if (pushedAt(d, 1))
            found = d;
    // Put back before the check, as a failing ASSERT leaves the function and the type is shared.
    barrel->m_abFlags[4] = typeFlag;
    ASSERT_GE(found, 0.0f) << "a barrel whose own flag is set is shoved";
    barrel->m_abFlags[4] = 1;
    // Uses the distance just found, so only the flag can be the reason for the refusal.
    EXPECT_FALSE(pushedAt(found, 0)) << "the object's own flag forbids it, whatever its type says";
    barrel->m_abFlags[4] = typeFlag;
}

TEST_F(CarTest, TheCasualtyCarrierHealsItsPassengers) {
    CCar* carrier = Make(Write(Vehicle("F204", 2)), 2, 1000, 1000);
    CPerson* a = Person(1100, 1000);
    CPerson* b = Person(1000, 900);
    b->m_sHealing = 450; // a level may give a patient its own healing
    carrier->EnterF204Car(a->m_ppHandle);
    carrier->EnterF204Car(b->m_ppHandle);
    carrier->Update();
    // Healing is damage with a negative sign. Here it is 600, and for the other passenger twice
    // 450 = 900.
    EXPECT_EQ(a->m_aEscape[0].weight, -600);
    EXPECT_EQ(b->m_aEscape[0].weight, -900) << "twice the person's own healing";
    // The vector points from the carrier to the person: to the right for the one at x = 1100,
    // upwards for the one at y = 900.
    EXPECT_FLOAT_EQ(a->m_aEscape[0].x, 1.0f);
    EXPECT_FLOAT_EQ(b->m_aEscape[0].y, -1.0f);
    carrier->SetMode(1);
    carrier->Update();
    // In mode 1 the carrier adds nothing. The old value is still there because the passengers
    // themselves are not updated.
    EXPECT_EQ(a->m_aEscape[0].weight, -600);
}

TEST_F(CarTest, TheSirenStartsOnceADrive) {
    ActionClassScope actions;
    actions.Give(kActGo, ActRunning, true);
    actions.Give(kActDoNothing);
    CCar* car = Make(Type("F101"), 2, 1000, 1000);
    car->AddAction(4, kActDoNothing);
    car->Update();
    EXPECT_EQ(car->m_bSirenOn, 0); // not a movement action
    // A go order to (2000, 1000) with every other parameter neutral.
    const ActionArgs goThere = ActionArgs()
                                   .Double(2000)
                                   .Double(1000)
                                   .Int(0)
                                   .Int(0)
                                   .Int(0)
                                   .Double(0)
                                   .Double(0)
                                   .Int(0)
                                   .Handle(nullptr)
                                   .Double(0)
                                   .Double(0)
                                   .Int(0);
    car->AddAction(0, kActGo, goThere);
    // The order was added with 0 and goes ahead of the waiting action added with 4. Only the
    // current action decides about the siren.
    ASSERT_EQ(car->GetActionNumber(), kActGo);
    car->Update();
    EXPECT_EQ(car->m_bSirenOn, 1);
    car->ClearActions();
    car->Update();
    // The siren goes off with the next update after the drive has ended, not in ClearActions.
    EXPECT_EQ(car->m_bSirenOn, 0);
    // The same type and order in mode 1 stay silent, so the mode matters and not only the type.
    CCar* civil = Make(Type("F101"), 1, 3000, 1000);
    civil->AddAction(0, kActGo, goThere);
    civil->Update();
    EXPECT_EQ(civil->m_bSirenOn, 0);
}

TEST_F(CarTest, TheDecontaminationVehicleReleasesAPersonOnceClean) {
    ActionClassScope actions;
    actions.Give(83);
    CCar* car = Make(Write(Vehicle("F109", 2)), 2, 1000, 1000);
    CPerson* p = Exposed(1000, 1000);
    car->m_hCarried = p->m_ppHandle;
    car->Update();
    EXPECT_EQ(car->GetActionCount(), 0) << "not released while still exposed";
    // Starts after the first update: an exposure of 120 has fallen by 50 to 70. Then come 20 and
    // 0, as the last step stops at 0 instead of going to -30.
    std::vector<int32_t> left = {p->m_iExposure};
    for (int i = 0; i < 3; ++i) {
        car->Update();
        left.push_back(p->m_iExposure);
    }
    EXPECT_EQ(left, (std::vector<int32_t>{70, 20, 0, 0}));
    EXPECT_EQ(p->m_cContamination, 0);
    EXPECT_EQ(car->GetActionNumber(), 83);
    // The release is queued a single time, although the car is updated again after the exposure
    // has reached 0.
    EXPECT_EQ(car->GetActionCount(), 1);
}

TEST_F(CarTest, TheDecontaminationVehicleCleansNoStrangerInTheSlotOfWhatItsPassengerCarried) {
    ActionClassScope actions;
    actions.Give(83);
    CCar* car = Make(Write(Vehicle("F109", 2)), 2, 1000, 1000);
    CPerson* p = Exposed(1000, 1000);
    car->m_hCarried = p->m_ppHandle;
    CPerson* carried = Person(2000, 2000, "Civil - Man1", 0);
    CBaseObject** slot = carried->m_ppHandle;
    // Stores the handle together with the id of the person in it. After the deletion the passenger
    // still holds both.
    SetHandle(slot, p->m_hCarried, p->m_iCarriedId);
    world->DeletePerson(slot, false);
    // Takes over the freed slot, so the old handle now leads to this person. Only the differing id
    // tells that it is not the one that was carried.
    CPerson* stranger = Exposed(2500, 2500);
    ASSERT_EQ(stranger->m_ppHandle, slot) << "the table gives the lowest free slot again";
    car->Update();
    // The passenger is cleaned, so the update did run. The stranger keeps its contamination and
    // its full exposure of 120.
    EXPECT_EQ(p->m_cContamination, 0);
    EXPECT_EQ(stranger->m_cContamination, 2);
    EXPECT_EQ(stranger->m_iExposure, 120);
}

TEST_F(CarTest, TheTurretFollowsTheBodyOneStepATick) {
    CCar* car = Make(Write(WithCannon(Vehicle("F107", 6), 300)), 2, 1000, 1000, 2);
    // There are 16 directions. From 14 to 2 it is 4 steps forwards across 15 and 0 but 12
    // backwards, so the turret takes the short way and then rests at 2.
    car->m_iTurretDir = 14;
    std::vector<int32_t> seen;
    for (int i = 0; i < 5; ++i) {
        car->Update();
        seen.push_back(car->m_iTurretDir);
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{15, 0, 1, 2, 2}));
}

// ---- lights and animation ----

TEST_F(CarTest, LightsBlinkByTheirRateAndRunOnlyForCrewedCivilians) {
    CBaseMission& m = StartMission();
    CCar* car = Make(Type("F101"), 2, 1000, 1000);
    std::vector<int> lit;
    for (int t = 0; t <= 40; ++t) {
        m.m_iTicks = t;
        car->Animate();
        if (car->m_pLights[0].bOn)
            lit.push_back(t);
    }
    // Blink rate 5: one tick in every 10.
    ASSERT_EQ(lit, (std::vector<int>{10, 20, 30, 40}));
    for (size_t i = 1; i < lit.size(); ++i)
        EXPECT_EQ(lit[i] - lit[i - 1], 10);

    CCar* civil = Make(Type("F101"), 1, 3000, 1000);
    // 20 ticks cover two periods of 10, so a light that runs would have to show at least once. The
    // same length is used again with a driver inside.
    for (int t = 40; t < 60; ++t) {
        m.m_iTicks = t;
        civil->Animate();
        EXPECT_FALSE(civil->m_pLights[0].bOn);
    }
    civil->EnterCar(Person(100, 100)->m_ppHandle);
    int on = 0;
    for (int t = 60; t < 80; ++t) {
        m.m_iTicks = t;
        civil->Animate();
        on += civil->m_pLights[0].bOn;
    }
    EXPECT_GT(on, 0);
}

TEST_F(CarTest, ANightOnlyLightBurnsWhenTheLampsAreOn) {
    kv2w::CarTypeFile f = Vehicle("F302", 2);
    // A rate of 0 means steady light, which is why three ticks in a row have to agree below.
    f.lights[0].blinkRate = 0;
    f.lights[0].nightOnly = true;
    CBaseMission& m = StartMission();
    CCar* car = Make(Write(f), 2, 1000, 1000);
    struct Case {
        int minute;
        bool on;
    } cases[] = {{0, true}, {12 * 60, false}, {19 * 60, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minute);
        // The clock source is a function without captures, so it can only reach a static variable.
        static int minute;
        minute = c.minute;
        SetDayClockSource([] { return minute; });
        for (int t = 0; t < 3; ++t) {
            m.m_iTicks = t;
            car->Animate();
            EXPECT_EQ(car->m_pLights[0].bOn != 0, c.on);
        }
    }
    // The source is global and would otherwise keep giving this test's last minute to later tests.
    SetDayClockSource(nullptr);
}

TEST_F(CarTest, PlayModesStepTheFrames) {
    // The arguments are mode, current frame and number of frames. Mode 4 runs backwards and wraps
    // from 0 to 5, 1 wraps forwards, 3 and 5 stay at the last and the first frame, and 2 and 7 do
    // not move.
    EXPECT_EQ(NextAnimationFrame(4, 2, 6), 1);
    std::vector<int32_t> frames;
    int32_t f = 2;
    for (int i = 0; i < 6; ++i) {
        frames.push_back(f);
        f = NextAnimationFrame(4, f, 6);
    }
    EXPECT_EQ(frames, (std::vector<int32_t>{2, 1, 0, 5, 4, 3}));
    struct Case {
        int32_t mode, frame, next;
    } cases[] = {{1, 5, 0}, {1, 2, 3}, {3, 5, 5}, {3, 1, 2}, {5, 0, 0}, {5, 3, 2}, {2, 3, 3}, {7, 3, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + ":" + std::to_string(c.frame));
        EXPECT_EQ(NextAnimationFrame(c.mode, c.frame, 6), c.next);
    }
    // Frames change only once their duration has passed.
    kv2w::CarTypeFile six = Vehicle("F110", 2);
    // Every direction gets the six frames, so the result does not depend on which way the car
    // faces.
    for (auto& d : six.animations[0].directions)
        d = kv2w::BoxGraphic(40, 20, 0xF0F0, 6);
    CCar* car = Make(Write(six), 2, 1000, 1000);
    car->m_iPlayMode = 4;
    car->m_iFrame = 2;
    // Exactly 100 ms is not yet enough; the frame changes at 101, and that moment becomes the
    // start of the next frame.
    g_dwGameTime = 100; // frames last 100 ms
    car->Animate();
    EXPECT_EQ(car->m_iFrame, 2);
    g_dwGameTime = 101;
    car->Animate();
    EXPECT_EQ(car->m_iFrame, 1);
    EXPECT_EQ(car->m_dwFrameTime, 101u);
}

TEST_F(CarTest, TheHealthBarIsSixtyUnitsAtFullHealth) {
    // The width is energy * 60 / 1000000 cut to a whole number: 16667 * 60 = 1000020 gives 1,
    // while 16666 * 60 = 999960 gives 0.
    struct Case {
        int32_t energy, width;
    } cases[] = {{1000000, 60}, {500000, 30}, {0, 0}, {16667, 1}, {16666, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.energy);
        EXPECT_EQ(CarHealthBarWidth(c.energy), c.width);
    }
}

TEST_F(CarTest, SelectionRectNeedsMoreThanHalfTheFrame) {
    CCar* car = Make(Type("F101"), 2, 1000, 1000);
    const CBankFrame* f = (*car->m_pActAnim)[0]->GetFrame(0);
    // Left and top edge of the visible frame: the draw position plus the frame's own offset.
    const int32_t l = TruncToInt(car->m_fDrawX) + f->iXOffset, t = TruncToInt(car->m_fDrawY) + f->iYOffset;
    // The rectangle is in screen coordinates, so with the view scrolled by 900 both corners move
    // by the same amount and still cover the whole frame.
    EXPECT_TRUE(car->IsInSelectionRect(l - 900, t - 900, l - 900 + f->iWidth, t - 900 + f->iHeight, 900, 900, 1.0f));
    // Covers just the right half of the frame, which is not more than half.
    EXPECT_FALSE(car->IsInSelectionRect(l + f->iWidth / 2, t, l + f->iWidth, t + f->iHeight, 0, 0, 1.0f));
    // At a zoom of 0.5 the screen rectangle is half as large. The added 1 makes up for what the
    // integer division cuts off.
    EXPECT_TRUE(car->IsInSelectionRect(l / 2, t / 2, (l + f->iWidth) / 2 + 1, (t + f->iHeight) / 2 + 1, 0, 0, 0.5f));
}

} // namespace
