/*
 * Checks who may extinguish, cool down, use the small extinguisher or plug a hose, and which
 * orders the skills then queue. Helpers build a burning house of known width and a vehicle of
 * known cannon range, so the distances in the cases can be worked out by hand. CanApply is tried
 * against target, reach and layer; the result of Apply is read back from the recorded orders
 * without ticking the world. State set on a target carries over to the later checks of the same
 * test.
 */
#include "Skill/FireSkills.h"
#include "Skill/SkillFixture.h"

#include "Action/Actions/FireActions.h"
#include "Action/Actions/PontoonActions.h"

namespace kv2test {
namespace {

constexpr int32_t kGo = 143, kGoNearest = 145;

class FireSkills : public SkillTest {
protected:
    // A burning house whose type is 40 wide.
    CHouse* Fire(float x, float y) {
        CHouse* house = House(x, y);
        // Half of this width, 20, counts towards the reach of the hose in the first test, so the
        // cases there depend on it.
        house->GetHouseType()->m_iMaxWidth = 40;
        house->m_iFireState = 1;
        return house;
    }
    CCar* Engine(float x, float y, int16_t range) {
        CCarType* type = CarType("F101", 1);
        // The type owns the cannon through this pointer, and the vehicle is made after the range
        // has been set.
        type->m_pCannon = std::make_unique<CCarCannon>();
        type->m_pCannon->sRange = range;
        return Car(type, 2, x, y);
    }
};

TEST_F(FireSkills, APersonReachesAsFarAsTheHoseAVehicleAnywhere) {
    CHouse* house = Fire(2000, 2000);
    CSkill* extinguish = Skill(SkillSlotOf<CSkill_Extinguish>());
    struct Case {
        float dx;
        bool accepted;
    } cases[] = {{-(20 + 250), true}, {-(20 + 251), false}, {20 + 250, true}};
    // Half the house's width and 250 of hose give 270. At 270 the person is accepted on either
    // side, at 271 he is refused, so the limit itself is still in reach.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dx);
        CPerson* person = Make("FirefighterHose", kRolePlayer, 2000 + c.dx, 2000);
        EXPECT_EQ(extinguish->CanApply(house->m_ppHandle, person->m_ppHandle), c.accepted);
    }
    // The engine is 4000 away with a range of 300 and is still accepted, because Apply puts a
    // drive in front when the range falls short.
    CCar* engine = Engine(-2000, 2000, 300);
    EXPECT_TRUE(extinguish->CanApply(house->m_ppHandle, engine->m_ppHandle)) << "any distance";
    engine->m_iLayer = 3;
    EXPECT_FALSE(extinguish->CanApply(house->m_ppHandle, engine->m_ppHandle)) << "another layer";
}

TEST_F(FireSkills, ExtinguishWantsFireAndCoolDownItsAbsence) {
    CPerson* person = Make("FirefighterHose", kRolePlayer, 1000, 1000);
    CSkill* extinguish = Skill(SkillSlotOf<CSkill_Extinguish>());
    CSkill* cool = Skill(SkillSlotOf<CSkill_CoolDown>());
    CHouse* burning = Fire(1100, 1000);
    // Both houses are 100 from the person and so within reach of the hose; the fire state decides
    // the four checks that follow.
    CHouse* cold = House(900, 1000);
    EXPECT_TRUE(extinguish->CanApply(burning->m_ppHandle, person->m_ppHandle));
    EXPECT_FALSE(cool->CanApply(burning->m_ppHandle, person->m_ppHandle));
    EXPECT_FALSE(extinguish->CanApply(cold->m_ppHandle, person->m_ppHandle));
    EXPECT_TRUE(cool->CanApply(cold->m_ppHandle, person->m_ppHandle));
    cold->m_bCoolDown = 0;
    EXPECT_FALSE(cool->CanApply(cold->m_ppHandle, person->m_ppHandle)) << "the house may not be cooled";

    // What may be cooled: objects by their flag, vehicles always, persons never, and
    // no piece of a pontoon bridge.
    CObject* barrel = Thing("Fass", 1050, 1050);
    CObject* piece = Thing("Ponton", 950, 1050);
    // The piece has the same flag that lets the barrel be cooled, so its refusal below comes from
    // the bridge action queued on it.
    piece->m_abFlags[0] = 1;
    kv2test::Queue(piece, kActBelongToBridge, ActRunning);
    CCar* car = Car(CarType("Civil - Car1", 40), 1, 1000, 1100);
    CPerson* other = Make("Civil - Man1", kRoleCivilian, 1000, 1050);
    barrel->m_abFlags[0] = 0;
    EXPECT_FALSE(cool->CanApply(barrel->m_ppHandle, person->m_ppHandle));
    barrel->m_abFlags[0] = 1;
    EXPECT_TRUE(cool->CanApply(barrel->m_ppHandle, person->m_ppHandle));
    EXPECT_FALSE(cool->CanApply(piece->m_ppHandle, person->m_ppHandle));
    EXPECT_TRUE(cool->CanApply(car->m_ppHandle, person->m_ppHandle));
    EXPECT_FALSE(cool->CanApply(other->m_ppHandle, person->m_ppHandle));
    EXPECT_FALSE(cool->CanApply(person->m_ppHandle, person->m_ppHandle));

    // A burning object inside a house is fought from inside, not with the hose.
    barrel->m_iFireState = 1;
    EXPECT_TRUE(extinguish->CanApply(barrel->m_ppHandle, person->m_ppHandle));
    // The barrel is still burning. Being put into the house is the one change that turns
    // acceptance into refusal.
    barrel->SetInHouse(cold->m_ppHandle);
    EXPECT_FALSE(extinguish->CanApply(barrel->m_ppHandle, person->m_ppHandle));
    EXPECT_FALSE(extinguish->CanApply(other->m_ppHandle, person->m_ppHandle));
}

TEST_F(FireSkills, AVehicleDrivesToRangeMinusTwentyOfTheNearestOutlinePoint) {
    CObject* house = Thing("Schuppen", 2000, 2000); // outline 20 x 20 round its position
    house->m_iFireState = 1;
    // The outline's top edge is at 1990, and a range of 25 does not cover the 30 up to it, so a
    // drive is needed.
    CCar* engine = Engine(2000, 1960, 25); // 30 above the outline's top edge
    kv2test::Queue(engine, kActDoNothing, ActRunning);
    ASSERT_TRUE(Skill(SkillSlotOf<CSkill_Extinguish>())->Apply(house->m_ppHandle, engine->m_ppHandle));
    std::vector<SOrder> orders = Orders(engine);
    ASSERT_EQ(Numbers(engine), (std::vector<int32_t>{kGo, kActTurnToObject, kActExtinguish}));
    EXPECT_EQ(orders[0].values[0], 2000);
    EXPECT_EQ(orders[0].values[1], 1990);
    EXPECT_EQ(orders[0].values[10], 1990) << "the point is also where it aims";
    EXPECT_EQ(orders[0].values[11], 25 - 20);
    EXPECT_EQ(orders[1].handles[0], house->m_ppHandle);
    // The second value is the mode: 0 here for putting out, 1 in the cooling order below.
    EXPECT_EQ(orders[2].values, (std::vector<double>{0, 0}));

    // Within range it only turns and sprays; cooling differs in the mode alone.
    house->m_iFireState = 0;
    // Cooling needs both changes, the fire gone and flag 0 set; with the fire left on, CoolDown
    // would refuse the target.
    house->m_abFlags[0] = 1;
    // This range equals the distance of 30 exactly, so the limit counts as within range and no
    // drive is queued.
    CCar* near = Engine(2000, 1960, 30);
    ASSERT_TRUE(Skill(SkillSlotOf<CSkill_CoolDown>())->Apply(house->m_ppHandle, near->m_ppHandle));
    orders = Orders(near);
    ASSERT_EQ(Numbers(near), (std::vector<int32_t>{kActTurnToObject, kActExtinguish}));
    EXPECT_EQ(orders[1].values, (std::vector<double>{0, 1}));

    // A person gets no approach.
    house->m_iFireState = 1;
    CPerson* person = Make("FirefighterHose", kRolePlayer, 1900, 2000);
    ASSERT_TRUE(Skill(SkillSlotOf<CSkill_Extinguish>())->Apply(house->m_ppHandle, person->m_ppHandle));
    EXPECT_EQ(Numbers(person), (std::vector<int32_t>{kActTurnToObject, kActExtinguish}));
}

TEST_F(FireSkills, SmallExtinguishGoesToThePlacesBesideTheFire) {
    CObject* bin = Thing("Muelltonne", 1200, 1000);
    CPerson* person = Make("FirefighterExt", kRolePlayer, 1000, 1000);
    CSkill* small = Skill(SkillSlotOf<CSkill_SmallExtinguish>());
    EXPECT_FALSE(small->CanApply(bin->m_ppHandle, person->m_ppHandle)) << "not burning";
    bin->m_iFireState = 1;
    ASSERT_TRUE(small->Apply(bin->m_ppHandle, person->m_ppHandle));
    const std::vector<SOrder> orders = Orders(person);
    ASSERT_EQ(Numbers(person), (std::vector<int32_t>{kGoNearest, kActSmallExtinguish}));
    // One leading value and four places of three: 1 + 4 * 3 = 13. The facings are therefore at 3,
    // 6, 9 and 12.
    ASSERT_EQ(orders[1].values.size(), 13u);
    EXPECT_EQ(orders[1].handles[0], bin->m_ppHandle);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(orders[1].values[3 + 3 * i], (std::vector<double>{14, 6, 2, 10})[static_cast<size_t>(i)]);
}

TEST_F(FireSkills, AHydrantServesTwoHoses) {
    // The loop below writes to the counter in the hose action, so that action has to be the real
    // one.
    m_Orders.Real(kActHoseConnected);
    CObject* hydrant = Thing("Hydrant01", 1200, 1000);
    CObject* pump = Thing("Pumpe", 1400, 1000);
    CPerson* person = Make("FirefighterCarryHose", kRolePlayer, 1000, 1000);
    CCar* car = Car(CarType("F102", 3), 2, 500, 500);
    CSkill* plug = Skill(SkillSlotOf<CSkill_PlugHose>());
    EXPECT_TRUE(plug->CanApply(hydrant->m_ppHandle, person->m_ppHandle));
    EXPECT_FALSE(plug->CanApply(pump->m_ppHandle, person->m_ppHandle));
    EXPECT_FALSE(plug->CanApply(hydrant->m_ppHandle, car->m_ppHandle));
    for (int32_t count : {1, 2}) {
        ASSERT_TRUE(hydrant->AddAction(0, kActHoseConnected));
        ASSERT_NE(HoseCounterOf(hydrant), nullptr);
        // The count is written directly, without plugging in hoses. One hose leaves room for
        // another, two fill the hydrant.
        HoseCounterOf(hydrant)->m_iHoseCount = count;
        EXPECT_EQ(plug->CanApply(hydrant->m_ppHandle, person->m_ppHandle), count < 2) << count;
    }
    // Takes away the counter that stands at two, so the hydrant is free again for the Apply that
    // follows.
    hydrant->ClearActions();
    ASSERT_TRUE(plug->Apply(hydrant->m_ppHandle, person->m_ppHandle));
    const std::vector<SOrder> orders = Orders(person);
    ASSERT_EQ(Numbers(person), (std::vector<int32_t>{kGoNearest, kActPlugHose}));
    EXPECT_EQ(orders[0].values[0], 4);
    EXPECT_EQ(orders[1].handles[0], hydrant->m_ppHandle);
}

} // namespace
} // namespace kv2test
