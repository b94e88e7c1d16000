/*
 * Puts persons on paths, under pushes, near onlooker circles or next to victims, runs one
 * behaviour step or one update, and compares the action queue and the changed fields. Paths and
 * onlooker circles are added straight to the world's lists, and a person refers to its path by
 * index. Tests that need a mission's answer install a HookMission whose callback decides whether a
 * walker may go on. Between steps the queue is cleared by hand, which stands for the actions
 * having ended but does not move the person.
 */
#include "Action/Actions/BehaviourActions.h"
#include "Action/Actions/HouseActions.h"
#include "Units/Person/PersonFixture.h"
#include "support/HookMission.h"

#include "Action/MoveAction.h"
#include "World/GazerTarget.h"
#include "World/Path.h"

#include <functional>

namespace kv2test {
namespace {

class PersonBehaviour : public PersonTest {
protected:
    // Adds the path at the end of the world's list, so its index is the list size less one. The
    // returned pointer is for calls that take the path itself; the caller does not delete it.
    CPath* Path(bool closed, std::vector<SPoint16> points) {
        auto* path = new CPath();
        path->m_bClosed = closed ? 1 : 0;
        path->m_Points = std::move(points);
        m_pWorld->m_Paths.push_back(path);
        return path;
    }
    // An action that is not a move gives {-1, -1}, so a wrong queue shows up as a failed
    // comparison instead of a null access.
    static SPointF GoTarget(const CBaseObject* o, int i) {
        const auto* move = dynamic_cast<const CMoveAction*>(o->GetAction(i));
        return move ? SPointF{static_cast<float>(move->m_dX), static_cast<float>(move->m_dY)} : SPointF{-1, -1};
    }
};

TEST_F(PersonBehaviour, PathPointSequencesAskTheMissionOnlyAtTheTurnsOfAnOpenPath) {
    auto mission = std::make_unique<kv2test::HookMission>();
    int asked = 0;
    // Counts the questions and answers each with true, which lets the person go on.
    mission->onPathPointReached = [&](CBaseObject**) {
        ++asked;
        return true;
    };
    m_pMission = std::move(mission);
    // The raw pointer is taken from m_pMission because the local unique_ptr is empty after the
    // move.
    g_pCurrentMission = m_pMission.get();
    struct Case {
        bool closed;
        int count;
        std::vector<int32_t> points;
        // On the open path of four points the walker goes 1, 2, 3 unasked, is asked when turning
        // back at 3 and again at 0: two questions. With two points just the first of the eight
        // steps is no turn, hence seven. The closed path and the single point ask at each step.
        int asks;
    } cases[] = {{false, 4, {1, 2, 3, 2, 1, 0, 1, 2}, 2},
                 {true, 4, {1, 2, 3, 0, 1, 2, 3, 0}, 8},
                 {false, 1, {0, 0, 0, 0, 0, 0, 0, 0}, 8},
                 {false, 2, {1, 0, 1, 0, 1, 0, 1, 0}, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.closed ? "closed " : "open ") + std::to_string(c.count));
        std::vector<SPoint16> points;
        for (int i = 0; i < c.count; ++i)
            points.push_back({static_cast<int16_t>(100 * i + 500), 500});
        CPath* path = Path(c.closed, points);
        CPerson* p = Make("Civil - Man1", kRoleCivilian, 500, 500);
        // Each case adds another path, so the newest one is last in the list.
        p->m_iPath = static_cast<int32_t>(m_pWorld->m_Paths.size()) - 1;
        p->m_iPathForward = 1;
        // The callback shares this counter between the cases, so it starts again from zero for
        // each of them.
        asked = 0;
        std::vector<int32_t> seen;
        for (int i = 0; i < 8; ++i) {
            p->NextPathPoint(path);
            seen.push_back(p->m_iPathPoint);
        }
        EXPECT_EQ(seen, c.points);
        EXPECT_EQ(asked, c.asks);
    }
}

TEST_F(PersonBehaviour, AWalkerGoesToItsPointWaitsAndIsHeldByTheMission) {
    Path(false, {{500, 500}, {700, 500}, {700, 700}});
    CPerson* p = Make("Civil - Man1", kRoleCivilian, 600, 600);
    p->m_iRole = kRoleWalker;
    p->SetPath(0);
    // State 2 marks a path that was set but not begun; the first FollowPath turns it to 0.
    EXPECT_EQ(p->m_iPathState, 2);
    p->m_iPathForward = 1;
    p->FollowPath(true); // restarts at the nearest point and goes there
    EXPECT_EQ(p->m_iPathState, 0);
    ASSERT_EQ(Queue(p), std::vector<int32_t>{kActGo});
    // All three points are about 141 away from (600, 600), so the test keeps the one that was
    // chosen and does not expect a particular one.
    const int32_t point = p->m_iPathPoint;
    p->ClearActions();
    // Clearing the queue left the walker at (600, 600), short of its point, so the point must stay
    // the same.
    p->FollowPath(true); // not there yet: wait, go and mark the end
    EXPECT_EQ(Queue(p), (std::vector<int32_t>{kActWait, kActGo, kActIdle}));
    EXPECT_EQ(p->m_iPathPoint, point);

    // Standing on the point it walks on to the next.
    p->ClearActions();
    p->m_iPathPoint = 1;
    // Exactly on point 1, so the walker counts as arrived and point 2 is next.
    p->SetPosition(700, 500, false, 0);
    p->FollowPath(true);
    ASSERT_EQ(Queue(p), std::vector<int32_t>{kActGo});
    EXPECT_EQ(p->m_iPathPoint, 2);
    // Points 1 and 2 share x = 700, so y is what tells them apart.
    EXPECT_NEAR(GoTarget(p, 0).y, 700.0f, 0.01f);

    // At the idle mark a mission may hold it.
    auto holding = std::make_unique<kv2test::HookMission>();
    holding->onPathPointReached = [](CBaseObject**) { return false; };
    // Replaces the owner first and then the global pointer, so that both name the mission that
    // refuses.
    m_pMission = std::move(holding);
    g_pCurrentMission = m_pMission.get();
    p->ClearActions();
    // The mark that FollowPath itself puts behind a walk; here it is queued alone, as if the wait
    // and the walk were over. As the mission refuses, it is all that remains.
    p->AddAction(4, kActIdle);
    p->FollowPath(true); // 2 -> turn at the end: the mission is asked
    EXPECT_EQ(Queue(p), std::vector<int32_t>{kActIdle});
    // Injured persons do not walk.
    p->ClearActions();
    p->m_bInjured = 1;
    p->FollowPath(true);
    EXPECT_EQ(p->GetActionCount(), 0);
}

TEST_F(PersonBehaviour, FlightTakesTheHighestSlotAndIgnoresWhatTheRoleIgnores) {
    CPerson* civil = Make("Civil - Man1", kRoleCivilian, 1000, 1000);
    civil->AddPushVector(3, 1000, 1100, 10);
    // Slot 3 pushes from below and slot 5 from the left, so the angle of the flight shows which of
    // them was used.
    civil->AddPushVector(5, 900, 1000, 1000);
    civil->Update();
    ASSERT_EQ(Queue(civil), std::vector<int32_t>{3});
    const auto* flee = dynamic_cast<const CAction_Flee*>(civil->GetFrontAction());
    ASSERT_NE(flee, nullptr);
    EXPECT_EQ(flee->m_iSlot, 5);
    EXPECT_EQ(flee->m_fAngle, 90.0f) << "pushed from the left: flees to the right";

    // Mode 99 selects no hostile behaviour, so an action in the queue could only come from the
    // push.
    CGangster* hostile = MakeHostile("Mafioso", 99, 2000, 1000);
    hostile->AddPushVector(3, 2000, 1100, 10);
    hostile->Update();
    EXPECT_EQ(hostile->GetActionCount(), 0) << "heat alone does not move a hostile person";

    CPerson* sent = Make("Civil - Man1", kRoleCivilian, 3000, 1000);
    sent->AddPushVector(1, 3000, 1100, 5);
    sent->Update();
    // A push in slot 1 adds a wait behind the flight, unlike the one in slot 5 above.
    EXPECT_EQ(Queue(sent), (std::vector<int32_t>{3, kActWait}));

    CPerson* unit = Make("Firefighter", kRolePlayer, 4000, 1000);
    // The same slot and weight that made the civilian run leave a player's unit standing.
    unit->AddPushVector(5, 3900, 1000, 1000);
    unit->Update();
    EXPECT_EQ(unit->GetActionCount(), 0);
}

TEST_F(PersonBehaviour, AStandingPersonGetsItsWholeTickFromTheWorldWhenSomethingReachesIt) {
    // Full health 1000000, damage divisor 3.
    auto* target = new CGazerTarget();
    target->m_iX = 1000;
    target->m_iY = 1000;
    target->m_iRadius = 10;
    m_pWorld->m_GazerTargets.push_back(target);
    Path(true, {{3000, 3000}, {3200, 3000}, {3200, 3200}});
    struct Case {
        const char* name;
        int32_t role;
        float x;
        // Runs on the new person before the single world update, and check looks at it afterwards.
        std::function<void(CPerson&)> set;
        std::function<void(const CPerson&)> check;
    };
    const Case cases[] = {
        {"standing well: nothing changes", kRoleCivilian, 2000, [](CPerson&) {},
         [&](const CPerson& p) {
             EXPECT_EQ(p.m_iEnergy, 1000000);
             EXPECT_EQ(p.GetActionCount(), 0);
         }},
        {"a medical state left from before: well again", kRoleCivilian, 2000,
         [](CPerson& p) {
             p.m_iMedicalState = 2;
             p.m_bHeartMonitor = 1;
         },
         [](const CPerson& p) {
             // The person is not injured, so the update takes back both the medical state and the
             // monitor.
             EXPECT_EQ(p.m_iMedicalState, 0);
             EXPECT_EQ(p.m_bHeartMonitor, 0);
         }},
        {"invulnerable: the monitor stays", kRolePlayer, 2000,
         [](CPerson& p) {
             p.m_bInvulnerable = 1;
             p.m_bHeartMonitor = 1;
         },
         [](const CPerson& p) { EXPECT_EQ(p.m_bHeartMonitor, 1); }},
        {"blows in slot 0", kRoleCivilian, 2000, [](CPerson& p) { p.m_aEscape[0].weight = 5000; },
         [](const CPerson& p) {
             // Slot 0 counts in full, without the divisor of 3: 1000000 - 5000 = 995000. The
             // weight is then emptied, so a blow is charged once.
             EXPECT_EQ(p.m_iEnergy, 995000);
             EXPECT_EQ(p.m_aEscape[0].weight, 0);
         }},
        {"pushed from the left: flees", kRoleCivilian, 2000,
         [](CPerson& p) { p.AddPushVector(5, p.m_fPosX - 100, p.m_fPosY, 1000); },
         [&](const CPerson& p) { EXPECT_EQ(Queue(&p), std::vector<int32_t>{kActFlee}); }},
        {"contaminated: loses 30 a tick", kRoleCivilian, 2000, [](CPerson& p) { p.m_cContamination = 1; },
         [](const CPerson& p) { EXPECT_EQ(p.m_iEnergy, 999970); }},
        {"a type hurt by heat above -300: loses 100 a tick", kRoleCivilian, 2000,
         [](CPerson& p) { p.GetPersonType()->m_iTypeParamB = -300; },
         [](const CPerson& p) { EXPECT_EQ(p.m_iEnergy, 999900); }},
        {"an onlooker outside its circle goes back", kRoleOnlooker, 1100, [](CPerson&) {},
         [&](const CPerson& p) {
             // The person stands at (1100, 2000), about 1005 from the centre of a circle with
             // radius 10.
             EXPECT_EQ(Queue(&p), (std::vector<int32_t>{kActWait, kActGo, kActTurnToPoint}));
         }},
        {"a walker done with its first wait sets off on its round", kRoleWalker, 3100,
         [](CPerson& p) {
             // Stands for the first wait having ended, so that the update can start the path.
             p.ClearActions();
             p.SetPath(0);
         },
         [](const CPerson& p) { EXPECT_EQ(p.m_iPathState, 0); }},
        {"playing once: the next frame", kRoleCivilian, 2000,
         [](CPerson& p) {
             p.m_iPlayMode = 3;
             // The person was made at time 0, so more than the frame duration of 100 has passed
             // and one update moves it one frame on.
             g_dwGameTime = 1000;
         },
         [](const CPerson& p) { EXPECT_EQ(p.m_iFrame, 1); }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The frame case moves the clock, so it is set back before each person is made.
        g_dwGameTime = 0;
        // Type returns an existing type for a known name. The number gives each case a type of its
        // own, so the changed m_iTypeParamB cannot reach the other cases.
        CPerson* p = Make("Civil - Man1 " + std::to_string(n++), c.role, c.x, 2000);
        c.set(*p);
        m_pWorld->Update();
        c.check(*p);
        // The world updates all its persons, so the finished one is removed before the next case
        // runs.
        m_pWorld->DeletePerson(p->m_ppHandle, false);
    }
    delete target;
    // The list still holds the pointer to the deleted circle and must be emptied before the world
    // uses it again.
    m_pWorld->m_GazerTargets.clear();
}

TEST_F(PersonBehaviour, OnlookersGoBackIntoTheirCircle) {
    // A radius of 10 allows a distance of exactly 10, while a radius of 11 allows 31, which is 20
    // more than the radius. Half a unit beyond either limit sends the onlooker back.
    struct Case {
        int32_t radius;
        float distance;
        bool back;
    } cases[] = {{10, 10.0f, false}, {10, 10.5f, true}, {11, 31.0f, false}, {11, 31.5f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.radius) + " at " + std::to_string(c.distance));
        m_pWorld->m_GazerTargets.clear();
        auto* target = new CGazerTarget();
        target->m_iX = 1000;
        target->m_iY = 1000;
        target->m_iRadius = c.radius;
        m_pWorld->m_GazerTargets.push_back(target);
        CPerson* p = Make("Civil - Man1", kRoleOnlooker, 1000.0f + c.distance, 1000);
        // Called on this person alone, so the onlookers left from earlier cases do not matter.
        p->StayInArea();
        EXPECT_EQ(p->GetActionCount() > 0, c.back);
        if (c.back) {
            EXPECT_EQ(Queue(p), (std::vector<int32_t>{kActWait, kActGo, 1}));
        }
        delete target;
        m_pWorld->m_GazerTargets.clear();
    }
}

TEST_F(PersonBehaviour, TheDogFindsHiddenPersonsFirst) {
    CPerson* dog = Make("RescueDog", kRolePlayer, 1000, 1000);
    dog->m_bDogSearch = 1;
    dog->UpdateDogSearch();
    EXPECT_EQ(dog->m_bDogSearch, 1) << "nobody to find: it searches on";
    CPerson* visible = Make("Civil - Man1", kRoleCivilian, 1020, 1000);
    visible->SetInjured(true, 500000);
    visible->m_iMedicalState = 1;
    // Much farther away than the visible person, 150 against 20, and still reported because it is
    // hidden.
    CPerson* hidden = Make("Civil - Man1", kRoleCivilian, 1150, 1000);
    hidden->SetInjured(true, 500000);
    hidden->m_iMedicalState = 2;
    hidden->m_bVisible = 0;
    dog->UpdateDogSearch();
    EXPECT_EQ(dog->m_bDogSearch, 0);
    ASSERT_EQ(Queue(dog), (std::vector<int32_t>{kActGo, 70}));
    // The report follows the walk and carries the handle of the person found.
    auto* report = dynamic_cast<CAction_DogReport*>(dog->GetAction(1));
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->m_hPerson, hidden->m_ppHandle);
}

TEST_F(PersonBehaviour, AnimalsGrazeAndTheSharkNeedsAMission) {
    CPerson* cow = Make("Animal - Cow", kRoleAnimal, 1000, 1000);
    // Repeated because the actions before the wait may differ from round to round. What holds for
    // each round is that something is queued and that a wait comes last.
    for (int i = 0; i < 40; ++i) {
        cow->ClearActions();
        cow->UpdateCow();
        ASSERT_GE(cow->GetActionCount(), 1);
        EXPECT_EQ(cow->GetLastActionNumber(), kActWait);
    }
    CPerson* shark = Make("Animal - Shark", kRoleAnimal, 2000, 1000);
    Make("Civil - Drowning01", kRoleInWater, 2050, 1000);
    shark->UpdateShark();
    // The victim is only 50 away, so the missing mission is what keeps the shark still.
    EXPECT_EQ(shark->GetActionCount(), 0);
    StartMission();
    // The attack is stamped with the mission's tick count, which m_iLastAttack shows afterwards.
    m_pMission->m_iTicks = 1000;
    shark->UpdateShark();
    EXPECT_EQ(Queue(shark), (std::vector<int32_t>{kActGo, 65}));
    EXPECT_EQ(shark->m_iLastAttack, 1000);
}

TEST_F(PersonBehaviour, DrowningPersonsLoseHealthEachTick) {
    CPerson* p = Make("Civil - Drowning01", kRoleInWater, 1000, 1000);
    p->Update();
    // One update costs 20, leaving 999980.
    EXPECT_EQ(p->m_iEnergy, 1000000 - 20);
}

} // namespace
} // namespace kv2test
