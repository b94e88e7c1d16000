// Savegame files: the layout, saving without losing the old file, loading with its
// checks, the slot table and the thumbnail.
#include "World/Savegame.h"
#include "Base/Direct3d.h"
#include "Mission/BaseMission.h"
#include "Platform/FileSystem.h"
#include "Platform/GraphicsDevice.h"
#include "Shell/Shell.h"
#include "Ui/Location.h"
#include "World/WorldSaveFixture.h"
#include "writers/WriterFile.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// The bytes of a file as stored.
bool RawBytes(const std::string& gamePath, std::vector<uint8_t>& bytes) {
    std::ifstream f(Platform::ResolvePath(gamePath), std::ios::binary);
    if (!f)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return true;
}

class SavegameTest : public kv2test::WorldSaveTest {
protected:
    void SetUp() override {
        WorldSaveTest::SetUp();
        if (IsSkipped())
            return;
        m_pOldMission = g_pCurrentMission;
        mission = new CBaseMission;
        mission->m_iMissionNumber = 4;
        mission->m_iTicks = 4321;
        g_pCurrentMission = mission;
        g_SavegameHooks.createMission = [this](int32_t number) -> CBaseMission* {
            created.push_back(number);
            if (number < 1 || number > 26)
                return nullptr;
            auto* m = new CBaseMission;
            m->m_iMissionNumber = number;
            return m;
        };
        g_SavegameHooks.loadFailed = [this] { ++failures; };
        Populate();
    }
    void TearDown() override {
        if (g_pCurrentMission != m_pOldMission)
            delete g_pCurrentMission;
        g_pCurrentMission = m_pOldMission;
        g_SavegameHooks = SSavegameHooks();
        g_iSavedTicks = 0;
        WorldSaveTest::TearDown();
    }
    std::string Path(const char* name) const { return Game() + "/savegames/" + name; }
    // The decompressed bytes of a savegame.
    std::vector<uint8_t> Read(const std::string& path) {
        auto in = Platform::BinaryReader::OpenFile(path);
        std::vector<uint8_t> bytes;
        if (!in)
            return bytes;
        uint8_t b;
        while (in->Bytes(&b, 1))
            bytes.push_back(b);
        return bytes;
    }
    static int32_t I32At(const std::vector<uint8_t>& b, size_t at) {
        int32_t v = 0;
        std::memcpy(&v, b.data() + at, 4);
        return v;
    }

    CBaseMission* mission = nullptr;
    CBaseMission* m_pOldMission = nullptr;
    std::vector<int32_t> created;
    int failures = 0;
};

TEST_F(SavegameTest, TheFileHoldsHeaderMissionTicksDescriptionThumbnailAndTheWorld) {
    struct Case {
        const char* description;
        size_t thumbnailAt;
    };
    for (const Case& c : {Case{nullptr, 76}, Case{"Vor dem Brand", 76 + 14}}) {
        SCOPED_TRACE(c.thumbnailAt);
        ASSERT_TRUE(SaveGame("layout.dat", false, c.description));
        const std::vector<uint8_t> b = Read(Path("layout.ksg"));
        ASSERT_GT(b.size(), c.thumbnailAt + kThumbnailBytes + 64);
        EXPECT_EQ(I32At(b, 0), 9);
        EXPECT_EQ(std::vector<uint8_t>(b.begin() + 4, b.begin() + 64), std::vector<uint8_t>(60, 0));
        EXPECT_EQ(I32At(b, 64), 4);
        EXPECT_EQ(I32At(b, 68), 4321);
        EXPECT_EQ(I32At(b, 72), c.description ? 14 : 0);
        if (c.description)
            EXPECT_STREQ(reinterpret_cast<const char*>(b.data() + 76), c.description);
        for (size_t p = 0; p < kThumbnailBytes; p += 4)
            ASSERT_EQ(b[c.thumbnailAt + p + 3], 255) << "alpha of pixel " << p / 4;
        const size_t world = c.thumbnailAt + kThumbnailBytes;
        EXPECT_EQ(std::vector<uint8_t>(b.begin() + world, b.begin() + world + 64), std::vector<uint8_t>(64, 0));
        EXPECT_STREQ(reinterpret_cast<const char*>(b.data() + world + 68), "testlevel");
    }
    // Savegames are stored compressed.
    std::vector<uint8_t> raw;
    ASSERT_TRUE(RawBytes(Path("layout.ksg"), raw));
    ASSERT_GE(raw.size(), 2u);
    EXPECT_EQ(raw[0], 0x1f);
    EXPECT_EQ(raw[1], 0x8b);
}

TEST_F(SavegameTest, ASaveThatFailsHalfWayKeepsTheOldFile) {
    ASSERT_TRUE(SaveGame("keep", false, "alt"));
    std::vector<uint8_t> old;
    ASSERT_TRUE(RawBytes(Path("keep.ksg"), old));
    g_SavegameHooks.saveOverview = [](Platform::BinaryWriter& out) {
        out.Zeros(5000);
        return false;
    };
    EXPECT_FALSE(SaveGame("keep", false, "neu"));
    std::vector<uint8_t> now;
    ASSERT_TRUE(RawBytes(Path("keep.ksg"), now));
    EXPECT_EQ(now, old);
    EXPECT_FALSE(Platform::FileExists(Path("keep.ksg.tmp")));
    EXPECT_TRUE(Shown("the old one is kept"));
    // Nothing is saved without a mission.
    g_SavegameHooks.saveOverview = nullptr;
    g_pCurrentMission = nullptr;
    EXPECT_FALSE(SaveGame("none", false, nullptr));
    EXPECT_FALSE(Platform::FileExists(Path("none.ksg")));
    g_pCurrentMission = mission;
}

TEST_F(SavegameTest, ALoadedGameReplacesTheMissionAndTheWorld) {
    const auto before = Records();
    ASSERT_TRUE(SaveGame(GetSlotPath(3, 2).c_str(), true, "Drei-Zwei"));
    world->DeleteAllObjects();
    world->DeleteAllPersons();
    int loaded = 0;
    g_SavegameHooks.missionLoaded = [&] { ++loaded; };
    ASSERT_TRUE(LoadGame(GetSlotPath(3, 2).c_str(), true));
    ASSERT_NE(g_pCurrentMission, nullptr);
    EXPECT_NE(g_pCurrentMission, mission) << "the running mission is replaced";
    mission = nullptr;
    EXPECT_EQ(g_pCurrentMission->m_iMissionNumber, 4);
    EXPECT_EQ(g_iSavedTicks, 4321);
    EXPECT_EQ(Records(), before);
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(failures, 0);
    // The name alone finds the file in the savegame folder.
    ASSERT_TRUE(LoadGame("032.sav", false));
}

TEST_F(SavegameTest, WhatCanBeCheckedIsCheckedBeforeTheMissionIsGivenUp) {
    ASSERT_TRUE(SaveGame("good", false, nullptr));
    std::vector<uint8_t> good = Read(Path("good.ksg"));
    const size_t block = 76 + kThumbnailBytes;
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        const char* message; // null: none
    };
    const Case cases[] = {
        {"version 8", [](auto& b) { b[0] = 8; }, "Obsolete savegame file"},
        {"cut in the header", [](auto& b) { b.resize(40); }, "Obsolete savegame file"},
        {"a description of a megabyte", [](auto& b) { std::memset(b.data() + 72, 0x7f, 3); }, "Damaged savegame"},
        {"cut in the thumbnail", [](auto& b) { b.resize(5000); }, "Damaged savegame"},
        {"a level name with ../", [&](auto& b) { std::memcpy(b.data() + block + 68, "../testle", 9); },
         "Damaged savegame"},
        {"a level that does not exist", [&](auto& b) { std::memcpy(b.data() + block + 68, "nolevel!!", 9); },
         "Damaged savegame"},
        {"a mission number the factory does not know", [](auto& b) { b[64] = 77; }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.boxes.clear();
        std::vector<uint8_t> b = good;
        c.damage(b);
        ASSERT_TRUE(kv2w::SaveBytes(Path("bad.ksg"), b));
        EXPECT_FALSE(LoadGame("bad", false));
        EXPECT_EQ(g_pCurrentMission, mission) << "the running mission stays";
        EXPECT_EQ(world->Objects().GetLiveCount(), 1) << "the world stays";
        if (c.message)
            EXPECT_TRUE(Shown(c.message));
        else
            EXPECT_TRUE(boxes.boxes.empty());
    }
    EXPECT_EQ(failures, 0);
    EXPECT_FALSE(LoadGame("missing", false));
}

TEST_F(SavegameTest, AFailureAfterTheMissionWasGivenUpLeavesNoMissionAndAnEmptyWorld) {
    ASSERT_TRUE(SaveGame("cut", false, nullptr));
    std::vector<uint8_t> b = Read(Path("cut.ksg"));
    b.resize(b.size() - 30);
    ASSERT_TRUE(kv2w::SaveBytes(Path("cut.ksg"), b));
    EXPECT_FALSE(LoadGame("cut", false));
    EXPECT_EQ(g_pCurrentMission, nullptr);
    mission = nullptr;
    EXPECT_EQ(world->Objects().GetLiveCount(), 0);
    EXPECT_EQ(world->Persons().GetLiveCount(), 0);
    EXPECT_TRUE(world->m_sLevelPath.empty());
    EXPECT_EQ(failures, 1);
    EXPECT_TRUE(Shown("Damaged savegame file"));
}

TEST_F(SavegameTest, TheSlotTableFindsTheFilesOfEachRow) {
    ASSERT_TRUE(SaveGame(GetSlotPath(3, 2).c_str(), true, "Zweiter Versuch"));
    ASSERT_TRUE(SaveGame(GetSlotPath(0, 0).c_str(), true, nullptr));
    ASSERT_TRUE(SaveGame(GetSlotPath(24, 5).c_str(), true, "Bonus"));
    // A header with a description longer than any the game writes.
    std::vector<uint8_t> b = Read(GetSlotPath(24, 5));
    const int32_t huge = 100000;
    std::memcpy(b.data() + 72, &huge, 4);
    ASSERT_TRUE(kv2w::SaveBytes(GetSlotPath(24, 4), b));
    ASSERT_TRUE(kv2w::SaveBytes(Game() + "/savegames/999.ksg", b));
    CSaveSlotTable table;
    table.Scan();
    EXPECT_EQ(table.m_aiRowCounts[3], 1);
    EXPECT_EQ(table.m_aiRowCounts[0], 1);
    EXPECT_EQ(table.m_aiRowCounts[24], 2);
    EXPECT_EQ(table.m_aiRowCounts[1], 0);
    const CSaveSlot& s = table.At(3, 2);
    EXPECT_TRUE(s.m_bValid);
    EXPECT_EQ(s.m_iMission, 4);
    EXPECT_EQ(s.m_pDescription, std::optional<std::string>("Zweiter Versuch"));
    EXPECT_EQ(s.m_pPath, GetSlotPath(3, 2));
    EXPECT_FALSE(table.At(0, 0).m_pDescription.has_value());
    EXPECT_TRUE(table.At(24, 4).m_bValid);
    EXPECT_FALSE(table.At(24, 4).m_pDescription.has_value());
    EXPECT_FALSE(table.At(3, 3).m_bValid);
    table.At(3, 2).SetDescription(nullptr);
    EXPECT_FALSE(table.At(3, 2).m_pDescription.has_value());

    // The thumbnail comes back as the picture of a slot.
    std::vector<uint32_t> pixels;
    ASSERT_TRUE(ReadSaveThumbnailPixels(GetSlotPath(3, 2), pixels));
    ASSERT_EQ(pixels.size(), static_cast<size_t>(79 * 57));
    for (uint32_t p : pixels)
        ASSERT_EQ(p >> 24, 255u);
    EXPECT_NE(ReadSaveThumbnail(GetSlotPath(3, 2)), nullptr);
    EXPECT_EQ(ReadSaveThumbnail(GetSlotPath(7, 1)), nullptr);
}

TEST(ResampleImage, EnlargingBlendsAndShrinkingAveragesTwoByTwo) {
    // One channel: 2 x 2 to 3 x 3 blends bilinearly.
    const uint8_t small[] = {0, 100, 200, 50};
    uint8_t big[9] = {};
    ResampleImage(1, 2, 2, small, 3, 3, big);
    const uint8_t blended[] = {0, 50, 100, 100, 87, 75, 200, 125, 50};
    EXPECT_EQ(std::vector<uint8_t>(big, big + 9), std::vector<uint8_t>(blended, blended + 9));
    // 4 x 4 to 2 x 2: step 3, the mean of rows and columns 0-1 and of the last pixel alone.
    uint8_t src[16];
    for (int i = 0; i < 16; ++i)
        src[i] = static_cast<uint8_t>(i * 10);
    uint8_t out[4] = {};
    ResampleImage(1, 4, 4, src, 2, 2, out);
    EXPECT_EQ(out[0], 25);  // (0 + 10 + 40 + 50) / 4
    EXPECT_EQ(out[1], 50);  // column 3 twice (clamped): (30 + 30 + 70 + 70) / 4
    EXPECT_EQ(out[2], 125); // row 3 twice: (120 + 130 + 120 + 130) / 4
    EXPECT_EQ(out[3], 150);
    // Channels are independent bytes.
    const uint8_t two[] = {10, 200, 30, 100};
    uint8_t one[2] = {};
    ResampleImage(2, 2, 1, two, 1, 1, one);
    EXPECT_EQ(one[0], 20);
    EXPECT_EQ(one[1], 150);
}

} // namespace

namespace {

TEST_F(SavegameTest, TheThumbnailSamplesTheGameScreenWithFullAlpha) {
    ASSERT_NE(g_Direct3d.m_pDevice, nullptr);
    CLocation* drawn = nullptr;
    CLocation game;
    CLocation* oldGame = g_pLocGame;
    g_pLocGame = &game;
    auto oldDraw = g_DrawScreenForCapture;
    g_DrawScreenForCapture = [&] {
        drawn = g_pCurrentLocation;
        g_Direct3d.m_pDevice->Clear(true, false, 0x803060C0u, 0.0f);
    };
    const std::vector<uint32_t> thumb = CaptureSaveThumbnail();
    g_DrawScreenForCapture = oldDraw;
    g_pLocGame = oldGame;
    EXPECT_EQ(drawn, &game) << "the game screen is drawn";
    EXPECT_NE(g_pCurrentLocation, &game) << "and the old screen is current again";
    ASSERT_EQ(thumb.size(), static_cast<size_t>(79 * 57));
    for (uint32_t p : thumb)
        ASSERT_EQ(p, 0xFF3060C0u);
}

} // namespace
