/*
 * Checks the skills that belong to single missions: when CanApply accepts a target and a doer, and
 * which orders Apply puts in the doer's queue. The fixture creates a unit and the named objects,
 * while builders such as Nine or Twenty make a mission current and write handles, points and
 * states into its fields. A test then asks a skill and compares the queue, as action numbers and
 * as order values, with what those fields imply. A builder has to run before the skill is asked,
 * because the answer depends on the current mission. Builders return a reference, so a test can
 * change one field and ask again.
 */
#include "Skill/MissionRunSkills.h"
#include "Mission/Mission07.h"
#include "Mission/Mission09.h"
#include "Mission/Mission13.h"
#include "Mission/Mission17.h"
#include "Mission/Mission18.h"
#include "Mission/Mission20.h"
#include "Mission/Mission23.h"
#include "Skill/MissionSkillFixture.h"
#include "Units/UnitKinds.h"
#include "World/WaitPoint.h"

namespace kv2test {
namespace {

// Action numbers expected in the queues below; the number is part of the name, so a failing queue
// comparison can be read against it.
constexpr int32_t kEnterHouse41 = 41, kChangeExit45 = 45, kEnterTunnel115 = 115, kEnterHole127 = 127;

class MissionRunSkills : public MissionSkillTest {
protected:
    // The base SetUp runs first because the object helpers belong to it. Nothing here makes a
    // mission current; that is left to the builders, so a test chooses the mission and its state
    // itself.
    void SetUp() override {
        MissionSkillTest::SetUp();
        unit = Firefighter();
        gondola = Named("gondela", 1500, 1000);
        mooring = Named("small_a", 1500, 1300);
        parliament = Named("parliament", 1500, 1600);
        // The third argument matters: the cell skill accepts this closed part and refuses an
        // object of the same name made with CellPartRightOpen.
        cell = Named("celldoor", 1500, 1900, "CellPartRightClosed");
        gate = Named("smallgate", 1800, 1000);
        tunnel = Named("Tunnel_Entrance", 1800, 1300);
        signal = Named("switch_01", 1800, 1600);
        crane = Named("craneswitch", 1800, 1900);
        // The last argument is the direction the car faces, 3, from which the place for mending it
        // follows.
        transporter = Car(CarType("Transporter", 50), 2, 2200, 1000, 3);
        transporter->SetName("transporter");
        // The unit counts as inside this area, while a firefighter at 1500, 1000 does not. Moving
        // the zone or the unit changes both the parliament and the gate expectations.
        parlaCheck = Zone(1000, 1000, 100, 100);
        point.m_iX = 1450, point.m_iY = 1640, point.m_iTurnDirection = 5;
    }
    // Pairs the object's handle with its id, the form in which the missions record their objects.
    static SObjectHandle Kept(CBaseObject* o) { return {o->m_ppHandle, o->m_iId}; }

    // Phase 1 is the default because the rope skill is refused in phase 0. Holes and ropes are not
    // filled in here; the tests that need them add them, and another test relies on their absence.
    CMission09& Nine(int32_t phase = 1) {
        CMission09& m = Current<CMission09>();
        m.m_hGondola = Kept(gondola);
        // The mission keeps the address of the fixture's point, so a later change to the point is
        // seen by the skill without calling the builder again.
        m.m_pGondolaPoint = &point;
        m.m_hSmallA = Kept(mooring);
        m.m_iPhase = phase;
        return m;
    }
    CMission13& Thirteen() {
        CMission13& m = Current<CMission13>();
        m.m_hParliament = Kept(parliament);
        m.m_pDoorOutside = &point;
        return m;
    }
    // State 3 is the one in which a gate can be opened and 0 the one in which it can be closed.
    // The points and the region of the gate stay unset, so with this builder alone a gate is
    // offered but cannot be worked.
    CMission17& Seventeen(int32_t smallGate = 3) {
        CMission17& m = Current<CMission17>();
        m.m_hSmallGate = Kept(gate);
        m.m_iSmallGateState = smallGate;
        return m;
    }
    // The state decides which transporter skills are offered: starting in 0 to 2, mending in 2,
    // stopping in 3, and none of them in 4.
    CMission20& Twenty(int32_t state) {
        CMission20& m = Current<CMission20>();
        m.m_hTransporter = Kept(transporter);
        m.m_iTransporterState = state;
        m.m_hParlaCheck = parlaCheck->m_ppHandle;
        m.m_pParlaPoint = &point;
        return m;
    }
    CMission23& TwentyThree() {
        CMission23& m = Current<CMission23>();
        m.m_hSignalSwitch = Kept(signal);
        m.m_hCraneSwitch = Kept(crane);
        // Without this flag the crane skill is refused even on the recorded switch.
        m.m_bCraneSwitchUsable = 1;
        return m;
    }

    // The pointers are filled in SetUp. The wait point is held by value, so its address stays
    // valid for the missions during the whole test.
    CPerson* unit = nullptr;
    CObject *gondola = nullptr, *mooring = nullptr, *parliament = nullptr, *cell = nullptr, *gate = nullptr,
            *tunnel = nullptr, *signal = nullptr, *crane = nullptr;
    CCar* transporter = nullptr;
    CVObject* parlaCheck = nullptr;
    CWaitPoint point;
};

TEST_F(MissionRunSkills, EachIsOfferedOnlyWhileItsOwnMissionIsCurrent) {
    struct Case {
        CSkill* skill;
        CBaseObject* target;
        // Kept as a function and not run while the table is built: only one mission can be
        // current, so the setup has to happen when its case is reached.
        std::function<void()> own;
        int32_t number;
    } cases[] = {
        {S<CSkill_M09_OpenGondel>(), gondola, [&] { Nine(); }, 9},
        {S<CSkill_M09_LoosenRope>(), mooring, [&] { Nine(); }, 9},
        {S<CSkill_M13_EnterParliament>(), parliament, [&] { Thirteen(); }, 13},
        {S<CSkill_M17_OpenCell>(), cell, [&] { Seventeen(); }, 17},
        {S<CSkill_M17_OpenGate>(), gate, [&] { Seventeen(3); }, 17},
        {S<CSkill_M17_CloseGate>(), gate, [&] { Seventeen(0); }, 17},
        {S<CSkill_M18_EnterTunnel>(), tunnel, [&] { Current<CMission18>(); }, 18},
        {S<CSkill_M20_StartTransporter>(), transporter, [&] { Twenty(0); }, 20},
        {S<CSkill_M20_StopTransporter>(), transporter, [&] { Twenty(3); }, 20},
        {S<CSkill_M20_FixTransporter>(), transporter, [&] { Twenty(2); }, 20},
        {S<CSkill_M20_EnterParliament>(), parliament, [&] { Twenty(0); }, 20},
        {S<CSkill_M23_SwitchSignal>(), signal, [&] { TwentyThree(); }, 23},
        {S<CSkill_M23_UseCrane>(), crane, [&] { TwentyThree(); }, 23},
    };
    for (const Case& c : cases)
        ExpectOnlyInOwnMission(c.skill, c.target, unit, c.own, c.number);
}

TEST_F(MissionRunSkills, EachHandsItsOrderToItsMission) {
    // Converted once here because a braced list of doubles does not accept a non-constant integer.
    const double px = point.m_iX, py = point.m_iY, pd = point.m_iTurnDirection;
    struct Case {
        CSkill* skill;
        CBaseObject* target;
        std::function<void()> own;
        // The whole queue expected after Apply. Only the mission 20 parliament entry begins with
        // the waiting order put in beforehand, so that skill appends its orders while the others
        // in this table replace the queue.
        std::vector<int32_t> queue;
        std::vector<double> work; // the work action's values
    } cases[] = {
        {S<CSkill_M09_OpenGondel>(), gondola, [&] { Nine(); }, {kGo, kTurn, kUseShears}, {0, 2000 / 50, 1, px, py, pd}},
        {S<CSkill_M13_EnterParliament>(),
         parliament,
         [&] { Thirteen(); },
         {kGo, kTurn, kEnterParliament118},
         {px, py, pd}},
        {S<CSkill_M20_EnterParliament>(),
         parliament,
         [&] { Twenty(0); },
         {kDoNothing, kGo, kTurn, kUseObject},
         {0, 1, px, py, pd}},
        {S<CSkill_M23_SwitchSignal>(), signal, [&] { TwentyThree(); }, {kGo, kUseObject}, {0, 0}},
        {S<CSkill_M23_UseCrane>(), crane, [&] { TwentyThree(); }, {kGo, kUseObject}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skill->GetName());
        c.own();
        // Drops the orders of the previous case, which an appending skill would otherwise keep.
        unit->ClearActions();
        // A marker already in the queue tells replacing from appending: it is gone after the first
        // kind and still in front after the second.
        unit->AddAction(4, kDoNothing);
        ASSERT_TRUE(c.skill->Apply(c.target->m_ppHandle, unit->m_ppHandle));
        const std::vector<SOrder> orders = Orders(unit);
        // An assertion and not an expectation, so that back() below is not reached with an
        // unexpected, possibly empty, queue.
        ASSERT_EQ(Numbers(unit), c.queue);
        EXPECT_EQ(orders.back().values, c.work);
    }
    // The switches of mission 23 are used from anywhere within 40.
    TwentyThree();
    ASSERT_TRUE(S<CSkill_M23_UseCrane>()->Apply(crane->m_ppHandle, unit->m_ppHandle));
    const std::vector<SOrder> orders = Orders(unit);
    // The walk aims at the switch itself and carries 40 as its last value, the allowed distance;
    // the order to use it then names the switch by handle.
    EXPECT_EQ(orders[0].values[0], IntX(*crane));
    EXPECT_EQ(orders[0].values.back(), 40);
    EXPECT_EQ(orders[1].handles[0], crane->m_ppHandle);
    // The builder sets the flag to 1, so it has to be cleared after the call, on the returned
    // reference.
    TwentyThree().m_bCraneSwitchUsable = 0;
    EXPECT_FALSE(S<CSkill_M23_UseCrane>()->CanApply(crane->m_ppHandle, unit->m_ppHandle));
}

TEST_F(MissionRunSkills, RopesAndTheGondolaOfMission9) {
    CSkill* loosen = S<CSkill_M09_LoosenRope>();
    CSkill* gondel = S<CSkill_M09_OpenGondel>();
    // Phase 0 differs from the accepted case below in the phase alone; target and unit stay the
    // same.
    CMission09& m = Nine(0);
    EXPECT_FALSE(loosen->CanApply(mooring->m_ppHandle, unit->m_ppHandle)) << "before the landing";
    m.m_iPhase = 1;
    ASSERT_TRUE(loosen->Apply(mooring->m_ppHandle, unit->m_ppHandle));
    const std::vector<SOrder> orders = Orders(unit);
    ASSERT_EQ(Numbers(unit), (std::vector<int32_t>{kGo, kTurn, kTurnToObject, kUseObject}));
    // The unit stands on side 6 of the mooring and faces 14, which is 6 + 8, the opposite of
    // sixteen directions, so it looks back at the mooring.
    const SSkillPoint p = Beside(unit, mooring, 6);
    EXPECT_EQ(orders[1].values, (std::vector<double>{double(p.x), double(p.y), 14, 1, 0}));
    // The last value is -1 where other work orders carry a heading; here the turn to the object
    // already settles where the unit looks.
    EXPECT_EQ(orders[3].values, (std::vector<double>{0, 1, double(p.x), double(p.y), -1}));
    m.m_bRopeALoosened = 1;
    EXPECT_FALSE(loosen->CanApply(mooring->m_ppHandle, unit->m_ppHandle)) << "loosened already";
    EXPECT_FALSE(loosen->CanApply(gondola->m_ppHandle, unit->m_ppHandle));

    EXPECT_FALSE(gondel->CanApply(mooring->m_ppHandle, unit->m_ppHandle));
    m.m_bGondolaOpened = 1;
    EXPECT_FALSE(gondel->CanApply(gondola->m_ppHandle, unit->m_ppHandle)) << "opened already";
    m.m_bGondolaOpened = 0;
    // Changes the point the mission already refers to. With -1 as direction the turn is left out,
    // but the skill still succeeds; the gates of mission 17 treat the same value as a refusal.
    point.m_iTurnDirection = -1;
    ASSERT_TRUE(gondel->Apply(gondola->m_ppHandle, unit->m_ppHandle));
    EXPECT_EQ(Numbers(unit), (std::vector<int32_t>{kGo, kUseShears})) << "no turn without a direction";
}

TEST_F(MissionRunSkills, TheTransporterIsStartedStoppedAndMendedByItsState) {
    CSkill* start = S<CSkill_M20_StartTransporter>();
    CSkill* stop = S<CSkill_M20_StopTransporter>();
    CSkill* fix = S<CSkill_M20_FixTransporter>();
    struct Case {
        // State 2 is the only one with two offers, starting and mending, and state 4 has none.
        int32_t state;
        bool start, stop, fix;
    } cases[] = {{0, true, false, false},
                 {1, true, false, false},
                 {2, true, false, true},
                 {3, false, true, false},
                 {4, false, false, false}};
    // The same car type as the transporter but not the one recorded in the mission, so the type
    // alone must not be enough.
    CCar* other = Car(CarType("Transporter", 50), 2, 2600, 1000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        Twenty(c.state);
        EXPECT_EQ(start->CanApply(transporter->m_ppHandle, unit->m_ppHandle), c.start);
        // The transporter is both target and doer here, because stopping is an order to the car
        // itself.
        EXPECT_EQ(stop->CanApply(transporter->m_ppHandle, transporter->m_ppHandle), c.stop);
        EXPECT_EQ(fix->CanApply(transporter->m_ppHandle, unit->m_ppHandle), c.fix);
        EXPECT_FALSE(start->CanApply(other->m_ppHandle, unit->m_ppHandle)) << "another car";
    }

    CMission20& m = Twenty(3);
    // Gives the car a movement to lose; without it the empty queue below would prove nothing.
    transporter->AddAction(4, kGo);
    ASSERT_TRUE(stop->Apply(transporter->m_ppHandle, transporter->m_ppHandle));
    // Stopping takes effect within Apply, with no order to wait for: the state goes from 3 to 0 at
    // once. Mending, further down, leaves the state alone until its action has run.
    EXPECT_EQ(m.m_iTransporterState, 0);
    EXPECT_TRUE(Numbers(transporter).empty()) << "it halts where it is";

    m.m_iTransporterState = 2;
    ASSERT_TRUE(fix->Apply(transporter->m_ppHandle, unit->m_ppHandle));
    const std::vector<SOrder> orders = Orders(unit);
    ASSERT_EQ(Numbers(unit), (std::vector<int32_t>{kGo, kTurn, kFixTransporter}));
    // The transporter faces 3: the unit works from direction 7, facing 15.
    const SSkillPoint p = Beside(unit, transporter, 7);
    // The heading follows from the side as with the mooring: 7 + 8 = 15.
    EXPECT_EQ(orders[2].values, (std::vector<double>{double(p.x), double(p.y), 15}));
    EXPECT_EQ(m.m_iTransporterState, 2) << "the tyre is changed by the action";
}

TEST_F(MissionRunSkills, TheParliamentOfMission20IsEnteredFromInFrontOfIt) {
    CSkill* enter = S<CSkill_M20_EnterParliament>();
    Twenty(0);
    EXPECT_TRUE(enter->CanApply(parliament->m_ppHandle, unit->m_ppHandle));
    // Only the position differs from the accepted unit, so the refusal comes from the area.
    CPerson* away = Firefighter(1500, 1000);
    EXPECT_FALSE(enter->CanApply(parliament->m_ppHandle, away->m_ppHandle)) << "outside the area";
    // The unit is still in the area, so here only the target can cause the refusal.
    EXPECT_FALSE(enter->CanApply(signal->m_ppHandle, unit->m_ppHandle)) << "another object";
}

TEST_F(MissionRunSkills, TheCellsAndGatesOfMission17) {
    CSkill* cellSkill = S<CSkill_M17_OpenCell>();
    CSkill* open = S<CSkill_M17_OpenGate>();
    CSkill* close = S<CSkill_M17_CloseGate>();
    CMission17& m = Seventeen(3);
    // The right name with the open part: a cell that is open already is not offered again.
    EXPECT_FALSE(cellSkill->CanApply(Named("celldoor", 0, 0, "CellPartRightOpen")->m_ppHandle, unit->m_ppHandle));
    ASSERT_TRUE(cellSkill->Apply(cell->m_ppHandle, unit->m_ppHandle));
    const std::vector<SOrder> orders = Orders(unit);
    ASSERT_EQ(Numbers(unit), (std::vector<int32_t>{kGo, kTurn, kUseObject}));
    const SSkillPoint p = Beside(unit, cell, 6);
    EXPECT_EQ(orders[2].values, (std::vector<double>{0, 1, double(p.x), double(p.y), 14}));

    CObject* left = Named("maingate_left", 2000, 2000);
    // The left half of the main gate becomes a gate for the skills through this handle, beside the
    // small gate recorded by the builder.
    m.m_hMainGateLeft = Kept(left);
    for (int32_t state : {0, 1, 2, 3}) {
        // Both gates get the same state, so one expectation serves for either. In 1 and 2 neither
        // opening nor closing is offered.
        m.m_iSmallGateState = m.m_iMainGateState = state;
        for (CObject* g : {gate, left}) {
            EXPECT_EQ(open->CanApply(g->m_ppHandle, unit->m_ppHandle), state == 3) << state;
            EXPECT_EQ(close->CanApply(g->m_ppHandle, unit->m_ppHandle), state == 0) << state;
        }
    }
    // The loop leaves the states at 3, where opening is allowed, so the cell is refused for not
    // being a gate.
    EXPECT_FALSE(open->CanApply(cell->m_ppHandle, unit->m_ppHandle)) << "not a gate";
}

TEST_F(MissionRunSkills, BollardsGoIntoTheHolesAndTheNearestRopeIsTiedToThem) {
    CSkill* unload = S<CSkill_M09_UnloadPoller>();
    CSkill* knot = S<CSkill_M09_KnotRope>();
    CObject* hole = Named("loch", 1500, 2200);
    CObject* far = Named("seil", 2500, 2200);
    CObject* near = Named("seil", 1700, 2200);
    CObject* bollard = Named("DeadPoller", 1500, 2200);
    CCar* loader = Car(CarType("F110WithObj", 11), 2, 1000, 2200);
    // The return type is spelled out because a plain auto would drop the reference and return a
    // copy of the mission, and changes to it would be lost.
    auto nine = [&]() -> CMission09& {
        CMission09& m = Nine();
        m.m_iHoleCount = 1;
        m.m_Holes[0] = Kept(hole);
        m.m_iRopeCount = 2;
        // The farther rope comes first on purpose: it lies 1000 from the bollard and the other
        // 200, so taking the first entry would fail the test.
        m.m_Ropes[0] = Kept(far);
        m.m_Ropes[1] = Kept(near);
        return m;
    };
    nine();
    EXPECT_FALSE(unload->CanApply(hole->m_ppHandle, loader->m_ppHandle)) << "nothing carried";
    loader->m_hCarried = SHeldHandle(Named("Poller", 0, 0)->m_ppHandle);
    EXPECT_TRUE(unload->CanApply(hole->m_ppHandle, loader->m_ppHandle));
    // The bollard stands at the hole's own coordinates, so being in the right place does not make
    // an object a hole.
    EXPECT_FALSE(unload->CanApply(bollard->m_ppHandle, loader->m_ppHandle)) << "not a hole";
    ExpectOnlyInOwnMission(
        unload, hole, loader, [&] { nine(); }, 9);
    // Sets the mission up again, so the rest does not depend on which mission the helper above
    // left current.
    nine();
    loader->AddAction(4, kDoNothing);
    ASSERT_TRUE(unload->Apply(hole->m_ppHandle, loader->m_ppHandle));
    std::vector<SOrder> orders = Orders(loader);
    ASSERT_EQ(Numbers(loader), (std::vector<int32_t>{kGoNearest, kUnloadPoller})) << "the path choice replaces";
    // The loader may approach from four sides, four directions apart. Naming the list type keeps
    // the list alive until the comparison.
    const std::initializer_list<std::pair<int, int>> sides{{2, 2}, {6, 6}, {10, 10}, {14, 14}};
    EXPECT_EQ(orders[0].values, NearestOrder(loader, hole, sides));

    CMission09& again = nine();
    EXPECT_TRUE(knot->CanApply(bollard->m_ppHandle, unit->m_ppHandle));
    ASSERT_TRUE(knot->Apply(bollard->m_ppHandle, unit->m_ppHandle));
    orders = Orders(unit);
    ASSERT_EQ(Numbers(unit), (std::vector<int32_t>{kGo, kTurnToObject, kUseObject}));
    // The unit walks to the rope and not to the bollard that was the target; the work order below
    // carries the rope's position too.
    EXPECT_EQ(orders[0].values[0], IntX(*near)) << "the nearer rope";
    EXPECT_EQ(orders[2].values, (std::vector<double>{0, 1, double(IntX(*near)), double(IntY(*near)), -1}));
    // The handles stay in the array and only the count drops to 0, so the count alone limits which
    // ropes are considered.
    again.m_iRopeCount = 0;
    EXPECT_FALSE(knot->CanApply(bollard->m_ppHandle, unit->m_ppHandle)) << "no rope left";
}

TEST_F(MissionRunSkills, GatesAreWorkedFromTheUnitsSideAndTheHoleFromItsHouse) {
    CWaitPoint wp1, wp2, wp3, wp4, hole, click;
    int i = 0;
    // Gives each point its own x and direction, so a wrong choice shows in the values: wp3 gets
    // 3200 and direction 2. The comma sequences the assignments, so x is computed before i is
    // increased.
    for (CWaitPoint* wp : {&wp1, &wp2, &wp3, &wp4})
        wp->m_iX = 3000 + 100 * i, wp->m_iY = 3000, wp->m_iTurnDirection = i++;
    CVObject* region = Zone(1000, 1000, 100, 100); // around the unit
    CHouse* holeHouse = House(2000, 2600);
    hole.m_iX = 2010, hole.m_iY = 2610, hole.m_iTurnDirection = -1;
    // The click area is centred on 2000, 2600 with a radius of 30, stored squared. It is separate
    // from the point the unit walks to, which lies at 2010, 2610.
    click.m_iX = 2000, click.m_iY = 2600, click.m_fRadiusSquared = 30 * 30;
    auto seventeen = [&](int32_t state) -> CMission17& {
        CMission17& m = Seventeen(state);
        m.m_pSmallGateRegion = region->m_ppHandle;
        m.m_pSmallGatePoint1 = &wp1, m.m_pSmallGatePoint2 = &wp2;
        m.m_pSmallGatePoint3 = &wp3, m.m_pSmallGatePoint4 = &wp4;
        m.m_hHoleHouse = Kept(holeHouse);
        m.m_pHoleClick = &click;
        m.m_pHolePoint1 = &hole;
        return m;
    };
    CPerson* outside = Firefighter(1500, 2500);
    struct Case {
        int32_t state;
        CSkill* skill;
        CPerson* who;
        // The point expected from the skill and the side: inside the region opening uses point 3
        // and closing point 4, outside opening uses 2 and closing 1.
        const CWaitPoint* from;
    } cases[] = {
        {3, S<CSkill_M17_OpenGate>(), unit, &wp3},
        {3, S<CSkill_M17_OpenGate>(), outside, &wp2},
        {0, S<CSkill_M17_CloseGate>(), unit, &wp4},
        {0, S<CSkill_M17_CloseGate>(), outside, &wp1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.skill->GetName()) + (c.who == unit ? " inside" : " outside"));
        seventeen(c.state);
        ASSERT_TRUE(c.skill->Apply(gate->m_ppHandle, c.who->m_ppHandle));
        const std::vector<SOrder> orders = Orders(c.who);
        // The queue is not cleared between cases, and unit and outside both appear twice, so
        // exactly three orders also shows that the skill replaces earlier ones.
        ASSERT_EQ(Numbers(c.who), (std::vector<int32_t>{kGo, kTurn, kUseObject}));
        EXPECT_EQ(orders[2].values, (std::vector<double>{0, 1, double(c.from->m_iX), double(c.from->m_iY),
                                                         double(c.from->m_iTurnDirection)}));
    }
    // Point 2 is the one used for opening from outside, so only that case loses its heading.
    wp2.m_iTurnDirection = -1;
    // The closing orders from the loop are still queued; they have to go before an empty queue can
    // show that the refused Apply added nothing.
    outside->ClearActions();
    seventeen(3);
    EXPECT_FALSE(S<CSkill_M17_OpenGate>()->Apply(gate->m_ppHandle, outside->m_ppHandle)) << "no heading";
    EXPECT_TRUE(Numbers(outside).empty());

    CSkill* enter = S<CSkill_M17_EnterHole>();
    seventeen(0);
    // Offset by 10 both ways from the click centre: 200 squared, well below 900, so the refusal
    // comes from the hidden interior and not from the mouse.
    mouse = {2010, 2610};
    EXPECT_FALSE(enter->CanApply(holeHouse->m_ppHandle, unit->m_ppHandle)) << "its inside is not shown";
    holeHouse->m_bInterior = 1;
    EXPECT_TRUE(enter->CanApply(holeHouse->m_ppHandle, unit->m_ppHandle));
    // 100 from the centre, so 10000 squared against 900.
    mouse = {2100, 2600};
    EXPECT_FALSE(enter->CanApply(holeHouse->m_ppHandle, unit->m_ppHandle)) << "the mouse is off the hole";
    // 20 from the centre, 400 squared, so inside the circle again although not on the walking
    // point.
    mouse = {2000, 2620};
    ASSERT_TRUE(enter->Apply(holeHouse->m_ppHandle, unit->m_ppHandle));
    EXPECT_EQ(Numbers(unit), (std::vector<int32_t>{kGo, kTurn, kEnterHouse41, kGo, kEnterHole127}));
    // With the unit in the house the walk to the door, the turn and the entering drop out, and
    // only the way to the hole remains.
    Inside(unit, holeHouse);
    ASSERT_TRUE(enter->Apply(holeHouse->m_ppHandle, unit->m_ppHandle));
    EXPECT_EQ(Numbers(unit), (std::vector<int32_t>{kGo, kEnterHole127})) << "in the house already";
    // The direction -1 is passed on as it is; for the hole a missing heading is no reason to
    // refuse.
    EXPECT_EQ(Orders(unit)[1].values, (std::vector<double>{2010, 2610, -1}));
}

TEST_F(MissionRunSkills, TheTunnelIsReachedThroughTheBank) {
    CSkill* tunnelSkill = S<CSkill_M18_EnterTunnel>();
    CHouse* bank = House(2000, 2600);
    CHouse* other = House(3000, 2600);
    // The tunnel belongs to door 1 of the bank, which the cases below compare with the door the
    // unit is at.
    tunnel->m_iHouseDoor = 1;
    auto eighteen = [&] {
        CMission18& m = Current<CMission18>();
        m.m_hBank = Kept(bank);
        m.m_hTunnelEntrance = Kept(tunnel);
    };
    struct Case {
        const char* what;
        CHouse* in;
        int32_t door;
        // The orders needed to get the unit into the bank at the right door; the same three tunnel
        // orders follow in each case. From another house the unit leaves first and then goes the
        // same way as from outside.
        std::vector<int32_t> before;
    } cases[] = {
        {"outside", nullptr, 0, {kGo, kTurn, kEnterHouse41}},
        {"in the bank at another door", bank, 0, {kGo, kTurn, kChangeExit45}},
        {"in the bank at the tunnel's door", bank, 1, {}},
        {"in another house", other, 0, {kGo, kTurn, kLeaveHouse, kGo, kTurn, kEnterHouse41}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        eighteen();
        // A new unit per case, so being placed in a house in one case does not carry over into the
        // next.
        CPerson* who = Firefighter(1200, 1200);
        if (c.in)
            Inside(who, c.in, c.door);
        // This order is missing from the expected queues, even where nothing precedes the tunnel
        // orders, so the skill replaces the queue.
        who->AddAction(4, kDoNothing);
        ASSERT_TRUE(tunnelSkill->Apply(tunnel->m_ppHandle, who->m_ppHandle));
        std::vector<int32_t> queue = c.before;
        queue.insert(queue.end(), {kWait, kGo, kEnterTunnel115});
        EXPECT_EQ(Numbers(who), queue);
        // 80 seconds at 20 ticks a second give 1600.
        EXPECT_EQ(Orders(who).back().values, (std::vector<double>{double(IntX(*tunnel)), double(IntY(*tunnel)), 1600}))
            << "80 s, in ticks";
    }
}

TEST_F(MissionRunSkills, OperationsWhosePlacesTheMissionHasNotRecordedQueueNothing) {
    // Until the mission's start records its bridges, holes, rooms and tunnel, these are
    // never offered and their orders change nothing.
    struct Case {
        CSkill* skill;
        CBaseObject* target;
        std::function<void()> own;
    } cases[] = {
        {S<CSkill_M07_GoOnBridge>(), gate, [&] { Current<CMission07>(); }},
        {S<CSkill_M09_UnloadPoller>(), gate, [&] { Nine(); }},
        {S<CSkill_M09_KnotRope>(), Named("deadpoller", 0, 0), [&] { Nine(); }},
        {S<CSkill_M13_EnterHouse>(), House(3000, 3000), [&] { Thirteen(); }},
        {S<CSkill_M17_EnterHole>(), House(3500, 3000), [&] { Seventeen(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skill->GetName());
        c.own();
        EXPECT_FALSE(c.skill->CanApply(c.target->m_ppHandle, unit->m_ppHandle));
        // Apply is called although CanApply refused, to show that it also refuses by itself and
        // does not rely on the caller having asked first.
        EXPECT_FALSE(c.skill->Apply(c.target->m_ppHandle, unit->m_ppHandle));
        EXPECT_TRUE(Numbers(unit).empty());
    }
    struct Offered {
        CSkill* skill;
        CBaseObject* target;
        CBaseObject* by;
        std::function<void()> own;
    } offered[] = {
        {S<CSkill_M18_EnterTunnel>(), tunnel, unit, [&] { Current<CMission18>(); }},
        {S<CSkill_M17_OpenGate>(), gate, unit, [&] { Seventeen(3); }},
        {S<CSkill_M17_CloseGate>(), gate, unit, [&] { Seventeen(0); }},
    };
    for (const Offered& c : offered) {
        SCOPED_TRACE(c.skill->GetName());
        c.own();
        EXPECT_TRUE(c.skill->CanApply(c.target->m_ppHandle, c.by->m_ppHandle));
        // Being offered is no promise: CanApply accepts the target, but Apply fails without the
        // bank or the gate's points and must leave the queue empty.
        EXPECT_FALSE(c.skill->Apply(c.target->m_ppHandle, c.by->m_ppHandle));
        EXPECT_TRUE(Numbers(unit).empty());
    }
    // The transporter without its prisoner answers with a message and moves nobody.
    Twenty(0);
    EXPECT_TRUE(S<CSkill_M20_StartTransporter>()->CanApply(transporter->m_ppHandle, unit->m_ppHandle));
    // The result is true although nothing is queued, so a true from Apply does not mean that the
    // unit received orders.
    EXPECT_TRUE(S<CSkill_M20_StartTransporter>()->Apply(transporter->m_ppHandle, unit->m_ppHandle));
    EXPECT_TRUE(Numbers(unit).empty());
    EXPECT_EQ(transporter->GetActionCount(), 0);
    // The walk inside the rooms is handed over without a second test, in mission 13 only.
    CHouse* room = House(4000, 3000);
    Thirteen();
    // The house is recorded nowhere in the mission, so the walk is refused even while mission 13
    // is current.
    EXPECT_FALSE(S<CSkill_M13_GoInHouse>()->Apply(room->m_ppHandle, unit->m_ppHandle));
    // Asking again after the mission has ended checks that the skill copes without mission 13 and
    // still queues nothing.
    EndMission();
    EXPECT_FALSE(S<CSkill_M13_GoInHouse>()->Apply(room->m_ppHandle, unit->m_ppHandle));
    EXPECT_TRUE(Numbers(unit).empty());
}

} // namespace
} // namespace kv2test
