// The sample level played for a while, saved to a savegame file and loaded back: the
// loaded world is the saved one, object by object, whether the world still held the
// level or its statics had to come from the level file.
#include "Mission/BaseMission.h"
#include "Platform/Random.h"
#include "Shell/Shell.h"
#include "World/GazerTarget.h"
#include "World/Savegame.h"
#include "World/TileManager.h"
#include "World/WorldSaveFixture.h"
#include "writers/LevelWriter.h"
#include "writers/SampleLevel.h"
#include "writers/WriterFile.h"

#include <cstring>
#include <tuple>

namespace {

// What makes two worlds the same: every table slot by slot, the gazer targets, the
// level's statics and the road graph built from them.
struct WorldImage {
    std::vector<std::vector<uint8_t>> records;
    std::vector<std::tuple<int32_t, int32_t, int32_t, std::string>> gazers;
    std::vector<std::vector<int32_t>> roadNodes;
    std::string level;
    std::vector<int32_t> scalars;
    int32_t idCounter = 0;

    bool operator==(const WorldImage&) const = default;
};

class SampleSavegameTest : public kv2test::WorldSaveTest {
protected:
    void SetUp() override {
        // The real level reader: the double of the world block's tests is not wanted.
        const auto reader = g_LoadLevelForSavegame;
        WorldSaveTest::SetUp();
        if (IsSkipped())
            return;
        g_LoadLevelForSavegame = reader;
        ASSERT_TRUE(kv2w::WriteSampleLevel(nullptr));
        ASSERT_TRUE(kv2w::SaveBytes(Game() + "/level/other.klf", kv2w::LevelBytes(kv2w::SmallSampleLevel(115))));
        m_pOldMission = g_pCurrentMission;
        mission = new CBaseMission;
        mission->m_iMissionNumber = 4;
        g_pCurrentMission = mission;
        g_SavegameHooks.createMission = [](int32_t number) {
            auto* m = new CBaseMission;
            m->m_iMissionNumber = number;
            return m;
        };
        boxes.boxes.clear();
        ASSERT_TRUE(LoadLevel("level/sample.klf"));
        // Traffic and walkers under way.
        Platform::SRand(7);
        for (int tick = 0; tick < 300; ++tick)
            world->Update();
        mission->m_iTicks = 300;
    }
    void TearDown() override {
        if (g_pCurrentMission != m_pOldMission)
            delete g_pCurrentMission;
        g_pCurrentMission = m_pOldMission;
        g_SavegameHooks = SSavegameHooks();
        g_iSavedTicks = 0;
        WorldSaveTest::TearDown();
    }

    bool LoadLevel(const char* path) {
        CTileManager tiles;
        tiles.Init();
        g_pTileManager = &tiles;
        const bool ok = world->LoadLevel(path, -1);
        g_pTileManager = nullptr;
        return ok;
    }

    WorldImage Image() {
        WorldImage image;
        image.records = Records();
        for (const CGazerTarget* g : world->m_GazerTargets) {
            if (g)
                image.gazers.emplace_back(g->m_iX, g->m_iY, g->m_iRadius, g->m_pName);
            else
                image.gazers.emplace_back(-1, -1, -1, "<none>");
        }
        for (int32_t n = 0; n < world->m_iRoadNodeCount; ++n) {
            const SRoadNode& node = world->m_RoadNodes[static_cast<size_t>(n)];
            std::vector<int32_t> v{node.iX, node.iY};
            v.insert(v.end(), std::begin(node.aiNeighbours), std::end(node.aiNeighbours));
            v.insert(v.end(), std::begin(node.aiValues), std::end(node.aiValues));
            image.roadNodes.push_back(v);
        }
        image.level = world->m_sLevelPath;
        int32_t groundTiles = 0;
        for (int32_t r = 0; r < world->m_sRows; ++r)
            for (int32_t c = 0; c < world->m_sColumns; ++c)
                groundTiles += world->Grid().Tile(c, r) >= 0;
        image.idCounter = g_iObjectCounter;
        image.scalars = {groundTiles,
                         world->m_iTileCount,
                         world->m_sColumns,
                         world->m_sRows,
                         world->m_iPixelWidth,
                         world->m_iPixelHeight,
                         world->m_Clock.iHour,
                         world->m_Clock.iMinute,
                         world->m_Clock.iMinuteCounter,
                         world->m_Clock.iTickCounter,
                         world->m_iF101Count,
                         world->m_iF113Count,
                         world->m_iF117Count,
                         world->m_iTintColor,
                         static_cast<int32_t>(world->m_Paths.size()),
                         static_cast<int32_t>(world->m_GlobalEdges.size()),
                         static_cast<int32_t>(world->m_Spots.size()),
                         static_cast<int32_t>(world->m_WaitPoints.size()),
                         world->LiquidAreas().GetLiveCount()};
        return image;
    }

    // Names what differs, so that a failure says which table went wrong. Liquid areas
    // read from the level file again take new ids, above the saved counter.
    void ExpectSame(const WorldImage& loaded, const WorldImage& saved, bool statics) {
        ASSERT_EQ(loaded.records.size(), saved.records.size());
        for (size_t i = 0; i < saved.records.size(); ++i)
            EXPECT_EQ(loaded.records[i], saved.records[i]) << "record " << i;
        EXPECT_EQ(loaded.gazers, saved.gazers);
        EXPECT_EQ(loaded.roadNodes, saved.roadNodes);
        EXPECT_EQ(loaded.level, saved.level);
        EXPECT_EQ(loaded.scalars, saved.scalars);
        if (!statics) {
            EXPECT_EQ(loaded.idCounter, saved.idCounter);
        }
        EXPECT_GE(loaded.idCounter, saved.idCounter);
        for (int32_t kind : {kKindObject, kKindHouse, kKindCar, kKindPerson, kKindVObject, kKindLiquidArea}) {
            const CObjectTable<CBaseObject>& table = *world->GetTable(kind);
            for (int32_t i = 0; i < table.GetHighWater(); ++i)
                if (const CBaseObject* o = table.At(i)) {
                    EXPECT_LE(o->m_iId, loaded.idCounter) << "a new object would repeat id " << o->m_iId;
                }
        }
    }

    CBaseMission* mission = nullptr;
    CBaseMission* m_pOldMission = nullptr;
};

TEST_F(SampleSavegameTest, TheSampleLevelUnderWayIsPopulated) {
    EXPECT_GT(Image().scalars[0], 0) << "the level has ground tiles";
    // Without moving cars and persons the comparison proves little.
    int moving = 0;
    for (int32_t i = 0; i < world->Cars().GetHighWater(); ++i)
        moving += world->Cars().At(i) != nullptr;
    EXPECT_GE(moving, 3);
    EXPECT_EQ(world->Persons().GetLiveCount(), 4);
    EXPECT_EQ(world->Houses().GetLiveCount(), 4);
    EXPECT_GT(world->Objects().GetLiveCount() + world->VObjects().GetLiveCount(), 0);
    EXPECT_FALSE(world->m_GazerTargets.empty());
    EXPECT_EQ(world->m_iRoadNodeCount, 5);
}

TEST_F(SampleSavegameTest, ASavedGameOfTheSameLevelLoadsBackIdentical) {
    const WorldImage saved = Image();
    ASSERT_TRUE(SaveGame("sample", false, "Probe"));
    // Play on, so that the loaded world must undo it.
    for (int tick = 0; tick < 100; ++tick)
        world->Update();
    ASSERT_TRUE(LoadGame("sample", false));
    mission = nullptr;
    ExpectSame(Image(), saved, false);
    for (const auto& b : boxes.boxes)
        ADD_FAILURE() << b.text;
    // The loaded world runs on.
    for (int tick = 0; tick < 100; ++tick)
        world->Update();
}

TEST_F(SampleSavegameTest, ASavedGameLoadsIntoAWorldOfAnotherLevelOrNone) {
    const WorldImage saved = Image();
    ASSERT_TRUE(SaveGame("sample", false, nullptr));
    struct Case {
        const char* what;
        const char* level; // null: the world is empty
    };
    // A full clear (as a mission's end does) leaves no level behind: the load must read it again.
    for (const Case& c : {Case{"no level", nullptr}, Case{"another level", "level/other.klf"}}) {
        SCOPED_TRACE(c.what);
        world->Clear(true);
        if (c.level) {
            ASSERT_TRUE(LoadLevel(c.level));
        }
        ASSERT_TRUE(LoadGame("sample", false));
        mission = nullptr;
        ExpectSame(Image(), saved, true);
        for (const auto& b : boxes.boxes)
            ADD_FAILURE() << b.text;
        for (int tick = 0; tick < 100; ++tick)
            world->Update();
    }
}

} // namespace
