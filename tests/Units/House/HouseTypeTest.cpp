/*
 * Writes house type files with the test writer, loads them back and compares the resulting
 * CHouseType field by field. One rich description, Full, serves all tests: it is written in each
 * version from 0 to 12, then with names that lead nowhere, then with damaged bytes. Its children
 * and flames refer to object types, which the fixture writes to disk beforehand. Problems in a
 * file show up as message boxes, and these are checked along with the loaded values.
 */
#include "Units/House/HouseType.h"
#include "Base/FloorPolygon.h"
#include "Units/Object/ObjectType.h"
#include "World/TypeFixture.h"
#include "writers/HouseTypeWriter.h"
#include "writers/ObjectTypeWriter.h"

namespace {

class HouseTypeTest : public TypeFixture {
protected:
    // These are the object types that Full names by category and name; they must be on disk before
    // a house type is loaded, or its children and flames would end up without a type.
    HouseTypeTest() {
        for (auto [name, category] :
             {std::pair{"Fenster", "Lights"}, {"Baum", "Garden"}, {"BigFlame", "Flames"}, {"SmallFlame", "Flames"}}) {
            kv2w::ObjectTypeFile o;
            o.name = name;
            o.category = category;
            o.footprint = kv2w::RectPolygon(-3, -3, 3, 3);
            kv2w::WriteObjectType(Game(), o);
        }
    }

    // The content is the same whatever the version. A field that an older version does not carry
    // must therefore come back with its default, not with the value set here.
    static kv2w::HouseTypeFile Full(int version) {
        kv2w::HouseTypeFile f;
        f.name = "Wohnhaus";
        f.version = version;
        f.outdoorIdCounter = 40;
        f.indoorIdCounter = 50;
        f.material = "Stein";
        f.terrain = "Gebaeude";
        f.terrainAfterFire = "Wiese";
        f.footprint = kv2w::RectPolygon(-60, -30, 40, 50);
        // The two doors differ in position, approach and point, so a reader that mixes up the
        // entries is noticed. Door 1, for example, spans x from 10 to 18 and has its approach at
        // -2.
        for (int i = 0; i < 2; ++i) {
            kv2w::HouseDoor d;
            d.polygon = kv2w::RectPolygon(int16_t(i * 10), 0, int16_t(i * 10 + 8), 4);
            d.approach = {int16_t(-i - 1), 30};
            d.approachDir = 4 + i;
            d.value = 33;
            d.point = {5, int16_t(-7 - i)};
            d.dir = 12;
            f.doors.push_back(d);
        }
        f.entrance = {-12, 34};
        f.entranceDir = 6;
        kv2w::HouseChild lamp;
        lamp.category = "Lights";
        lamp.name = "Fenster";
        lamp.offset = {-300, 200};
        lamp.lit = true;
        lamp.lightMode = 1;
        lamp.lightFlag = true;
        lamp.lightColor = 0xFFFFEE00;
        lamp.lightQuad = {{{-10, -10}, {10, -10}, {10, 30}, {-10, 30}}};
        lamp.id = 7;
        kv2w::HouseChild tree;
        tree.category = "Garden";
        tree.name = "Baum";
        tree.offset = {1, 2};
        tree.id = 8;
        f.outdoorChildren = {lamp, tree};
        f.indoorChildren = {tree};
        kv2w::HouseFlame flame;
        flame.name = "BigFlame";
        flame.offset = {10, -20};
        flame.width = 40;
        flame.height = 60;
        flame.lightColor = 0xFFFF8000;
        flame.lightQuad = {{{0, 0}, {30, 0}, {30, 40}, {0, 40}}};
        flame.flicker = 9;
        flame.lightFlag = true;
        kv2w::HouseFlame sooty = flame;
        sooty.name = "SmallFlame";
        sooty.sootIndex = 2;
        sooty.sootQuad = {{{0, 0}, {8, 0}, {8, 8}, {0, 8}}};
        // The groups are Out1, Out23, In1 and In23. Soot is set only in the two indoor ones, which
        // lets the test tell the soot marks of the groups apart.
        f.flames = {{{flame}, {flame, flame}, {sooty}, {flame, sooty}}};
        return f;
    }
};

TEST_F(HouseTypeTest, EveryVersionPutsEachFieldInPlace) {
    for (int v = 0; v <= 12; ++v) {
        SCOPED_TRACE("version " + std::to_string(v));
        // A holder of its own for each version makes the loader read the rewritten file, as the
        // name stays the same throughout. The global has to point back to types before this holder
        // dies at the end of the pass.
        CTypeHolder fresh;
        fresh.Init();
        g_pTypeHolder = &fresh;
        ASSERT_TRUE(kv2w::WriteHouseType(Game(), Full(v), v % 2 == 0));
        CHouseType* t = fresh.LoadHouseType("Wohnhaus", kOnDemand);
        ASSERT_NE(t, nullptr);
        // The middle of the footprint: (-60 + 40) / 2 = -10 across and (-30 + 50) / 2 = 10 down.
        EXPECT_EQ(t->m_iHotX, -10);
        EXPECT_EQ(t->m_iHotY, 10);
        // Below version 4 the first material and the first terrain stand in, and there is no
        // terrain for after the fire.
        EXPECT_EQ(t->m_pMaterial, v >= 4 ? stuff.FindMaterial("Stein") : stuff.FirstMaterial());
        EXPECT_EQ(t->m_pTerrain, v >= 4 ? stuff.FindTerrain("Gebaeude") : stuff.FirstTerrain());
        EXPECT_EQ(t->m_pTerrainAfterFire, v >= 4 ? stuff.FindTerrain("Wiese") : nullptr);
        EXPECT_EQ(t->HasFreeTerrain(), v < 4); // the first terrain is the street
        ASSERT_EQ(t->m_iDoorCount, 2);
        EXPECT_EQ(t->m_pDoors[1]->m_pVertices[1].x, 18);
        EXPECT_EQ(t->m_sEntranceX, -12);
        EXPECT_EQ(t->m_sEntranceY, 34);
        EXPECT_EQ(t->m_iEntranceDir, 6);
        EXPECT_EQ(t->m_DoorData[1].m_Approach.x, -2);
        EXPECT_EQ(t->m_DoorData[1].m_iApproachDir, 5);
        // Doors below version 11 get the value 20.
        EXPECT_EQ(t->m_DoorData[1].m_iValue, v >= 11 ? 33 : 20);
        EXPECT_EQ(t->m_DoorData[1].m_Point.y, -8);
        EXPECT_EQ(t->m_DoorData[1].m_iDir, 12);
        if (v >= 5) {
            ASSERT_EQ(t->m_iOutdoorChildCount, 2);
            ASSERT_EQ(t->m_iIndoorChildCount, 1);
            const CHouseChild& lamp = t->m_OutdoorChildren[0];
            EXPECT_EQ(lamp.m_pType, fresh.FindObjectType("Fenster", "Lights", true));
            EXPECT_NE(lamp.m_pType, nullptr);
            EXPECT_EQ(lamp.m_sX, -300);
            EXPECT_EQ(lamp.m_sY, 200);
            // The light fields arrive in two steps: the mode with version 7, the rest with version
            // 8.
            EXPECT_EQ(lamp.m_bLit, v >= 8);
            EXPECT_EQ(lamp.m_iLightMode, v >= 7 ? 1 : 0);
            EXPECT_EQ(lamp.m_bLightFlag, v >= 8);
            EXPECT_EQ(lamp.m_iLightColor, v >= 8 ? 0xFFFFEE00u : 0u);
            EXPECT_EQ(lamp.m_LightCentre.y, v >= 8 ? 10 : 0);
            EXPECT_EQ(lamp.m_iLightRadius, v >= 8 ? 22 : 0); // sqrt(20^2 + 40^2) / 2
            // Before version 9 each side counts its children from 1.
            EXPECT_EQ(lamp.m_iId, v >= 9 ? 7 : 1);
            // Numbered by the reader, the outdoor lamp and tree get 1 and 2, while the indoor tree
            // starts again at 1. The outdoor counter then holds the last number given out, 2.
            EXPECT_EQ(t->m_OutdoorChildren[1].m_iId, v >= 9 ? 8 : 2);
            EXPECT_EQ(t->m_IndoorChildren[0].m_iId, v >= 9 ? 8 : 1);
            EXPECT_EQ(t->m_iOutdoorIdCounter, v >= 9 ? 40 : 2);
        } else {
            EXPECT_EQ(t->m_iOutdoorChildCount + t->m_iIndoorChildCount, 0);
        }
        if (v >= 6) {
            EXPECT_EQ(t->m_aiFlameCount[kFlamesOut1], 1);
            EXPECT_EQ(t->m_aiFlameCount[kFlamesOut23], 2);
            EXPECT_EQ(t->m_aiFlameCount[kFlamesIn1], 1);
            EXPECT_EQ(t->m_aiFlameCount[kFlamesIn23], 2);
            const CHouseFlame& f = t->m_aFlames[kFlamesIn23][1];
            EXPECT_EQ(f.m_pType, fresh.FindObjectType("SmallFlame", "Flames", true));
            EXPECT_EQ(f.m_sX, 10);
            EXPECT_EQ(f.m_sY, -20);
            EXPECT_EQ(f.m_iWidth, 40);
            EXPECT_EQ(f.m_iHeight, 60);
            EXPECT_EQ(f.m_bLightFlag, v >= 10);
            EXPECT_EQ(f.m_iFlicker, v >= 10 ? 9 : 0);
            // Half the diagonal of the 30 by 40 light quad: sqrt(30^2 + 40^2) / 2 = 25. Without a
            // quad in the file the radius is 1, not 0 as for a child's light.
            EXPECT_EQ(f.m_iLightRadius, v >= 10 ? 25 : 1);
            EXPECT_EQ(f.m_LightCentre.x, v >= 10 ? 15 : 0);
            // No soot is marked by -1, not by 0.
            EXPECT_EQ(f.m_iSootIndex, v >= 12 ? 2 : -1);
            EXPECT_EQ(f.m_SootCentre.x, v >= 12 ? 4 : 0);
            EXPECT_EQ(t->m_abSoot[kFlamesIn1], v >= 12);
            EXPECT_EQ(t->m_abSoot[kFlamesIn23], v >= 12);
            EXPECT_FALSE(t->m_abSoot[kFlamesOut23]);
        } else {
            EXPECT_EQ(t->m_aiFlameCount[kFlamesOut1], 0);
        }
        for (const auto& picture : t->m_apPictures)
            EXPECT_EQ(picture, nullptr);
        g_pTypeHolder = &types;
    }
    EXPECT_TRUE(boxes.boxes.empty());
}

// A name that cannot be found never makes the load fail. Materials and terrains fall back to
// another entry, while children and flames keep their place in the list with a null type, so users
// of those lists must expect null.
TEST_F(HouseTypeTest, UnknownNamesAreReportedAndReadingGoesOn) {
    kv2w::HouseTypeFile f = Full(12);
    f.material = "Glas";
    // An empty terrain name takes the first terrain without any message, whereas an unknown name
    // is reported.
    f.terrain = "";
    f.terrainAfterFire = "Sumpf";
    f.outdoorChildren[1].name = "Nope";
    f.flames[0][0].name = "NoFlame";
    ASSERT_TRUE(kv2w::WriteHouseType(Game(), f));
    CHouseType* t = types.LoadHouseType("Wohnhaus", kOnDemand);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->m_pMaterial, stuff.FirstMaterial());
    EXPECT_EQ(t->m_pTerrain, stuff.FirstTerrain());
    // The terrain for after the fire falls back to the type's own terrain.
    EXPECT_EQ(t->m_pTerrainAfterFire, t->m_pTerrain);
    EXPECT_EQ(t->m_OutdoorChildren[1].m_pType, nullptr);
    EXPECT_EQ(t->m_aFlames[kFlamesOut1][0].m_pType, nullptr);
    EXPECT_TRUE(Shown("Unknown Material \"Glas\" in"));
    EXPECT_FALSE(Shown("Unknown Terrain \""));
    EXPECT_TRUE(Shown("Unknown Terrain(afterFire) \"Sumpf\" in"));
    EXPECT_TRUE(Shown("Corrupt OutdoorChild(1) in Housetype"));
    EXPECT_TRUE(Shown("Corrupt Flame \"NoFlame\" in Housetype"));
    // The two missing object files are reported by their own reader too.
    EXPECT_TRUE(Shown("Failed opening object"));
    // One box each for the material, the terrain after the fire, the child and the flame, and two
    // for the missing object files: 4 + 2 = 6.
    EXPECT_EQ(boxes.boxes.size(), 6u);
}

TEST_F(HouseTypeTest, DamagedFilesFailCleanly) {
    const std::string path = Game() + "/Houses/Wohnhaus.kht";
    auto bytes = kv2w::HouseTypeFileBytes(Full(12));
    // Loads into a type of its own and not through the holder, which remembers names that failed.
    ExpectEveryCutFails(path, bytes, [&] {
        CHouseType t("Wohnhaus");
        return t.Load();
    });
    auto badId = bytes;
    badId[8] = 'X'; // the zero byte of the id
    auto badVersion = bytes;
    // Byte 9, right behind the id, holds the version; 13 is one above the newest.
    badVersion[9] = 13;
    kv2w::HouseTypeFile doors = Full(12);
    // Each of the three lists gets one entry more than its limit, the smallest count that must be
    // refused: 5 + 1 = 6 doors, 1024 + 1 = 1025 flames.
    doors.doors.resize(kMaxHouseDoors + 1);
    kv2w::HouseTypeFile children = Full(12);
    children.indoorChildren.resize(kMaxTypeChildren + 1);
    kv2w::HouseTypeFile flames = Full(12);
    flames.flames[3].resize(kMaxTypeFlames + 1);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    // The last two cases alter the length stored in front of a string, once to a huge value and
    // once to -1; both must end in a message instead of a read of that size.
    std::vector<Case> cases = {
        {"file id", badId, "Wrong Housetype fileid in"},
        {"version", badVersion, "Wrong Housetype version 13 expected 12 in"},
        {"doors", kv2w::HouseTypeFileBytes(doors), "Wrong door count 6"},
        {"children", kv2w::HouseTypeFileBytes(children), "Wrong child count"},
        {"flame count", kv2w::HouseTypeFileBytes(flames), "Wrong flame count 1025"},
        {"flames", WithLengthBefore(bytes, "BigFlame", 0x40000000), "Corrupt Housetype"},
        {"negative", WithLengthBefore(bytes, "Stein", -1), "Corrupt Housetype"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(kv2w::SaveBytes(path, c.bytes));
        boxes.boxes.clear();
        // Without this the holder would go by the earlier failure under the same name, and the
        // case's own message would not appear.
        types.ForgetFailedTypes(); // the file was rewritten
        EXPECT_EQ(types.LoadHouseType("Wohnhaus", kOnDemand), nullptr) << c.what;
        EXPECT_TRUE(Shown(c.message)) << c.what;
    }
    // None of the failed loads may leave a type behind in the holder.
    EXPECT_EQ(types.m_iHouseTypes, 0);
}

} // namespace
