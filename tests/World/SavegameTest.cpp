// Savegame files: the layout, saving without losing the old file, loading with its
// checks, the slot table and the thumbnail.
#include "World/Savegame.h"
#include "Base/Direct3d.h"
#include "Base/MPGManager.h"
#include "Mission/BaseMission.h"
#include "Mission/MissionServices.h"
#include "Platform/FileSystem.h"
#include "Platform/GraphicsDevice.h"
#include "Platform/Random.h"
#include "Shell/GameCommands.h"
#include "Shell/Shell.h"
#include "Ui/Location.h"
#include "World/WorldSaveFixture.h"
#include "support/FaultSupport.h"
#include "writers/Canvas.h"
#include "writers/WriterFile.h"

#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The bytes of a file as stored.
bool RawBytes(const std::string& gamePath, std::vector<uint8_t>& bytes) {
    // Opened with a plain stream and not with the platform's reader, so a compressed savegame
    // comes back still compressed. Read() below gives the expanded content of the same file.
    std::ifstream f(Platform::ResolvePath(gamePath), std::ios::binary);
    if (!f)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return true;
}

// Fixture with a running mission, number 4 at 4321 ticks, and a populated world, so a test can
// save at once. The hooks stand in for the game: one makes missions by number, the other counts
// loads that end without a running game.
class SavegameTest : public kv2test::WorldSaveTest {
protected:
    void SetUp() override {
        WorldSaveTest::SetUp();
        if (IsSkipped())
            return;
        // Kept so that TearDown can put the global back and can tell a mission made during the
        // test from the one that was there before.
        m_pOldMission = g_pCurrentMission;
        mission = new CBaseMission;
        mission->m_iMissionNumber = 4;
        mission->m_iTicks = 4321;
        g_pCurrentMission = mission;
        g_SavegameHooks.createMission = [this](int32_t number) -> CBaseMission* {
            created.push_back(number);
            // Numbers outside 1 to 26 get no mission. The test with mission number 77 relies on
            // this to reach the case where the factory refuses.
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
        // Frees whichever mission is current at the end, be it the one from SetUp or one a load
        // has put in its place. A test that sets the global to null for a while must therefore put
        // the mission back, or nothing frees it.
        if (g_pCurrentMission != m_pOldMission)
            delete g_pCurrentMission;
        g_pCurrentMission = m_pOldMission;
        // The hooks capture this fixture, and some capture locals of a test, so they are dropped
        // before the fixture goes away.
        g_SavegameHooks = SSavegameHooks();
        g_iSavedTicks = 0;
        WorldSaveTest::TearDown();
    }
    std::string Path(const char* name) const { return Game() + "/savegames/" + name; }
    // The decompressed bytes of a savegame.
    std::vector<uint8_t> Read(const std::string& path) {
        // The reader expands compressed files and also takes plain ones, which lets the tests
        // store damaged copies uncompressed. A file that cannot be opened gives an empty vector,
        // the same as an empty file.
        auto in = Platform::BinaryReader::OpenFile(path);
        std::vector<uint8_t> bytes;
        if (!in)
            return bytes;
        uint8_t b;
        while (in->Bytes(&b, 1))
            bytes.push_back(b);
        return bytes;
    }
    // Copies four bytes in the machine's own byte order, so the offset needs no alignment. There
    // is no bounds check: the caller makes sure that at + 4 lies within the vector.
    static int32_t I32At(const std::vector<uint8_t>& b, size_t at) {
        int32_t v = 0;
        std::memcpy(&v, b.data() + at, 4);
        return v;
    }

    // The mission made by SetUp. After a load has replaced it, tests set this to null or to the
    // new current mission, because the old object must not be used any more; freeing goes through
    // g_pCurrentMission.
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
    // The description is stored with its closing zero: "Vor dem Brand" has 13 characters, so its
    // length field holds 14 and the thumbnail moves from 76 to 90. Without a description the
    // length is 0 and no byte follows it.
    for (const Case& c : {Case{nullptr, 76}, Case{"Vor dem Brand", 76 + 14}}) {
        SCOPED_TRACE(c.thumbnailAt);
        // The name is given with another extension and the file is then looked for as layout.ksg,
        // so this also covers the replacing of the extension.
        ASSERT_TRUE(SaveGame("layout.dat", false, c.description));
        const std::vector<uint8_t> b = Read(Path("layout.ksg"));
        // Makes sure that the fixed offsets read below lie within the data, since neither I32At
        // nor the iterators check them.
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
        // The world block starts right after the thumbnail with 64 zero bytes. Four more bytes
        // follow, and the level name begins at 68 within the block, the offset at which a later
        // test overwrites it.
        const size_t world = c.thumbnailAt + kThumbnailBytes;
        EXPECT_EQ(std::vector<uint8_t>(b.begin() + world, b.begin() + world + 64), std::vector<uint8_t>(64, 0));
        EXPECT_STREQ(reinterpret_cast<const char*>(b.data() + world + 68), "testlevel");
    }
    // Savegames are stored compressed.
    std::vector<uint8_t> raw;
    ASSERT_TRUE(RawBytes(Path("layout.ksg"), raw));
    ASSERT_GE(raw.size(), 2u);
    // 0x1f 0x8b are the two bytes that open a gzip stream.
    EXPECT_EQ(raw[0], 0x1f);
    EXPECT_EQ(raw[1], 0x8b);
}

TEST_F(SavegameTest, ASaveThatFailsHalfWayKeepsTheOldFile) {
    ASSERT_TRUE(SaveGame("keep", false, "alt"));
    std::vector<uint8_t> old;
    ASSERT_TRUE(RawBytes(Path("keep.ksg"), old));
    // The hook writes 5000 bytes and then reports failure, so the save breaks off when part of the
    // new file has already been written.
    g_SavegameHooks.saveOverview = [](Platform::BinaryWriter& out) {
        out.Zeros(5000);
        return false;
    };
    EXPECT_FALSE(SaveGame("keep", false, "neu"));
    std::vector<uint8_t> now;
    ASSERT_TRUE(RawBytes(Path("keep.ksg"), now));
    // Compared in stored form, so even a rewrite with the same content but another compression
    // would show.
    EXPECT_EQ(now, old);
    EXPECT_FALSE(Platform::FileExists(Path("keep.ksg.tmp")));
    EXPECT_TRUE(Shown("the old one is kept"));
    // Nothing is saved without a mission.
    g_SavegameHooks.saveOverview = nullptr;
    // The mission is only unhooked, not deleted. It is put back at the end so that TearDown frees
    // it.
    g_pCurrentMission = nullptr;
    EXPECT_FALSE(SaveGame("none", false, nullptr));
    EXPECT_FALSE(Platform::FileExists(Path("none.ksg")));
    g_pCurrentMission = mission;
}

TEST_F(SavegameTest, ALoadedGameReplacesTheMissionAndTheWorld) {
    const auto before = Records();
    // Row 3, column 2 gives the file name 032, which is why the load by bare name at the end finds
    // the same game.
    ASSERT_TRUE(SaveGame(GetSlotPath(3, 2).c_str(), true, "Drei-Zwei"));
    // The world is emptied after the save, so the records can match those from before only if the
    // load brought them back.
    world->DeleteAllObjects();
    world->DeleteAllPersons();
    int loaded = 0;
    g_SavegameHooks.missionLoaded = [&] { ++loaded; };
    ASSERT_TRUE(LoadGame(GetSlotPath(3, 2).c_str(), true));
    ASSERT_NE(g_pCurrentMission, nullptr);
    EXPECT_NE(g_pCurrentMission, mission) << "the running mission is replaced";
    mission = nullptr;
    EXPECT_EQ(g_pCurrentMission->m_iMissionNumber, 4);
    // The ticks of the file's header end up in this global, from where the test reads them back.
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
    // Saved without a description, the file has its thumbnail at 76, and the world block starts
    // right behind it.
    const size_t block = 76 + kThumbnailBytes;
    struct Case {
        const char* what;
        // Changes the expanded bytes of a good savegame in place. The lengths of the replaced
        // level names equal that of "testlevel", nine characters, so the closing zero and the
        // bytes after it keep their places.
        std::function<void(std::vector<uint8_t>&)> damage;
        const char* message; // null: none
    };
    // Each row spoils one thing. Setting three bytes of the description length to 0x7f gives
    // 0x7f7f7f, or 8355711, a positive number far beyond the file's size. The last row passes the
    // checks of the data itself and fails because the factory returns null for 77, which brings up
    // no message box.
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
        // Without this a message from the case before could satisfy Shown(), or spoil the check
        // that no box came up.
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
    // The hook loadFailed stays silent as long as the running game survives the failed load; it is
    // not a count of refused files.
    EXPECT_EQ(failures, 0);
    EXPECT_FALSE(LoadGame("missing", false));
}

TEST_F(SavegameTest, TheHeadIsReadFirstAndTheBodyIsBoundedByWhatASavegameCanHold) {
    ASSERT_TRUE(SaveGame("good", false, nullptr));
    const std::vector<uint8_t> good = Read(Path("good.ksg"));
    // An old head before a body whose compressed stream is damaged further on.
    std::vector<uint8_t> old = good;
    old[0] = 8;
    Platform::SRand(7);
    // Random bytes hardly compress, so the middle of the stored file, which is damaged below, lies
    // far behind the head.
    for (int i = 0; i < 300000; ++i)
        old.push_back(static_cast<uint8_t>(Platform::Rand()));
    ASSERT_TRUE(kv2w::SaveBytes(Path("old.ksg"), old, true));
    std::vector<uint8_t> raw;
    ASSERT_TRUE(RawBytes(Path("old.ksg"), raw));
    // Flips bits in 64 bytes of the compressed stream. A loader that unpacked the whole file
    // before looking at the version would stumble here and report damage.
    for (size_t i = raw.size() / 2; i < raw.size() / 2 + 64; ++i)
        raw[i] ^= 0x5a;
    // Stored as they are, since these bytes are already compressed; the save before this one asked
    // for compression with its last argument.
    ASSERT_TRUE(kv2w::SaveBytes(Path("old.ksg"), raw));
    EXPECT_FALSE(LoadGame("old", false));
    // Obsolete and not Damaged: the version in the head decides before the broken part of the body
    // matters.
    EXPECT_EQ(GetLastSavegameFailure(), ESavegameFailure::Obsolete);
    EXPECT_TRUE(Shown("Obsolete savegame file"));
    // A sound savegame followed by more than any world's blocks can hold.
    std::vector<uint8_t> huge = good;
    // Adds 68 MiB, or 71303168 bytes, of zeros. They compress to very little, so the size of the
    // file on disk does not give away how much comes out of it.
    huge.resize(good.size() + (size_t{68} << 20), 0);
    ASSERT_TRUE(kv2w::SaveBytes(Path("huge.ksg"), huge, true));
    huge = {};
    boxes.boxes.clear();
    EXPECT_FALSE(LoadGame("huge", false));
    EXPECT_EQ(GetLastSavegameFailure(), ESavegameFailure::Damaged);
    EXPECT_TRUE(Shown("Damaged savegame file"));
    EXPECT_EQ(g_pCurrentMission, mission) << "the running mission stays";
    EXPECT_TRUE(LoadGame("good", false));
    mission = nullptr;
}

TEST_F(SavegameTest, ABlockThatFailsLateLeavesTheRunningGameAsItWas) {
    const auto before = Records();
    ASSERT_TRUE(SaveGame("cut", false, nullptr));
    std::vector<uint8_t> b = Read(Path("cut.ksg"));
    // Cuts the last 30 bytes. Head, thumbnail and level name are still whole, so the early checks
    // pass and the load fails in the middle of the world block, when the running game has already
    // been given up.
    b.resize(b.size() - 30);
    ASSERT_TRUE(kv2w::SaveBytes(Path("cut.ksg"), b));
    // Differs from the 4321 in the file, so the ticks checked below show which of the two games
    // was put back.
    mission->m_iTicks = 5000;
    world->DeleteAllPersons();
    const auto running = Records();
    // If the saved and the running world were alike, the comparison after the failed load could
    // not tell them apart.
    ASSERT_NE(running, before);
    EXPECT_FALSE(LoadGame("cut", false));
    EXPECT_EQ(GetLastSavegameFailure(), ESavegameFailure::Damaged);
    ASSERT_NE(g_pCurrentMission, nullptr);
    // The running game is brought back from a copy, so the mission may be another object than
    // before and the old pointer must not be used.
    mission = g_pCurrentMission;
    EXPECT_EQ(mission->m_iMissionNumber, 4);
    EXPECT_EQ(g_iSavedTicks, 5000) << "the running game's own time";
    EXPECT_EQ(Records(), running) << "the world as it was before the load";
    EXPECT_FALSE(world->m_sLevelPath.empty());
    EXPECT_EQ(failures, 0);
    EXPECT_TRUE(Shown("Damaged savegame file"));
}

// The copy of the running game is kept in a buffer from one load to the next: a second
// failed load puts back the game running then, not what the larger first copy held.
TEST_F(SavegameTest, EachFailedLoadPutsBackTheGameRunningAtItsStart) {
    ASSERT_TRUE(SaveGame("cut", false, nullptr));
    std::vector<uint8_t> b = Read(Path("cut.ksg"));
    b.resize(b.size() - 30);
    ASSERT_TRUE(kv2w::SaveBytes(Path("cut.ksg"), b));
    // The first failed load fills the buffer with a copy of the full world. The world is made
    // smaller next, so leftovers of this copy behind the second one would show.
    EXPECT_FALSE(LoadGame("cut", false));
    ASSERT_NE(g_pCurrentMission, nullptr);
    world->DeleteAllPersons();
    world->DeleteAllCars();
    g_pCurrentMission->m_iTicks = 6000;
    const auto smaller = Records();
    EXPECT_FALSE(LoadGame("cut", false));
    ASSERT_NE(g_pCurrentMission, nullptr);
    mission = g_pCurrentMission;
    EXPECT_EQ(g_iSavedTicks, 6000);
    EXPECT_EQ(Records(), smaller);
    EXPECT_EQ(failures, 0);
}

TEST_F(SavegameTest, WhenTheRunningGameCannotComeBackNoMissionAndAnEmptyWorldStay) {
    ASSERT_TRUE(SaveGame("cut", false, nullptr));
    std::vector<uint8_t> b = Read(Path("cut.ksg"));
    b.resize(b.size() - 30);
    ASSERT_TRUE(kv2w::SaveBytes(Path("cut.ksg"), b));
    // The running mission is of a number the factory does not make.
    mission->m_iMissionNumber = 5;
    auto make = g_SavegameHooks.createMission;
    // Refuses just the number 5 and passes the rest on to the fixture's factory. The file's
    // mission 4 is still made, so the load gets as far as the cut; only the way back to mission 5
    // is barred.
    g_SavegameHooks.createMission = [make](int32_t number) { return number == 5 ? nullptr : make(number); };
    EXPECT_FALSE(LoadGame("cut", false));
    EXPECT_EQ(g_pCurrentMission, nullptr);
    mission = nullptr;
    EXPECT_EQ(world->Objects().GetLiveCount(), 0);
    EXPECT_EQ(world->Persons().GetLiveCount(), 0);
    EXPECT_TRUE(world->m_sLevelPath.empty());
    // Here the hook is called, once, because no running game is left. The failed loads in the
    // tests above put the game back and leave the count at 0.
    EXPECT_EQ(failures, 1);
    EXPECT_TRUE(Shown("Damaged savegame file"));
}

TEST_F(SavegameTest, AMissionWhoseSetupFailsIsNotTakenFromTheSavegame) {
    struct SetupAnswers : CBaseMission {
        explicit SetupAnswers(bool answer) : answer(answer) {}
        bool Setup() override { return answer; }
        bool answer;
    };
    InstallMissionServices();
    ASSERT_TRUE(SaveGame("setup", false, nullptr));
    // With false, the factory makes nothing but missions whose Setup fails. That holds for the
    // mission of the file as well as for one made to bring the running game back, so after the
    // second round no mission is left.
    for (bool answer : {true, false}) {
        SCOPED_TRACE(answer);
        g_SavegameHooks.createMission = [answer](int32_t number) -> CBaseMission* {
            auto* m = new SetupAnswers(answer);
            m->m_iMissionNumber = number;
            return m;
        };
        EXPECT_EQ(LoadGame("setup", false), answer);
        EXPECT_EQ(g_pCurrentMission != nullptr, answer);
    }
    mission = nullptr;
    RemoveMissionServices();
}

TEST_F(SavegameTest, TheSlotTableFindsTheFilesOfEachRow) {
    ASSERT_TRUE(SaveGame(GetSlotPath(3, 2).c_str(), true, "Zweiter Versuch"));
    ASSERT_TRUE(SaveGame(GetSlotPath(0, 0).c_str(), true, nullptr));
    ASSERT_TRUE(SaveGame(GetSlotPath(24, 5).c_str(), true, "Bonus"));
    // A header with a description longer than any the game writes.
    std::vector<uint8_t> b = Read(GetSlotPath(24, 5));
    const int32_t huge = 100000;
    // Overwrites the length of the description in the header. The slot must then still count as
    // filled, with no description to show, since the text is an extra and the head before it is
    // sound.
    std::memcpy(b.data() + 72, &huge, 4);
    ASSERT_TRUE(kv2w::SaveBytes(GetSlotPath(24, 4), b));
    // A valid name pattern with a number that belongs to no slot checked here; it must not add to
    // the row counts.
    ASSERT_TRUE(kv2w::SaveBytes(Game() + "/savegames/999.ksg", b));
    CSaveSlotTable table;
    table.Scan();
    EXPECT_EQ(table.m_aiRowCounts[3], 1);
    EXPECT_EQ(table.m_aiRowCounts[0], 1);
    EXPECT_EQ(table.m_aiRowCounts[24], 2);
    EXPECT_EQ(table.m_aiRowCounts[1], 0);
    const CSaveSlot& s = table.At(3, 2);
    EXPECT_TRUE(s.m_bValid);
    // The mission number comes from the file's header and not from its place in the table: the
    // slot lies in row 3, yet the mission is 4.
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
    // The step is (2 - 1) / (3 - 1) = 0.5 source pixels. The centre is (0 + 100 + 200 + 50) / 4 =
    // 87.5, which is cut to 87, not rounded.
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
    // Two pixels of two channels become one: (10 + 30) / 2 = 20 and (200 + 100) / 2 = 150. Mixing
    // up the channels would give other means.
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
    // Notes which location is current while the drawing runs, then fills the screen with one
    // colour of alpha 0x80. An even screen stays the same colour however it is sampled, so the
    // thumbnail can be compared exactly.
    g_DrawScreenForCapture = [&] {
        drawn = g_pCurrentLocation;
        g_Direct3d.m_pDevice->Clear(true, false, 0x803060C0u, 0.0f);
    };
    const std::vector<uint32_t> thumb = CaptureSaveThumbnail();
    // Put back before the assertions, because a failed ASSERT leaves the test at once and the
    // globals would go on pointing to locals.
    g_DrawScreenForCapture = oldDraw;
    g_pLocGame = oldGame;
    EXPECT_EQ(drawn, &game) << "the game screen is drawn";
    EXPECT_NE(g_pCurrentLocation, &game) << "and the old screen is current again";
    ASSERT_EQ(thumb.size(), static_cast<size_t>(79 * 57));
    // The colour is unchanged and the alpha of 0x80 has become 0xFF.
    for (uint32_t p : thumb)
        ASSERT_EQ(p, 0xFF3060C0u);
}

TEST_F(SavegameTest, ALoadShowsTheLoadingPictureOverTheDimmedScreenAtOnce) {
    ASSERT_NE(g_Direct3d.m_pDevice, nullptr);
    ASSERT_TRUE(kv2w::Canvas(64, 32, 0xFF20C040u).Save(Game() + "/data/loadsave/loading.tga"));
    CMPGManager pictures;
    ASSERT_TRUE(pictures.Init());
    CMPGManager* oldPictures = g_pMPGManager;
    g_pMPGManager = &pictures;
    auto oldDraw = g_DrawScreenForCapture;
    g_DrawScreenForCapture = nullptr; // nothing of the screen under the picture
    ASSERT_TRUE(SaveGame(GetSlotPath(3, 2).c_str(), true, "Drei-Zwei"));
    // Read after the save, so frames presented while saving do not count for the load.
    const int32_t presented = g_Direct3d.m_iPresentCount;
    const bool loaded = LoadGame(GetSlotPath(3, 2).c_str(), true);
    // The centre lies on the picture and the corner beside it. Both are read before the global
    // state is put back.
    const uint32_t centre = kv2test::PixelAt(512, 384), corner = kv2test::PixelAt(2, 2);
    g_DrawScreenForCapture = oldDraw;
    g_pMPGManager = oldPictures;
    mission = nullptr;
    ASSERT_TRUE(loaded);
    EXPECT_EQ(g_Direct3d.m_iPresentCount, presented + 1) << "one frame, presented at once";
    EXPECT_EQ(centre & 0xFFFFFFu, 0x20C040u);
    EXPECT_EQ(corner & 0xFFFFFFu, 0u);
    EXPECT_EQ(pictures.Find("data/loadsave/loading"), nullptr) << "the picture is released";
}

} // namespace

// ---- faults of the disk and of the process while a game is saved ----

namespace {

// Bytes that deflate cannot shrink, so a save of them is as large on the disk as in memory.
void WriteNoise(Platform::BinaryWriter& out, size_t bytes, uint32_t seed) {
    for (size_t i = 0; i < bytes; ++i) {
        // The arithmetic wraps at 32 bits. The output takes the top byte because the low bits of
        // such a generator repeat after short periods. Equal seeds give equal bytes, which the
        // test with the killed process needs to compare whole games.
        seed = seed * 1664525u + 1013904223u;
        out.U8(static_cast<uint8_t>(seed >> 24));
    }
}

// No device while it lives: the thumbnail is black in every process, and a forked child
// never touches the parent's OpenGL context.
class NoDeviceScope {
public:
    // The old device comes back in the destructor, so also when an ASSERT leaves the test early.
    // Copying is ruled out, since a copy would put the device back a second time.
    NoDeviceScope() : m_pDevice(g_Direct3d.m_pDevice) { g_Direct3d.m_pDevice = nullptr; }
    ~NoDeviceScope() { g_Direct3d.m_pDevice = m_pDevice; }
    NoDeviceScope(const NoDeviceScope&) = delete;
    NoDeviceScope& operator=(const NoDeviceScope&) = delete;

private:
    Platform::GraphicsDevice* m_pDevice;
};

} // namespace

TEST_F(SavegameTest, OnAFullDiskTheSaveFailsAndTheOldFileStaysByteForByte) {
    ASSERT_TRUE(SaveGame("full", false, "alt"));
    std::vector<uint8_t> old;
    ASSERT_TRUE(RawBytes(Path("full.ksg"), old));
    // The new game is far larger than the room left.
    g_SavegameHooks.saveOverview = [](Platform::BinaryWriter& out) {
        // 256 KiB that do not shrink against a limit of 64 KiB: the write is bound to hit the
        // limit. The old game was saved without this block and fits.
        WriteNoise(out, 256 * 1024, 7);
        return true;
    };
    {
        // The limit ends with this block, before the last save, which needs the room again.
        kv2test::FileSizeLimit disk(64 * 1024);
        EXPECT_FALSE(SaveGame("full", false, "neu"));
    }
    std::vector<uint8_t> now;
    ASSERT_TRUE(RawBytes(Path("full.ksg"), now));
    EXPECT_EQ(now, old);
    EXPECT_FALSE(Platform::FileExists(Path("full.ksg.tmp")));
    EXPECT_TRUE(Shown("Savegame file " + Path("full.ksg") + " was not written; the old one is kept."));
    // With room again the same save works.
    EXPECT_TRUE(SaveGame("full", false, "neu"));
}

TEST_F(SavegameTest, InAReadOnlyFolderTheSaveFailsAndNothingIsLost) {
    ASSERT_TRUE(SaveGame("locked", false, "alt"));
    std::vector<uint8_t> old;
    ASSERT_TRUE(RawBytes(Path("locked.ksg"), old));
    const std::string folder = Platform::ResolvePath(Game() + "/savegames");
    // Without the write bit no new file can be created in the folder, so not even the temporary
    // file comes into being. The message therefore differs from the one for a full disk.
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    bool saved;
    {
        kv2test::FilePermissionsHold permissions;
        saved = SaveGame("locked", false, "neu");
    }
    // The folder is made writable before the result is checked, so a failed check cannot leave
    // behind a folder that cannot be cleared. That is why the result is kept in a variable.
    chmod(folder.c_str(), 0755);
    EXPECT_FALSE(saved);
    EXPECT_TRUE(Shown("Cannot write savegame file " + Path("locked.ksg") + "."));
    std::vector<uint8_t> now;
    ASSERT_TRUE(RawBytes(Path("locked.ksg"), now));
    EXPECT_EQ(now, old);
    EXPECT_TRUE(LoadGame("locked", false));
}

// A process killed at any moment of a save (the machine's power cut, as far as a process can
// tell) leaves the slot with the old or the new game, whole. The game is saved as the console
// command does it, into the slot "031" of row 3. The save is made slow: its
// overview block comes in 64 pieces with a pause after each, and the child tells the parent
// of every piece and of every finished save through a pipe, so the parent kills it at a
// chosen step of its work rather than at a guessed time.
TEST_F(SavegameTest, AKilledSaveLeavesTheOldOrTheNewGameNeverATornOne) {
    NoDeviceScope noDevice;
    constexpr int kPieces = 64;
    int progress[2];
    ASSERT_EQ(pipe(progress), 0);
    g_SavegameHooks.saveOverview = [&](Platform::BinaryWriter& out) {
        for (int piece = 0; piece < kPieces; ++piece) {
            // The seed is the number of the piece, so the 64 pieces, 256 KiB together, are the
            // same in every save and the child's game can be compared with the one the parent
            // saved.
            WriteNoise(out, 4096, static_cast<uint32_t>(piece));
            if (write(progress[1], "p", 1) != 1)
                return false;
            usleep(300);
        }
        return true;
    };
    const std::string slot = GetSlotPath(3, 1), other = GetSlotPath(3, 2);
    ASSERT_TRUE(SaveGame(slot.c_str(), true, "alt"));
    ASSERT_TRUE(SaveGame(other.c_str(), true, "alt"));
    // The console command describes the game as "031", so this save with the same description
    // gives the content a finished save of the child must have.
    ASSERT_TRUE(SaveGame(Path("fresh.ksg").c_str(), true, "031"));
    std::vector<uint8_t> oldRaw;
    ASSERT_TRUE(RawBytes(slot, oldRaw));
    const std::vector<uint8_t> oldGame = Read(slot), newGame = Read(Path("fresh.ksg"));
    ASSERT_NE(oldGame, newGame);
    // Drains what the parent's own saves reported.
    fcntl(progress[0], F_SETFL, O_NONBLOCK);
    char drain[256];
    // The three saves above left 3 x 64 = 192 bytes in the pipe. With O_NONBLOCK, read returns -1
    // once the pipe is empty and the loop ends; afterwards the pipe blocks again, as the counting
    // below needs.
    while (read(progress[0], drain, sizeof drain) > 0) {
    }
    fcntl(progress[0], F_SETFL, 0);

    uint32_t seed = 57;
    int keptOld = 0, tookNew = 0;
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        seed = seed * 1664525u + 1013904223u;
        // Steps 0 to 64 fall into the first save, 65 and on into the second.
        const int killAt = static_cast<int>((seed >> 16) % 100);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Should the test process itself die, the kernel kills the child, which would
            // otherwise go on saving in its endless loop.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            for (;;) {
                CmdSaveGame("031");
                if (write(progress[1], "d", 1) != 1)
                    _exit(2);
            }
        }
        int steps = 0;
        char step;
        while (steps < killAt && read(progress[0], &step, 1) == 1)
            ++steps;
        kill(child, SIGKILL);
        int status = 0;
        // Waits until the child is gone, so no report can still arrive after the pipe is drained
        // below and the next round counts from zero.
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself";
        fcntl(progress[0], F_SETFL, O_NONBLOCK);
        while (read(progress[0], drain, sizeof drain) > 0) {
        }
        fcntl(progress[0], F_SETFL, 0);

        const std::vector<uint8_t> now = Read(slot);
        ASSERT_TRUE(now == oldGame || now == newGame) << "killed at step " << killAt << ": " << now.size() << " bytes";
        // More than 64 steps include the "d", sent after the first save returned. The second save
        // writes the same content, so being killed in it must still leave the new game.
        if (killAt > kPieces)
            EXPECT_EQ(now, newGame) << "the first save had ended";
        now == oldGame ? ++keptOld : ++tookNew;
        CSaveSlotTable table;
        table.Scan();
        EXPECT_EQ(table.m_aiRowCounts[3], 2);
        EXPECT_EQ(table.At(3, 1).m_pDescription.value_or(""), now == oldGame ? "alt" : "031");
        EXPECT_EQ(table.At(3, 2).m_pDescription.value_or(""), "alt");
        EXPECT_FALSE(Platform::FileExists(slot + ".tmp")) << "the scan clears what a killed save left";
        // Puts the old game back in its stored form, so the next round starts from the same slot.
        ASSERT_TRUE(kv2w::SaveBytes(slot, oldRaw));
    }
    close(progress[0]);
    close(progress[1]);
    // Both outcomes must have occurred, or the rounds would have tested just one side of the
    // switch from the old file to the new.
    EXPECT_GT(keptOld, 0);
    EXPECT_GT(tookNew, 0);
}
