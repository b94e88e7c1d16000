// A paramedic ordered through the skills takes up an injured person and brings it into
// the ambulance bus, through the real movement and casualty actions.
#include "Action/CrewFixture.h"
#include "Skill/MedicalSkills.h"
#include "Skill/SkillScope.h"

namespace kv2test {
namespace {

class CasualtyScene : public CrewTest {
protected:
    // Keeps the skills registered for the length of the test, with a default-built point from the
    // callback.
    SkillScope skills{[] { return SSkillPoint{}; }};
};

TEST_F(CasualtyScene, AParamedicCarriesTheInjuredIntoTheAmbulanceBus) {
    if (IsSkipped())
        return;
    CCar* bus = Make(DoorVehicle("F204"), 2, 1600, 1000, 4);
    CPerson* paramedic = Unit("Paramedic", 800, 1000);
    CPerson* injured = Unit("Civil - Man1", 1100, 1100, kRoleCivilian);
    ASSERT_TRUE(bus && paramedic && injured);
    // The injured state is set directly, before the skill is asked whether it applies to him.
    injured->m_bInjured = 1;
    injured->m_iMedicalState = 2;
    injured->SetDirection(2);

    CSkill* pickup = GetSkill(SkillSlotOf<CSkill_ParamedicPickupInjured>());
    ASSERT_TRUE(pickup->CanApply(injured->m_ppHandle, paramedic->m_ppHandle));
    ASSERT_TRUE(pickup->Apply(injured->m_ppHandle, paramedic->m_ppHandle));
    RunOut(paramedic, 3000);
    EXPECT_EQ(injured->m_iLayer, 1) << "taken up";
    EXPECT_EQ(injured->m_ppLink, paramedic->m_ppHandle);
    // The paramedic's type changes while he carries someone. The test stops here if it did not,
    // because the next order starts from a loaded paramedic.
    ASSERT_EQ(paramedic->m_pType->m_pName, "ParamedicWithInjured");

    CSkill* feed = GetSkill(SkillSlotOf<CSkill_FeedF204>());
    ASSERT_TRUE(feed->CanApply(bus->m_ppHandle, paramedic->m_ppHandle));
    ASSERT_TRUE(feed->Apply(bus->m_ppHandle, paramedic->m_ppHandle));
    RunOut(paramedic, 3000);
    // The link that pointed to the paramedic now points to the bus. The handover must also empty
    // the paramedic's hands and give him back his plain type.
    EXPECT_EQ(injured->m_ppLink, bus->m_ppHandle) << "in the bus";
    EXPECT_FALSE(bus->IsF204CarEmpty());
    EXPECT_EQ(paramedic->m_hCarried, nullptr);
    EXPECT_EQ(paramedic->m_pType->m_pName, "Paramedic");
}

} // namespace
} // namespace kv2test
