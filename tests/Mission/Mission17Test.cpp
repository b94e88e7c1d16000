// Mission 17 played on its own level: the start and its look-ups, the bushmen, the hole and
// the tower, the meeting, the car thief, the hunt, the inmates, the gates worked by units,
// the cells, the end with its texts, the score and the savegame block.
#include "Mission/Mission17.h"
#include "Action/Action.h"
#include "Mission/MissionFactory.h"
#include "Mission/MissionServices.h"
#include "Platform/Stream.h"
#include "Skill/MissionRunSkills.h"
#include "Skill/SkillRegistry.h"
#include "Units/Car/Car.h"
#include "Units/Car/CarType.h"
#include "Units/House/House.h"
#include "Units/Object/Object.h"
#include "Units/Person/Person.h"
#include "Units/UnitKinds.h"
#include "World/BaseType.h"
#include "World/Environment.h"
#include "World/Path.h"
#include "World/WaitPoint.h"
#include "support/MissionPlay.h"
#include "writers/SampleMission17.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

// Plays mission 17 on a sample level and follows its separate strands: bushmen, hole prisoners,
// car thief, hunt, gates and cells. Each strand is a small state machine in the mission, moved on
// by timers, by units coming near or by objects being used. The tests cut long waits short by
// writing a timer, let Run advance the game and read states, flags and handles. Start has to
// succeed before M is used, and pointers into the mission or the world are fetched again after
// SaveAndLoad. The ends are checked through the win and loss conditions, the failure text and the
// score.
class Mission17Play : public kv2test::MissionPlayTest {
protected:
    void SetUp() override { SetUpMission(kv2w::WriteMission17Types, "mission17", kv2w::Mission17Level(), true, 17); }

    // Gives null when the start is refused, so the tests assert the result. The mission returned
    // is the one the game holds as current.
    CMission17* Start() { return harness.Start(new CMission17) ? M() : nullptr; }
    CMission17* M() const { return GetCurrentMissionAs<CMission17>(17); }
    // A person leaves the world as a lead away takes it (not dead).
    void TakeAway(const SObjectHandle& h) {
        // A prisoner who is already gone is passed over, because an invalid handle has no object
        // whose screen could be set.
        if (h.IsValid()) {
            AsPerson(h.Object())->m_iScreenId = kGameScreenId;
            harness.World().DeletePerson(h.slot, false);
        }
    }
    // Lists the action numbers from the front of the queue to its end, so a whole plan can be
    // compared in one check, order included.
    static std::vector<int32_t> Queue(const CBaseObject& o) {
        std::vector<int32_t> numbers;
        for (int32_t i = 0; i < o.GetActionCount(); ++i)
            numbers.push_back(o.GetAction(i)->m_iNumber);
        return numbers;
    }
    // Points into the current type's name. A gate or cell door changes its type when it is worked,
    // so the name is asked for anew at each check.
    static const char* TypeName(const SObjectHandle& h) { return h.Object()->m_pType->m_pName.c_str(); }
};

TEST_F(Mission17Play, StartsWithEveryPrisonerTrackedAndBothGatesOpen) {
    CMission17* m = Start();
    ASSERT_TRUE(m);
    EXPECT_TRUE(harness.boxes.boxes.empty()) << harness.boxes.boxes.front().text;
    EXPECT_STREQ(m->GetTitle(), "Meuterei im Hochsicherheitsgef\xe4ngnis!");
    EXPECT_STREQ(m->GetVideoName(), "mi17");
    EXPECT_EQ(m->m_iCDTrack, 5);
    EXPECT_EQ(m->m_iMoney, 30000);
    EXPECT_EQ(m->m_iInmateCount, kv2w::kMission17Inmates);
    // The 6 are the two bushmen and heinz, adolf, herbert and blau, who are tracked beside the
    // inmates.
    ASSERT_EQ(m->m_iTrackedCount, kv2w::kMission17Inmates + 6);
    // Eight entries, two of them inmates. The loop below runs to the mission's own count, so this
    // list has to grow when the sample level gets another inmate.
    const CPrisonerEntry* order[] = {&m->m_Inmates[0], &m->m_Inmates[1], &m->m_Bushman1, &m->m_Bushman2,
                                     &m->m_Heinz,      &m->m_Adolf,      &m->m_Herbert,  &m->m_Blau};
    for (int32_t i = 0; i < m->m_iTrackedCount; ++i)
        EXPECT_EQ(m->m_pTracked[i], order[i]) << i;
    EXPECT_FALSE(m->m_Bushman1.Person()->m_bVisible);
    EXPECT_FALSE(m->m_Bushman2.Person()->m_bVisible);
    EXPECT_FALSE(m->m_hToiletPaper.Object()->m_bVisible);
    EXPECT_EQ(m->m_iBushman1Timer, 24000) << "20 minutes";
    EXPECT_EQ(m->m_iHeinzHoleTimer, 12000) << "10 minutes";
    EXPECT_EQ(m->m_iHerbertHoleTimer, 12000);
    // 25000 ticks at 20 a second are 1250 seconds, or 20 minutes 50 seconds.
    EXPECT_EQ(m->m_iHuntTimer, 25000);
    EXPECT_GT(m->m_Blau.Person()->GetActionCount(), 0) << "blau walks his path from the start";

    CPerson* firefighter = MakePerson("Firefighter", 1200, 1000);
    CPerson* civilian = MakePerson("Civil - Man1", 1200, 1100, kRoleCivilian);
    CSkill* open = GetSkillOf<CSkill_M17_OpenGate>();
    CSkill* close = GetSkillOf<CSkill_M17_CloseGate>();
    // The mission skills go to the firefighter but not to the civilian, who is checked below as
    // the counterpart.
    EXPECT_TRUE(firefighter->HasSkill(open));
    EXPECT_TRUE(firefighter->HasSkill(GetSkillOf<CSkill_M17_OpenCell>()));
    EXPECT_TRUE(firefighter->HasSkill(GetSkillOf<CSkill_M17_EnterHole>()));
    EXPECT_FALSE(civilian->HasSkill(open));
    // An open gate can be closed but not opened again. The two leaves of the main gate are asked
    // separately, as a unit may be sent to either.
    for (const SObjectHandle* gate : {&m->m_hSmallGate, &m->m_hMainGateLeft, &m->m_hMainGateRight}) {
        EXPECT_TRUE(close->CanApply(gate->slot, firefighter->m_ppHandle));
        EXPECT_FALSE(open->CanApply(gate->slot, firefighter->m_ppHandle));
    }
    // Fifty ticks without interference show that the starting state by itself neither wins nor
    // loses.
    Run(50);
    EXPECT_FALSE(harness.Mission()->m_bFinished);
}

TEST_F(Mission17Play, AMissingPieceStopsTheStartWithItsMessage) {
    // Builds a change that removes one named piece from one list of the level. The list comes as a
    // pointer to member, so the same helper serves persons, waitpoints, houses, paths and objects.
    auto drop = [](auto kv2w::LevelFile::*list, const char* name) {
        return [list, name](kv2w::LevelFile& l) {
            std::erase_if(l.*list, [&](const auto& r) {
                // Some lists keep the name inside a nested record and others directly. The test is
                // made at compile time for each list type, so the branch that does not fit is not
                // compiled.
                if constexpr (requires { r.record; })
                    return r.record.name == name;
                else
                    return r.name == name;
            });
        };
    };
    struct Case {
        std::function<void(kv2w::LevelFile&)> change;
        const char* message;
    } cases[] = {
        {drop(&kv2w::LevelFile::persons, "buschmann_1"), "Can't find person \"buschmann_1\""},
        {drop(&kv2w::LevelFile::waitPoints, "buschwp_3"), "Can't find waitpoint \"buschwp_3\""},
        {drop(&kv2w::LevelFile::houses, "buschhaus"), "Can't find house \"buschhaus\""},
        {drop(&kv2w::LevelFile::paths, "herbpath_b"), "Can't find path \"herbpath_b\""},
        {drop(&kv2w::LevelFile::vobjects, "tfcheck_1"), "Can't find vobject \"tfcheck_1\""},
        {drop(&kv2w::LevelFile::objects, "klopapier"), "Can't find object \"klopapier\""},
        {drop(&kv2w::LevelFile::vobjects, "maingatehelp"), "Can't find vobject \"maingatehelp\""},
        {drop(&kv2w::LevelFile::persons, "blau"), "Can't find person \"blau\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        kv2w::LevelFile level = kv2w::Mission17Level();
        c.change(level);
        // Worked out after the piece is removed, so the types listed are those the changed level
        // uses.
        level.types = kv2w::TypeListsOf(level);
        ASSERT_TRUE(harness.WriteLevel("mission17", level));
        harness.boxes.boxes.clear();
        EXPECT_FALSE(harness.Start(new CMission17)) << "the start is aborted";
        // Exactly one box: the start stops at the missing piece and does not go on to report
        // others.
        ASSERT_EQ(harness.boxes.boxes.size(), 1u);
        EXPECT_NE(harness.boxes.boxes.front().text.find(c.message), std::string::npos)
            << harness.boxes.boxes.front().text;
        EndCurrentMission();
    }
}

TEST_F(Mission17Play, BushmenComeOutForAUnitOrTheirTimeHideAndRunOn) {
    // State 0 is still hidden and 1 is out in the open. The last two rows show what holds him
    // back: a unit that needs care does not draw him out, and an injured bushman stays although a
    // unit is there.
    struct Case {
        const char* what;
        std::function<void(CMission17&)> before;
        int32_t state;
    } cases[] = {
        {"a unit in the bushes", [&](CMission17&) { MakePerson("Policeman", kv2w::kMission17BushX, 560); }, 1},
        {"his time has run out", [](CMission17& m) { m.m_iBushman1Timer = 1; }, 1},
        {"a unit that needs care",
         [&](CMission17&) { MakePerson("Policeman", kv2w::kMission17BushX, 560)->SetInjured(true, 300000); }, 0},
        {"injured, with a unit there",
         [&](CMission17& m) {
             m.m_Bushman1.Person()->m_bInjured = 1;
             MakePerson("Policeman", kv2w::kMission17BushX, 560);
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMission17* m = Start();
        ASSERT_TRUE(m);
        // Applied after the start, because the changes need the running mission and a world to put
        // persons in.
        c.before(*m);
        Run(1);
        EXPECT_EQ(m->m_iBushman1State, c.state);
        EXPECT_EQ(m->m_Bushman1.Person()->m_bVisible, c.state == 1);
        EndCurrentMission();
    }

    CMission17* m = Start();
    ASSERT_TRUE(m);
    // One tick left, so he comes out on his own without a unit near. From here the test follows
    // him through states 1, 3 and 5.
    m->m_iBushman1Timer = 1;
    CPerson* bushman = m->m_Bushman1.Person();
    EXPECT_LT(Run(3000, [&] { return m->m_iBushman1State == 3; }), 3000) << "runs into buschhaus";
    // He is inside the house now and has a new, longer wait before he runs on.
    EXPECT_EQ(bushman->GetHouse(), m->m_hBushHouse.Object());
    EXPECT_EQ(m->m_iBushman1Timer, 48000) << "40 minutes";
    EXPECT_EQ(m->m_iBushman2State, 0) << "the other waits his own time";

    const std::vector<uint8_t> before = harness.Image();
    ASSERT_TRUE(harness.SaveAndLoad(5));
    EXPECT_EQ(harness.Image(), before);
    // Fetched again after the load, and the old bushman pointer is not used below; he is reached
    // through the mission instead.
    m = M();
    ASSERT_TRUE(m);
    // Cuts the 40 minutes in the house to a single tick.
    m->m_iBushman1Timer = 1;
    EXPECT_LT(Run(600, [&] { return m->m_iBushman1State == 5; }), 600);
    EXPECT_EQ(m->m_Bushman1.Person()->m_iLayer, 0);
    EXPECT_GT(m->m_Bushman1.Person()->GetActionCount(), 0) << "walks buschpath_2";
}

TEST_F(Mission17Play, TheHolePrisonersGoThroughTheHoleOverTheTowerAndMeet) {
    CMission17* m = Start();
    ASSERT_TRUE(m);
    // Heinz and adolf get two ticks while herbert keeps his full time, which shows that the timers
    // run independently.
    m->m_iHeinzHoleTimer = m->m_iAdolfHoleTimer = 2;
    Run(1);
    EXPECT_EQ(m->m_iHeinzHoleTimer, 1) << "one a tick";
    Run(1);
    EXPECT_EQ(m->m_iHeinzHoleTimer, 0);
    CPerson* heinz = m->m_Heinz.Person();
    // The plan is queued in the tick the timer reaches 0: walk to the hole, turn towards it, enter
    // it.
    EXPECT_EQ(Queue(*heinz), (std::vector<int32_t>{kActGo, kActTurn, kActM17EnterHole}));
    EXPECT_EQ(m->m_iHerbertHoleTimer, 12000 - 2) << "his own time runs on";
    EXPECT_EQ(m->m_Herbert.Person()->GetActionCount(), 0);

    // Waits for both flags, so the save below is made after the hole and before heinz has left the
    // tower.
    EXPECT_LT(Run(4000, [&] { return m->m_bHeinzThroughHole && m->m_bAdolfThroughHole; }), 4000);
    EXPECT_FALSE(m->m_hToiletPaper.Object()->m_bVisible) << "not down from the tower yet";

    const std::vector<uint8_t> before = harness.Image();
    ASSERT_TRUE(harness.SaveAndLoad(11));
    EXPECT_EQ(harness.Image(), before);
    m = M();
    ASSERT_TRUE(m);

    // The remaining stages follow in a fixed order, each awaited by itself: out of the tower, the
    // meeting, then the escape. A single wait for the end would not show which stage was left out.
    EXPECT_LT(Run(4000, [&] { return m->m_bHeinzOutOfTower; }), 4000);
    EXPECT_TRUE(m->m_hToiletPaper.Object()->m_bVisible);
    EXPECT_LT(Run(4000, [&] { return m->m_bMet; }), 4000) << "heinz and adolf meet at meetwp_1";
    EXPECT_TRUE(m->m_bHeinzAtTower && m->m_bAdolfAtTower);
    EXPECT_LT(Run(4000, [&] { return m->IsFailed(); }), 4000) << "one of them reaches his escape point";
    EXPECT_STREQ(m->GetFailureText(), "Es sind Gefangene entkommen");

    // A unit through the hole comes out at holewp_2 and goes no further.
    CPerson* unit = MakePerson("Firefighter", 1300, 1300);
    // The handler is called directly instead of sending the unit to the hole. A prisoner gets
    // further actions after the hole, while a unit's queue stays empty.
    m->OnAction127(unit->m_ppHandle);
    const CWaitPoint* exit = harness.World().FindWaitPoint("holewp_2");
    // The unit need not stand exactly on the waitpoint; a straight distance below 200 units is
    // enough.
    EXPECT_LT(std::hypot(unit->m_fPosX - exit->m_iX, unit->m_fPosY - exit->m_iY), 200.0f);
    EXPECT_EQ(unit->GetActionCount(), 0);
}

TEST_F(Mission17Play, AnInmateWalksWhenAUnitComesNearAndStealsTheVehicle) {
    CMission17* m = Start();
    ASSERT_TRUE(m);
    CPerson* inmate = m->m_Inmates[0].Person();
    Run(5);
    EXPECT_FALSE(inmate->m_bAlarmed) << "nobody near";
    // Put near the inmate after five quiet ticks, so that the alarm in the next tick can only come
    // from this policeman.
    MakePerson("Policeman", 2600, 1300);
    Run(1);
    EXPECT_TRUE(inmate->m_bAlarmed) << "walks his path";
    EXPECT_LT(Run(2000, [&] { return m->m_pThief != nullptr; }), 2000);
    // m_pThief points at an entry of the mission's own inmate array and not at a copy. A saved
    // address would mean nothing after a load, so the entry has to be found again, as checked
    // below.
    EXPECT_EQ(m->m_pThief, &m->m_Inmates[0]);
    const CPath* road = harness.World().FindPath("ripcarpath");
    EXPECT_TRUE(road->m_bF307) << "the vehicle is on its way";
    // The flag on the path comes first and the vehicle later, so the handle is awaited separately.
    EXPECT_LT(Run(3000, [&] { return m->m_hThiefCar.IsValid(); }), 3000);
    CCar* car = AsCar(m->m_hThiefCar.Object());
    EXPECT_STREQ(car->GetCarType()->m_pName.c_str(), "F307");
    EXPECT_EQ(car->m_iMode, 1);

    const std::vector<uint8_t> before = harness.Image();
    ASSERT_TRUE(harness.SaveAndLoad(13));
    EXPECT_EQ(harness.Image(), before);
    m = M();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->m_pThief, &m->m_Inmates[0]) << "found again among the inmates";

    // Getting in and getting away are two steps. The mission is lost at the second, when the car
    // has escaped with him.
    EXPECT_LT(Run(3000, [&] { return m->m_bThiefCarMoving; }), 3000) << "the thief got in";
    EXPECT_LT(Run(3000, [&] { return m->m_bThiefCarEscaped; }), 3000);
    EXPECT_TRUE(m->IsFailed());
    EXPECT_STREQ(m->GetFailureText(), "Es sind Gefangene entkommen");
}

TEST_F(Mission17Play, AnArrestedOrInjuredPrisonerStopsForGood) {
    CMission17* m = Start();
    ASSERT_TRUE(m);
    CPerson* herbert = m->m_Herbert.Person();
    CPerson* policeman = MakePerson("Policeman", 1820, 1560);
    // The arrest is set up by hand: herbert gets the policeman as leader, both as handle and as
    // id, without the skill being used.
    herbert->m_hLeader = SHeldHandle(policeman->m_ppHandle);
    herbert->m_iLeaderId = policeman->m_iId;
    // With one tick left, herbert and heinz would set off in the next tick. The timers stay at 1,
    // so arrest and injury have to take effect before the time is counted down in that same tick.
    m->m_iHerbertHoleTimer = 1;
    m->m_Heinz.Person()->SetInjured(true, 300000);
    m->m_iHeinzHoleTimer = 1;
    Run(1);
    EXPECT_TRUE(m->m_Herbert.m_bArrested);
    EXPECT_TRUE(m->m_Heinz.m_bInjured);
    EXPECT_EQ(m->m_iHerbertHoleTimer, 1) << "his time no longer runs";
    EXPECT_EQ(m->m_iHeinzHoleTimer, 1);
    // The leader is gone, yet the prisoner stays out of play: m_bArrested keeps what was once seen
    // and does not follow the handle.
    herbert->m_hLeader = {};
    Run(1);
    EXPECT_TRUE(m->m_Herbert.m_bArrested) << "once arrested, always";
    EXPECT_EQ(m->m_iHerbertHoleTimer, 1);

    // A tracked prisoner at the end of a level path beyond the margins has escaped.
    CPerson* inmate = m->m_Inmates[1].Person();
    // An x of 10 lies beyond the margin of the map. The handler is called directly, as if he had
    // just walked the path to its end.
    inmate->SetPosition(10, 2400, false, 0);
    m->OnPathPointReached(inmate->m_ppHandle);
    EXPECT_TRUE(m->m_bPrisonerEscaped);
    // His path is cleared to -1, so he is no longer on it.
    EXPECT_EQ(inmate->m_iPath2, -1);
}

TEST_F(Mission17Play, TheHuntBeginsAfterItsTimeAndSetsTheHouseOnFire) {
    CMission17* m = Start();
    ASSERT_TRUE(m);
    // The second tick brings the timer to 0, and the third finds it at 0 and starts the hunt.
    // Starting and running out therefore never share a tick.
    m->m_iHuntTimer = 2;
    Run(2);
    EXPECT_EQ(m->m_iHuntTimer, 0);
    EXPECT_FALSE(m->m_bHuntStarted) << "not in the tick the time runs out";
    Run(1);
    EXPECT_TRUE(m->m_bHuntStarted) << "the inmate standing at hunt_wp1";
    EXPECT_GT(AsHouse(m->m_hHuntHouse.Object())->m_iFireState, 0) << "burns from that tick";
    EXPECT_GT(m->m_Inmates[1].Person()->GetActionCount(), 0) << "runs along hunt_path";
    // Reaching the far waitpoint counts as a loss, so the hunt has to be stopped on the way.
    EXPECT_LT(Run(5000, [&] { return m->IsFailed(); }), 5000) << "he reaches hunt_wp2";
}

TEST_F(Mission17Play, TheSmallGateSlidesStopsForPersonsAndTurnsBackOverItsWay) {
    CMission17* m = Start();
    ASSERT_TRUE(m);
    CBaseObject* gate = m->m_hSmallGate.Object();
    const float x0 = gate->m_fPosX, y0 = gate->m_fPosY;
    // A cell door standing in its way does not stop it.
    SObjectHandle cell;
    ASSERT_TRUE(CBaseMission::FindObject("celldoor", cell));
    // Placed exactly on the gate's line: it moves 1 in x and 0.5 in y a tick, so after 60 ticks it
    // has covered the 60 and 30 units to this spot. Persons stop the gate, this object must not.
    cell.Object()->SetPosition(x0 - 60, y0 - 30, false, 0);
    // Used without a unit, which starts the gate at once and leaves no walking time to mix with
    // the ticks counted below.
    m->OnObjectUsed(nullptr, m->m_hSmallGate.slot);
    EXPECT_EQ(m->m_iSmallGateState, 2);
    // The time left in ticks. The whole way takes 85 ticks and covers 85 units in x and 42.5 in y.
    EXPECT_EQ(m->m_fSmallGateTime, 85.0f);
    Run(84);
    EXPECT_EQ(m->m_iSmallGateState, 2);
    Run(1);
    EXPECT_EQ(m->m_iSmallGateState, 3) << "85 ticks";
    EXPECT_FLOAT_EQ(gate->m_fPosX, x0 - 85);
    EXPECT_FLOAT_EQ(gate->m_fPosY, y0 - 42.5f);
    EXPECT_TRUE(GetSkillOf<CSkill_M17_OpenGate>()->CanApply(m->m_hSmallGate.slot, nullptr));

    // Opening, turned back after 30 ticks: it closes over the 30 it came.
    m->OnObjectUsed(nullptr, m->m_hSmallGate.slot);
    // The states of the small gate are 0 open, 1 opening, 2 closing and 3 shut.
    EXPECT_EQ(m->m_iSmallGateState, 1);
    Run(30);
    m->OnObjectUsed(nullptr, m->m_hSmallGate.slot);
    EXPECT_EQ(m->m_iSmallGateState, 2);
    // Ten ticks more than the 30 needed. A gate that ran the full 85 would still be closing here
    // or would have gone past its shut position.
    Run(40);
    EXPECT_EQ(m->m_iSmallGateState, 3);
    EXPECT_FLOAT_EQ(gate->m_fPosX, x0 - 85) << "shut where it was shut";

    // A person in the way stops it at once.
    m->OnObjectUsed(nullptr, m->m_hSmallGate.slot);
    // After 10 ticks of opening the gate stands at x0 - 75 and moves towards larger x, so a person
    // 44 units further on is in its way.
    Run(10);
    MakePerson("Civil - Man1", gate->m_fPosX + 44, gate->m_fPosY, kRoleCivilian);
    Run(20);
    EXPECT_EQ(m->m_iSmallGateState, 0) << "counts as open";
    const float stopped = gate->m_fPosX;
    // Five more ticks at the same x show that the gate has really stopped and does not start again
    // by itself.
    Run(5);
    EXPECT_EQ(gate->m_fPosX, stopped);
}

TEST_F(Mission17Play, UnitsWorkTheMainGateAndOpenACellThroughTheirSkills) {
    CMission17* m = Start();
    ASSERT_TRUE(m);
    CPerson* outside = MakePerson("Policeman", 700, 1200);
    // The order goes to the left leaf here and to the right one further down, because either
    // stands for the whole gate.
    ASSERT_TRUE(GetSkillOf<CSkill_M17_CloseGate>()->Apply(m->m_hMainGateLeft.slot, outside->m_ppHandle));
    EXPECT_LT(Run(1500, [&] { return m->m_iMainGateState == 2; }), 1500) << "walks to maingate_wp1 and uses it";
    EXPECT_EQ(m->m_hMainGateRight.Object()->m_iPlayMode, 5) << "both leaves swing back";
    // The closed types are checked when the leaves have swung shut and the state is 3.
    EXPECT_LT(Run(600, [&] { return m->m_iMainGateState == 3; }), 600);
    EXPECT_STREQ(TypeName(m->m_hMainGateLeft), "JailGate_Left_Closed");
    EXPECT_STREQ(TypeName(m->m_hMainGateRight), "JailGate_Right_Closed");

    ASSERT_TRUE(GetSkillOf<CSkill_M17_OpenGate>()->Apply(m->m_hMainGateRight.slot, outside->m_ppHandle));
    // When opening, the left leaf has its open type in state 1 already, before the gate is fully
    // open in state 0.
    EXPECT_LT(Run(1500, [&] { return m->m_iMainGateState == 1; }), 1500);
    EXPECT_STREQ(TypeName(m->m_hMainGateLeft), "JailGate_Left_Open");
    EXPECT_LT(Run(600, [&] { return m->m_iMainGateState == 0; }), 600);

    SObjectHandle cell;
    ASSERT_TRUE(CBaseMission::FindObject("celldoor", cell));
    CPerson* policeman = MakePerson("Policeman", 2000, 1150);
    ASSERT_TRUE(GetSkillOf<CSkill_M17_OpenCell>()->Apply(cell.slot, policeman->m_ppHandle));
    // The name is wrapped in a std::string so that the text is compared; two char pointers would
    // compare addresses.
    EXPECT_LT(Run(1500, [&] { return std::string(TypeName(cell)) == "CellPartRightOpen"; }), 1500);
    EXPECT_FALSE(GetSkillOf<CSkill_M17_OpenCell>()->CanApply(cell.slot, policeman->m_ppHandle));
}

TEST_F(Mission17Play, WonWhenEveryPrisonerIsTakenAwayAndNothingBurns) {
    CMission17* m = Start();
    ASSERT_TRUE(m);
    // Leaves out the last tracked prisoner, who is blau, so the next check rests on him alone.
    for (int32_t i = 0; i < m->m_iTrackedCount - 1; ++i)
        TakeAway(m->m_pTracked[i]->m_hPerson);
    Run(1);
    EXPECT_FALSE(m->IsAccomplished()) << "blau is still there";
    TakeAway(m->m_Blau.m_hPerson);
    // Raised in the same step as blau's removal, so that the burning house is now the one thing in
    // the way of the win.
    m->BurningHouses = 1;
    Run(1);
    EXPECT_FALSE(m->IsAccomplished()) << "a house burns";
    m->BurningHouses = 0;
    // With the count back at 0 the mission gets two ticks to see the win and end.
    Run(2);
    EXPECT_TRUE(Ended(true));
}

TEST_F(Mission17Play, LostWhenAPrisonerLeavesTheMapOrTooManyAreHurt) {
    struct Case {
        const char* what;
        std::function<void(CMission17&)> change;
        const char* text;
    } cases[] = {
        {"blau off the map", [](CMission17& m) { m.m_Blau.Person()->SetPosition(10, 1100, false, 0); },
         "Es sind Gefangene entkommen"},
        {"six dead civilians", [](CMission17& m) { m.DeadCivils = 6; }, "Es hat zuviele Tote gegeben"},
        {"nine dead hostile persons", [](CMission17& m) { m.DeadGangsters = 9; }, "Es hat zuviele Tote gegeben"},
        {"a role-3 person injured", [](CMission17& m) { m.InjuredRole3 = 1; }, "Es hat zuviele Verletzte gegeben"},
        {"six dead units", [](CMission17& m) { m.DeadTaskforce = 6; }, "Es hat zuviele Tote gegeben"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMission17* m = Start();
        ASSERT_TRUE(m);
        // The highest counts that are still allowed: 5 dead civilians, 8 dead hostile persons and
        // 5 dead units. One more of any of them loses, as the rows with 6, 9 and 6 show, while one
        // injured role-3 person is already too many.
        m->DeadCivils = 5, m->DeadGangsters = 8, m->DeadTaskforce = 5;
        Run(1);
        EXPECT_FALSE(m->IsFailed()) << "at the limits";
        c.change(*m);
        Run(1);
        EXPECT_TRUE(m->IsFailed());
        EXPECT_STREQ(m->GetFailureText(), c.text);
        EndCurrentMission();
    }
    // A mission that is not lost has no reason to give, so the text falls back to the one for
    // unknown.
    CMission17* m = Start();
    ASSERT_TRUE(m);
    EXPECT_STREQ(m->GetFailureText(), "Unbekannt");
}

TEST_F(Mission17Play, ScoreByTimeMoneyDeadAndDestroyed) {
    // The rows at 150 minutes differ in one loss each: a dead civilian takes 42 to 32, so 10
    // points, and a destroyed car takes it to 27, so 15. The last row stops at 0 instead of going
    // below.
    struct Case {
        int32_t minutes, spent, dead, destroyed, score;
    } cases[] = {
        {45, 19700, 0, 0, 100}, {150, 30000, 0, 0, 42}, {150, 30000, 1, 0, 32},
        {150, 30000, 0, 1, 27}, {300, 30000, 3, 2, 0},
    };
    // One mission serves all rows, because each round overwrites every field that the table
    // varies.
    CMission17* m = Start();
    ASSERT_TRUE(m);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minutes);
        // Minutes into ticks: 150 * 60 * 20 = 180000.
        m->m_iTicks = c.minutes * 60 * 20;
        m->m_iBudget = 30000;
        m->m_iMoney = 30000 - c.spent;
        m->DeadCivils = c.dead;
        m->DestroyedCivilCars = c.destroyed;
        EXPECT_EQ(m->GetScore(), c.score);
    }
}

TEST_F(Mission17Play, ABlockOutOfRangeIsRefused) {
    // Each refused row breaks one limit. The thief is stored counting from 1, so 3 is past the end
    // with two inmates. Bushman states end at 5, gate states at 3, and a gate's time may not
    // exceed its full run of 85.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool loads;
    } cases[] = {
        {"the sample's", kv2w::Mission17BlockBytes(2, 2, 1, 2, 2, 40.0f), true},
        {"65 inmates", kv2w::Mission17BlockBytes(2, 65, 0, 0, 0, 0), false},
        {"a thief past the inmates", kv2w::Mission17BlockBytes(2, 2, 3, 0, 0, 0), false},
        {"bush state 6", kv2w::Mission17BlockBytes(1, 1, 0, 6, 0, 0), false},
        {"gate state 4", kv2w::Mission17BlockBytes(1, 1, 0, 0, 4, 0), false},
        {"a gate time past its run", kv2w::Mission17BlockBytes(1, 1, 0, 0, 1, 86.0f), false},
        {"cut short", std::vector<uint8_t>(40, 0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Start());
        // The block is read into a separate mission, so a refused block cannot leave values behind
        // for the next row.
        CMission17 fresh;
        Platform::MemorySource source(c.bytes);
        Platform::BinaryReader in(source);
        EXPECT_EQ(fresh.Load(in), c.loads);
        if (c.loads) {
            // The stored number has become a pointer into this object's own inmates, and 1 stands
            // for the first of them.
            EXPECT_EQ(fresh.m_pThief, &fresh.m_Inmates[0]);
            EXPECT_EQ(fresh.m_iInmateCount, 2);
        }
        EndCurrentMission();
    }
}

} // namespace
