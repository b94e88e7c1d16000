// A policeman ordered through the skills walks up to a hostile person, arrests him and
// brings him into the police car, through the real movement, police and crew actions.
#include "Action/Actions/Action_Freeze.h"
#include "Action/CrewFixture.h"
#include "Skill/MoveSkills.h"
#include "Skill/PoliceSkills.h"
#include "Skill/SkillScope.h"

namespace kv2test {
namespace {

class ArrestScene : public CrewTest {
protected:
    // Both skills under test are looked up from this scope's registry by slot, so it has to
    // outlive the whole test; its callback hands back a default-built point.
    SkillScope skills{[] { return SSkillPoint{}; }};
};

TEST_F(ArrestScene, APolicemanArrestsAHostileAndPutsHimIntoThePoliceCar) {
    if (IsSkipped())
        return;
    // The arrest turns the hostile into this type, which the check by name below relies on.
    PersonType("MercenaryArrested");
    CCar* car = Make(DoorVehicle("F301"), 2, 1500, 1000, 4);
    CPerson* cop = Unit("Policeman", 700, 1000);
    CPerson* hostile = Unit("MercenaryWithGun", 1000, 1000, kRoleHostile);
    ASSERT_TRUE(car && cop && hostile);
    // The car goes on the policeman's type, not the hostile's, because an arrested person may
    // enter only what his leader may use.
    PersonType("Policeman")->m_ppCanGoInCar = {"F301"};

    CSkill* arrest = GetSkill(SkillSlotOf<CSkill_CatchGangster>());
    ASSERT_TRUE(arrest->CanApply(hostile->m_ppHandle, cop->m_ppHandle));
    ASSERT_TRUE(arrest->Apply(hostile->m_ppHandle, cop->m_ppHandle));
    int ticks = 0;
    bool frozen = false;
    for (; ticks < 3000 && cop->GetLed() != hostile; ++ticks) {
        // A freeze is looked for only after a tick, so the counter may already have run down a
        // little: 10000 / 50 gives 200, and 198 to 200 pass. Only the first sighting is measured.
        Tick();
        // Held in place once the policeman is close: 10000 ms of 50 ms ticks.
        if (!frozen && hostile->GetActionNumber() == kActFreeze) {
            frozen = true;
            const int32_t left = static_cast<CAction_Freeze*>(hostile->GetFrontAction())->m_iTicks;
            EXPECT_LE(left, 10000 / 50);
            EXPECT_GE(left, 10000 / 50 - 2);
        }
    }
    ASSERT_EQ(cop->GetLed(), hostile) << "arrested after " << ticks << " ticks; the policeman at " << cop->m_fPosX
                                      << "," << cop->m_fPosY << " with " << cop->GetActionCount() << " orders";
    EXPECT_TRUE(frozen) << "held by the stop order";
    EXPECT_EQ(hostile->GetLeader(), cop);
    EXPECT_EQ(hostile->m_pType->m_pName, "MercenaryArrested");

    CSkill* enter = GetSkill(SkillSlotOf<CSkill_EnterCar>());
    ASSERT_TRUE(enter->CanApply(car->m_ppHandle, hostile->m_ppHandle)) << "through his leader's vehicles";
    // The order goes to the prisoner, not to the policeman leading him. Being linked to the car's
    // handle is what counts as sitting in it.
    ASSERT_TRUE(enter->Apply(car->m_ppHandle, hostile->m_ppHandle));
    for (ticks = 0; ticks < 3000 && hostile->m_ppLink != car->m_ppHandle; ++ticks)
        Tick();
    EXPECT_EQ(hostile->m_ppLink, car->m_ppHandle)
        << "in the car after " << ticks << " ticks, at " << hostile->m_fPosX << "," << hostile->m_fPosY;
    EXPECT_EQ(hostile->m_iLayer, 1);
}

} // namespace
} // namespace kv2test
