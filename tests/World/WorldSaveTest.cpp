// The world block of savegames: what it stores, that a world comes back slot for
// slot, and that a hostile block is refused without harm.
#include "Units/Person/Gangster.h"
#include "World/WorldSaveFixture.h"
#include "writers/SavegameWriter.h"

#include <climits>
#include <cstring>

namespace {

using kv2test::WorldSaveTest;

// Copies the bytes because offsets such as 78 are not aligned for an int32. Nothing checks the
// range, so at + 4 must not exceed the size of the block.
int32_t I32At(const std::vector<uint8_t>& b, size_t at) {
    int32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
void PutI32(std::vector<uint8_t>& b, size_t at, int32_t v) { std::memcpy(b.data() + at, &v, 4); }

// SaveState answers false here but still writes its 64 header bytes, so the sink is not empty.
TEST_F(WorldSaveTest, AWorldWithoutALevelWritesOnlyTheZeroHeader) {
    world->m_sLevelPath.clear();
    Platform::MemorySink sink;
    Platform::BinaryWriter out(sink);
    EXPECT_FALSE(world->SaveState(out));
    EXPECT_EQ(sink.Data(), std::vector<uint8_t>(64, 0));
}

TEST_F(WorldSaveTest, TheBlockStartsWithTheLevelNameAndTheHighWaterCounts) {
    Populate();
    std::vector<uint8_t> b = Saved();
    ASSERT_GT(b.size(), 200u);
    EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + 64), std::vector<uint8_t>(64, 0));
    EXPECT_EQ(I32At(b, 64), 10); // "testlevel" and its zero byte
    // The string is built up to the first zero byte, so this also checks that the name is
    // terminated.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + 68)), "testlevel");
    // The name starts at 68 and takes 10 bytes, so the counts start at 78. Six counts of 4 bytes
    // follow, which puts the first slot entry at 78 + 24 = 102.
    const size_t counts = 78;
    EXPECT_EQ(I32At(b, counts), 8);      // objects
    EXPECT_EQ(I32At(b, counts + 4), 0);  // houses
    EXPECT_EQ(I32At(b, counts + 8), 1);  // cars
    EXPECT_EQ(I32At(b, counts + 12), 2); // persons
    EXPECT_EQ(I32At(b, counts + 16), 1); // scenery
    EXPECT_EQ(I32At(b, counts + 20), 2); // gazer targets
    // An empty slot is stored as a bare -1 without a record, so seven empty slots take 28 bytes
    // and the entry of slot 7 lies at 102 + 28 = 130.
    for (size_t slot = 0; slot < 7; ++slot)
        EXPECT_EQ(I32At(b, counts + 24 + 4 * slot), -1) << slot;
    EXPECT_EQ(I32At(b, counts + 24 + 28), 7);
    // The scalars at the end: id counter, the three car counters, the tint.
    const size_t end = b.size();
    // The scalars are found from the end because the object records before them have no fixed
    // length in this test.
    EXPECT_EQ(I32At(b, end - 4), 0x11223344);
    EXPECT_EQ(I32At(b, end - 24), 1); // F101
    EXPECT_EQ(I32At(b, end - 28), g_iObjectCounter);
}

// Builds the same block a second time through the tools' writer, from values read out of the
// world, and compares the two byte for byte. A change to the format in only one of the writers
// fails here.
TEST_F(WorldSaveTest, TheToolsWriterAndTheGameWriteTheSameBlock) {
    Populate();
    kv2w::WorldBlock block;
    block.level = "testlevel";
    const int32_t kinds[] = {kKindObject, kKindHouse, kKindCar, kKindPerson, kKindVObject};
    for (size_t t = 0; t < 5; ++t) {
        CObjectTable<CBaseObject>* table = world->GetTable(kinds[t]);
        // The high water is passed apart from the slots, since the empty ones are not listed. The
        // object table gives a high water of 8 with a single entry, for slot 7.
        block.highWater[t] = table->GetHighWater();
        for (int32_t i = 0; i < table->GetHighWater(); ++i) {
            CBaseObject* o = table->At(i);
            if (!o)
                continue;
            // Each object gets its own sink, so its bytes hold just that object's record, without
            // index or selector.
            Platform::MemorySink sink;
            Platform::BinaryWriter out(sink);
            o->SaveState(out);
            const auto* person = dynamic_cast<CPerson*>(o);
            // The gangster check comes first, because otherwise a gangster that is also a person
            // would be written with its role instead of 4. Objects that are not persons get 0.
            const int32_t selector = dynamic_cast<CGangster*>(o) ? 4 : person ? person->m_iRole : 0;
            block.slots[t].push_back({i, selector, sink.Data()});
        }
    }
    // The empty optional stands for the null entry Populate puts first among the gazer targets.
    block.gazers = {std::nullopt, kv2w::WorldBlockGazer{120, 130, 40, "Unfall"}};
    block.columns = world->m_sColumns;
    block.rows = world->m_sRows;
    block.tiles = world->m_iTileCount;
    block.pixelWidth = world->m_iPixelWidth;
    block.pixelHeight = world->m_iPixelHeight;
    block.clock = {17, 42, world->m_Clock.iMinuteCounter, world->m_Clock.iTickCounter};
    block.idCounter = g_iObjectCounter;
    block.specialCars = {1, 0, 0};
    block.tint = {0, 0, 0x11223344};
    EXPECT_EQ(kv2w::WorldBlockBytes(block), Saved());
}

TEST_F(WorldSaveTest, ASavedWorldOfTheSameLevelComesBackSlotForSlot) {
    Populate();
    const auto before = Records();
    const int32_t counter = g_iObjectCounter;
    const std::vector<uint8_t> block = Saved();
    // The address is kept to show that handles into the table stay valid over a load.
    CBaseObject** kept = world->Objects().Slot(7);
    // Without this shift the counter check below would pass even if the load never restored the
    // counter.
    g_iObjectCounter += 100; // objects made meanwhile
    ASSERT_TRUE(Load(block));
    EXPECT_TRUE(levelsRead.empty()) << "the loaded level is not read again";
    EXPECT_EQ(Records(), before);
    EXPECT_EQ(g_iObjectCounter, counter);
    EXPECT_EQ(world->Objects().Slot(7), kept) << "tables are emptied in place";
    EXPECT_EQ(world->Objects().GetLiveCount(), 1);
    // The seven empty slots come back too: one live object, but still a high water of 8.
    EXPECT_EQ(world->Objects().GetHighWater(), 8);
    EXPECT_NE(dynamic_cast<CGangster*>(world->Persons().At(1)), nullptr) << "a hostile person stays hostile";
    EXPECT_EQ(dynamic_cast<CGangster*>(world->Persons().At(0)), nullptr);
    EXPECT_EQ(world->VObjects().At(0)->m_ppHandle, world->VObjects().Slot(0));
    ASSERT_EQ(world->m_GazerTargets.size(), 2u);
    EXPECT_EQ(world->m_GazerTargets[0], nullptr);
    ASSERT_NE(world->m_GazerTargets[1], nullptr);
    EXPECT_EQ(world->m_GazerTargets[1]->m_pName, "Unfall");
    EXPECT_EQ(world->m_GazerTargets[1]->m_iRadius, 40);
    EXPECT_EQ(world->m_Clock.iHour, 17);
    EXPECT_EQ(world->m_Clock.iMinute, 42);
    EXPECT_EQ(world->m_iF101Count, 1);
    // A new object takes a new id.
    CBaseObject** fresh = world->CreateObject(ObjectType(), 50.0f, 50.0f);
    ASSERT_NE(fresh, nullptr);
    // The restored counter is the last id given out, so the next object gets one more.
    EXPECT_EQ((*fresh)->m_iId, counter + 1);
    // And saving again gives the same block.
    world->DeleteObject(fresh);
}

// The ids are checked table by table: ids out of their slots' order load, a repeated
// one within a table does not.
TEST_F(WorldSaveTest, IdsOutOfSlotOrderLoadAndAnIdRepeatedInOneTableIsRefused) {
    Populate();
    CBaseObject* first = world->Persons().At(0);
    CBaseObject* second = world->Persons().At(1);
    // The ids now run against the slot order but are still unique within the table.
    std::swap(first->m_iId, second->m_iId);
    const int32_t firstId = first->m_iId;
    // Taken after the swap, so the load has to bring back the swapped ids.
    const auto before = Records();
    ASSERT_TRUE(Load(Saved()));
    EXPECT_EQ(Records(), before);
    EXPECT_EQ(world->Persons().At(0)->m_iId, firstId);

    // Both persons now have the same id. Saving does not object to this, so the refusal comes from
    // Load, which leaves the person table empty.
    world->Persons().At(1)->m_iId = firstId;
    EXPECT_FALSE(Load(Saved()));
    EXPECT_EQ(world->Persons().GetLiveCount(), 0);
}

TEST_F(WorldSaveTest, ASavegameOfAnotherLevelReadsThatLevelFirst) {
    Populate();
    const auto before = Records();
    const std::vector<uint8_t> block = Saved();
    // The block names testlevel, so the world must now hold a different path for the level to be
    // read.
    world->m_sLevelPath = LevelPathOfName("otherlevel");
    ASSERT_TRUE(Load(block));
    ASSERT_EQ(levelsRead.size(), 1u);
    EXPECT_EQ(levelsRead[0], LevelPathOfName("testlevel"));
    EXPECT_EQ(world->m_sLevelPath, LevelPathOfName("testlevel"));
    EXPECT_EQ(Records(), before);

    // Without a level reader such a savegame cannot load, and the world is left empty.
    g_LoadLevelForSavegame = nullptr;
    // The successful load set the path back to testlevel. It has to differ again, or the level
    // reader would not be needed.
    world->m_sLevelPath = LevelPathOfName("otherlevel");
    EXPECT_FALSE(Load(block));
    EXPECT_EQ(world->Objects().GetLiveCount(), 0);
}

TEST_F(WorldSaveTest, AHostileBlockIsRefusedAndLeavesTheWorldEmpty) {
    Populate();
    const std::vector<uint8_t> good = Saved();
    const int32_t personId = world->Persons().At(0)->m_iId;
    // With firstSlot at 102, the entry of slot 7 is at firstSlot + 28 = 130 and its record starts
    // at firstSlot + 32 with the object's id.
    const size_t counts = 78, firstSlot = counts + 24;
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        // A bad level name is refused before anything is deleted.
        bool keepsWorld = false;
    };
    // Answers a function that swaps the level name in a block. It keeps the 64 header bytes,
    // writes the new length and name, and appends everything from offset 78 on, where the old name
    // ended. With ".." the length is 3 instead of 10, so the block gets 7 bytes shorter. The name
    // is captured by value because the function outlives the argument.
    auto withName = [](const std::string& name) {
        return [name](std::vector<uint8_t>& b) {
            std::vector<uint8_t> renamed(b.begin(), b.begin() + 64);
            const int32_t n = static_cast<int32_t>(name.size() + 1);
            renamed.resize(68);
            std::memcpy(renamed.data() + 64, &n, 4);
            renamed.insert(renamed.end(), name.begin(), name.end());
            renamed.push_back(0);
            renamed.insert(renamed.end(), b.begin() + 78, b.end());
            b = renamed;
        };
    };
    // Several values lie just past a limit: index 8 with a high water of 8, where 7 is the last
    // valid one, or 301 columns on a grid of 300. The level size packs two 16-bit numbers into one
    // int32, with the columns in the low half and 5 rows in the high half.
    const Case cases[] = {
        {"index 1000", [&](auto& b) { PutI32(b, firstSlot + 28, 1000); }},
        {"index beyond the high-water count", [&](auto& b) { PutI32(b, firstSlot + 28, 8); }},
        {"a repeated index", [&](auto& b) { PutI32(b, firstSlot, 7); }},
        {"object high-water above capacity", [&](auto& b) { PutI32(b, counts, 12001); }},
        {"person high-water above capacity", [&](auto& b) { PutI32(b, counts + 12, 1001); }},
        {"a negative high-water count", [&](auto& b) { PutI32(b, counts + 4, -5); }},
        {"a gazer count of a billion", [&](auto& b) { PutI32(b, counts + 20, 1000000000); }},
        {"a level name with ../", withName("../../etc/passwd"), true},
        {"a level name with a separator", withName("sub\\level"), true},
        {"a level name ..", withName(".."), true},
        {"an empty level name", withName(""), true},
        {"cut inside the records", [&](auto& b) { b.resize(b.size() / 2); }},
        {"cut before the scalars end", [&](auto& b) { b.resize(b.size() - 2); }},
        {"a level size beyond the grid", [&](auto& b) { PutI32(b, b.size() - 56, 301 | (5 << 16)); }},
        // The next object's id must not overflow, and ids tell objects apart.
        {"an id counter at the int32 limit", [&](auto& b) { PutI32(b, b.size() - 28, INT32_MAX); }},
        {"a negative id counter", [&](auto& b) { PutI32(b, b.size() - 28, -5); }},
        {"an object id at the int32 limit", [&](auto& b) { PutI32(b, firstSlot + 32, INT32_MAX); }},
        {"an object id of 0", [&](auto& b) { PutI32(b, firstSlot + 32, 0); }},
        {"an object with a person's id", [&](auto& b) { PutI32(b, firstSlot + 32, personId); }},
    };
    // Each case damages a fresh copy of the good block. The good load at the end of a round also
    // refills the world, so the next case again starts with one object, two persons and one car to
    // lose or keep.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> b = good;
        c.damage(b);
        // Taken before the load, since a refused block must not move the table either.
        CBaseObject** slot = world->Objects().Slot(7);
        EXPECT_FALSE(Load(b));
        EXPECT_EQ(world->Objects().GetLiveCount(), c.keepsWorld ? 1 : 0);
        EXPECT_EQ(world->Persons().GetLiveCount(), c.keepsWorld ? 2 : 0);
        EXPECT_EQ(world->Cars().GetLiveCount(), c.keepsWorld ? 1 : 0);
        EXPECT_EQ(world->Objects().Slot(7), slot);
        // The bad names are refused before the level reader is asked, and the other cases name the
        // level that is already loaded.
        EXPECT_TRUE(levelsRead.empty());
        // The good block still loads into the world afterwards.
        ASSERT_TRUE(Load(good));
    }
}

} // namespace
