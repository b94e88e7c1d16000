/*
 * Drives hostile persons by calling their target search, guard, patrol, warning, ray and
 * car-flight steps directly, and checks what each one returns, queues or changes. MakeHostile
 * creates the person in the test world and then sets its mode number; Make adds the units and
 * civilians around it. A target comes back as a handle, so it is compared with the m_ppHandle of
 * the person expected. Apart from the last test nothing here runs an update, so queued actions
 * stay where they are until a step or the test clears them.
 */
#include "Action/Actions/WeaponActions.h"
#include "Units/Person/PersonFixture.h"

#include "Units/Car/Car.h"
#include "Units/Object/Object.h"
#include "World/Path.h"

namespace kv2test {
namespace {

class Gangster : public PersonTest {};

// The range counts as inclusive: a unit 250 away is taken and one 251 away is not. The full 360
// degrees keep the facing direction out of these rows.
TEST_F(Gangster, FindTargetSkipRules) {
    struct Case {
        const char* what;
        const char* type;
        int32_t role;
        float dx, dy;
        bool playerOnly;
        bool taken;
    } cases[] = {
        {"a player unit in reach", "Policeman", kRolePlayer, 100, 0, true, true},
        {"exactly at the range", "Policeman", kRolePlayer, 250, 0, true, true},
        {"beyond the range", "Policeman", kRolePlayer, 251, 0, true, false},
        {"an injured unit", "Policeman", kRolePlayer, 100, 0, false, false},
        {"another hostile person", "Mafioso", kRoleHostile, 100, 0, false, false},
        {"a civilian with player units only", "Civil - Man1", kRoleCivilian, 100, 0, true, false},
        {"a civilian for a hunter", "Civil - Man1", kRoleCivilian, 100, 0, false, true},
        {"the player's psychologist", "Psychologist", kRolePlayer, 100, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CGangster* g = MakeHostile("MafiosoWithGun", 2, 1000, 1000, 4);
        CPerson* t = Make(c.type, c.role, 1000 + c.dx, 1000 + c.dy);
        // The row is recognised by its label, so rewording the label without this comparison would
        // leave the unit healthy.
        if (std::string(c.what) == "an injured unit")
            t->m_bInjured = 1;
        CBaseObject** found = g->FindTarget(250, 360, c.playerOnly, true, false);
        EXPECT_EQ(found == t->m_ppHandle, c.taken);
        // Both persons go before the next row, since a leftover unit 100 away could be found in a
        // row that expects nothing.
        m_pWorld->DeletePerson(t->m_ppHandle, false);
        m_pWorld->DeletePerson(g->m_ppHandle, false);
    }
}

TEST_F(Gangster, FindTargetConeVictimsNearestAndHouses) {
    CGangster* g = MakeHostile("MafiosoWithGun", 5, 1000, 1000, 4); // facing right
    // 100 units to the left is well inside the range of 250, so the angle alone decides between
    // the next two results.
    CPerson* behind = Make("Policeman", kRolePlayer, 900, 1000);
    EXPECT_EQ(g->FindTarget(250, 90, true, true, false), nullptr) << "outside the cone";
    EXPECT_EQ(g->FindTarget(250, 360, true, true, false), behind->m_ppHandle);
    // A civilian of role 3 wins over a nearer player unit for a hunter.
    CPerson* near = Make("Policeman", kRolePlayer, 1050, 1000);
    // The victim is about 180 away, the root of 100² + 150², and still wins over the unit at 50.
    // With player units only, the victim drops out and the nearest unit is taken.
    CPerson* victim = Make("Civil - Man1", kRoleVictim, 1100, 1150);
    EXPECT_EQ(g->FindTarget(250, 360, false, true, false), victim->m_ppHandle);
    EXPECT_EQ(g->FindTarget(250, 360, true, true, false), near->m_ppHandle) << "nearest only";
    // Inside houses only the same house and door.
    CGangster* inside = MakeHostile("MafiosoWithGun", 2, 3000, 3000);
    CPerson* unit = Make("Policeman", kRolePlayer, 3050, 3000);
    auto* h1 = new CObject(0);
    // Houses are referred to by handle, so the object first needs a slot in the world's table.
    const int32_t s1 = m_pWorld->InsertIntoTable(kKindObject, h1);
    h1->m_ppHandle = m_pWorld->GetSlot(kKindObject, s1);
    inside->m_hHouse = unit->m_hHouse = h1->m_ppHandle;
    inside->m_iHouseId = unit->m_iHouseId = h1->m_iId;
    inside->m_iDoor = 0;
    // House and id already match here; the different door by itself hides the unit.
    unit->m_iDoor = 1;
    EXPECT_EQ(inside->FindTarget(250, 360, true, true, false), nullptr);
    unit->m_iDoor = 0;
    EXPECT_EQ(inside->FindTarget(250, 360, true, true, false), unit->m_ppHandle);
}

TEST_F(Gangster, AGuardStaysHomeAndWalksBackWhenDisplaced) {
    CGangster* g = MakeHostile("MafiosoWithGun", 2, 1000, 1000, 6);
    EXPECT_FALSE(g->GuardIdle());
    EXPECT_EQ(g->GetActionCount(), 0);
    // Only the position changes, so the guard is now 100 units off its post and queues the walk
    // back followed by a turn.
    g->SetPosition(1100, 1000, false, 0);
    EXPECT_TRUE(g->GuardIdle());
    EXPECT_EQ(Queue(g), (std::vector<int32_t>{kActGo, kActTurn}));

    // A shot makes it look all around, up to its view distance.
    CGangster* shot = MakeHostile("MafiosoWithGun", 2, 2000, 2000, 4);
    CPerson* unit = Make("Policeman", kRolePlayer, 1800, 2000);
    // With a range of 50 the unit 200 away is out of reach. Setting m_bAttacked is the only change
    // between the refused attack and the one that shoots.
    shot->m_iAttackRange = 50;
    EXPECT_FALSE(shot->GuardAttack());
    shot->m_bAttacked = 1;
    EXPECT_TRUE(shot->GuardAttack());
    EXPECT_EQ(Queue(shot), (std::vector<int32_t>{17, kActWait}));
    auto* shoot = dynamic_cast<CAction_Shoot*>(shot->GetFrontAction());
    ASSERT_NE(shoot, nullptr);
    EXPECT_EQ(shoot->m_hTarget, unit->m_ppHandle);
}

TEST_F(Gangster, UnarmedHostilesDrawAndDropTheirWeaponPatrolsStopWaitingOnceAlarmed) {
    CGangster* g = MakeHostile("Mafioso", 4, 1000, 1000);
    Make("Policeman", kRolePlayer, 1100, 1000);
    EXPECT_TRUE(g->PatrolAttack());
    // Action 17 is the shot; for an unarmed type it is enclosed by 6 and 7, which an armed guard
    // does not queue. The wait after the shot is missing once m_bAlarmed is set.
    EXPECT_EQ(Queue(g), (std::vector<int32_t>{6, 17, kActWait, 7}));
    g->ClearActions();
    g->m_bAlarmed = 1;
    EXPECT_TRUE(g->PatrolAttack());
    EXPECT_EQ(Queue(g), (std::vector<int32_t>{6, 17, 7}));
    CGangster* alien = MakeHostile("Alien", 6, 3000, 1000);
    EXPECT_TRUE(alien->IsArmed());
    EXPECT_EQ(alien->m_bArmedAtStart, 1);
    // The armed types are told by their exact spelling, so the same letters in lower case give an
    // unarmed hostile.
    EXPECT_FALSE(MakeHostile("mafiosowithgun", 2, 5000, 1000)->IsArmed()) << "exact names";
}

TEST_F(Gangster, AWarnerWarnsThenHuntsOnItsSecondPath) {
    auto* path = new CPath();
    path->m_Points = {{1000, 1500}, {1200, 1500}};
    m_pWorld->m_Paths.push_back(path);
    CGangster* g = MakeHostile("MafiosoWithGun", 3, 1000, 1000);
    // An index into the world's path list, meaning the path added above.
    g->m_iPath2 = 0;
    g->m_iPath2Forward = 1;
    CPerson* unit = Make("Policeman", kRolePlayer, 1100, 1000);
    // Gives the unit something to lose; with an empty queue the check that it stops would prove
    // nothing.
    unit->AddAction(4, kActWait, ActionArgs().Int(1000));
    EXPECT_TRUE(g->WarnIdle());
    EXPECT_EQ(unit->GetActionCount(), 0) << "the unit stops";
    EXPECT_EQ(Queue(g), (std::vector<int32_t>{32, kActWait}));
    auto* threat = dynamic_cast<CAction_Threaten*>(g->GetFrontAction());
    ASSERT_NE(threat, nullptr);
    // 15000 in ticks of 50 gives 300 ticks.
    EXPECT_EQ(threat->m_iTicks, 15000 / 50);
    g->m_bAttacked = 1; // the threat ran out
    EXPECT_TRUE(g->WarnAndAttack());
    EXPECT_EQ(g->m_iMode, 5);
    EXPECT_EQ(g->m_bAlarmed, 1);
    EXPECT_EQ(g->m_iPath2State, 1);
    // The threat and the wait queued by WarnIdle are dropped when the hunt begins.
    EXPECT_EQ(g->GetActionCount(), 0);
    g->StartEscape(); // once only
    EXPECT_EQ(g->m_iMode, 5);

    CGangster* passive = MakeHostile("Mafioso", 1, 3000, 1000);
    passive->m_bAttacked = 1;
    passive->PassiveIdle();
    EXPECT_EQ(passive->m_iMode, 4);
    // PassiveIdle uses the flag up while it changes the mode from 1 to 4, so one attack is
    // answered once.
    EXPECT_EQ(passive->m_bAttacked, 0);
}

TEST_F(Gangster, RayObjectsEverySixteenUnits) {
    ObjectType("alienshot", "misc");
    CGangster* alien = MakeHostile("Alien", 6, 1000, 1000);
    CPerson* far = Make("Policeman", kRolePlayer, 1040, 1000);
    alien->FireAlienRay(far->m_ppHandle);
    // A distance of 40 holds two whole steps of 16. The distance of 10 below holds none, yet still
    // gives one object.
    EXPECT_EQ(alien->m_iRayCount, 2);
    EXPECT_EQ(alien->m_bRayActive, 1);
    CPerson* near = Make("Policeman", kRolePlayer, 1010, 1000);
    alien->FireAlienRay(near->m_ppHandle);
    EXPECT_EQ(alien->m_iRayCount, 1);
    // The old chain fades from the shooter outwards.
    int fading = 0;
    // Table slots can be empty, so each one up to the high-water mark is tested before use. The
    // two objects of the first ray run action 67, and the new one does not.
    for (int i = 0; i < m_pWorld->Objects().GetHighWater(); ++i)
        if (CBaseObject* o = m_pWorld->Objects().At(i))
            fading += o->GetActionNumber() == 67;
    EXPECT_EQ(fading, 2);
    // The wobble with a clock whose product with the index wraps.
    g_dwGameTime = 0xF0000000u;
    alien->AlienAttack();
    alien->ClearAlienRay();
    EXPECT_EQ(alien->m_iRayCount, 0);
    // Clearing the ray resets the count but keeps the target handle.
    EXPECT_EQ(alien->m_hRayTarget, near->m_ppHandle);
}

TEST_F(Gangster, FleeByCarFindsTheNearestFreeCivilianCar) {
    CCarType type("LF20");
    SetShape(type, *m_pCarShape);
    type.m_iCrew = 2;
    type.m_ExitSets[0].bPresent = true;
    // The car's light state at index 0 is read below, and at(0) would throw if there were no
    // light.
    type.m_pLights.resize(1);
    // The far car is created first and the player's car stands nearest, so neither creation order
    // nor distance alone leads to the civilian car 300 away.
    CBaseObject** farCar = m_pWorld->CreateCar(&type, 1, 2000, 1000, 0);
    CBaseObject** nearCar = m_pWorld->CreateCar(&type, 1, 1300, 1000, 0);
    CBaseObject** player = m_pWorld->CreateCar(&type, 2, 1100, 1000, 0);
    CGangster* g = MakeHostile("Mafioso", 0, 1000, 1000);
    EXPECT_EQ(g->FleeByCar(nullptr), nearCar);
    EXPECT_EQ(Queue(g).back(), 5);
    CCarLightState& light = As<CCar>(player)->m_pLights.at(0);
    light.bOn = light.bDayState = 1;
    // A car named by the caller is taken even though the search passed it over.
    EXPECT_EQ(g->FleeByCar(player), player);
    EXPECT_EQ(As<CCar>(player)->m_iMode, 1);
    EXPECT_EQ(light.bOn, 0) << "through the car's mode change, which restarts its lights";
    EXPECT_EQ(light.bDayState, 0);
    // The cars were made from a type on the stack, so they are deleted while it still exists. With
    // none left the search returns null.
    for (CBaseObject** c : {farCar, nearCar, player})
        m_pWorld->DeleteCar(c, false);
    EXPECT_EQ(g->FleeByCar(nullptr), nullptr);
}

TEST_F(Gangster, AModeOutsideTheTableRunsOnlyThePersonsUpdate) {
    CGangster* g = MakeHostile("MafiosoWithGun", 12, 1000, 1000);
    Make("Policeman", kRolePlayer, 1100, 1000);
    // The unit 100 away would be a target for a working mode; mode 12 selects no behaviour, so
    // nothing is queued.
    g->Update();
    EXPECT_EQ(g->GetActionCount(), 0);
}

} // namespace
} // namespace kv2test
