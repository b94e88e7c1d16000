/*
 * Writes the sample types and loads eight persons from them, checking the number, the category and
 * five animations, which must have an entry for all 16 directions. Messages collected along the
 * way become failures at the end, so a load that succeeds with a warning fails the test too.
 */
#include "Base/BankSprite.h"
#include "Units/Person/PersonType.h"
#include "World/TypeFixture.h"
#include "writers/SampleTypes.h"

namespace {

using SamplePersons = TypeGraphicsFixture;

TEST_F(SamplePersons, FireBrigadeMedicsPoliceCiviliansAHostilePersonAndADogFallInEveryDirection) {
    ASSERT_TRUE(kv2w::WriteSampleTypes(Game()));
    struct Case {
        const char* name;
        int32_t number;
        int32_t category;
    } cases[] = {{"Firefighter", 33, kUnitFire},     {"Paramedic", 62, kUnitMedical},
                 {"Doctor", 32, kUnitMedical},       {"Policeman", 64, kUnitPolice},
                 {"Civil - Man1", 15, kUnitOther},   {"Civil - Mother", 20, kUnitOther},
                 {"MafiosoWithGun", 57, kUnitOther}, {"RescueDog", 68, kUnitOther}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPersonType* t = types.LoadPersonType(c.name, kOnDemand);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->m_iTypeNumber, c.number);
        EXPECT_EQ(t->m_iUnitCategory, c.category);
        for (CAnimation* a : {t->m_pStand, t->m_pGo, t->m_pLay, t->m_pFallDown, t->m_pUse}) {
            // Stops the test here, because the loop below dereferences the animation.
            ASSERT_NE(a, nullptr);
            for (int d = 0; d < 16; ++d)
                ASSERT_NE((*a)[d], nullptr) << "direction " << d;
        }
        EXPECT_EQ((*t->m_pFallDown)[7]->GetFrameCount(), 4);
        EXPECT_EQ((*t->m_pGo)[3]->GetFrameCount(), 4);
    }
    for (const auto& b : boxes.boxes)
        ADD_FAILURE() << b.text;
}

} // namespace
