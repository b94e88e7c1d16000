/*
 * Writes the whole sample set and loads it the way a holder would: materials and terrains first,
 * then the preloaded types, then cars, persons, houses and objects on demand. Each kind is checked
 * for the parts that rely on other types, such as wrecks, blood, flames and explosions. A message
 * from any step counts as a failure at the end.
 */
#include "writers/SampleTypes.h"
#include "Base/BankSprite.h"
#include "Units/Car/CarType.h"
#include "Units/House/HouseType.h"
#include "Units/Object/ObjectType.h"
#include "Units/Person/PersonType.h"
#include "World/TypeFixture.h"

namespace {

using SampleTypesTest = TypeGraphicsFixture;

TEST_F(SampleTypesTest, EveryTypeLoadsWithoutAMessage) {
    ASSERT_TRUE(kv2w::WriteSampleTypes(Game()));
    stuff.LoadMaterials();
    stuff.LoadTerrains();
    ASSERT_NE(stuff.FindMaterial("Car"), nullptr);
    ASSERT_NE(stuff.m_pStreet, nullptr);
    EXPECT_TRUE(types.PreInitTypes());
    // Two flames, the explosion, the blood and the four items of the equipment lists.
    EXPECT_EQ(types.m_iObjectTypes, 8);
    for (const char* item : {"Hydrant", "Fass", "Schere", "Suchscheinwerfer"}) {
        SCOPED_TRACE(item);
        // A find and not a load, so a result means that PreInitTypes already brought the item in.
        const CObjectType* t = types.FindObjectType(item, kv2w::kEquipmentCategory, true);
        EXPECT_NE(t, nullptr) << "preloaded";
    }

    kv2w::SampleTypeNames names = kv2w::GetSampleTypeNames();
    for (const std::string& n : names.cars) {
        CCarType* t = types.LoadCarType(n, kOnDemand);
        ASSERT_NE(t, nullptr) << n;
        ASSERT_NE(t->m_pStand, nullptr) << n;
        EXPECT_NE((*t->m_pStand)[5]->GetFrame(0)->pFirst, nullptr) << n << " has visible pixels";
    }
    // F101 can be found here because the loop above has loaded it.
    EXPECT_NE(types.FindCarType("F101", true)->m_pWreckType, nullptr);
    EXPECT_EQ(types.FindCarType("F101", true)->m_iTypeNumber, 1);
    for (const std::string& n : names.persons) {
        CPersonType* t = types.LoadPersonType(n, kOnDemand);
        ASSERT_NE(t, nullptr) << n;
        EXPECT_NE(t->m_pLay, nullptr) << n;
        EXPECT_NE(t->m_pBloodType[0], nullptr) << n;
    }
    for (const std::string& n : names.houses) {
        CHouseType* t = types.LoadHouseType(n, kOnDemand);
        ASSERT_NE(t, nullptr) << n;
        EXPECT_NE(t->m_apPictures[kOutStandard], nullptr) << n;
        EXPECT_NE(t->m_aFlames[kFlamesOut23][0].m_pType, nullptr) << n;
    }
    for (const std::string& n : names.objects) {
        // Object names have the form category/name, while the loader takes the name first:
        // "Misc/Fass" becomes "Fass" and "Misc".
        size_t slash = n.find('/');
        CObjectType* t = types.LoadObjectType(n.substr(slash + 1), n.substr(0, slash), kOnDemand);
        ASSERT_NE(t, nullptr) << n;
        // A particle type may do without a normal picture; other objects need one.
        EXPECT_TRUE(t->IsParticleType() || t->m_apPictures[kPicNormal]) << n;
    }
    // Fass also exists as an equipment item, so the category decides which of the two is found.
    CObjectType* barrel = types.FindObjectType("Fass", "Misc", true);
    ASSERT_NE(barrel, nullptr);
    EXPECT_NE(barrel->m_pExplosionType, nullptr);
    EXPECT_NE(barrel->m_pSmokeType, nullptr);
    // The placed hydrant stays an obstacle beside the equipment item of the same name.
    CObjectType* hydrant = types.FindObjectType("Hydrant", "Misc", true);
    ASSERT_NE(hydrant, nullptr);
    ASSERT_NE(hydrant->m_pTerrain, nullptr);
    EXPECT_EQ(hydrant->m_pTerrain, stuff.FindTerrain("Gebaeude"));
    for (const auto& b : boxes.boxes)
        ADD_FAILURE() << b.text;
}

} // namespace
