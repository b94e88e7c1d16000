/*
 * Checks the skills that single missions add for wrecks, the yacht, the rope, traffic and the
 * bank. Each test builds the unit and its target, tries targets that must be refused, then applies
 * the skill and compares the whole queue with the expected chain, usually a walk, a turn and the
 * action itself. An idle order is often queued beforehand, so that a skill which appended instead
 * of replacing would show up. Directions run from 0 to 15, so the opposite one is 8 further on,
 * modulo 16.
 */
#include "Skill/WreckMissionSkills.h"
#include "Base/Helper.h"
#include "Mission/Mission25.h"
#include "Skill/MissionSkillFixture.h"
#include "Units/Car/CarRules.h"
#include "Units/UnitKinds.h"

namespace kv2test {
namespace {

using WreckMissionSkills = MissionSkillTest;

TEST_F(WreckMissionSkills, AHelicopterOnTheGroundTakesOffBeforeItHailsTheYacht) {
    CSkill* hail = S<CSkill_M02_HeliForceYacht>();
    // The fractional position makes sure that the order carries the yacht's coordinates as whole
    // numbers, which IntX and IntY give below.
    CObject* yacht = Named("Yacht_B", 2000.7f, 1500.2f);
    CCarType* heliType = CarType("F203WithInjured", 26);
    // The type and the car only get raw pointers to this animation, so the local has to outlive
    // every Apply that compares them.
    auto landed = std::make_unique<CAnimation>();
    heliType->m_pLanded = landed.get();
    CCar* heli = Car(heliType, 2, 1000, 1000);
    CCar* standing = Car(heliType, 2, 1000, 800);
    standing->m_pActAnim = landed.get();
    CCar* boat = Car(CarType("F301", 31), 2, 1000, 1200);
    EXPECT_FALSE(hail->CanApply(Named("yacht_c", 0, 0)->m_ppHandle, heli->m_ppHandle));
    struct Case {
        const char* what;
        CCar* unit;
        int32_t height;
        // Either a height above zero or the type's landed animation calls for the take-off order.
        // The boat at height 100 shows that height alone does not do it for other vehicles.
        std::vector<int32_t> queue;
    } cases[] = {
        {"flying", heli, 100, {kHeliTakeOff, kGo, kMessageOnArrival}},
        {"landed", standing, 0, {kHeliTakeOff, kGo, kMessageOnArrival}},
        {"not a helicopter", boat, 100, {kGo, kMessageOnArrival}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.unit->m_iHeight = c.height;
        c.unit->AddAction(4, kDoNothing);
        ASSERT_TRUE(hail->Apply(yacht->m_ppHandle, c.unit->m_ppHandle));
        EXPECT_EQ(Numbers(c.unit), c.queue) << "appended after the queue was cleared";
        const SOrder hailOrder = Orders(c.unit).back();
        EXPECT_EQ(hailOrder.values[0], -1);
        EXPECT_EQ(hailOrder.values[1], IntX(*yacht));
        EXPECT_EQ(hailOrder.values[2], IntY(*yacht));
        EXPECT_EQ(hailOrder.values[3], 40);
        EXPECT_EQ(hailOrder.values[5], 0);
        EXPECT_EQ(hailOrder.values[6], 1500);
    }
    // With height 0 and no landed animation neither condition holds, so the same helicopter goes
    // straight to the yacht.
    heli->m_iHeight = 0;
    standing->m_pActAnim = nullptr;
    ASSERT_TRUE(hail->Apply(yacht->m_ppHandle, heli->m_ppHandle));
    EXPECT_EQ(Numbers(heli), (std::vector<int32_t>{kGo, kMessageOnArrival})) << "up in the air already";
}

TEST_F(WreckMissionSkills, TheRopeIsLoweredToAnotherInjuredPerson) {
    CSkill* rope = S<CSkill_M03_UseRope>();
    CPerson* unit = Firefighter();
    CPerson* injured = Make("Civil - Man1", kRoleCivilian, 1400, 1000);
    EXPECT_FALSE(rope->CanApply(injured->m_ppHandle, unit->m_ppHandle)) << "not injured";
    injured->m_bInjured = 1;
    // The unit is injured too, so its refusal as a target below can only come from its being the
    // unit itself. Its own injury does not stop it from using the rope.
    unit->m_bInjured = 1;
    EXPECT_TRUE(rope->CanApply(injured->m_ppHandle, unit->m_ppHandle));
    EXPECT_FALSE(rope->CanApply(unit->m_ppHandle, unit->m_ppHandle)) << "the unit itself";
    unit->AddAction(4, kDoNothing);
    ASSERT_TRUE(rope->Apply(injured->m_ppHandle, unit->m_ppHandle));
    const std::vector<SOrder> orders = Orders(unit);
    ASSERT_EQ(Numbers(unit), (std::vector<int32_t>{kGo, kTurnToObject, kUseRope})) << "the walk replaces";
    EXPECT_EQ(orders[0].values.back(), 250);
    EXPECT_EQ(orders[2].handles[0], injured->m_ppHandle);
}

TEST_F(WreckMissionSkills, TheLoaderTakesUpWrecksByTheStartOfTheirNames) {
    CSkill* load = S<CSkill_M04_LoadUp>();
    CCar* loader = Car(CarType("F110", 9), 2, 1000, 1000);
    struct Case {
        const char* name;
        int32_t mode;
        bool offered;
    } cases[] = {
        {"aufbrech1", 3, true}, {"AufBrech_02", 0, true}, {"WRACK", 3, true},   {"wrack7", 0, true},
        {"einwrack", 3, false}, {"aufbrec", 3, false},    {"wrack7", 1, false}, {"wrack7", 2, false},
    };
    for (const Case& c : cases) {
        CCar* wreck = Car(CarType("Wrack", 40), c.mode, 1500, 1000);
        wreck->SetName(c.name);
        EXPECT_EQ(load->CanApply(wreck->m_ppHandle, loader->m_ppHandle), c.offered) << c.name << " mode " << c.mode;
    }
    loader->SetName("wrack_loader");
    EXPECT_FALSE(load->CanApply(loader->m_ppHandle, loader->m_ppHandle)) << "itself";

    CCar* wreck = Car(CarType("Wrack", 40), 3, 1500, 1000);
    wreck->SetName("Wrack1");
    loader->AddAction(4, kDoNothing);
    ASSERT_TRUE(load->Apply(wreck->m_ppHandle, loader->m_ppHandle));
    const std::vector<SOrder> orders = Orders(loader);
    ASSERT_EQ(Numbers(loader), (std::vector<int32_t>{kGo, kTurnToObject, kTurn, kLoadUp}));
    EXPECT_EQ(orders[0].values.back(), 80);
    EXPECT_EQ(orders[2].values, (std::vector<double>{0, 0, 8, 0, 0})) << "turns about";
    EXPECT_EQ(orders[3].values, std::vector<double>(13, 0.0)) << "the wreck and four empty places";
}

TEST_F(WreckMissionSkills, WrecksAreCutOpenAtTheirFirstDoorByItsSideKind) {
    CPerson* unit = Firefighter();
    // The door's kind picks a side relative to the wreck's direction: kinds 0 to 3 add 12, 4, 0
    // and 8. For kind 0 and direction 2 that is side 14, and the unit faces back with 14 + 8 - 16
    // = 6.
    struct Case {
        int32_t kind;
        int32_t side, facing; // for the wreck's direction 2
    } cases[] = {{0, 14, 6}, {1, 6, 14}, {2, 2, 10}, {3, 10, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        CCarType* type = CarType("Wrack", 40);
        Door(type, 1, 20, 0, c.kind);
        // The door counts even when marked as not present; a skill that checked this flag would
        // refuse every wreck here.
        type->m_ExitSets[0].bPresent = false; // not consulted
        CCar* wreck = Car(type, 3, 1500, 1000, 2);
        wreck->SetName("AUFBRECH3");
        CCar* dings = Car(type, 3, 1500, 1400, 2);
        dings->SetName("dings");
        // The two skills differ in the name they accept, so each is first tried on the other's
        // wreck, which must be refused.
        for (auto [skill, target] : {std::pair{S<CSkill_M04_OpenWreck>(), wreck}, {S<CSkill_M07_OpenWreck>(), dings}}) {
            EXPECT_FALSE(skill->CanApply((target == wreck ? dings : wreck)->m_ppHandle, unit->m_ppHandle));
            unit->AddAction(4, kDoNothing);
            ASSERT_TRUE(skill->Apply(target->m_ppHandle, unit->m_ppHandle)) << skill->GetName();
            const std::vector<SOrder> orders = Orders(unit);
            ASSERT_EQ(Numbers(unit), (std::vector<int32_t>{kGo, kTurn, kUseShears}));
            int32_t x = 0, y = 0;
            // The expected point comes from the unit's own approach calculation. What is tested is
            // therefore the side and door offset passed to it, not the arithmetic behind it.
            unit->GetApproachPoint(target->m_ppHandle, c.side, PackDoorOffset(type->m_ExitSets[0], 2), &x, &y);
            EXPECT_EQ(orders[1].values, (std::vector<double>{double(x), double(y), double(c.facing), 1, 0}));
            // The shears order repeats the point and facing of the turn, so all three must agree.
            // The duration value is 10000 / 50 = 200.
            EXPECT_EQ(orders[2].values,
                      (std::vector<double>{0, 10000 / 50, 1, double(x), double(y), double(c.facing)}));
        }
    }
    CCarType* odd = CarType("Wrack", 40);
    // Kind 4 lies outside the four known sides. Apply must refuse it by itself as well, because
    // there is no point to walk to.
    Door(odd, 1, 20, 0, 4);
    CCar* wreck = Car(odd, 3, 1500, 1800, 2);
    wreck->SetName("aufbrech9");
    EXPECT_FALSE(S<CSkill_M04_OpenWreck>()->CanApply(wreck->m_ppHandle, unit->m_ppHandle)) << "no door place";
    EXPECT_FALSE(S<CSkill_M04_OpenWreck>()->Apply(wreck->m_ppHandle, unit->m_ppHandle));

    // Mission 7's wreck is reached out of the house the unit is in.
    CCarType* type = CarType("Wrack", 40);
    Door(type, 1, 20, 0, 0);
    CCar* dings = Car(type, 3, 1500, 2200, 2);
    dings->SetName("DINGS");
    Inside(unit, House(3000, 3000));
    ASSERT_TRUE(S<CSkill_M07_OpenWreck>()->Apply(dings->m_ppHandle, unit->m_ppHandle));
    // The first three orders bring the unit to the door and out, the last three are the usual
    // chain for a wreck.
    EXPECT_EQ(Numbers(unit), (std::vector<int32_t>{kGo, kTurn, kLeaveHouse, kGo, kTurn, kUseShears}));
}

TEST_F(WreckMissionSkills, TheWreckOfMission25IsCutOpenOnceTheCraneHasFreedIt) {
    CSkill* open = S<CSkill_M25_OpenWreck>();
    CPerson* unit = Firefighter();
    CObject* wreck = Named("wrack", 1500, 1000);
    EXPECT_TRUE(open->CanApply(wreck->m_ppHandle, unit->m_ppHandle)) << "outside mission 25";
    // Making mission 25 current is what brings in the block; before that the same wreck was
    // accepted. Apply checks the block too and must leave the queue empty.
    CMission25& m = Current<CMission25>();
    EXPECT_FALSE(open->CanApply(wreck->m_ppHandle, unit->m_ppHandle)) << "held at the start";
    EXPECT_FALSE(open->Apply(wreck->m_ppHandle, unit->m_ppHandle));
    EXPECT_TRUE(Numbers(unit).empty());
    m.m_bWreckBlocked = 0;
    EXPECT_TRUE(open->CanApply(wreck->m_ppHandle, unit->m_ppHandle));
    // Here the full name has to match, unlike the loader's test by the start of the name.
    EXPECT_FALSE(open->CanApply(Named("Wrack2", 0, 0)->m_ppHandle, unit->m_ppHandle));
    unit->AddAction(4, kDoNothing);
    ASSERT_TRUE(open->Apply(wreck->m_ppHandle, unit->m_ppHandle));
    const std::vector<SOrder> orders = Orders(unit);
    ASSERT_EQ(Numbers(unit), (std::vector<int32_t>{kGo, kTurn, kUseShears}));
    // The unit stands on side 8 of the wreck and so faces 8 + 8 - 16 = 0, the last value of the
    // shears order.
    const SSkillPoint p = Beside(unit, wreck, 8);
    EXPECT_EQ(orders[2].values, (std::vector<double>{0, 10000 / 50, 1, double(p.x), double(p.y), 0}));
}

TEST_F(WreckMissionSkills, TrafficIsTurnedBackByTheUnitItself) {
    CSkill* redirect = S<CSkill_M04_Redirect>();
    CPerson* unit = Make("Policeman", kRolePlayer, 1000, 1000);
    // Only the unit itself is a valid target; another person nearby is refused.
    EXPECT_FALSE(redirect->CanApply(Firefighter(1200, 1000)->m_ppHandle, unit->m_ppHandle));
    unit->AddAction(4, kDoNothing);
    ASSERT_TRUE(redirect->Apply(unit->m_ppHandle, unit->m_ppHandle));
    const std::vector<SOrder> orders = Orders(unit);
    ASSERT_EQ(Numbers(unit), (std::vector<int32_t>{kTurn, kRedirect76}));
    EXPECT_EQ(orders[0].values, (std::vector<double>{0, 0, 7, 1, 0}));
}

TEST_F(WreckMissionSkills, ThePsychologistTalksToTheBankFromAHundredUnitsOffInDirection10) {
    CSkill* talk = S<CSkill_M18_PsychologistSpeak>();
    CPerson* unit = Make("Psychologist", kRolePlayer, 1000, 1000);
    CHouse* bank = House(2000, 2000);
    bank->SetName("TheBank");
    EXPECT_FALSE(talk->CanApply(House(2500, 2000)->m_ppHandle, unit->m_ppHandle)) << "another house";
    // The bank has the right name throughout, so this flag alone makes the difference between
    // refused and accepted.
    bank->m_bInterior = 1;
    EXPECT_FALSE(talk->CanApply(bank->m_ppHandle, unit->m_ppHandle)) << "shown inside";
    bank->m_bInterior = 0;
    unit->AddAction(4, kDoNothing);
    ASSERT_TRUE(talk->Apply(bank->m_ppHandle, unit->m_ppHandle));
    const std::vector<SOrder> orders = Orders(unit);
    ASSERT_EQ(Numbers(unit), (std::vector<int32_t>{kGo, kTurn, kTalk}));
    // About 89 to the left and 45 down.
    EXPECT_NEAR(orders[0].values[0], IntX(*bank) - 89.4, 1.0);
    EXPECT_NEAR(orders[0].values[1], IntY(*bank) + 44.7, 1.0);
    // From side 10 the way back to the bank is 10 + 8 - 16 = 2.
    EXPECT_EQ(orders[1].values[2], 2);
    // The point is read back from the walk, since the talk order must name exactly the place the
    // unit walks to.
    const double x = orders[0].values[0], y = orders[0].values[1];
    EXPECT_EQ(orders[2].values, (std::vector<double>{0, x, y, 2, 5000 / 50}));
}

} // namespace
} // namespace kv2test
