/*
 * Checks the loading of the material and terrain tables and the look-ups by name. Each test writes
 * a file into a temporary current directory, where the loaders find it under its fixed relative
 * name, and then inspects the lists of the holder. The same holder is often loaded several times,
 * so a load must replace the earlier list and not add to it. Message boxes are captured, because
 * the kinds of bad input differ in whether they are reported.
 */
#include "World/StuffHolder.h"

#include "support/TestSupport.h"
#include "writers/StuffWriter.h"
#include "writers/WriterFile.h"

#include <gtest/gtest.h>

#include <cstring>

using kv2test::MessageBoxCapture;
using kv2test::ScopedCurrentDir;
using kv2test::TempDir;

namespace {

// The order of the members matters: the current directory is set from dir, and being destroyed in
// reverse it is left again before the temporary directory is removed.
class StuffHolderTest : public ::testing::Test {
protected:
    TempDir dir;
    ScopedCurrentDir cwd{dir.Path()};
    MessageBoxCapture boxes;
    CStuffHolder holder;
};

TEST_F(StuffHolderTest, MaterialsReadPlainAndCompressedAlike) {
    for (bool compressed : {false, true}) {
        auto records = kv2w::DefaultMaterials();
        // The six numbers differ from one another, so two fields read in the wrong order would be
        // noticed.
        records[0] = {"Holz", "", 1, 2, 3, 4, 5, 6}; // an empty second text
        ASSERT_TRUE(kv2w::WriteMaterialFile(kMaterialFile, records, compressed));
        holder.LoadMaterials();
        ASSERT_EQ(holder.m_iMaterialCount, static_cast<int>(records.size()));
        const CMaterial* m = holder.m_ppMaterials[0].get();
        EXPECT_EQ(m->m_pName, "Holz");
        EXPECT_EQ(m->m_pText, "");
        EXPECT_EQ(m->m_iIgnitionHeat, 1);
        EXPECT_EQ(m->m_iCooling, 2);
        EXPECT_EQ(m->m_iEnergy, 3);
        EXPECT_EQ(m->m_iMaxHeat, 4);
        EXPECT_EQ(m->m_iBurnRate, 5);
        EXPECT_EQ(m->m_iHeatRadius, 6);
        EXPECT_EQ(holder.m_ppMaterials[1]->m_pName, records[1].name);
        // Look-ups ignore case, so three spellings lead to the one entry, whose name keeps the
        // spelling of the file.
        EXPECT_EQ(holder.FindMaterial("car"), holder.FindMaterial("Car"));
        ASSERT_NE(holder.FindMaterial("CAR"), nullptr);
        EXPECT_EQ(holder.FindMaterial("CAR")->m_pName, "Car");
        EXPECT_EQ(holder.FindMaterial("Glas"), nullptr);
    }
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(StuffHolderTest, ZeroLengthStringIsEmptyAndNextFieldFollows) {
    // A length of 0 has no bytes at all in these tables.
    std::vector<uint8_t> bytes(15);
    // 14 characters and the closing zero make 15 bytes; the count follows directly.
    std::memcpy(bytes.data(), "MATERIAL V1.00", 15);
    auto put = [&](int32_t v) {
        // Lowest byte first: 10 becomes 0A 00 00 00.
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    put(1);
    put(0); // name
    put(0); // text
    for (int i = 1; i <= 6; ++i)
        put(i * 10);
    ASSERT_TRUE(kv2w::SaveBytes(kMaterialFile, bytes));
    holder.LoadMaterials();
    ASSERT_EQ(holder.m_iMaterialCount, 1);
    EXPECT_EQ(holder.m_ppMaterials[0]->m_pName, "");
    // If the reader took a closing zero for either empty string, the numbers would shift and this
    // would not be 10.
    EXPECT_EQ(holder.m_ppMaterials[0]->m_iIgnitionHeat, 10);
    EXPECT_EQ(holder.m_ppMaterials[0]->m_iHeatRadius, 60);
}

TEST_F(StuffHolderTest, TerrainVersionsAndTheStreet) {
    std::vector<kv2w::TerrainRecord> records = {
        {"strasse", "lower case", {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"Wiese", "", {10, 20, 30, 40, 50, 60, 70, 80, 90}},
        {"Strasse", "", {100, 100, 100, 100, 100, 100, 100, 100, 100}},
    };
    struct Case {
        int version;
        int32_t class8OfWiese;
    };
    // Version 100 holds eight passage values and version 101 nine. For the older one the ninth is
    // filled with the eighth, so Wiese gets 80 where the newer file gives 90. The old version is
    // also the one written compressed.
    for (Case c : {Case{100, 80}, Case{101, 90}}) {
        ASSERT_TRUE(kv2w::WriteTerrainFile(kTerrainFile, records, c.version, c.version == 100));
        holder.LoadTerrains();
        ASSERT_EQ(holder.m_iTerrainCount, 3) << c.version;
        const CTerrain* wiese = holder.m_ppTerrains[1].get();
        EXPECT_EQ(wiese->m_aiPassage[7], 80);
        EXPECT_EQ(wiese->m_aiPassage[8], c.class8OfWiese) << c.version;
        // The look-up ignores case, the street is the exact spelling only.
        EXPECT_EQ(holder.FindTerrain("Strasse"), holder.m_ppTerrains[0].get());
        // FindTerrain returns the first match in file order, the lower case entry 0, while the
        // street pointer goes to entry 2 with the exact spelling.
        EXPECT_EQ(holder.m_pStreet, holder.m_ppTerrains[2].get());
        EXPECT_TRUE(holder.m_pStreet->IsFree());
        EXPECT_FALSE(wiese->IsFree());
    }
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(StuffHolderTest, NoStreetWithoutExactName) {
    ASSERT_TRUE(kv2w::WriteTerrainFile(kTerrainFile, {{"strasse", "", {}}}));
    holder.LoadTerrains();
    EXPECT_EQ(holder.m_iTerrainCount, 1);
    EXPECT_EQ(holder.m_pStreet, nullptr);
}

TEST_F(StuffHolderTest, DamagedFiles) {
    // A wrong material magic leaves the list empty without a message.
    auto materials = kv2w::MaterialFileBytes(kv2w::DefaultMaterials());
    materials[0] = 'X';
    ASSERT_TRUE(kv2w::SaveBytes(kMaterialFile, materials));
    holder.LoadMaterials();
    EXPECT_EQ(holder.m_iMaterialCount, 0);
    EXPECT_TRUE(boxes.boxes.empty());

    // A wrong terrain magic is reported.
    auto terrains = kv2w::TerrainFileBytes(kv2w::DefaultTerrains());
    // Changes one character of the 14 bytes before the count, which is enough for the version to
    // be refused.
    terrains[12] = '2';
    ASSERT_TRUE(kv2w::SaveBytes(kTerrainFile, terrains));
    holder.LoadTerrains();
    EXPECT_EQ(holder.m_iTerrainCount, 0);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(boxes.boxes[0].text.find("Wrong terrainfile version, expected 101"), std::string::npos);
    boxes.boxes.clear();

    // A cut file keeps the whole records before the cut and says so.
    auto good = kv2w::MaterialFileBytes(kv2w::DefaultMaterials());
    // Leaves the last number of the last record with one byte of four, so that record is dropped
    // and the others stay.
    good.resize(good.size() - 3);
    ASSERT_TRUE(kv2w::SaveBytes(kMaterialFile, good));
    holder.LoadMaterials();
    EXPECT_EQ(holder.m_iMaterialCount, static_cast<int>(kv2w::DefaultMaterials().size()) - 1);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(boxes.boxes[0].text.find("Corrupt material file"), std::string::npos);
    boxes.boxes.clear();

    // A negative count, and a string length beyond the limit.
    auto negative = kv2w::TerrainFileBytes({});
    // The count follows the 14 bytes of the header; four bytes of 0xFF make it -1.
    negative[14] = 0xFF, negative[15] = 0xFF, negative[16] = 0xFF, negative[17] = 0xFF;
    ASSERT_TRUE(kv2w::SaveBytes(kTerrainFile, negative));
    holder.LoadTerrains();
    EXPECT_EQ(holder.m_iTerrainCount, 0);
    EXPECT_EQ(boxes.boxes.size(), 1u);
    auto huge = kv2w::TerrainFileBytes({{"Wiese", "", {}}});
    // The highest byte of the length, which lifts it above two thousand million. The boxes are not
    // cleared in between, so the second message brings their number to 2.
    huge[18 + 3] = 0x7F; // the name's length
    ASSERT_TRUE(kv2w::SaveBytes(kTerrainFile, huge));
    holder.LoadTerrains();
    EXPECT_EQ(holder.m_iTerrainCount, 0);
    EXPECT_EQ(boxes.boxes.size(), 2u);

    // Missing files: empty lists, no message, look-ups answer null.
    kv2test::TempDir empty;
    ScopedCurrentDir inEmpty(empty.Path());
    holder.LoadMaterials();
    holder.LoadTerrains();
    // The material list still held the records of the cut file, so a missing file must empty it
    // and not leave the old entries.
    EXPECT_EQ(holder.m_iMaterialCount, 0);
    EXPECT_EQ(holder.FindMaterial("Car"), nullptr);
    EXPECT_EQ(holder.FirstTerrain(), nullptr);
    EXPECT_EQ(boxes.boxes.size(), 2u);
}

} // namespace
