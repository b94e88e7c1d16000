// Level files of every version: what the world holds after each kind of load, the
// progress steps, and damaged, truncated and oversized files.
#include "Platform/Messages.h"
#include "Platform/Random.h"
#include "Units/Car/Car.h"
#include "Units/LiquidArea.h"
#include "Units/Person/Person.h"
#include "World/Environment.h"
#include "World/GazerTarget.h"
#include "World/GlobalEdge.h"
#include "World/Path.h"
#include "World/Spot.h"
#include "World/TileManager.h"
#include "World/TypeFixture.h"
#include "World/VObject.h"
#include "World/WaitPoint.h"
#include "writers/LevelWriter.h"
#include "writers/SampleLevel.h"
#include "writers/SampleTypes.h"

#include <cstring>
#include <filesystem>
#include <map>

namespace {

using namespace kv2w;

// Raised by the stepProgress hook that SetUp installs. Loads add to it, so a test sets it back to
// 0 right before the load it measures.
int g_steps = 0;

// Gives each test a fresh world that is both the current and the game world, with the sample types
// on disk for the level records to name. Within one test the world is reused from load to load, so
// a load must also get rid of what the one before it left.
class LevelFileTest : public TypeGraphicsFixture {
protected:
    void SetUp() override {
        TypeGraphicsFixture::SetUp();
        // A skip in the base SetUp only returns from that function, so this one has to stop by
        // itself before it uses what the base did not set up.
        if (IsSkipped())
            return;
        ASSERT_TRUE(WriteSampleTypes(Game()));
        stuff.LoadMaterials();
        stuff.LoadTerrains();
        SetCurrentWorld(&world);
        SetGameWorld(&world);
        InitDirectionTable();
        g_steps = 0;
        g_EnvironmentHooks.stepProgress = [] { ++g_steps; };
    }
    void TearDown() override {
        g_EnvironmentHooks.stepProgress = nullptr;
        // The world is emptied while it is still the current one and the base fixture still
        // stands; the pointers to it are reset only afterwards.
        world.Clear(true);
        SetCurrentWorld(nullptr);
        SetGameWorld(nullptr);
        TypeGraphicsFixture::TearDown();
    }

    static LevelFile OneOfEach(int32_t version) { return SmallSampleLevel(version); }

    bool Save(const LevelFile& level, const std::string& name = "level/test.klf") {
        return SaveBytes(name, LevelBytes(level));
    }

    CEnvironment world;
};

// Loads the same small level written in each version from 102 to 115 into one world. The counts
// stay at one or two through all fourteen loads, which also shows that a load replaces the former
// contents instead of adding to them.
TEST_F(LevelFileTest, EveryVersionLoadsWhatItHolds) {
    for (int32_t version = 102; version <= 115; ++version) {
        SCOPED_TRACE(version);
        ASSERT_TRUE(Save(OneOfEach(version)));
        g_steps = 0;
        boxes.boxes.clear();
        ASSERT_TRUE(world.LoadLevel("level/test.klf", -1));
        for (const auto& b : boxes.boxes)
            ADD_FAILURE() << b.text;
        EXPECT_EQ(world.m_sColumns, 20);
        EXPECT_EQ(world.m_sRows, 41);
        // 20 columns of 64 pixels and the half tile of 32 make 1312; the height below is 41 rows
        // of 16, which is 656.
        EXPECT_EQ(world.m_iPixelWidth, 20 * 64 + 32) << "an odd row count adds 32";
        EXPECT_EQ(world.m_iPixelHeight, 41 * 16);
        // 820 cells less the one at (0, 3), whose tile number 0 is turned into -1.
        EXPECT_EQ(world.m_iTileCount, 20 * 41 - 1);
        EXPECT_EQ(world.Grid().Tile(0, 3), -1) << "tile 0 is no tile";
        EXPECT_EQ(world.Houses().GetLiveCount(), 1);
        EXPECT_EQ(world.Objects().GetLiveCount(), 1);
        EXPECT_EQ(world.Persons().GetLiveCount(), 2);
        EXPECT_EQ(world.Cars().GetLiveCount(), 1);
        // Before 107 the kind word is missing: both persons are plain persons.
        auto* second = dynamic_cast<CPerson*>(world.Persons().At(1));
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(second->m_iRole, 4);
        EXPECT_EQ(world.m_Paths.size(), 1u);
        EXPECT_EQ(world.m_GazerTargets.size(), 1u);
        EXPECT_EQ(world.m_GlobalEdges.size(), version >= 113 ? 1u : 0u);
        // The single edge has two points that cross nothing, so the graph has just these two
        // nodes; before 113 there is no edge to build it from.
        EXPECT_EQ(world.m_iRoadNodeCount, version >= 113 ? 2 : 0);
        EXPECT_EQ(world.VObjects().GetLiveCount(), version >= 103 ? 1 : 0);
        EXPECT_EQ(world.LiquidAreas().GetLiveCount(), version >= 106 ? 1 : 0);
        EXPECT_EQ(world.m_Spots.size(), version >= 110 ? 1u : 0u);
        EXPECT_EQ(world.m_WaitPoints.size(), version >= 104 ? 1u : 0u);
        EXPECT_EQ(world.Grid().Bits(1, 4) & 2, version >= 112 ? 2 : 0) << "area 2 sets bit 1";
        // Seven steps come with every version here, and 103, 104, 106 and 110 each bring a section
        // with a step of its own: version 102 gives 7, 105 gives 9 and 115 gives 11.
        const int want = 7 + (version >= 103) + (version >= 104) + (version >= 106) + (version >= 110);
        EXPECT_EQ(g_steps, want);
        // Settings: cameras less (400, 300) from 105, the defaults before.
        EXPECT_EQ(world.m_Settings.iCameraX, version >= 105 ? 600 : 400);
        EXPECT_EQ(world.m_Settings.iCameraY, version >= 105 ? 600 : 400);
        EXPECT_EQ(world.m_Clock.iHour, version >= 108 ? 9 : 12);
        // The counter is the minutes of the day times the time scale over 60. From 108 the file
        // gives 9:30 and scale 120, so 570 * 120 / 60 = 1140; before that the default 12:00 at
        // scale 60 gives 720.
        EXPECT_EQ(world.m_Clock.iMinuteCounter, version >= 108 ? 570 * 2 : 720);
        EXPECT_EQ(world.m_iTintColor, version >= 109 ? 0x123456 : -1);
        EXPECT_EQ(world.m_iRainDrops, version >= 109 ? 30 : 0);
    }
}

// The start counter is worked out from three 32-bit numbers of the file, whose product can be far
// beyond 32 bits. The result must stop at the nearest limit instead of wrapping round.
TEST_F(LevelFileTest, AClockOutOfAllRangeStartsAtTheCountersLimit) {
    struct Case {
        int32_t hour, minute, scale, counter;
    };
    // The first row is an ordinary time, (9 * 60 + 30) * 120 / 60 = 1140. The other two go past
    // the upper and the lower end of the range.
    const Case cases[] = {
        {9, 30, 120, 1140},
        {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},
        {INT32_MIN, 0, INT32_MAX, INT32_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hour);
        LevelFile level = OneOfEach(115);
        level.settings.startHour = c.hour;
        level.settings.startMinute = c.minute;
        level.settings.timeScale = c.scale;
        ASSERT_TRUE(Save(level));
        ASSERT_TRUE(world.LoadLevel("level/test.klf", -1));
        EXPECT_EQ(world.m_Clock.iMinuteCounter, c.counter);
    }
}

// Settings live on in the world between loads, so whatever an older file has no field for must be
// set to its default and not left as the newer level had it.
TEST_F(LevelFileTest, AnOlderLevelAfterANewerOneHasTheDefaultsOfWhatItLacks) {
    // The values set here differ from the defaults expected below, so a setting left over from
    // this level would show.
    LevelFile newer = OneOfEach(115);
    newer.settings.camera2X = 1200;
    newer.settings.arrivals[0] = {7, 8, 9, 3};
    newer.settings.clockRuns = 1;
    newer.settings.tintAlpha1 = 40;
    newer.settings.overview = {1, 2, 3, 4, 5, 6};
    newer.settings.polygons[2] = Ring{{10, 10}, {20, 20}, {30, 10}};
    // 104 lacks the cameras and arrivals, 107 has these but no clock or weather, and 110 has both
    // but must still end with the default overview and polygons.
    for (int32_t version : {104, 107, 110}) {
        SCOPED_TRACE(version);
        ASSERT_TRUE(Save(newer, "level/newer.klf"));
        ASSERT_TRUE(Save(OneOfEach(version)));
        ASSERT_TRUE(world.LoadLevel("level/newer.klf", -1));
        // Makes sure that the newer level really left its rain behind; without that the zero
        // expected below would prove nothing.
        ASSERT_EQ(world.m_iRainDrops, 30);
        ASSERT_TRUE(world.LoadLevel("level/test.klf", -1));
        const SLevelSettings& s = world.m_Settings;
        if (version < 105) {
            EXPECT_EQ(s.iCameraX, 400);
            EXPECT_EQ(s.iCamera2X, 400);
            EXPECT_EQ(s.aiArrivals[0][0], 0);
            EXPECT_EQ(s.aiArrivals[0][2], 100);
            EXPECT_EQ(s.aiArrivals[0][3], 6);
            EXPECT_EQ(s.iNumber, 100000);
        }
        if (version < 108) {
            EXPECT_EQ(s.bClockRuns, 0);
            EXPECT_EQ(s.iTimeScale, 60);
            EXPECT_EQ(world.m_Clock.iHour, 12);
            EXPECT_EQ(world.m_Clock.iMinute, 0);
            EXPECT_EQ(world.m_Clock.iMinuteCounter, 720);
            EXPECT_EQ(world.m_iTintAlpha1, 0);
            EXPECT_EQ(world.m_iTintColor, -1);
            EXPECT_EQ(world.m_iRainDrops, 0);
        }
        // Copied into vectors so that they compare as a whole and a failure prints both lists.
        EXPECT_EQ(std::vector<int32_t>(std::begin(s.aiOverview), std::end(s.aiOverview)),
                  (std::vector<int32_t>{400, 400, 100, 100, 30, 20}));
        // The default polygon has two vertices where the newer level had three, so the old ring
        // must be replaced and not just overwritten from the front.
        ASSERT_EQ(s.aPolygons[2].m_iCount, 2);
        EXPECT_EQ(s.aPolygons[2].m_pVertices[0].x, 400);
        EXPECT_EQ(s.aPolygons[2].m_pVertices[1].y, 100);
    }
}

// An area number picks one of 32 bits, counted from 1. 33 and -31 are 32 away from 1 on either
// side and land on bit 0 like 1 itself, while 0 means no area and sets nothing.
TEST_F(LevelFileTest, AmbientAreaNumbersWrapEvery32) {
    for (int32_t number : {1, 33, -31, 0}) {
        SCOPED_TRACE(number);
        LevelFile level = OneOfEach(115);
        level.atmos.front().number = number;
        ASSERT_TRUE(Save(level));
        ASSERT_TRUE(world.LoadLevel("level/test.klf", -1));
        EXPECT_EQ(world.Grid().Bits(1, 4), number == 0 ? 0 : 1);
    }
}

// Loads only the fixed part of a level: paths, edges, liquid, spots, wait points and settings.
// Houses, objects, persons, cars, scenery and gazer targets must stay out, although the file holds
// them.
TEST_F(LevelFileTest, StaticsSkipThePlacedObjects) {
    for (int32_t version : {113, 114, 115}) {
        SCOPED_TRACE(version);
        ASSERT_TRUE(Save(OneOfEach(version)));
        // Emptied first, so that the zero counts below speak for this load and not for what an
        // earlier round left.
        world.Clear(true);
        g_steps = 0;
        boxes.boxes.clear();
        ASSERT_TRUE(world.LoadLevelStatics("level/test.klf"));
        for (const auto& b : boxes.boxes)
            ADD_FAILURE() << b.text;
        EXPECT_EQ(g_steps, 0);
        EXPECT_EQ(world.Houses().GetLiveCount(), 0);
        EXPECT_EQ(world.Objects().GetLiveCount(), 0);
        EXPECT_EQ(world.Persons().GetLiveCount(), 0);
        EXPECT_EQ(world.Cars().GetLiveCount(), 0);
        EXPECT_EQ(world.VObjects().GetLiveCount(), 0);
        EXPECT_TRUE(world.m_GazerTargets.empty());
        EXPECT_EQ(world.m_GlobalEdges.size(), 1u);
        EXPECT_EQ(world.m_Paths.size(), 1u);
        EXPECT_EQ(world.LiquidAreas().GetLiveCount(), 1);
        EXPECT_EQ(world.m_Spots.size(), 1u);
        EXPECT_EQ(world.m_WaitPoints.size(), 1u);
        EXPECT_EQ(world.m_Settings.iCameraX, 600);
        EXPECT_EQ(world.m_iRoadNodeCount, 0) << "the savegame reader builds the graph";
    }
}

// A reload swaps the level under the units: houses and paths come from the new file, while cars
// and persons stay the same objects at the same table places.
TEST_F(LevelFileTest, AReloadKeepsTheCarsAndPersons) {
    ASSERT_TRUE(Save(OneOfEach(115)));
    ASSERT_TRUE(world.LoadLevel("level/test.klf", -1));
    CBaseObject* car = world.Cars().At(0);
    CBaseObject* person = world.Persons().At(0);
    auto* driving = dynamic_cast<CCar*>(car);
    ASSERT_NE(driving, nullptr);
    // Points the car at a path that the reload will delete. The pointer has to be null afterwards,
    // or the car would follow freed memory.
    driving->m_pTrafficPath = world.m_Paths.front();
    LevelFile other = OneOfEach(115);
    // One more house and one more path than the first level, so that the counts of 2 below can
    // only come from the new file.
    other.houses.push_back(other.houses.front());
    other.paths.push_back(other.paths.front());
    ASSERT_TRUE(Save(other, "level/other.klf"));
    g_steps = 0;
    ASSERT_TRUE(world.ReloadLevelKeepUnits("level/other.klf", -1));
    // One step fewer than the 11 of a full load of version 115.
    EXPECT_EQ(g_steps, 10);
    EXPECT_EQ(world.Cars().At(0), car);
    EXPECT_EQ(world.Persons().At(0), person);
    // The second file holds a car and two persons as well; the counts would double if its records
    // were placed beside the kept units.
    EXPECT_EQ(world.Cars().GetLiveCount(), 1);
    EXPECT_EQ(world.Persons().GetLiveCount(), 2);
    EXPECT_EQ(world.Houses().GetLiveCount(), 2);
    EXPECT_EQ(world.m_Paths.size(), 2u);
    EXPECT_EQ(driving->m_pTrafficPath, nullptr) << "the old path is gone";
}

// A house or car of an unknown type is dropped without failing the load, and the place it took in
// the table must be free again for the next record.
TEST_F(LevelFileTest, AFailedRecordGivesItsSlotToTheNext) {
    LevelFile level = OneOfEach(115);
    HouseRecord bad = level.houses.front();
    bad.typeName = "Unbekannt";
    // The bad record goes in front, so it is tried first and would keep slot 0 if it were not
    // given back.
    level.houses.insert(level.houses.begin(), bad);
    CarRecord badCar = level.cars.front();
    badCar.type = "Unbekannt";
    level.cars.insert(level.cars.begin(), badCar);
    // A refused record is left after the good one: the reader cannot know its length.
    level.waitPoints.push_back({5, "Zu neu", 0, 0, 10, 1, 0, -1, ""});
    ASSERT_TRUE(Save(level));
    ASSERT_TRUE(world.LoadLevel("level/test.klf", -1));
    EXPECT_EQ(world.Houses().GetLiveCount(), 1);
    EXPECT_NE(world.Houses().At(0), nullptr);
    EXPECT_EQ(world.Cars().GetLiveCount(), 1);
    ASSERT_EQ(world.m_WaitPoints.size(), 1u);
    EXPECT_EQ(world.m_WaitPoints.front()->m_pName, "Halt");
    EXPECT_TRUE(Shown("Wrong WaitPoint version 5 expected 4"));
}

// Each refused car is deleted before the next is made: the cars' shared halo type must
// still be read once for the section, not once per record.
TEST_F(LevelFileTest, RefusedCarsReadTheHaloTypeOnce) {
    LevelFile level = OneOfEach(115);
    CarRecord badCar = level.cars.front();
    badCar.type = "Unbekannt";
    // Takes the place of the good car too. With five refused cars and no other, no car stays alive
    // between the records to keep the halo type loaded.
    level.cars.assign(5, badCar);
    ASSERT_TRUE(Save(level));
    // Without its file every attempt to read the halo type shows a box that names it.
    std::filesystem::remove(Game() + "/Objects/Halos/smallhalo.kot");
    boxes.boxes.clear();
    ASSERT_TRUE(world.LoadLevel("level/test.klf", -1));
    EXPECT_EQ(world.Cars().GetLiveCount(), 0);
    int haloBoxes = 0;
    for (const auto& b : boxes.boxes)
        haloBoxes += b.text.find("smallhalo") != std::string::npos;
    EXPECT_EQ(haloBoxes, 1);
    EXPECT_EQ(CCar::GetHaloType(), nullptr) << "the halo type goes with the last car";
}

// Opening the file, its version and its size are checked before the old world is cleared, so after
// each refusal the level loaded at the start is still there.
TEST_F(LevelFileTest, RefusedFilesLeaveTheWorldAlone) {
    ASSERT_TRUE(Save(OneOfEach(115)));
    ASSERT_TRUE(world.LoadLevel("level/test.klf", -1));
    std::vector<uint8_t> later = LevelBytes(OneOfEach(115));
    later[13] = '6'; // "KV2LEVEL V1.16"
    ASSERT_TRUE(SaveBytes("level/later.klf", later));
    LevelFile wide = OneOfEach(110);
    wide.columns = 301;
    ASSERT_TRUE(Save(wide, "level/wide.klf"));
    struct Case {
        const char* file;
        const char* message;
    } cases[] = {
        {"level/missing.klf", "Can't open file \"level/missing.klf\""},
        {"level/later.klf", "File version not known in \"level/later.klf\""},
        {"level/wide.klf", "Wrong level size 301 x 41"},
    };
    world.m_iLevelErrorSeverity = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        boxes.boxes.clear();
        EXPECT_FALSE(world.LoadLevel(c.file, -1));
        EXPECT_TRUE(Shown(c.message));
        EXPECT_EQ(world.Houses().GetLiveCount(), 1) << "the world is untouched";
        EXPECT_FALSE(Platform::QuitPosted()) << "severity 0 does not end the program";
    }
}

TEST_F(LevelFileTest, CountsAboveATablesCapacityAreRefused) {
    for (int32_t version : {110, 115}) {
        SCOPED_TRACE(version);
        std::vector<uint8_t> bytes = LevelBytes(OneOfEach(version));
        // The house count sits right after the type lists, the size and the tiles.
        int32_t lists = 0;
        // Only from version 115 do these four bytes give the length of the type lists; for 110 the
        // value is read but not used.
        std::memcpy(&lists, bytes.data() + 15, 4);
        // The header takes 15 bytes, the size 4 and the tiles 20 * 41 * 4 = 3280, so in version
        // 110 the house count sits at 3299. Version 115 puts the length word and the lists
        // themselves in between.
        const size_t at = 15 + (version >= 115 ? 4 + static_cast<size_t>(lists) : 0) + 4 + 20 * 41 * 4;
        // One more than the table holds, the smallest count that must be refused.
        const int32_t tooMany = kMaxHouses + 1;
        std::memcpy(bytes.data() + at, &tooMany, 4);
        ASSERT_TRUE(SaveBytes("level/many.klf", bytes));
        boxes.boxes.clear();
        EXPECT_FALSE(world.LoadLevel("level/many.klf", -1));
        EXPECT_TRUE(Shown("Too many house"));
        EXPECT_EQ(world.Houses().GetLiveCount(), 0);
    }
}

TEST_F(LevelFileTest, EveryCutOfAFileEndsTheReadWithoutHarm) {
    for (int32_t version : {106, 113, 115}) {
        SCOPED_TRACE(version);
        const std::vector<uint8_t> bytes = LevelBytes(OneOfEach(version));
        // Each length up to 64 bytes is tried, then 95, 126 and so on. As 31 is no multiple of 4,
        // these later cuts also fall inside 32-bit fields. The full length is left out, since that
        // load would succeed.
        for (size_t n = 0; n < bytes.size(); n += n < 64 ? 1 : 31) {
            ASSERT_TRUE(SaveBytes("level/cut.klf", std::vector<uint8_t>(bytes.begin(), bytes.begin() + n)));
            world.m_iLevelErrorSeverity = 0;
            EXPECT_FALSE(world.LoadLevel("level/cut.klf", -1)) << "cut at " << n;
            // A late cut can leave records of the part that was read, so the world is emptied
            // before the same bytes go through the other loader.
            world.Clear(true);
            EXPECT_FALSE(world.LoadLevelStatics("level/cut.klf")) << "cut at " << n;
        }
    }
}

TEST_F(LevelFileTest, TheSampleLevelLoadsAndItsTrafficDrives) {
    ASSERT_TRUE(WriteSampleLevel(nullptr));
    CTileManager tiles;
    tiles.Init();
    // The global points at a local object. The result of the load is kept in a variable and
    // checked only after the reset, because an assertion that returned earlier would leave the
    // global dangling.
    g_pTileManager = &tiles;
    boxes.boxes.clear();
    const bool loaded = world.LoadLevel("level/sample.klf", -1);
    g_pTileManager = nullptr;
    ASSERT_TRUE(loaded);
    for (const auto& b : boxes.boxes)
        ADD_FAILURE() << b.text;
    EXPECT_EQ(tiles.m_iTileCount, 140);
    EXPECT_EQ(tiles.m_iPageCount, 1) << "four tiles, one page";
    EXPECT_EQ(world.Houses().GetLiveCount(), 4);
    EXPECT_EQ(world.Persons().GetLiveCount(), 4);
    EXPECT_EQ(world.LiquidAreas().GetLiveCount(), 1);
    // Two edges of two points each give nodes 0 to 3; the crossing is added after them and so is
    // node 4.
    ASSERT_EQ(world.m_iRoadNodeCount, 5) << "four ends and the crossing";
    int links = 0;
    for (int32_t n : world.m_RoadNodes[4].aiNeighbours)
        links += n >= 0;
    EXPECT_EQ(links, 4);
    // A fixed seed makes the spawners draw the same cars and delays in each run.
    Platform::SRand(7);
    std::map<int32_t, std::pair<float, float>> first;
    float farthest = 0;
    // At 20 ticks a second this is half a minute of traffic.
    for (int tick = 0; tick < 600; ++tick) {
        world.Update();
        for (int32_t i = 0; i < world.Cars().GetHighWater(); ++i) {
            auto* car = dynamic_cast<CCar*>(world.Cars().At(i));
            // Mode 4 is what a car made by a path's spawner is in. Empty slots give a null pointer
            // and are passed over with the other cars.
            if (!car || car->m_iMode != 4)
                continue;
            // emplace leaves an entry that already exists alone, so the map keeps the place where
            // each car was first seen and the distance below is measured from there.
            auto [it, added] = first.emplace(car->m_iId, std::pair(car->m_fPosX, car->m_fPosY));
            farthest = std::max(farthest, DistanceXY(it->second.first, it->second.second, car->m_fPosX, car->m_fPosY));
        }
    }
    EXPECT_GE(first.size(), 3u) << "the spawners made cars";
    EXPECT_GT(farthest, 200.0f) << "and they drive";
    for (const auto& b : boxes.boxes)
        ADD_FAILURE() << b.text;
}

} // namespace
