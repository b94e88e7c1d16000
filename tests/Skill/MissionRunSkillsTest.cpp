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

class MissionRunSkills : public MissionSkillTest {
protected:
    void SetUp() override {
        MissionSkillTest::SetUp();
        unit = Firefighter();
        gondola = Named("gondela", 1500, 1000);
        mooring = Named("small_a", 1500, 1300);
        parliament = Named("parliament", 1500, 1600);
        cell = Named("celldoor", 1500, 1900, "CellPartRightClosed");
        gate = Named("smallgate", 1800, 1000);
        tunnel = Named("Tunnel_Entrance", 1800, 1300);
        signal = Named("switch_01", 1800, 1600);
        crane = Named("craneswitch", 1800, 1900);
        transporter = Car(CarType("Transporter", 50), 2, 2200, 1000, 3);
        transporter->SetName("transporter");
        parlaCheck = Zone(1000, 1000, 100, 100);
        point.m_iX = 1450, point.m_iY = 1640, point.m_iTurnDirection = 5;
    }
    static SObjectHandle Kept(CBaseObject* o) { return {o->m_ppHandle, o->m_iId}; }

    CMission09& Nine(int32_t phase = 1) {
        CMission09& m = Current<CMission09>();
        m.m_hGondola = Kept(gondola);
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
    CMission17& Seventeen(int32_t smallGate = 3) {
        CMission17& m = Current<CMission17>();
        m.m_hSmallGate = Kept(gate);
        m.m_iSmallGateState = smallGate;
        return m;
    }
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
        m.m_bCraneSwitchUsable = 1;
        return m;
    }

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
    const double px = point.m_iX, py = point.m_iY, pd = point.m_iTurnDirection;
    struct Case {
        CSkill* skill;
        CBaseObject* target;
        std::function<void()> own;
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
        unit->ClearActions();
        unit->AddAction(4, kDoNothing);
        ASSERT_TRUE(c.skill->Apply(c.target->m_ppHandle, unit->m_ppHandle));
        const std::vector<SOrder> orders = Orders(unit);
        ASSERT_EQ(Numbers(unit), c.queue);
        EXPECT_EQ(orders.back().values, c.work);
    }
    // The switches of mission 23 are used from anywhere within 40.
    TwentyThree();
    ASSERT_TRUE(S<CSkill_M23_UseCrane>()->Apply(crane->m_ppHandle, unit->m_ppHandle));
    const std::vector<SOrder> orders = Orders(unit);
    EXPECT_EQ(orders[0].values[0], IntX(*crane));
    EXPECT_EQ(orders[0].values.back(), 40);
    EXPECT_EQ(orders[1].handles[0], crane->m_ppHandle);
    TwentyThree().m_bCraneSwitchUsable = 0;
    EXPECT_FALSE(S<CSkill_M23_UseCrane>()->CanApply(crane->m_ppHandle, unit->m_ppHandle));
}

TEST_F(MissionRunSkills, RopesAndTheGondolaOfMission9) {
    CSkill* loosen = S<CSkill_M09_LoosenRope>();
    CSkill* gondel = S<CSkill_M09_OpenGondel>();
    CMission09& m = Nine(0);
    EXPECT_FALSE(loosen->CanApply(mooring->m_ppHandle, unit->m_ppHandle)) << "before the landing";
    m.m_iPhase = 1;
    ASSERT_TRUE(loosen->Apply(mooring->m_ppHandle, unit->m_ppHandle));
    const std::vector<SOrder> orders = Orders(unit);
    ASSERT_EQ(Numbers(unit), (std::vector<int32_t>{kGo, kTurn, kTurnToObject, kUseObject}));
    const SSkillPoint p = Beside(unit, mooring, 6);
    EXPECT_EQ(orders[1].values, (std::vector<double>{double(p.x), double(p.y), 14, 1, 0}));
    EXPECT_EQ(orders[3].values, (std::vector<double>{0, 1, double(p.x), double(p.y), -1}));
    m.m_bRopeALoosened = 1;
    EXPECT_FALSE(loosen->CanApply(mooring->m_ppHandle, unit->m_ppHandle)) << "loosened already";
    EXPECT_FALSE(loosen->CanApply(gondola->m_ppHandle, unit->m_ppHandle));

    EXPECT_FALSE(gondel->CanApply(mooring->m_ppHandle, unit->m_ppHandle));
    m.m_bGondolaOpened = 1;
    EXPECT_FALSE(gondel->CanApply(gondola->m_ppHandle, unit->m_ppHandle)) << "opened already";
    m.m_bGondolaOpened = 0;
    point.m_iTurnDirection = -1;
    ASSERT_TRUE(gondel->Apply(gondola->m_ppHandle, unit->m_ppHandle));
    EXPECT_EQ(Numbers(unit), (std::vector<int32_t>{kGo, kUseShears})) << "no turn without a direction";
}

TEST_F(MissionRunSkills, TheTransporterIsStartedStoppedAndMendedByItsState) {
    CSkill* start = S<CSkill_M20_StartTransporter>();
    CSkill* stop = S<CSkill_M20_StopTransporter>();
    CSkill* fix = S<CSkill_M20_FixTransporter>();
    struct Case {
        int32_t state;
        bool start, stop, fix;
    } cases[] = {{0, true, false, false},
                 {1, true, false, false},
                 {2, true, false, true},
                 {3, false, true, false},
                 {4, false, false, false}};
    CCar* other = Car(CarType("Transporter", 50), 2, 2600, 1000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        Twenty(c.state);
        EXPECT_EQ(start->CanApply(transporter->m_ppHandle, unit->m_ppHandle), c.start);
        EXPECT_EQ(stop->CanApply(transporter->m_ppHandle, transporter->m_ppHandle), c.stop);
        EXPECT_EQ(fix->CanApply(transporter->m_ppHandle, unit->m_ppHandle), c.fix);
        EXPECT_FALSE(start->CanApply(other->m_ppHandle, unit->m_ppHandle)) << "another car";
    }

    CMission20& m = Twenty(3);
    transporter->AddAction(4, kGo);
    ASSERT_TRUE(stop->Apply(transporter->m_ppHandle, transporter->m_ppHandle));
    EXPECT_EQ(m.m_iTransporterState, 0);
    EXPECT_TRUE(Numbers(transporter).empty()) << "it halts where it is";

    m.m_iTransporterState = 2;
    ASSERT_TRUE(fix->Apply(transporter->m_ppHandle, unit->m_ppHandle));
    const std::vector<SOrder> orders = Orders(unit);
    ASSERT_EQ(Numbers(unit), (std::vector<int32_t>{kGo, kTurn, kFixTransporter}));
    // The transporter faces 3: the unit works from direction 7, facing 15.
    const SSkillPoint p = Beside(unit, transporter, 7);
    EXPECT_EQ(orders[2].values, (std::vector<double>{double(p.x), double(p.y), 15}));
    EXPECT_EQ(m.m_iTransporterState, 2) << "the tyre is changed by the action";
}

TEST_F(MissionRunSkills, TheParliamentOfMission20IsEnteredFromInFrontOfIt) {
    CSkill* enter = S<CSkill_M20_EnterParliament>();
    Twenty(0);
    EXPECT_TRUE(enter->CanApply(parliament->m_ppHandle, unit->m_ppHandle));
    CPerson* away = Firefighter(1500, 1000);
    EXPECT_FALSE(enter->CanApply(parliament->m_ppHandle, away->m_ppHandle)) << "outside the area";
    EXPECT_FALSE(enter->CanApply(signal->m_ppHandle, unit->m_ppHandle)) << "another object";
}

TEST_F(MissionRunSkills, TheCellsAndGatesOfMission17) {
    CSkill* cellSkill = S<CSkill_M17_OpenCell>();
    CSkill* open = S<CSkill_M17_OpenGate>();
    CSkill* close = S<CSkill_M17_CloseGate>();
    CMission17& m = Seventeen(3);
    EXPECT_FALSE(cellSkill->CanApply(Named("celldoor", 0, 0, "CellPartRightOpen")->m_ppHandle, unit->m_ppHandle));
    ASSERT_TRUE(cellSkill->Apply(cell->m_ppHandle, unit->m_ppHandle));
    const std::vector<SOrder> orders = Orders(unit);
    ASSERT_EQ(Numbers(unit), (std::vector<int32_t>{kGo, kTurn, kUseObject}));
    const SSkillPoint p = Beside(unit, cell, 6);
    EXPECT_EQ(orders[2].values, (std::vector<double>{0, 1, double(p.x), double(p.y), 14}));

    CObject* left = Named("maingate_left", 2000, 2000);
    m.m_hMainGateLeft = Kept(left);
    for (int32_t state : {0, 1, 2, 3}) {
        m.m_iSmallGateState = m.m_iMainGateState = state;
        for (CObject* g : {gate, left}) {
            EXPECT_EQ(open->CanApply(g->m_ppHandle, unit->m_ppHandle), state == 3) << state;
            EXPECT_EQ(close->CanApply(g->m_ppHandle, unit->m_ppHandle), state == 0) << state;
        }
    }
    EXPECT_FALSE(open->CanApply(cell->m_ppHandle, unit->m_ppHandle)) << "not a gate";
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
        {S<CSkill_M20_StartTransporter>(), transporter, unit, [&] { Twenty(0); }},
        {S<CSkill_M17_OpenGate>(), gate, unit, [&] { Seventeen(3); }},
        {S<CSkill_M17_CloseGate>(), gate, unit, [&] { Seventeen(0); }},
    };
    for (const Offered& c : offered) {
        SCOPED_TRACE(c.skill->GetName());
        c.own();
        EXPECT_TRUE(c.skill->CanApply(c.target->m_ppHandle, c.by->m_ppHandle));
        EXPECT_FALSE(c.skill->Apply(c.target->m_ppHandle, c.by->m_ppHandle));
        EXPECT_TRUE(Numbers(unit).empty());
    }
    // The walk inside the rooms is handed over without a second test, in mission 13 only.
    CHouse* room = House(4000, 3000);
    Thirteen();
    EXPECT_FALSE(S<CSkill_M13_GoInHouse>()->Apply(room->m_ppHandle, unit->m_ppHandle));
    EndMission();
    EXPECT_FALSE(S<CSkill_M13_GoInHouse>()->Apply(room->m_ppHandle, unit->m_ppHandle));
    EXPECT_TRUE(Numbers(unit).empty());
}

} // namespace
} // namespace kv2test
