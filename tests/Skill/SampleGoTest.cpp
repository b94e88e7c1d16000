// The sample firefighter, loaded from the sample type files, walks to a clicked point
// on the sample level with Skill_Go through the movement actions.
#include "Skill/SkillScope.h"
#include "Units/Car/CarFixture.h"
#include "writers/SampleLevel.h"

namespace {

using SampleGo = kv2test::CarTest;

TEST_F(SampleGo, TheSampleFirefighterWalksToTheClickWithSkillGo) {
    if (IsSkipped())
        return;
    kv2test::SkillScope skills([] { return SSkillPoint{1400, 1200}; });
    ASSERT_TRUE(kv2w::WriteSampleLevel(nullptr));
    ASSERT_TRUE(world->LoadLevel("level/sample.klf", -1));
    CPerson* firefighter = Person(1000, 1000);
    ASSERT_NE(firefighter, nullptr);
    CSkill* go = GetSkill(SkillSlotOf<CSkill_Go>());
    EXPECT_TRUE(firefighter->HasSkill(go)) << "the type's skills come from the registry";
    ASSERT_TRUE(go->CanApply(nullptr, firefighter->m_ppHandle));
    ASSERT_TRUE(go->Apply(nullptr, firefighter->m_ppHandle));
    int ticks = 0;
    for (; ticks < 3000 && firefighter->GetActionCount() > 0; ++ticks)
        world->Update();
    EXPECT_EQ(firefighter->GetActionCount(), 0) << "the walk ended";
    EXPECT_NEAR(firefighter->m_fPosX, 1400, 8);
    EXPECT_NEAR(firefighter->m_fPosY, 1200, 8);
    EXPECT_GT(ticks, 20) << "walked, not jumped";
}

} // namespace
