// A civilian near a fire, run tick by tick through the world: it flees from the heat,
// falls injured without blood and is counted once.
#include "Action/Actions/BehaviourActions.h"
#include "Units/Person/PersonFixture.h"

namespace kv2test {
namespace {

using HeatVictim = PersonTest;

TEST_F(HeatVictim, ACivilianHitByHeatFleesFallsInjuredAndIsCounted) {
    StartMission();
    CPersonType* type = Type("Civil - Man1");
    CObjectType* blood = ObjectType("Blut01", "Blood");
    for (CObjectType*& b : type->m_pBloodType)
        b = blood;
    CPerson* civil = Make("Civil - Man1", kRoleCivilian, 1000, 1000);
    const float fireX = 960, fireY = 1000; // a fire to the left
    int fledAt = -1, fellAt = -1;
    for (int tick = 0; tick < 40 && fellAt < 0; ++tick) {
        // What a burning house gives the persons around it each tick: heat in slot 3.
        if (!civil->m_bInjured)
            civil->AddPushVector(3, fireX, fireY, 301500);
        g_dwGameTime += 50;
        m_pWorld->Update();
        if (fledAt < 0 && civil->GetActionNumber() == 3) {
            fledAt = tick;
            // Away from the fire: to the right.
            const auto* flee = dynamic_cast<const CAction_Flee*>(civil->GetFrontAction());
            ASSERT_NE(flee, nullptr);
            EXPECT_EQ(flee->m_fAngle, 90.0f);
            EXPECT_EQ(flee->m_iSlot, 3);
        }
        if (civil->m_bInjured)
            fellAt = tick;
    }
    ASSERT_EQ(fledAt, 0) << "the first hot tick sends it running";
    ASSERT_EQ(fellAt, 9) << "(301500 - 1500) / 3 a tick: ten ticks";
    EXPECT_EQ(civil->m_iEnergy, 1000000);
    EXPECT_EQ(civil->m_pActAnim, type->m_pFallDown);
    EXPECT_EQ(m_pMission->InjuredCivils, 1);
    EXPECT_EQ(m_pMission->CurrentInjuredCivils, 1);
    const int objectsAfterFall = m_pWorld->Objects().GetHighWater();
    EXPECT_EQ(objectsAfterFall, 0) << "felled by heat: no blood";
    for (int tick = 0; tick < 20; ++tick) {
        g_dwGameTime += 50;
        m_pWorld->Update();
    }
    EXPECT_EQ(civil->m_pActAnim, type->m_pLay) << "the fall ends lying";
    EXPECT_EQ(civil->m_iMedicalState, 1);
    EXPECT_EQ(m_pMission->InjuredCivils, 1) << "counted once";
}

} // namespace
} // namespace kv2test
