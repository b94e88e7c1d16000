// A firefighter ordered with Skill_Go walks to the clicked point through the movement
// actions of the factory, tick by tick.
#include "Skill/MoveSkills.h"
#include "Skill/SkillScope.h"
#include "Units/Person/PersonFixture.h"

namespace kv2test {
namespace {

class GoScene : public PersonTest {
protected:
    SSkillPoint order{1300, 1100};
    SkillScope skills{[this] { return order; }};
};

TEST_F(GoScene, AFirefighterWalksToTheClickedPoint) {
    CPerson* firefighter = Make("Firefighter", kRolePlayer, 1000, 1000);
    CSkill* go = FindSkill("CSkill_Go");
    ASSERT_NE(go, nullptr);
    ASSERT_TRUE(go->CanApply(nullptr, firefighter->m_ppHandle));
    ASSERT_TRUE(go->Apply(nullptr, firefighter->m_ppHandle));
    int ticks = 0;
    for (; ticks < 2000 && firefighter->GetActionCount() > 0; ++ticks)
        m_pWorld->Update();
    EXPECT_EQ(firefighter->GetActionCount(), 0) << "the walk ended";
    EXPECT_NEAR(firefighter->m_fPosX, 1300, 8);
    EXPECT_NEAR(firefighter->m_fPosY, 1100, 8);
    EXPECT_GT(ticks, 10) << "walked, not jumped";
}

} // namespace
} // namespace kv2test
