/*
 * Writes object type files in the game's format, loads them and compares the result field by
 * field, for every file version from 0 to 19 and for particle types, empty names and damaged
 * files. Full supplies one richly filled type that the version, empty name and damage tests start
 * from. The types it refers to must be on disk before it is loaded, because loading turns their
 * names into pointers. Types load either through a type holder, which remembers failures, or
 * directly with CObjectType::Load. Problems show up as message boxes, which the fixture collects
 * so that tests can look for a text or for silence.
 */
#include "Units/Object/ObjectType.h"
#include "World/TypeFixture.h"
#include "writers/ObjectTypeWriter.h"

namespace {

class ObjectTypeTest : public TypeFixture {
protected:
    // These are the types that Full names as explosion, wreck, smut, smoke, flame and child.
    // Without them the references would resolve to null and raise messages.
    ObjectTypeTest() {
        for (auto [name, category] : {std::pair{"Boom", "Explosions"},
                                      {"Wrack", "Wrecks"},
                                      {"Russ", "Smut"},
                                      {"Rauch", "Particle FX"},
                                      {"BigFlame", "Flames"},
                                      {"Fenster", "Lights"}}) {
            kv2w::ObjectTypeFile o;
            o.name = name;
            o.category = category;
            o.footprint = kv2w::RectPolygon(-3, -3, 3, 3);
            kv2w::WriteObjectType(Game(), o);
        }
    }

    // The version decides which of these fields reach the file; a reader must leave the others at
    // their defaults. Neighbouring fields mostly differ in value, so a field read from the wrong
    // place shows up.
    static kv2w::ObjectTypeFile Full(int version) {
        kv2w::ObjectTypeFile f;
        f.name = "Tank";
        f.category = "Misc";
        f.version = version;
        f.note = "edited";
        f.opacity = 80;
        f.flags = {1, 2, 3, 4, 5, 6};
        f.drawLayer = 2;
        f.sight = 1;
        f.burntSight = 0;
        f.material = "Holz";
        f.terrain = "Wiese";
        f.terrainAfterFire = "kein Hindernis";
        f.explosion = {"Boom", {4, -5}};
        f.explosionValue1 = 11;
        f.explosionValue2 = 12;
        f.wreck = {"Wrack", {6, 7}};
        f.smut = {"Russ", {-8, 9}};
        f.smoke = {"Rauch", {10, -11}};
        // Deliberately off centre: its middle is ((-30 + 10) / 2, (-20 + 0) / 2) = (-10, -10),
        // which the version test expects as the hot spot.
        f.footprint = kv2w::RectPolygon(-30, -20, 10, 0);
        f.defaultGroup = 3;
        f.idCounter = 99;
        kv2w::ObjectChild lamp;
        lamp.id = 21;
        lamp.group = 4;
        lamp.category = "Lights";
        lamp.name = "Fenster";
        lamp.offset = {-2, 3};
        lamp.lit = true;
        lamp.lightMode = 1;
        lamp.visibility = {1, 0, 1};
        lamp.glow = true;
        lamp.lightFlag = true;
        lamp.storedValue = 42;
        lamp.lightColor = 0xFF00FF00;
        lamp.storedQuad = {{{1, 1}, {2, 2}, {3, 3}, {4, 4}}};
        // A 12 by 16 rectangle has its centre at (6, 8) and a diagonal of 20, so the light radius
        // comes out as the whole number 10.
        lamp.lightQuad = {{{0, 0}, {12, 0}, {12, 16}, {0, 16}}};
        kv2w::ObjectChild plain;
        plain.id = 22;
        plain.category = "Lights";
        plain.name = "Fenster";
        f.children = {lamp, plain};
        kv2w::ObjectFire fire;
        fire.name = "BigFlame";
        fire.offset = {5, -6};
        fire.width = 20;
        fire.height = 30;
        fire.lightColor = 0xFFFFA000;
        // Half the size of the lamp's quad: centre (3, 4), diagonal 10, radius 5.
        fire.lightQuad = {{{0, 0}, {6, 0}, {6, 8}, {0, 8}}};
        fire.flicker = 3;
        fire.lightFlag = true;
        fire.sootIndex = 1;
        fire.sootQuad = {{{0, 0}, {4, 0}, {4, 4}, {0, 4}}};
        f.smallFires = {fire};
        // One small fire against two big ones, so swapped lists would show in the counts.
        f.bigFires = {fire, fire};
        return f;
    }
};

TEST_F(ObjectTypeTest, EveryVersionPutsEachFieldInPlace) {
    for (int v = 0; v <= 19; ++v) {
        SCOPED_TRACE("version " + std::to_string(v));
        // Every pass rewrites the same Tank file, so each needs an empty holder; one that already
        // knew Tank could return the type from an earlier version.
        CTypeHolder fresh;
        fresh.Init();
        // References inside a type are resolved through this global, and the checks below expect
        // pointers owned by the fresh holder.
        g_pTypeHolder = &fresh;
        // The last argument is true for versions 0, 3, 6 and so on up to 18, so both settings are
        // exercised.
        ASSERT_TRUE(kv2w::WriteObjectType(Game(), Full(v), v % 3 == 0));
        CObjectType* t = fresh.LoadObjectType("Tank", "Misc", kOnDemand);
        ASSERT_NE(t, nullptr);
        EXPECT_FALSE(t->IsParticleType());
        EXPECT_EQ(t->m_Category, "Misc");
        EXPECT_EQ(t->m_cOpacity, 80);
        // The first version that stores each flag. Version 10, for example, loads flags 1, 2 and 3
        // and leaves the other three at 0.
        const int flagFrom[6] = {0, 6, 10, 14, 17, 19};
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(t->m_abFlags[i], v >= flagFrom[i] ? i + 1 : 0) << "flag " << i + 1;
        EXPECT_EQ(t->m_cDrawLayer, 2);
        EXPECT_EQ(t->m_cSight, 1);
        EXPECT_EQ(t->m_cBurntSight, 0);
        EXPECT_EQ(t->m_pMaterial, stuff.FindMaterial("Holz"));
        EXPECT_EQ(t->m_pTerrain, stuff.FindTerrain("Wiese"));
        EXPECT_EQ(t->m_pTerrainAfterFire, stuff.FindTerrain("kein Hindernis"));
        EXPECT_FALSE(t->HasFreeTerrain());
        EXPECT_EQ(t->m_pExplosionType, fresh.FindObjectType("Boom", "Explosions", true));
        // The comparison above would also pass with null on both sides, so null is ruled out
        // separately.
        EXPECT_NE(t->m_pExplosionType, nullptr);
        EXPECT_EQ(t->m_sExplosionY, -5);
        EXPECT_EQ(t->m_iExplosionValue1, 11);
        EXPECT_EQ(t->m_iExplosionValue2, 12);
        // Wreck, smut and smoke came into the format together at version 8, each with its offset.
        EXPECT_EQ(t->m_pWreckType != nullptr, v >= 8);
        EXPECT_EQ(t->m_sWreckX, v >= 8 ? 6 : 0);
        EXPECT_EQ(t->m_pSmutType != nullptr, v >= 8);
        EXPECT_EQ(t->m_sSmutX, v >= 8 ? -8 : 0);
        EXPECT_EQ(t->m_pSmokeType != nullptr, v >= 8);
        EXPECT_EQ(t->m_sSmokeY, v >= 8 ? -11 : 0);
        EXPECT_EQ(t->m_iHotX, -10);
        EXPECT_EQ(t->m_iHotY, -10);
        ASSERT_EQ(t->m_iChildCount, 2);
        const CObjectChild& lamp = t->m_Children[0];
        // Files before version 12 store no child ids, so the children are numbered from 1 in file
        // order.
        EXPECT_EQ(lamp.m_iId, v >= 12 ? 21 : 1);
        EXPECT_EQ(t->m_Children[1].m_iId, v >= 12 ? 22 : 2);
        // Three stages: from version 11 the child has its own group, 4. Versions 3 to 10 give it
        // the type's default group, 3. Earlier files know no groups and leave 0.
        EXPECT_EQ(lamp.m_iGroup, v >= 11 ? 4 : v >= 3 ? 3 : 0);
        EXPECT_EQ(lamp.m_pType, fresh.FindObjectType("Fenster", "Lights", true));
        EXPECT_NE(lamp.m_pType, nullptr);
        EXPECT_EQ(lamp.m_sX, -2);
        EXPECT_EQ(lamp.m_sY, 3);
        EXPECT_EQ(lamp.m_bLit, v >= 7);
        EXPECT_EQ(lamp.m_iLightMode, v >= 7 ? 1 : 0);
        // An older file leaves the table empty; it is not filled with entries.
        EXPECT_EQ(lamp.m_Visibility, v >= 9 ? std::vector<uint8_t>({1, 0, 1}) : std::vector<uint8_t>());
        EXPECT_EQ(lamp.m_bGlow, v >= 9);
        EXPECT_EQ(lamp.m_bLightFlag, v >= 9);
        EXPECT_EQ(lamp.m_iStoredValue, v >= 9 ? 42 : 0);
        EXPECT_EQ(lamp.m_StoredQuad[3].y, v >= 9 ? 4 : 0);
        EXPECT_EQ(lamp.m_iLightColor, v >= 9 ? 0xFF00FF00u : 0u);
        EXPECT_EQ(lamp.m_LightCentre.x, v >= 9 ? 6 : 0);
        EXPECT_EQ(lamp.m_iLightRadius, v >= 9 ? 10 : 0);
        if (v >= 5) {
            ASSERT_EQ(t->m_iSmallFireCount, 1);
            ASSERT_EQ(t->m_iBigFireCount, 2);
            const CObjectFire& f = t->m_BigFires[1];
            EXPECT_EQ(f.m_pType, fresh.FindObjectType("BigFlame", "Flames", true));
            EXPECT_NE(f.m_pType, nullptr);
            EXPECT_EQ(f.m_sX, 5);
            EXPECT_EQ(f.m_sY, -6);
            EXPECT_EQ(f.m_iWidth, 20);
            EXPECT_EQ(f.m_iHeight, 30);
            EXPECT_EQ(f.m_iLightColor, v >= 16 ? 0xFFFFA000u : 0u);
            EXPECT_EQ(f.m_iFlicker, v >= 16 ? 3 : 0);
            EXPECT_EQ(f.m_bLightFlag, v >= 16);
            // Without a stored light quad a fire ends up with radius 1, unlike a child, whose
            // radius stays 0.
            EXPECT_EQ(f.m_iLightRadius, v >= 16 ? 5 : 1);
            EXPECT_EQ(f.m_LightCentre.y, v >= 16 ? 4 : 0);
            // A fire without soot data has index -1, not 0.
            EXPECT_EQ(f.m_iSootIndex, v >= 18 ? 1 : -1);
            EXPECT_EQ(f.m_SootCentre.x, v >= 18 ? 2 : 0);
        } else {
            EXPECT_EQ(t->m_iSmallFireCount + t->m_iBigFireCount, 0);
        }
        // The fresh holder is destroyed at the end of this pass, so the global must point back to
        // the fixture's holder before that.
        g_pTypeHolder = &types;
    }
    // All versions together raised no message, so older files count as valid and every reference
    // was found.
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(ObjectTypeTest, ParticleTypes) {
    // Versions 12 and 13 lie on either side of the change that added the draw layer for particle
    // types.
    for (int v : {12, 13, 19}) {
        kv2w::ObjectTypeFile f;
        f.name = "Funken";
        // Lower case on purpose: the category is still recognised as the particle one, so the
        // comparison ignores case.
        f.category = "particle fx";
        f.version = v;
        f.note = "x";
        f.footprint = kv2w::RectPolygon(-2, -2, 2, 2);
        f.emitter.particles = 64;
        f.emitter.rate = 120;
        f.emitter.endSize = 9;
        f.drawLayer = 2;
        ASSERT_TRUE(kv2w::WriteObjectType(Game(), f));
        CTypeHolder fresh;
        fresh.Init();
        g_pTypeHolder = &fresh;
        CObjectType* t = fresh.LoadObjectType("Funken", "particle fx", kOnDemand);
        ASSERT_NE(t, nullptr) << v;
        ASSERT_TRUE(t->IsParticleType());
        EXPECT_EQ(t->m_pEmitter->m_iCapacity, 64);
        EXPECT_EQ(t->m_pEmitter->m_iRate, 120);
        EXPECT_FLOAT_EQ(t->m_pEmitter->m_fEndSize, 9);
        EXPECT_EQ(t->m_cDrawLayer, v >= 13 ? 2 : 0);
        // The test sets no material or terrain, yet the type must stand on these two named rows.
        EXPECT_EQ(t->m_pMaterial, stuff.FindMaterial("unbrennbar"));
        EXPECT_EQ(t->m_pTerrain, stuff.FindTerrain("kein Hindernis"));
        EXPECT_TRUE(t->HasFreeTerrain());
        EXPECT_EQ(t->m_iChildCount, 0);
        g_pTypeHolder = &types;
    }
    // Without "unbrennbar" and "kein Hindernis" a particle type takes the first rows.
    stuff.m_ppMaterials.erase(stuff.m_ppMaterials.begin() + 2);
    stuff.m_ppTerrains.erase(stuff.m_ppTerrains.begin() + 1);
    // Load is not called, so these rows come from the constructor alone.
    CObjectType t("Funken", "Particle FX");
    EXPECT_EQ(t.m_pMaterial, stuff.FirstMaterial());
    EXPECT_EQ(t.m_pTerrain, stuff.FirstTerrain());
    EXPECT_EQ(t.m_pTerrainAfterFire, stuff.FirstTerrain());
}

TEST_F(ObjectTypeTest, FireNamesKeepTheirZeroByte) {
    // An empty fire name still has its zero byte; every other empty string none.
    kv2w::ObjectTypeFile f = Full(19);
    f.children.clear();
    f.explosion.name.clear();
    // Only the small fire loses its name. The big fires come later in the file and serve as the
    // check that reading is still in step.
    f.smallFires[0].name.clear();
    auto bytes = kv2w::ObjectTypeFileBytes(f);
    ASSERT_TRUE(kv2w::SaveBytes(Game() + "/Objects/Misc/Tank.kot", bytes));
    CObjectType* t = types.LoadObjectType("Tank", "Misc", kOnDemand);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->m_pExplosionType, nullptr);
    EXPECT_EQ(t->m_SmallFires.at(0).m_Name, "");
    // If the zero byte of the empty name were left unread, everything after it would be off by one
    // and this width would not be 20.
    EXPECT_EQ(t->m_BigFires.at(1).m_iWidth, 20);
    // A flame that cannot be found is reported, but the type still loads.
    EXPECT_TRUE(Shown("Failed loading Flame \"\" in \"Tank\""));
}

TEST_F(ObjectTypeTest, DamagedFilesFailCleanly) {
    const std::string path = Game() + "/Objects/Misc/Tank.kot";
    auto bytes = kv2w::ObjectTypeFileBytes(Full(19));
    // The type is loaded directly, because the holder remembers a failed type and would need to be
    // told to forget it after each cut.
    ExpectEveryCutFails(path, bytes, [&] {
        CObjectType t("Tank", "Misc");
        return t.Load();
    });
    // Particle types have settings of their own in the file, so they are cut separately.
    kv2w::ObjectTypeFile particle;
    particle.name = "Funken";
    particle.category = "Particle FX";
    ExpectEveryCutFails(Game() + "/Objects/Particle FX/Funken.kot", kv2w::ObjectTypeFileBytes(particle), [&] {
        CObjectType t("Funken", "Particle FX");
        return t.Load();
    });

    auto badId = bytes;
    badId[1] = 'X';
    auto badVersion = bytes;
    // Version 19 is the newest accepted, so 20 is the first that must be refused.
    badVersion[7] = 20;
    kv2w::ObjectTypeFile children = Full(19);
    // Each of these counts is one above its limit, the smallest value that has to be refused.
    children.children.resize(kMaxTypeChildren + 1);
    kv2w::ObjectTypeFile visibility = Full(19);
    visibility.children[0].visibility.resize(kMaxVisibilityBytes + 1);
    kv2w::ObjectTypeFile fires = Full(19);
    fires.bigFires.resize(kMaxTypeFlames + 1);
    kv2w::ObjectTypeFile particles = particle;
    particles.emitter.particles = kMaxParticles + 1;
    struct Case {
        const char* what;
        std::string category;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    // In the material row the length in front of "Holz" claims about 2 GB in a tiny file, so the
    // loader has to refuse the string.
    std::vector<Case> cases = {
        {"file id", "Misc", badId, "Wrong file id in"},
        {"version", "Misc", badVersion, "Wrong fileversion 20 expected 19 in"},
        {"children", "Misc", kv2w::ObjectTypeFileBytes(children), "Wrong child count"},
        {"visibility", "Misc", kv2w::ObjectTypeFileBytes(visibility), "Wrong visibility count"},
        {"fires", "Misc", kv2w::ObjectTypeFileBytes(fires), "Wrong flame count"},
        {"material", "Misc", WithLengthBefore(bytes, "Holz", 0x7FFFFFFF), "Corrupt object type"},
        {"particles", "Particle FX", kv2w::ObjectTypeFileBytes(particles), "Corrupt particle settings"},
    };
    for (const Case& c : cases) {
        std::string name = c.category == "Misc" ? "Tank" : "Funken";
        ASSERT_TRUE(kv2w::SaveBytes(Game() + "/Objects/" + c.category + "/" + name + ".kot", c.bytes));
        // Emptied for each case, so a message from an earlier one cannot satisfy the check.
        boxes.boxes.clear();
        types.ForgetFailedTypes(); // the file was rewritten
        EXPECT_EQ(types.LoadObjectType(name, c.category, kOnDemand), nullptr) << c.what;
        EXPECT_TRUE(Shown(c.message)) << c.what;
    }
    // Empty category and name strings in a child are reported and the type loads.
    kv2w::ObjectTypeFile empty = Full(19);
    empty.children[1].category.clear();
    empty.children[1].name.clear();
    ASSERT_TRUE(kv2w::WriteObjectType(Game(), empty));
    boxes.boxes.clear();
    types.ForgetFailedTypes();
    EXPECT_NE(types.LoadObjectType("Tank", "Misc", kOnDemand), nullptr);
    // The first number counts from 0, so 1/2 means the second of two children, the one emptied
    // above.
    EXPECT_TRUE(Shown("Corrupt ChildGroup(1/2) in"));
    EXPECT_TRUE(Shown("Corrupt ChildName(1/2) in"));
    // A type needs a name and a category.
    EXPECT_EQ(types.LoadObjectType("Tank", "", kOnDemand), nullptr);
}

} // namespace
