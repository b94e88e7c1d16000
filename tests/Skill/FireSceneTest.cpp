// A fire engine ordered through the extinguish skill drives into range of a burning
// object and puts it out, through the real movement and fire actions.
#include "Action/FireFixture.h"
#include "Skill/FireSkills.h"
#include "Skill/SkillScope.h"
#include "Units/Object/Object.h"
#include "Units/Object/ObjectType.h"

namespace kv2test {
namespace {

class FireScene : public FireTest {
protected:
    // The skill gets its target by handle, so a default point is enough for the callback.
    SkillScope skills{[] { return SSkillPoint{}; }};
};

TEST_F(FireScene, AFireEngineDrivesIntoRangeOfABurningObjectAndPutsItOut) {
    CObjectType* type = Object("crate", "misc", 20);
    type->m_pMaterial = &material;
    CObject* crate = MakeObject(type, 2000, 1000);
    ASSERT_NE(crate, nullptr);
    crate->Ignite(true);
    ASSERT_NE(crate->m_iFireState, kFireNone);
    // The engine starts 1100 from the crate with a range of 300, so it has about 800 to drive
    // before it may spray.
    CCar* engine = Engine(900, 1000, 60, 300, 4);

    CSkill* extinguish = GetSkillOf<CSkill_Extinguish>();
    ASSERT_TRUE(extinguish->CanApply(crate->m_ppHandle, engine->m_ppHandle));
    ASSERT_TRUE(extinguish->Apply(crate->m_ppHandle, engine->m_ppHandle));

    int ticks = 0, sprayed = 0;
    float sprayedFrom = 0;
    // The cap of 3000 ticks makes a fire that never goes out fail the check after the loop instead
    // of hanging the test.
    for (; ticks < 3000 && crate->m_iFireState != kFireNone; ++ticks) {
        m_pWorld->Update();
        // The count rises only while a jet exists, and the distance is taken on the first such
        // tick, when spraying begins.
        if (engine->m_pWaterJet && sprayed++ == 0)
            sprayedFrom = DistanceXY(engine->m_fPosX, engine->m_fPosY, crate->m_fPosX, crate->m_fPosY);
    }
    EXPECT_EQ(crate->m_iFireState, kFireNone) << "put out";
    EXPECT_GT(sprayed, 0) << "with water";
    EXPECT_LE(sprayedFrom, 300.0f) << "from within the cannon's range";
    EXPECT_GT(ticks, 20) << "after a drive, not from where it stood";
    // The loop stops on the tick that ends the fire, so the engine gets a few more to drop its
    // action and jet.
    for (int i = 0; i < 5; ++i)
        m_pWorld->Update();
    EXPECT_EQ(engine->GetActionCount(), 0) << "the fire is out: the engine stops";
    EXPECT_EQ(engine->m_pWaterJet, nullptr);
}

} // namespace
} // namespace kv2test
