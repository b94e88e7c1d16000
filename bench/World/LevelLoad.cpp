// Load times of level files: the sample level, and a level with every table filled
// to its capacity on the full 300 x 600 grid (houses, objects, persons, cars, scenery
// and liquid areas), with the types already held.
#include "BenchDevice.h"

#include "Base/BankMgr.h"
#include "Base/Config.h"
#include "Platform/FileSystem.h"
#include "World/Environment/Environment.h"
#include "World/StuffHolder.h"
#include "World/TypeHolder.h"
#include "writers/LevelWriter.h"
#include "writers/SampleLevel.h"
#include "writers/SampleTypes.h"
#include "writers/StuffWriter.h"
#include "writers/WriterFile.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

using namespace kv2w;

// Builds a level in memory with its tables filled to the limits, writes it beside the sample level
// in a temporary game directory, and times loading each of them. One Game object does the setup on
// first use and is shared by both benchmarks. Each measured load goes into the same world, on top
// of what the previous load left there.
LevelFile FullLevel() {
    LevelFile level;
    level.columns = 300;
    level.rows = 600;
    // One tile for each of the 180000 cells, all with the same value.
    level.tiles.assign(300 * 600, 1);
    // Lays index i out in rows of the given length. For i = 45 with 40 across and step 400 it
    // gives column 5, row 1, so the point (2100, 500). Length and step must keep the result within
    // 16 bits: the widest row here, 150 objects at step 120, ends at 17980.
    auto at = [](int i, int across, int step) {
        return SPoint16{static_cast<int16_t>(100 + (i % across) * step),
                        static_cast<int16_t>(100 + (i / across) * step)};
    };
    for (int i = 0; i < kMaxHouses; ++i) {
        HouseRecord h;
        h.name = "Haus " + std::to_string(i);
        h.typeName = i % 2 ? "Wohnhaus" : "Lagerhalle";
        h.position = at(i, 40, 400);
        level.houses.push_back(h);
    }
    for (int i = 0; i < kMaxObjects; ++i) {
        ObjectRecord o;
        o.category = "Nature";
        o.typeName = "Baum";
        o.position = at(i, 150, 120);
        level.objects.push_back(o);
    }
    for (int i = 0; i < kMaxPersons; ++i) {
        PersonRecord p;
        p.type = "Civil - Man1";
        const SPoint16 pos = at(i, 50, 350);
        // Persons and cars use the same lattice and are kept apart by offsets: for index 0 the
        // person stands at (160, 100) and the car at (250, 250).
        p.drawX = static_cast<int16_t>(pos.x + 60);
        p.drawY = pos.y;
        level.persons.push_back({0, p});
    }
    for (int i = 0; i < kMaxCars; ++i) {
        CarRecord c;
        c.type = "Civil - Car1";
        const SPoint16 pos = at(i, 50, 350);
        c.x = static_cast<int16_t>(pos.x + 150);
        c.y = static_cast<int16_t>(pos.y + 150);
        c.mode = 1;
        level.cars.push_back(c);
    }
    for (int i = 0; i < kMaxVObjects; ++i) {
        // Each area is a rectangle of 80 by 60 with its corners listed in turn, for index 0 from
        // (100, 100) to (180, 160).
        const SPoint16 p = at(i, 40, 450);
        level.vobjects.push_back(
            {1,
             "Wiese",
             {p, {int16_t(p.x + 80), p.y}, {int16_t(p.x + 80), int16_t(p.y + 60)}, {p.x, int16_t(p.y + 60)}},
             "Holz",
             "Wiese",
             ""});
    }
    for (int i = 0; i < kMaxLiquidAreas; ++i) {
        const SPoint16 p = at(i, 40, 450);
        // The shift by 200 keeps the liquid clear of the scenery rectangle of the same index: for
        // index 0 it starts at (300, 300).
        const int16_t x = static_cast<int16_t>(p.x + 200), y = static_cast<int16_t>(p.y + 200);
        level.liquids.push_back(
            {2,
             "Pfuetze",
             3,
             0,
             0,
             {{x, y}, {int16_t(x + 40), y}, {int16_t(x + 40), int16_t(y + 40)}, {x, int16_t(y + 40)}}});
    }
    // The two streets cross at (9000, 3000), though neither lists a point there.
    level.edges.push_back({1, "Strasse", {{0, 3000}, {19000, 3000}}, {1, 1}});
    level.edges.push_back({1, "Quer", {{9000, 0}, {9000, 9000}}, {1, 1}});
    // The type lists are gathered from the records, so this has to follow the last record added.
    level.types = TypeListsOf(level);
    return level;
}

struct Game {
    Game() {
        char tmpl[] = "/tmp/kv2benchlevelXXXXXX";
        // mkdtemp writes the final name into the array, which is why the template is a local array
        // and not a string literal.
        dir = mkdtemp(tmpl);
        std::snprintf(g_Config.GamePath, sizeof g_Config.GamePath, "%s", dir.c_str());
        Platform::SetCurrentDir(dir);
        if (!OpenBenchDevice())
            std::abort();
        g_pBankMgr = new CBankMgr();
        // The type files must be on disk before the holders below read them. Both holders are then
        // published before the first LoadLevel.
        WriteSampleTypes(dir);
        stuff.LoadMaterials();
        stuff.LoadTerrains();
        g_pStuffHolder = &stuff;
        types.Init();
        g_pTypeHolder = &types;
        WriteSampleLevel(nullptr);
        SaveBytes("level/full.klf", LevelBytes(FullLevel()));
        InitDirectionTable();
        SetCurrentWorld(&world);
        SetGameWorld(&world);
        // The types load once; the measured loads find them held.
        world.LoadLevel("level/sample.klf", -1);
        world.LoadLevel("level/full.klf", -1);
    }
    std::string dir;
    CStuffHolder stuff;
    CTypeHolder types;
    CEnvironment world;
};

Game& TheGame() {
    // Built on the first call and never deleted, so no destructor of the game runs at exit.
    static Game* game = new Game;
    return *game;
}

void BM_LoadSampleLevel(benchmark::State& state) {
    Game& game = TheGame();
    for (auto _ : state)
        benchmark::DoNotOptimize(game.world.LoadLevel("level/sample.klf", -1));
}
BENCHMARK(BM_LoadSampleLevel)->Unit(benchmark::kMillisecond);

void BM_LoadFullLevel(benchmark::State& state) {
    Game& game = TheGame();
    for (auto _ : state)
        benchmark::DoNotOptimize(game.world.LoadLevel("level/full.klf", -1));
    // The counts are read after the timing and describe the world as the last load left it.
    state.counters["objects"] = game.world.Objects().GetLiveCount();
    state.counters["houses"] = game.world.Houses().GetLiveCount();
    state.counters["persons"] = game.world.Persons().GetLiveCount();
    state.counters["cars"] = game.world.Cars().GetLiveCount();
}
BENCHMARK(BM_LoadFullLevel)->Unit(benchmark::kMillisecond);

} // namespace
