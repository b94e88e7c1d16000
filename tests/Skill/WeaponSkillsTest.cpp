/*
 * Checks the weapon and sniper skills on small hand-built scenes: which targets CanApply accepts,
 * and which orders Apply leaves in the unit's queue. Both calls take the target's handle first and
 * the acting unit's handle second, so a skill used on oneself gets the same handle twice. After
 * Apply the tests read the queue back as order numbers, values and handles. The sniper tests also
 * need a current aim, so the fixture registers an action that can report its target, and a helper
 * puts that action on the sniper before the skill is asked.
 */
#include "Skill/WeaponSkills.h"
#include "Skill/SkillFixture.h"

#include "Mission/Mission20.h"

namespace kv2test {
namespace {

constexpr int32_t kDragWeapon = 6, kDropWeapon = 7, kShoot = 17, kStandUp = 28, kSniperTarget = 59, kTurn = 147;

// The sniper's aim as the aiming action keeps it: its target and that target's id.
class AimAction : public OrderAction {
public:
    AimAction(CBaseObject** owner, ActionArgReader& args) : OrderAction(owner, kActSniperTarget, &args.All()) {
        // The base constructor is given the whole argument list, and this separate reader goes
        // over the same list again for the handle. The handle therefore has to be the first
        // argument, as Aim passes it.
        ActionArgReader read(args.All());
        target = read.Handle(&targetId);
    }
    // Slot and id are passed on together, since a slot alone does not tell whether the person
    // aimed at is still the one in it.
    CBaseObject** GetTargetHandle(int32_t* id) const override { return HeldTarget(target, targetId, id); }
    CBaseObject** target = nullptr;
    int32_t targetId = -1;
};

class WeaponSkills : public SkillTest {
protected:
    void SetUp() override {
        SkillTest::SetUp();
        // Two factories are registered for the aiming action: the one with arguments builds an
        // AimAction that knows its target, the one without builds a plain order with number 59 and
        // no target.
        SetActionClass(
            kActSniperTarget,
            {[](CBaseObject** owner, ActionArgReader& args) -> CAction* { return new AimAction(owner, args); },
             [](CBaseObject** owner) -> CAction* { return new OrderAction(owner, 59, nullptr); }});
    }
    template <class T> static CSkill* S() { return Skill(SkillSlotOf<T>()); }
    // Makes the aim current without going through the skill. A failed ASSERT in here only leaves
    // this helper, not the calling test, so the test would run on without an aim.
    static void Aim(CPerson* sniper, CBaseObject* target) {
        ASSERT_TRUE(sniper->AddAction(0, kActSniperTarget, ActionArgs().Handle(target->m_ppHandle).Byte(1)));
    }
    // House, door and layer have to be set together, layer 2 being the one for persons in a house.
    // To take somebody out again, reset both the house and the layer, as the sniper test does.
    static void PutInHouse(CPerson* person, CHouse* house, int32_t door) {
        person->SetInHouse(house->m_ppHandle);
        person->SetHouseDoor(door);
        person->m_iLayer = 2;
    }
};

TEST_F(WeaponSkills, TheWeaponIsDrawnAndPutAwayOnTheUnitItself) {
    CPerson* shooter = Make("Shooter", kRolePlayer, 500, 500);
    CPerson* other = Make("Shooter", kRolePlayer, 600, 500);
    // An order already running makes both outcomes visible: a refused Apply must leave 34 in the
    // queue, an accepted one must replace it.
    kv2test::Queue(shooter, 34, ActRunning);
    EXPECT_FALSE(S<CSkill_DragWeapon>()->Apply(other->m_ppHandle, shooter->m_ppHandle));
    EXPECT_EQ(Numbers(shooter), std::vector<int32_t>{34});
    ASSERT_TRUE(S<CSkill_DragWeapon>()->Apply(shooter->m_ppHandle, shooter->m_ppHandle));
    EXPECT_EQ(Numbers(shooter), std::vector<int32_t>{kDragWeapon}) << "replaces the queue";
    ASSERT_TRUE(S<CSkill_DropWeapon>()->Apply(shooter->m_ppHandle, shooter->m_ppHandle));
    EXPECT_EQ(Numbers(shooter), std::vector<int32_t>{kDropWeapon});
}

TEST_F(WeaponSkills, WhatABulletCanHit) {
    CPerson* shooter = Make("ShooterWithGun", kRolePlayer, 500, 500);
    CCarType* van = CarType("F101", 1);
    // The makers return handles because the case table stores handles. Each refused person or
    // vehicle row differs from an accepted one in a single value, so a failure points at one rule.
    auto person = [&](int32_t layer, bool injured) {
        CPerson* p = Make("Civil - Man1", kRoleHostile, 700, 500);
        p->m_iLayer = layer;
        p->m_bInjured = injured;
        return p->m_ppHandle;
    };
    // Mode and energy are checked separately: mode 3 is refused even with 100 energy, and energy 0
    // is refused even in mode 1.
    auto car = [&](int32_t mode, int32_t energy, int32_t layer) {
        CCar* c = Car(van, mode, 900, 900);
        c->m_iEnergy = energy;
        c->m_iLayer = layer;
        return c->m_ppHandle;
    };
    auto thing = [&](bool shootable) {
        CObject* o = Thing("Target", 1200, 500);
        o->m_abFlags[3] = shootable;
        return o->m_ppHandle;
    };
    // For persons, layers 0 and 2 can be hit while 1, 4 and 6 cannot. A null target stands for a
    // click on the ground and must be refused, not followed.
    struct Case {
        const char* what;
        CBaseObject** target;
        bool allowed;
    } cases[] = {
        {"person", person(0, false), true},
        {"injured person", person(0, true), false},
        {"person in a vehicle", person(1, false), false},
        {"person in a house", person(2, false), true},
        {"flying", person(4, false), false},
        {"hidden", person(6, false), false},
        {"vehicle", car(1, 100, 0), true},
        {"wreck", car(3, 100, 0), false},
        {"burnt out", car(1, 0, 0), false},
        {"helicopter in flight", car(1, 100, 4), false},
        {"shootable object", thing(true), true},
        {"other object", thing(false), false},
        {"house", House(2000, 2000)->m_ppHandle, false},
        {"himself", shooter->m_ppHandle, false},
        {"the ground", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(S<CSkill_Shoot>()->CanApply(c.target, shooter->m_ppHandle), c.allowed);
    }
    // This car has the same values as the accepted "vehicle" row, so only its being mission 20's
    // transporter can make the difference.
    CBaseObject** transporter = car(1, 100, 0);
    Current<CMission20>().m_hTransporter = {transporter, (*transporter)->m_iId};
    EXPECT_FALSE(S<CSkill_Shoot>()->CanApply(transporter, shooter->m_ppHandle));
    // Index 6 is the "vehicle" row, which shows that other cars can still be shot at during the
    // mission. Rows inserted above it would shift this index.
    EXPECT_TRUE(S<CSkill_Shoot>()->CanApply(cases[6].target, shooter->m_ppHandle));

    // Shooters walk to where the target is first; the shot goes at the target.
    ASSERT_TRUE(S<CSkill_Shoot>()->Apply(cases[0].target, shooter->m_ppHandle));
    std::vector<SOrder> orders = Orders(shooter);
    ASSERT_EQ(Numbers(shooter), std::vector<int32_t>{kShoot});
    EXPECT_EQ(orders[0].handles[0], cases[0].target);
    EXPECT_EQ(orders[0].values[1], 0);
}

TEST_F(WeaponSkills, TheSniperShootsOnlyWithinHisHouseDoorOrOutside) {
    CHouse* house = House(3000, 3000);
    CHouse* other = House(4000, 3000);
    CPerson* sniper = Make("Sniper", kRolePlayer, 3000, 3000);
    CPerson* shooter = Make("Shooter", kRolePlayer, 3010, 3000);
    CPerson* sameDoor = Make("Civil - Man1", kRoleHostile, 3020, 3000);
    CPerson* otherDoor = Make("Civil - Man1", kRoleHostile, 3030, 3000);
    CPerson* otherHouse = Make("Civil - Man1", kRoleHostile, 3040, 3000);
    CPerson* outside = Make("Civil - Man1", kRoleHostile, 3050, 3000);
    PutInHouse(sameDoor, house, 1);
    PutInHouse(otherDoor, house, 0);
    PutInHouse(otherHouse, other, 1);
    // The first flag is the expected answer while the sniper stands at door 1 of the house, the
    // second the answer once he is outside.
    struct Case {
        CPerson* target;
        bool inside, outsideToo;
    } cases[] = {
        {sameDoor, true, false}, {otherDoor, false, false}, {otherHouse, false, false}, {outside, false, true}};
    // House and door must both match: the target at door 0 of the same house and the one at door 1
    // of the other house are both refused.
    PutInHouse(sniper, house, 1);
    for (const Case& c : cases)
        EXPECT_EQ(S<CSkill_Shoot>()->CanApply(c.target->m_ppHandle, sniper->m_ppHandle), c.inside) << c.target->m_iId;
    // His door number stays at 1, yet the person at door 1 is now refused, so the door counts only
    // together with the house.
    sniper->SetInHouse(nullptr);
    sniper->m_iLayer = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(S<CSkill_Shoot>()->CanApply(c.target->m_ppHandle, sniper->m_ppHandle), c.outsideToo)
            << c.target->m_iId;
        EXPECT_TRUE(S<CSkill_Shoot>()->CanApply(c.target->m_ppHandle, shooter->m_ppHandle)) << "others ignore houses";
    }
}

TEST_F(WeaponSkills, AimingTurnsTowardsTheTargetAndIsNotOfferedTwice) {
    CPerson* sniper = Make("Sniper", kRolePlayer, 500, 500);
    CPerson* target = Make("Civil - Man1", kRoleHostile, 800, 500);
    CPerson* upstairs = Make("Civil - Man1", kRoleHostile, 600, 500);
    // Only the layer can rule this person out, being nearer than the target that is accepted
    // below.
    upstairs->m_iLayer = 3;
    EXPECT_FALSE(S<CSkill_SniperTarget>()->CanApply(sniper->m_ppHandle, sniper->m_ppHandle));
    EXPECT_FALSE(S<CSkill_SniperTarget>()->CanApply(upstairs->m_ppHandle, sniper->m_ppHandle)) << "another layer";
    ASSERT_TRUE(S<CSkill_SniperTarget>()->Apply(target->m_ppHandle, sniper->m_ppHandle));
    std::vector<SOrder> orders = Orders(sniper);
    // The turn has to come before the aim. Its third value is the direction, and the second value
    // of the aim is 1 here but 0 when the aim is merely part of a shot.
    ASSERT_EQ(Numbers(sniper), (std::vector<int32_t>{kTurn, kSniperTarget}));
    EXPECT_EQ(orders[0].values, (std::vector<double>{0, 0, 4, 1, 0})) << "east of him";
    EXPECT_EQ(orders[1].values, (std::vector<double>{0, 1}));
    // Once the turn is done the aim is current.
    Aim(sniper, target);
    EXPECT_FALSE(S<CSkill_SniperTarget>()->CanApply(target->m_ppHandle, sniper->m_ppHandle)) << "aimed already";
    CPerson* second = Make("Civil - Man1", kRoleHostile, 700, 700);
    EXPECT_TRUE(S<CSkill_SniperTarget>()->CanApply(second->m_ppHandle, sniper->m_ppHandle)) << "another one";
    EXPECT_TRUE(S<CSkill_SniperRelease>()->CanApply(sniper->m_ppHandle, sniper->m_ppHandle));

    // Mission 7's bad boy across layers; the president only by a shot at him.
    upstairs->SetName("badboy");
    Mission(7);
    EXPECT_TRUE(S<CSkill_SniperTarget>()->CanApply(upstairs->m_ppHandle, sniper->m_ppHandle));
    upstairs->SetName("präsi");
    EXPECT_FALSE(S<CSkill_SniperTarget>()->CanApply(upstairs->m_ppHandle, sniper->m_ppHandle));
    EXPECT_TRUE(S<CSkill_SniperShoot>()->CanApply(upstairs->m_ppHandle, sniper->m_ppHandle));
    Mission(8);
    EXPECT_FALSE(S<CSkill_SniperShoot>()->CanApply(upstairs->m_ppHandle, sniper->m_ppHandle));

    m_pMission->m_bTutorial = 1;
    EXPECT_FALSE(S<CSkill_SniperTarget>()->CanApply(upstairs->m_ppHandle, sniper->m_ppHandle)) << "tutorial";
}

TEST_F(WeaponSkills, TheSniperShootsAtWhatHeClicksOrAtWhatHeAims) {
    CPerson* sniper = Make("Sniper", kRolePlayer, 500, 500);
    // The two targets mark the edge of the range: 900 - 500 = 400 is still accepted, 901 - 500 =
    // 401 is not.
    CPerson* near = Make("Civil - Man1", kRoleHostile, 900, 500);
    CPerson* far = Make("Civil - Man1", kRoleHostile, 500, 901);
    EXPECT_TRUE(S<CSkill_SniperShoot>()->CanApply(near->m_ppHandle, sniper->m_ppHandle)) << "at 400";
    EXPECT_FALSE(S<CSkill_SniperShoot>()->CanApply(far->m_ppHandle, sniper->m_ppHandle)) << "at 401";
    EXPECT_FALSE(S<CSkill_SniperShoot>()->CanApply(sniper->m_ppHandle, sniper->m_ppHandle)) << "not aiming";

    ASSERT_TRUE(S<CSkill_SniperShoot>()->Apply(near->m_ppHandle, sniper->m_ppHandle));
    std::vector<SOrder> orders = Orders(sniper);
    ASSERT_EQ(Numbers(sniper), (std::vector<int32_t>{kTurn, kSniperTarget, kShoot}));
    EXPECT_EQ(orders[1].values, (std::vector<double>{0, 0})) << "aims without holding";
    EXPECT_EQ(orders[2].handles[0], near->m_ppHandle);

    // Clicking himself while aiming shoots at the aimed target.
    Aim(sniper, near);
    ASSERT_TRUE(S<CSkill_SniperShoot>()->CanApply(sniper->m_ppHandle, sniper->m_ppHandle));
    ASSERT_TRUE(S<CSkill_SniperShoot>()->Apply(sniper->m_ppHandle, sniper->m_ppHandle));
    orders = Orders(sniper);
    // No new aiming order is queued because he is aiming already, and the shot carries the aimed
    // target's handle although the click was on himself.
    ASSERT_EQ(Numbers(sniper), (std::vector<int32_t>{kTurn, kShoot}));
    EXPECT_EQ(orders[1].handles[0], near->m_ppHandle);
    Aim(sniper, far);
    EXPECT_FALSE(S<CSkill_SniperShoot>()->CanApply(sniper->m_ppHandle, sniper->m_ppHandle)) << "aimed out of range";

    // An aimed target that is gone is no target.
    Aim(sniper, near);
    // He was accepted at this distance before, so the refusal comes from the deletion alone, while
    // the aiming action is still in place.
    m_pWorld->DeletePerson(near->m_ppHandle, false);
    EXPECT_FALSE(S<CSkill_SniperShoot>()->CanApply(sniper->m_ppHandle, sniper->m_ppHandle));

    // Releasing works although the target is gone: it depends on the aim, not on a living target.
    // Once the stand-up order has replaced the aim, there is nothing left to release.
    ASSERT_TRUE(S<CSkill_SniperRelease>()->Apply(sniper->m_ppHandle, sniper->m_ppHandle));
    orders = Orders(sniper);
    ASSERT_EQ(Numbers(sniper), std::vector<int32_t>{kStandUp});
    EXPECT_EQ(orders[0].values, std::vector<double>{0});
    EXPECT_FALSE(S<CSkill_SniperRelease>()->CanApply(sniper->m_ppHandle, sniper->m_ppHandle));
}

} // namespace
} // namespace kv2test
