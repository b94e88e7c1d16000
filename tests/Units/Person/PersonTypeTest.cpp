/*
 * Checks how a person type is read from its file: which fields a file version carries, what the
 * type's name alone decides, and how damaged files are refused. The tests start from Full, change
 * what matters, write the result below Game() and mostly load it through a CTypeHolder. Where one
 * name is loaded several times, a fresh holder takes the place of the global g_pTypeHolder for one
 * round and is then swapped out again.
 */
#include "Units/Person/PersonType.h"
#include "Units/Object/ObjectType.h"
#include "World/TypeFixture.h"
#include "writers/ObjectTypeWriter.h"
#include "writers/PersonTypeWriter.h"

namespace {

class PersonTypeTest : public TypeFixture {
protected:
    // Writes the blood type that Full names. It has to exist before a person type is loaded, or
    // its blood entries would not resolve.
    PersonTypeTest() {
        kv2w::ObjectTypeFile o;
        o.name = "Blut01";
        o.category = "Blood";
        o.footprint = kv2w::RectPolygon(-3, -3, 3, 3);
        kv2w::WriteObjectType(Game(), o);
    }

    // A type file with recognisable values. Many of the values per direction depend on d, so an
    // entry that lands in the wrong direction shows up.
    static kv2w::PersonTypeFile Full(int version) {
        kv2w::PersonTypeFile f;
        f.name = "Firefighter2Hose";
        f.version = version;
        f.typeParamA = 123;
        f.speed = 1.5f;
        f.voice = 1;
        f.voiceVariant = 2;
        f.typeParamB = 3456;
        f.symbol = 9;
        f.value7 = 77;
        // The empty name in the middle must keep its place: the count stays 3 and F102 stays at
        // index 2.
        f.canGoInCar = {"F101", "", "F102"};
        f.damageDivisor = 5;
        for (int d = 0; d < 16; ++d) {
            // Directions 0, 4, 8 and 12 name a blood type and the others none, so index 4 must
            // load a pointer and index 5 null.
            f.blood[d] = d % 4 == 0 ? "Blut01" : "";
            f.bloodOffset[d] = {int16_t(d), int16_t(-2 * d)};
            f.lyingFootprints[d] = kv2w::RectPolygon(int16_t(-10 - d), -3, 10, 3);
            f.standBoxes[d] = {{{-6, -20}, {6, -20}, {6, int16_t(d)}, {-6, 0}}};
            f.lyingBoxes[d] = {{{-15, -5}, {15, -5}, {15, 5}, {int16_t(-15 - d), 5}}};
        }
        f.footprint = kv2w::RectPolygon(-4, -2, 6, 4);
        f.animations = {{"Leer", {}}};
        return f;
    }
};

TEST_F(PersonTypeTest, EveryVersionPutsEachFieldInPlace) {
    for (int v = 0; v <= 8; ++v) {
        SCOPED_TRACE("version " + std::to_string(v));
        // The same name is loaded nine times. A new holder rules out getting back the type of an
        // earlier version.
        CTypeHolder fresh;
        fresh.Init();
        g_pTypeHolder = &fresh;
        // The last argument alternates between even and odd versions, so both settings of the
        // writer are read back.
        ASSERT_TRUE(kv2w::WritePersonType(Game(), Full(v), v % 2 == 1));
        CPersonType* t = fresh.LoadPersonType("Firefighter2Hose", kOnDemand);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->m_iTypeParamA, 123);
        EXPECT_FLOAT_EQ(t->m_fSpeed, 1.5f);
        EXPECT_EQ(t->m_cVoice, 1);
        EXPECT_EQ(t->m_cVoiceVariant, 2);
        EXPECT_EQ(t->m_iTypeParamB, 3456);
        EXPECT_EQ(t->m_sSymbol, 9);
        EXPECT_EQ(t->m_iValue7, v >= 7 ? 77 : 0);
        ASSERT_EQ(t->m_iCanGoInCarCount, 3);
        EXPECT_EQ(t->m_ppCanGoInCar[0], "F101");
        EXPECT_EQ(t->m_ppCanGoInCar[1], "");
        EXPECT_EQ(t->m_ppCanGoInCar[2], "F102");
        EXPECT_EQ(t->m_sDamageDivisor, 5);
        EXPECT_NE(t->m_pBloodType[4], nullptr);
        EXPECT_EQ(t->m_pBloodType[4], fresh.FindObjectType("Blut01", "Blood", true));
        EXPECT_EQ(t->m_pBloodType[5], nullptr);
        EXPECT_EQ(t->m_BloodOffset[7].y, -14);
        // The hot spot is the centre of the footprint: (-4 + 6) / 2 = 1 and (-2 + 4) / 2 = 1.
        EXPECT_EQ(t->m_iHotX, 1);
        EXPECT_EQ(t->m_iHotY, 1);
        EXPECT_EQ(t->m_ppFootprints[0]->m_iCount, 4);
        EXPECT_EQ(t->m_aiAcross[3], t->m_ppFootprints[0]->GetExtentAcross(3, 1, 1));
        // From version 3 on the file has its own lying footprints, here -10 - 6 = -16. Older files
        // fall back to the standing footprint, whose left edge is -4.
        EXPECT_EQ(t->m_LyingFootprint[6].m_pVertices[0].x, v >= 3 ? -16 : -4);
        // Version 8 brings the boxes: for direction 2, y is d = 2 and x is -15 - 2 = -17. Older
        // files get default boxes that reach from x -12 to 12.
        if (v >= 8) {
            EXPECT_EQ(t->m_aSelFrame[2].m_pVertices[2].y, 2);
            EXPECT_EQ(t->m_LyingBoxes[2].m_pVertices[3].x, -17);
        } else {
            EXPECT_EQ(t->m_aSelFrame[2].m_pVertices[0].x, -12);
            EXPECT_EQ(t->m_LyingBoxes[2].m_pVertices[2].x, 12);
        }
        EXPECT_EQ(t->m_iAnimCount, 1);
        EXPECT_EQ(t->m_iTypeNumber, 38);
        EXPECT_EQ(t->m_iUnitCategory, kUnitFire);
        EXPECT_EQ(t->m_iStep, 15);
        EXPECT_EQ(t->m_iPassClass, 7);
        // The global must let go of fresh before the holder goes out of scope.
        g_pTypeHolder = &types;
    }
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(PersonTypeTest, NamesDecideNumbersCategoriesAndPassage) {
    struct Row {
        const char* name;
        int number;
        int category;
        int passClass;
    };
    // The two Drowning01 rows differ in case alone. Both get number 13, but just the exact
    // spelling gets passage class 4, so the number ignores case and the passage class does not. An
    // unknown name gets number 0.
    for (Row r : {Row{"Civil - Drowning01", 13, kUnitOther, 4}, Row{"civil - drowning01", 13, kUnitOther, 7},
                  Row{"Animal - Shark", 6, kUnitOther, 4}, Row{"ParamedicWithInjured", 63, kUnitMedical, 7},
                  Row{"ShooterWithGun", 73, kUnitPolice, 7}, Row{"Alien", 1, kUnitOther, 7},
                  Row{"FirefighterRope", 54, kUnitFire, 7}, Row{"Tutorial1", 75, kUnitOther, 7},
                  Row{"Nobody", 0, kUnitOther, 7}}) {
        kv2w::PersonTypeFile f = Full(8);
        f.name = r.name;
        ASSERT_TRUE(kv2w::WritePersonType(Game(), f));
        CPersonType* t = types.LoadPersonType(r.name, kOnDemand);
        ASSERT_NE(t, nullptr) << r.name;
        EXPECT_EQ(t->m_iTypeNumber, r.number) << r.name;
        EXPECT_EQ(t->m_iUnitCategory, r.category) << r.name;
        EXPECT_EQ(t->m_iPassClass, r.passClass) << r.name;
    }
    // A divisor of 0 or below takes the default.
    for (int16_t k : {int16_t(0), int16_t(-4)}) {
        kv2w::PersonTypeFile f = Full(8);
        // A name per divisor gives each value its own file and its own type in the shared holder.
        f.name = "Divisor" + std::to_string(k);
        f.damageDivisor = k;
        ASSERT_TRUE(kv2w::WritePersonType(Game(), f));
        CPersonType* t = types.LoadPersonType(f.name, kOnDemand);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->m_sDamageDivisor, 3);
    }
}

TEST_F(PersonTypeTest, DamagedFilesFailCleanly) {
    const std::string path = Game() + "/Persons/Firefighter2Hose.kpt";
    // Two layouts are cut: version 5 has neither value7 nor the boxes, version 8 has both.
    for (int v : {5, 8}) {
        auto bytes = kv2w::PersonTypeFileBytes(Full(v));
        ExpectEveryCutFails(path, bytes, [&] {
            CPersonType t("Firefighter2Hose");
            return t.Load();
        });
    }
    auto bytes = kv2w::PersonTypeFileBytes(Full(8));
    auto badId = bytes;
    badId[0] = 'W';
    auto badVersion = bytes;
    // Byte 7 belongs to the version, as the expected message "version 9 expected 8" shows.
    badVersion[7] = 9;
    kv2w::PersonTypeFile many = Full(8);
    // One more than the limit, the smallest count that must be refused. The long name below works
    // the same way.
    many.canGoInCar.resize(kMaxVehicleNames + 1);
    kv2w::PersonTypeFile unknownBlood = Full(8);
    unknownBlood.blood[3] = "Nope";
    kv2w::PersonTypeFile longName = Full(8);
    longName.canGoInCar[0] = std::string(kPersonNameMax + 1, 'x');
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* message;
        bool loads;
    };
    std::vector<Case> cases = {
        {"file id", badId, "Corrupt PersonType FileID", false},
        {"version", badVersion, "Wrong PersonType version 9 expected 8 in", false},
        {"vehicles", kv2w::PersonTypeFileBytes(many), "Wrong vehicle count", false},
        {"long name", kv2w::PersonTypeFileBytes(longName), "Corrupt PersonType", false},
        {"negative name", WithLengthBefore(bytes, "F102", -7), "Corrupt PersonType", false},
        {"blood", kv2w::PersonTypeFileBytes(unknownBlood), "Unknown Bloodpuddle \"Nope\" in", true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(kv2w::SaveBytes(path, c.bytes));
        // Old messages go first, so that Shown can't match one from an earlier case.
        boxes.boxes.clear();
        CTypeHolder fresh;
        fresh.Init();
        g_pTypeHolder = &fresh;
        CPersonType* t = fresh.LoadPersonType("Firefighter2Hose", kOnDemand);
        EXPECT_EQ(t != nullptr, c.loads) << c.what;
        EXPECT_TRUE(Shown(c.message)) << c.what;
        if (t) {
            // An unknown blood name costs a message and leaves a null entry, but the type still
            // loads.
            EXPECT_EQ(t->m_pBloodType[3], nullptr);
        }
        g_pTypeHolder = &types;
    }
}

} // namespace
