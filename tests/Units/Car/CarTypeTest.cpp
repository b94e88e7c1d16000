/*
 * Checks how CCarType reads its file, from the oldest version to the newest, and how it refuses
 * damaged ones. Descriptions are filled in memory, written into the test's game directory and
 * loaded through a type holder, which also finds the explosion, smut, smoke and wreck types a car
 * names. Those types must therefore be on disk before a car is loaded, and the fixture's
 * constructor writes them. A holder keeps what it has loaded, so tests that rewrite a file under
 * the same name use a fresh holder or make the old one forget its failures.
 */
#include "Units/Car/CarType.h"
#include "Units/Object/ObjectType.h"
#include "World/TypeFixture.h"
#include "writers/CarTypeWriter.h"
#include "writers/ObjectTypeWriter.h"

#include <cmath>

namespace {

class CarTypeTest : public TypeFixture {
protected:
    // Writes the types that Full refers to by name. Each object goes into the category in which
    // the car type looks for it, such as "Boom" under "Explosions".
    CarTypeTest() {
        for (auto [name, category] : {std::pair{"Boom", "Explosions"}, {"Russ", "Smut"}, {"Rauch", "Particle FX"}}) {
            kv2w::ObjectTypeFile o;
            o.name = name;
            o.category = category;
            o.footprint = kv2w::RectPolygon(-3, -3, 3, 3);
            kv2w::WriteObjectType(Game(), o);
        }
        kv2w::CarTypeFile wreck;
        wreck.name = "F201Wrack";
        wreck.footprints.fill(kv2w::RectPolygon(-20, -10, 20, 10));
        kv2w::WriteCarType(Game(), wreck);
    }

    // A file whose every field has a value of its own.
    static kv2w::CarTypeFile Full(int version) {
        kv2w::CarTypeFile f;
        f.name = "F201";
        f.version = version;
        f.note = "by hand";
        for (int d = 0; d < 16; ++d) {
            // The box widens by one on both sides with each direction, so a mix-up of directions
            // shows. Direction 5 runs from -25 to 25 in x, while y stays at -10 to 14.
            f.footprints[d] = kv2w::RectPolygon(int16_t(-20 - d), -10, int16_t(20 + d), 14);
            // For direction 3 the corners are (3, 1), (30, 3), (30, 40) and (-4, 40), the values
            // checked after loading.
            f.selFrames[d] = {{{int16_t(d), 1}, {30, int16_t(d)}, {30, 40}, {int16_t(-d - 1), 40}}};
            f.wreckOffset[d] = {int16_t(d), int16_t(-d)};
        }
        f.typeParamA = 111;
        f.speed = 3.0f;
        f.overviewSpeed = 0.25f;
        // Only files before version 9 use the divisor; later ones carry overviewSpeed. The two
        // give different speeds, 0.125 and 0.25, so the test can tell which was read.
        f.overviewDivisor = -8;
        f.voice = 2;
        f.typeParamB = 2222;
        f.crew = 5;
        f.symbol = 17;
        f.explosion = "Boom";
        f.explosionPos = {3, -4};
        f.explosionDelay = 55;
        f.wreck = "F201Wrack";
        f.smut = "Russ";
        f.smutPos = {5, 6};
        f.smoke = "Rauch";
        f.smokePos = {7, 8};
        f.material = "Holz";
        f.passClass = 3;
        f.priority = 9;
        for (int d = 0; d < 16; ++d) {
            f.exits[0].points[d] = {int16_t(2 * d), int16_t(3 * d)};
            f.exits[2].points[d] = {int16_t(-d), 7};
            f.exits[3].points[d] = {1, 1};
        }
        // Set 1 is left absent between two present ones, so a loader that closed the gap would be
        // noticed.
        f.exits[0].present = f.exits[2].present = f.exits[3].present = true;
        f.exits[3].points[0].x = -1111; // one point makes the whole set absent
        f.exits[0].mode = 1;
        f.exits[2].mode = 3;
        kv2w::CarLight light;
        for (int d = 0; d < 16; ++d) {
            light.front[d] = d % 2;
            light.pos[d] = {d, 2 * d};
            // In direction 2 the corners are (2, 0), (12, 0), (12, 20) and (2, 20), which puts the
            // centre at (7, 10).
            light.quad[d] = {{{d, 0}, {d + 10, 0}, {d + 10, 20}, {d, 20}}};
        }
        light.blinkRate = 5;
        light.phase = 3;
        light.nightOnly = true;
        light.color = 0xFF102030;
        light.groundColor = 0x80405060;
        light.groundLight = true;
        kv2w::CarLight point; // all four corners equal
        point.quad.fill({{{4, 4}, {4, 4}, {4, 4}, {4, 4}}});
        f.lights = {light, point};
        f.animations = {{"Leer", {}}}; // last field: an animation without pictures
        return f;
    }

    // Writes and loads through the fixture's shared holder. The result is null when the type is
    // refused.
    CCarType* Load(const kv2w::CarTypeFile& f, bool compressed = false) {
        EXPECT_TRUE(kv2w::WriteCarType(Game(), f, compressed));
        return types.LoadCarType(f.name, kOnDemand);
    }
};

TEST_F(CarTypeTest, EveryVersionPutsEachFieldInPlace) {
    for (int v = 0; v <= 11; ++v) {
        SCOPED_TRACE("version " + std::to_string(v));
        // All versions use the name "F201", so each needs an empty holder to have its file really
        // read. The global pointer follows, and the types that the car names are then expected in
        // this holder.
        CTypeHolder fresh;
        fresh.Init();
        g_pTypeHolder = &fresh;
        kv2w::CarTypeFile f = Full(v);
        f.name = "F201";
        ASSERT_TRUE(kv2w::WriteCarType(Game(), f));
        CCarType* t = fresh.LoadCarType("F201", kOnDemand);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->m_iHotX, 0);
        // The hot spot is the middle of the footprint: y from -10 to 14 gives 2, and the x range
        // is symmetrical around 0.
        EXPECT_EQ(t->m_iHotY, 2);
        EXPECT_EQ(t->m_ppFootprints[5]->m_iCount, 4);
        EXPECT_EQ(t->m_ppFootprints[5]->m_pVertices[0].x, -25);
        EXPECT_EQ(t->m_aiAlong[0], t->m_ppFootprints[0]->GetExtentAlong(0, 0, 2));
        EXPECT_EQ(t->m_iMaxLength, *std::max_element(t->m_aiAlong, t->m_aiAlong + 16));
        const CFloorPolygon& frame = t->m_aSelFrame[3];
        ASSERT_EQ(frame.m_iCount, 4);
        // The selection frame is in the file from version 10 on. Older files get a default frame
        // whose first corner is (50, -50).
        if (v >= 10) {
            EXPECT_EQ(frame.m_pVertices[0].x, 3);
            EXPECT_EQ(frame.m_pVertices[3].x, -4);
        } else {
            EXPECT_EQ(frame.m_pVertices[0].x, 50);
            EXPECT_EQ(frame.m_pVertices[0].y, -50);
        }
        EXPECT_EQ(t->m_iTypeParamA, 111);
        EXPECT_FLOAT_EQ(t->m_fSpeed, 3.0f);
        // Before version 9 the speed is one over the divisor without its sign, so -8 gives 0.125.
        EXPECT_FLOAT_EQ(t->m_fOverviewSpeed, v >= 9 ? 0.25f : 0.125f);
        EXPECT_EQ(t->m_cVoice, 2);
        EXPECT_EQ(t->m_iTypeParamB, 2222);
        EXPECT_EQ(t->m_iCrew, 5);
        EXPECT_EQ(t->m_sSymbol, 17);
        EXPECT_EQ(t->m_pExplosionType, fresh.FindObjectType("Boom", "Explosions", true));
        ASSERT_NE(t->m_pExplosionType, nullptr);
        EXPECT_EQ(t->m_sExplosionX, 3);
        EXPECT_EQ(t->m_sExplosionY, -4);
        EXPECT_EQ(t->m_iExplosionDelay, 55);
        // The wreck's name, type and offsets come with version 11. Older files leave the name
        // empty, the type null and the offsets 0.
        EXPECT_EQ(t->m_pWreckName, v >= 11 ? "F201Wrack" : "");
        EXPECT_EQ(t->m_pWreckType, v >= 11 ? fresh.FindCarType("F201Wrack", true) : nullptr);
        EXPECT_EQ(t->m_pWreckType != nullptr, v >= 11);
        EXPECT_EQ(t->m_WreckOffset[9].y, v >= 11 ? -9 : 0);
        // Smut and smoke come with version 7; before that their types stay null and their
        // positions 0.
        EXPECT_EQ(t->m_pSmutType != nullptr, v >= 7);
        EXPECT_EQ(t->m_sSmutY, v >= 7 ? 6 : 0);
        EXPECT_EQ(t->m_pSmokeType != nullptr, v >= 7);
        EXPECT_EQ(t->m_sSmokeX, v >= 7 ? 7 : 0);
        // The file names "Holz", yet the car is expected to have the material "Car".
        EXPECT_EQ(t->m_pMaterial, stuff.FindMaterial("Car"));
        EXPECT_EQ(t->m_iPassClass, 3);
        EXPECT_EQ(t->m_iPriority, 9);
        EXPECT_TRUE(t->m_ExitSets[0].bPresent);
        EXPECT_FALSE(t->m_ExitSets[1].bPresent);
        EXPECT_TRUE(t->m_ExitSets[2].bPresent);
        // The file marks set 3 as present, but the x of -1111 in its first point makes the loader
        // drop it.
        EXPECT_FALSE(t->m_ExitSets[3].bPresent);
        EXPECT_EQ(t->m_ExitSets[0].Points[15].y, 45);
        EXPECT_EQ(t->m_ExitSets[2].Points[4].x, -4);
        // Exit modes are read from version 4 on; in older files they are 0 even though the sets
        // themselves are there.
        EXPECT_EQ(t->m_ExitSets[0].iMode, v >= 4 ? 1 : 0);
        EXPECT_EQ(t->m_ExitSets[2].iMode, v >= 4 ? 3 : 0);
        EXPECT_FALSE(t->m_bCannon);
        if (v >= 8) {
            ASSERT_EQ(t->m_iLightCount, 2);
            const CCarTypeLight& l = t->m_pLights[0];
            EXPECT_TRUE(l.bFront[3]);
            EXPECT_FALSE(l.bFront[4]);
            EXPECT_EQ(l.Pos[6].y, 12);
            EXPECT_EQ(l.Quad[2][1].x, 12);
            EXPECT_EQ(l.Centre[2].x, 7);
            EXPECT_EQ(l.Centre[2].y, 10);
            EXPECT_EQ(l.Radius[2], 11); // sqrt(10^2 + 20^2) / 2
            EXPECT_EQ(l.iBlinkRate, 5);
            EXPECT_EQ(l.iPhase, 3);
            EXPECT_TRUE(l.bNightOnly);
            EXPECT_EQ(static_cast<uint32_t>(l.iColor), 0xFF102030u);
            EXPECT_EQ(static_cast<uint32_t>(l.iGroundColor), 0x80405060u);
            EXPECT_TRUE(l.bGroundLight);
            EXPECT_TRUE(l.bEnabled);
            // All corners of the second light coincide, which would give a radius of 0; the loader
            // keeps it at 1 or more.
            EXPECT_EQ(t->m_pLights[1].Radius[0], 1);
        } else {
            EXPECT_EQ(t->m_iLightCount, 0);
        }
        EXPECT_EQ(t->m_iAnimCount, 1);
        // An animation without pictures still counts, but its slot holds a null pointer, so code
        // that walks the animations has to allow for that.
        EXPECT_EQ(t->m_pAnims[0], nullptr);
        EXPECT_EQ(t->m_iTypeNumber, 23);
        EXPECT_EQ(t->m_iStep, 20);
        // Set back before fresh goes out of scope at the end of the round, so the global never
        // points to a destroyed holder.
        g_pTypeHolder = &types;
    }
    EXPECT_FALSE(Shown("Failed"));
}

TEST_F(CarTypeTest, ComputedValuesAndTables) {
    kv2w::CarTypeFile f = Full(8);
    f.name = "Civil - Helicopter";
    // Version 8 still uses the divisor, and for 0 the speed falls back to 0.02.
    f.overviewDivisor = 0; // would make the speed infinite
    f.explosion.clear();
    f.speed = 6.99f;
    CCarType* t = Load(f, true);
    ASSERT_NE(t, nullptr);
    EXPECT_FLOAT_EQ(t->m_fOverviewSpeed, 0.02f);
    EXPECT_EQ(t->m_pExplosionType, nullptr);
    EXPECT_EQ(t->m_iTypeNumber, 0);
    EXPECT_EQ(t->m_iStep, 12);
    EXPECT_EQ(CCarType::GetSirenSound(t->m_pName), -1);
    struct Row {
        const char* name;
        int number;
        int siren;
    };
    // "f120light" is found in lower case, so the lookup ignores case. A name that is not in the
    // table gives type number 0 and siren -1, and "F307" shows that a known type can be without a
    // siren too.
    for (Row r : {Row{"F101", 1, 39}, Row{"f120light", 22, 39}, Row{"F203WithInjured", 26, -1}, Row{"F204", 27, 40},
                  Row{"F305", 33, 38}, Row{"F307", 34, -1}, Row{"F103", 0, -1}, Row{"", 0, -1}}) {
        EXPECT_EQ(CCarType::GetTypeNumber(r.name), r.number) << r.name;
        EXPECT_EQ(CCarType::GetSirenSound(r.name), r.siren) << r.name;
    }
    // Speeds at the step boundaries.
    for (auto [speed, step] : {std::pair{2.99f, 24}, {4.0f, 16}, {5.0f, 12}, {7.0f, 8}}) {
        f.name = "Step";
        f.speed = speed;
        CTypeHolder fresh;
        fresh.Init();
        g_pTypeHolder = &fresh;
        ASSERT_TRUE(kv2w::WriteCarType(Game(), f));
        CCarType* s = fresh.LoadCarType("Step", kOnDemand);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->m_iStep, step) << speed;
        g_pTypeHolder = &types;
    }
}

TEST_F(CarTypeTest, DamagedFilesFailCleanly) {
    const std::string path = Game() + "/Cars/F201.kct";
    auto bytes = kv2w::CarTypeFileBytes(Full(11));
    // The callback loads into a CCarType of its own, past the holder, so a remembered failure
    // cannot stand in for a real read.
    ExpectEveryCutFails(path, bytes, [&] {
        CCarType t("F201");
        return t.Load();
    });

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    // Applies one change to a full version 11 description and returns its file bytes. Damage that
    // a description cannot express is done on the bytes directly.
    auto with = [](auto change) {
        kv2w::CarTypeFile f = Full(11);
        change(f);
        return kv2w::CarTypeFileBytes(f);
    };
    auto badId = bytes;
    badId[2] = 'X';
    auto badVersion = bytes;
    // Byte 7 belongs to the version number; 12 is one more than the newest known version.
    badVersion[7] = 12;
    std::vector<Case> cases = {
        {"file id", badId, "Wrong file cartype file id in"},
        {"version", badVersion, "Wrong cartype fileversion 12 expected 11 in"},
        {"crew", with([](auto& f) { f.crew = -1; }), "Wrong crew count -1"},
        {"crew", with([](auto& f) { f.crew = kMaxCarCrew + 1; }), "Wrong crew count"},
        {"lights", with([](auto& f) { f.lights.resize(kMaxCarLights + 1); }), "Wrong light count"},
        {"animations", with([](auto& f) { f.animations.resize(kMaxTypeAnimations + 1); }), "Wrong animation count"},
        {"class", with([](auto& f) { f.passClass = 9; }), "Wrong passage class 9"},
        {"explosion", with([](auto& f) { f.explosion = "Nope"; }), "Unknown Explosion \"Nope\" in cartype"},
        {"smut", with([](auto& f) { f.smut = "Nope"; }), "Unknown Smut \"Nope\""},
        {"smoke", with([](auto& f) { f.smoke = "Nope"; }), "Unknown Smoke \"Nope\""},
        {"negative string", WithLengthBefore(bytes, "Holz", -2), "Corrupt cartype file"},
        {"huge string", WithLengthBefore(bytes, "Holz", 0x7FFFFFF0), "Corrupt cartype file"},
        {"huge note", WithLengthBefore(bytes, "by hand", 0x7FFFFFF0), "Corrupt cartype file"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(kv2w::SaveBytes(path, c.bytes));
        // Emptied for each case, so that the message found belongs to this load and not to an
        // earlier one.
        boxes.boxes.clear();
        types.ForgetFailedTypes(); // the file was rewritten
        EXPECT_EQ(types.LoadCarType("F201", kOnDemand), nullptr) << c.what;
        EXPECT_TRUE(Shown(c.message)) << c.what << ": " << (boxes.boxes.empty() ? "" : boxes.boxes[0].text);
    }
    // After all these failures the holder must not count any car type.
    EXPECT_EQ(types.m_iCarTypes, 0);
}

} // namespace
