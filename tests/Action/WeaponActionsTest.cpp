// Shooting, the sniper's aim, the flash grenade and the threat on the shared world.
#include "Action/Actions/WeaponActions.h"
#include "Action/RescueFixture.h"
#include "Units/Person/Gangster.h"

#include <gtest/gtest.h>

namespace kv2test {
namespace {

// Runs the shooting, sniper, flash grenade and threat actions on small staged scenes and checks
// damage, injuries, queues and mission hooks. SetUp builds the armed types and an unprotected
// target type on top of the rescue world; Gunman and Mark then place two persons on one row, and
// Shoot queues the order. Nothing happens until the test steps the world: Step animates the
// persons and then runs every queue, while walking needs the world's own Update. Units may stay in
// the world from one case to the next, so the cases in a loop use rows of their own.
class Weapons : public RescueTest {
protected:
    void SetUp() override {
        RescueTest::SetUp();
        shooter = Armed("Shooter");
        // Both types are built alike, so what sets the sniper apart in these tests (range 400,
        // injuring hits, fire over a low wall) hangs on the type name. Renaming either one changes
        // behaviour.
        sniper = Armed("Sniper");
        target = PersonType("Mercenary");
        target->m_sDamageDivisor = 0; // no protection
    }
    // A type with SHOOT (4 frames, the bullet at frame 1), USE, GODOWN and GOUP.
    CPersonType* Armed(const char* name) {
        CPersonType* t = Worker(name);
        t->m_pShoot = Animation(t->m_pAnims, t->m_iAnimCount, 4);
        t->m_iValue7 = 1;
        return t;
    }
    // A gunman who aims straight (no spread).
    CPerson* Gunman(CPersonType* type, float x, float y, int32_t role = kRolePlayer, int8_t dir = 4) {
        CPerson* p = Person(type, x, y, dir, role);
        // The exact damage figures and the tests with something in the way need the bullet to keep
        // to the row.
        p->m_iViewAngle = 0;
        return p;
    }
    CPerson* Mark(float x, float y, int32_t role = kRoleHostile) { return Person(target, x, y, 12, role); }
    // Mode 0 keeps firing, mode 1 is a single shot whose queue empties afterwards. The assertion
    // leaves just this helper when it fails; the calling test runs on.
    void Shoot(CPerson* from, CBaseObject* at, int32_t mode = 1) {
        ASSERT_TRUE(from->AddAction(0, kActShoot, ActionArgs().Handle(at->m_ppHandle).Int(mode)));
    }
    // Damage taken is read from slot 4 of the escape table, whose weight grows when a bullet hits.
    int32_t Damage(const CBaseObject* o) const { return o->m_aEscape[4].weight; }

    CPersonType* shooter = nullptr;
    CPersonType* sniper = nullptr;
    CPersonType* target = nullptr;
};

TEST_F(Weapons, AShotWithinRangeHitsAndOutOfRangeTheShooterClosesIn) {
    struct Case {
        float distance;
        bool hit;
    };
    float y = 100;
    // The two distances bracket the range limit of the Shooter type: 250.9 still hits at once,
    // 251.0 makes him walk first.
    for (const Case& c : {Case{250.9f, true}, Case{251.0f, false}}) {
        SCOPED_TRACE(c.distance);
        y += 200;
        CPerson* cop = Gunman(shooter, 100, y);
        CPerson* mark = Mark(100 + c.distance, y);
        Shoot(cop, mark, 0);
        Step();
        if (c.hit) {
            // Stopping at the first damage matters in mode 0: further steps would let him fire
            // again and OnShoot would no longer be 1.
            for (int i = 0; i < 10 && Damage(mark) == 0; ++i)
                Step(); // the bullet leaves at frame 1 of SHOOT
            EXPECT_EQ(Damage(mark), 1199998) << "the 0.01 of single precision";
            EXPECT_EQ(Calls("OnShoot"), 1);
            EXPECT_EQ(cop->GetActionNumber(), kActShoot) << "mode 0 keeps firing";
        } else {
            EXPECT_EQ(Damage(mark), 0);
            // The chase is put in front and the shot stays queued behind it, so the walk is
            // current and the shot is last. When the walk ends the shot resumes by itself.
            EXPECT_EQ(cop->GetActionCount(), 2);
            EXPECT_EQ(cop->GetActionNumber(), kActGo);
            EXPECT_EQ(cop->GetLastActionNumber(), kActShoot);
            for (int i = 0; i < 600 && cop->GetActionNumber() != kActShoot; ++i)
                m_pWorld->Update(); // the world's own tick walks the persons
            EXPECT_EQ(cop->GetActionNumber(), kActShoot) << "walked, and shoots again";
            // The walk ends about 200 from the target, not at the 251 limit, so he has some 50
            // units in hand when he fires.
            EXPECT_NEAR(DistanceXY(cop->m_fPosX, cop->m_fPosY, mark->m_fPosX, mark->m_fPosY), 200.0f, 6.0f);
            for (int i = 0; i < 10 && Damage(mark) == 0; ++i)
                Step();
            EXPECT_GT(Damage(mark), 0);
        }
    }
}

TEST_F(Weapons, AnOutOfRangeSingleShotChasesOnlyInMissionTwentyThree) {
    for (int32_t number : {22, 23}) {
        SCOPED_TRACE(number);
        mission->m_iMissionNumber = number;
        CPerson* gangster = Gunman(shooter, 100, 100.0f * number, kRoleHostile);
        CPerson* cop = Person(PersonType("Policeman"), 500, 100.0f * number, 0, kRolePlayer);
        Shoot(gangster, cop, 1);
        Step(3);
        if (number == 23) {
            EXPECT_EQ(gangster->GetActionNumber(), kActShoot) << "the shot goes on";
            // Three steps have run out of range by now. A chase added on each tick would have made
            // the queue longer than this.
            EXPECT_EQ(gangster->GetActionCount(), 3) << "one chase, not one a tick";
        } else {
            EXPECT_EQ(gangster->GetActionCount(), 0);
        }
        m_pWorld->DeletePerson(gangster->m_ppHandle, false);
        m_pWorld->DeletePerson(cop->m_ppHandle, false);
    }
}

TEST_F(Weapons, TheBulletStopsAtTheFirstThingItMayHit) {
    enum Between { Nothing, Colleague, Civilian, House, LowWall, SniperOverLowWall };
    struct Case {
        const char* what;
        Between between;
        bool targetHit;
    };
    const Case cases[] = {
        {"free line", Nothing, true},    {"past a policeman", Colleague, true},
        {"a civilian", Civilian, false}, {"a house", House, false},
        {"a low wall", LowWall, false},  {"a sniper over a low wall", SniperOverLowWall, true},
    };
    float y = 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        y += 300;
        CPerson* cop = Gunman(c.between == SniperOverLowWall ? sniper : shooter, 100, y);
        CPerson* mark = Mark(300, y);
        CBaseObject* inWay = nullptr;
        if (c.between == Colleague)
            inWay = Person(PersonType("Policeman"), 200, y, 0, kRolePlayer);
        if (c.between == Civilian)
            inWay = Person(PersonType("Walker"), 200, y, 0, kRoleCivilian);
        if (c.between == House) {
            // The enumerator House hides the fixture's method of the same name here, so the call
            // has to be qualified.
            inWay = RescueTest::House(200, y, 0);
            m_pWorld->RegisterObject(inWay->m_ppHandle); // as the level reader enters it
        }
        if (c.between == LowWall || c.between == SniperOverLowWall) {
            CObject* wall = Stone(200, y, 20);
            // Both low wall cases get the same stone and the same flag, so the shooter's type
            // alone decides whether the bullet passes.
            static_cast<CObjectType*>(wall->m_pType)->m_cSight = 1;
            inWay = wall;
        }
        Shoot(cop, mark, 1);
        StepUntilIdle(cop, 20);
        // A sniper's hit shows as an injury and a shooter's as damage, so either one counts as a
        // hit.
        EXPECT_EQ(mark->IsInjured() || Damage(mark) > 0, c.targetHit);
        if (c.between == Civilian)
            EXPECT_GT(Damage(inWay), 0) << "the civilian took the bullet";
        if (c.between == Colleague)
            EXPECT_EQ(Damage(inWay), 0);
        if (c.between == SniperOverLowWall)
            EXPECT_TRUE(mark->IsInjured()) << "a sniper's hit injures critically";
    }
}

TEST_F(Weapons, APlayersBulletHitsACivilianCarScaledButPassesPlayerCars) {
    for (int32_t mode : {1, 2}) {
        SCOPED_TRACE(mode);
        const float y = 300.0f * mode;
        CPerson* cop = Gunman(shooter, 100, y);
        // The car's box reaches 20 to each side, so it covers x 200 to 240, across the line from
        // 100 to 330. The mark is 230 away, still in range.
        CCar* car = MakeCar(Car("Civil - Car"), 220, y, 0, mode);
        CPerson* mark = Mark(330, y);
        Shoot(cop, mark, 1);
        StepUntilIdle(cop, 20);
        if (mode == 1) {
            // The product is just under 333000, about 332999.99, and the expected value has the
            // fraction cut off, not rounded.
            EXPECT_EQ(Damage(car), 332999) << "333 x 1000, scaled by 100 x 0.0099999998";
            EXPECT_EQ(Damage(mark), 0);
        } else {
            EXPECT_EQ(Damage(car), 0);
            EXPECT_GT(Damage(mark), 0);
        }
    }
}

TEST_F(Weapons, AShotAtTheTransporterInMissionTwentyEndsAtOnce) {
    mission->m_iMissionNumber = 20;
    CPerson* gangster = Gunman(shooter, 100, 300, kRoleHostile);
    // At 120 the car is well within range, so no chase plays a part here.
    CCar* transporter = MakeCar(Car("F110"), 220, 300, 0, 2);
    transporter->SetName("transporter");
    Shoot(gangster, transporter, 0); // mode 0 would keep firing
    EXPECT_LT(StepUntilIdle(gangster, 30), 30);
    EXPECT_EQ(Damage(transporter), 0);
}

TEST_F(Weapons, ASniperShotSparesAnExemptPerson) {
    CPerson* s = Gunman(sniper, 100, 300);
    EXPECT_EQ(s->m_iAttackRange, 400);
    // 350 away is beyond a Shooter's reach but inside the sniper's 400.
    CPerson* mark = Mark(450, 300);
    mark->m_bInvulnerable = 1;
    Shoot(s, mark, 1);
    StepUntilIdle(s, 20);
    EXPECT_FALSE(mark->IsInjured());
    // The hook counts the shot fired, not the hit, so it is called even though the mark is spared.
    EXPECT_EQ(Calls("OnShoot"), 1);
}

TEST_F(Weapons, AShotSavedMidwayFiresOnce) {
    CPerson* cop = Gunman(shooter, 100, 300);
    CPerson* mark = Mark(300, 300);
    Shoot(cop, mark, 1);
    Step(2);
    ASSERT_TRUE(Reload(cop));
    EXPECT_GT(StepUntilIdle(cop, 20), 0);
    // The count covers the steps before and after the reload: the shot may be neither lost nor
    // repeated.
    EXPECT_EQ(Calls("OnShoot"), 1);
}

TEST_F(Weapons, ASniperLiesDownAimsAndGetsUpWhenTheTargetIsLost) {
    // He starts facing 0 because the mark lies in direction 4, Gunman's default. Starting at 4
    // would end the wait for the aim below at once.
    CPerson* s = Gunman(sniper, 100, 300, kRolePlayer, 0);
    CPerson* mark = Mark(300, 300);
    ASSERT_TRUE(s->AddAction(0, kActSniperTarget, ActionArgs().Handle(mark->m_ppHandle).Byte(1)));
    Step();
    EXPECT_EQ(s->m_pActAnim, sniper->m_pGoDown);
    Step(5);
    ASSERT_TRUE(Reload(s));
    for (int i = 0; i < 60 && s->m_cActDir != 4; ++i)
        Step();
    EXPECT_EQ(s->m_pActAnim, sniper->m_pUse);
    EXPECT_EQ(s->m_cActDir, 4) << "aimed";
    EXPECT_EQ(s->GetActionNumber(), kActSniperTarget) << "keeps aiming";
    // An injured target counts as lost, and one step is enough to swap aiming for getting up.
    mark->m_bInjured = 1;
    Step();
    EXPECT_EQ(s->GetActionNumber(), kActStandUp);
}

TEST_F(Weapons, AFlashGrenadeStunsAllButPlayerUnitsWithinThreeHundred) {
    CPersonType* grenadier = Worker("ShooterWithFlashGrenade");
    PersonType("Shooter");
    for (float distance : {301.0f, 300.0f}) {
        SCOPED_TRACE(distance);
        // The groups stand 1000 apart, so the throw in the second pass cannot reach those left
        // from the first.
        const float y = distance == 300.0f ? 400.0f : 1400.0f;
        CPerson* thrower = Person(grenadier, 500, y, 4, kRolePlayer);
        CPerson* aimed = Mark(500 + distance, y);
        // He is 100 from the thrower but about 316 from the aimed man (300 across, 100 down), so a
        // reach of 300 around the aimed man would miss him.
        CPerson* hostile = Mark(500, y + 100);
        CPerson* attackable = Mark(400, y + 100);
        // Mode 6 exempts him although he is hostile and as near to the thrower as the civilian.
        attackable->m_iMode = 6;
        CPerson* civilian = Person(PersonType("Walker"), 600, y + 100, 0, kRoleCivilian);
        CPerson* colleague = Person(PersonType("Policeman"), 400, y - 100, 0, kRolePlayer);
        ASSERT_TRUE(thrower->AddAction(0, kActThrowFlashGrenade, ActionArgs().Handle(aimed->m_ppHandle)));
        StepUntilIdle(thrower, 20);
        const bool thrown = distance == 300.0f;
        // Throwing turns the thrower into a plain Shooter, so his type name tells whether he
        // threw. At 301 he does not, and the others' queues stay empty, which reads as -1.
        EXPECT_EQ(thrower->m_pType->m_pName, thrown ? "Shooter" : "ShooterWithFlashGrenade");
        EXPECT_EQ(hostile->GetActionNumber(), thrown ? kActFreeze : -1);
        EXPECT_EQ(civilian->GetActionNumber(), thrown ? kActWait : -1);
        EXPECT_EQ(attackable->GetActionCount(), 0);
        EXPECT_EQ(colleague->GetActionCount(), 0);
    }
}

TEST_F(Weapons, AThreatEndsOnTimeOrWhenTheTargetComesElevenCloser) {
    PersonType("Gangster");
    struct Case {
        const char* what;
        int32_t durationMs;
        float approach;
        int ticks;
    };
    // A tick is 50 ms, so 15000 ms take 300 ticks. In the other case the policeman moves from 150
    // to 139 away after the first tick, and the second ends the threat.
    const Case cases[] = {{"15000 ms", 15000, 0.0f, 300}, {"an 11-unit approach", -1, 11.0f, 2}};
    float y = 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        y += 400;
        auto* g = dynamic_cast<CGangster*>(Person(PersonType("Gangster"), 300, y, 4, kRoleHostile));
        ASSERT_NE(g, nullptr);
        CPerson* cop = Person(PersonType("Policeman"), 450, y, 12, kRolePlayer);
        ASSERT_TRUE(g->AddAction(0, kActThreaten, ActionArgs().Handle(cop->m_ppHandle).Int(c.durationMs)));
        Step();
        ASSERT_TRUE(help.m_pMessage.has_value());
        EXPECT_EQ(*help.m_pMessage, "Noch einen Schritt, und ich schieße! Verschwindet!");
        // The time already run has to survive the reload; counting afresh from here would end the
        // threat later than tick 300.
        ASSERT_TRUE(Reload(g));
        cop->SetPosition(450 - c.approach, y, false, 0);
        // Starts at 1 for the step already made above, so the total counts every step since the
        // order.
        int ticks = 1;
        for (; ticks < 400 && g->GetActionNumber() == kActThreaten; ++ticks)
            Step();
        EXPECT_EQ(ticks, c.ticks);
        EXPECT_EQ(g->m_bAttacked, 1) << "the threat is over";
        g->ClearActions();
    }
}

} // namespace
} // namespace kv2test
