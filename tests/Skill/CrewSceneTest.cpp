// A firefighter ordered through the skills walks, boards a fire engine and is let out
// again, through the real movement and crew actions.
#include "Action/CrewFixture.h"
#include "Skill/SkillScope.h"

namespace kv2test {
namespace {

// Takes the first seat that holds the person and lets the layer decide, so a person listed in a
// seat but not on layer 1 counts as not seated.
bool Seated(const CCar* car, const CBaseObject* person) {
    for (int32_t seat = 0; seat < car->m_iCrew; ++seat)
        if (car->m_pCrew[static_cast<size_t>(seat)].Object() == person)
            return person->m_iLayer == 1;
    return false;
}

class CrewScene : public CrewTest {
protected:
    // The callback reads this member at the time it is called. Declared before skills, it is ready
    // before the scope exists and outlives it.
    SSkillPoint order{1300, 1100};
    SkillScope skills{[this] { return order; }};
};

TEST_F(CrewScene, AFirefighterWalksBoardsTheEngineAndGetsOutAgain) {
    if (IsSkipped())
        return;
    CCar* engine = Make(DoorVehicle("F101", 2), 2, 1600, 1000, 4);
    PersonType("Firefighter")->m_ppCanGoInCar = {"F101"};
    CPerson* firefighter = Unit("Firefighter", 1000, 1000);
    ASSERT_NE(firefighter, nullptr);

    CSkill* go = GetSkill(SkillSlotOf<CSkill_Go>());
    ASSERT_TRUE(go->Apply(nullptr, firefighter->m_ppHandle));
    RunOut(firefighter, 2000);
    EXPECT_NEAR(firefighter->m_fPosX, 1300, 8);
    EXPECT_NEAR(firefighter->m_fPosY, 1100, 8);

    CSkill* enter = GetSkill(SkillSlotOf<CSkill_EnterCar>());
    ASSERT_TRUE(enter->CanApply(engine->m_ppHandle, firefighter->m_ppHandle));
    ASSERT_TRUE(enter->Apply(engine->m_ppHandle, firefighter->m_ppHandle));
    RunOut(firefighter, 2000);
    EXPECT_TRUE(Seated(engine, firefighter)) << "boarded";
    EXPECT_EQ(firefighter->m_iLayer, 1);
    RunOut(engine, 200); // the doors close

    CSkill* out = GetSkill(SkillSlotOf<CSkill_CrewGetOut>());
    // The engine is both target and unit here: the vehicle lets its crew out, the firefighter is
    // not asked.
    ASSERT_TRUE(out->CanApply(engine->m_ppHandle, engine->m_ppHandle));
    ASSERT_TRUE(out->Apply(engine->m_ppHandle, engine->m_ppHandle));
    RunOut(engine, 200);
    EXPECT_TRUE(engine->IsCarEmpty()) << "the crew got out";
    // Boarding had put the firefighter on layer 1, so layer 0 together with an empty link shows
    // that the vehicle has let go of him.
    EXPECT_EQ(firefighter->m_iLayer, 0);
    EXPECT_EQ(firefighter->m_ppLink, nullptr);
}

} // namespace
} // namespace kv2test
