// A full-capacity world (12000 objects, 1000 houses, cars, persons and scenery
// objects, each unit with an idle action queued) saved and loaded: the world block in
// memory, and the whole compressed savegame file through SaveGame and LoadGame.
#include "Action/Action.h"
#include "Base/Config.h"
#include "Base/FPHolder.h"
#include "Base/FloorPolygon.h"
#include "Base/Helper.h"
#include "Mission/BaseMission.h"
#include "Platform/Random.h"
#include "Platform/Stream.h"
#include "Shell/Shell.h"
#include "Units/Car/CarType.h"
#include "Units/House/House.h"
#include "Units/House/HouseType.h"
#include "Units/Object/ObjectType.h"
#include "Units/Person/PersonType.h"
#include "World/Environment/Environment.h"
#include "World/Environment/WorldSave.h"
#include "World/Savegame.h"
#include "World/TypeHolder.h"
#include "World/VObject.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace {

// Fills a world to its limits once and measures four ways through it: the world block written to a
// file, the block read from memory, and SaveGame and LoadGame on a whole savegame. The world is a
// function static shared by the benchmarks, and the loads replace its contents while they run.
// Types, mission and game directory are reached through globals, so they are installed before the
// first save or load.
std::unique_ptr<CFloorPolygon> Box(int w, int h) {
    CFloorPolygon ring;
    ring.InsertVertex(0, static_cast<int16_t>(-w), static_cast<int16_t>(-h));
    ring.InsertVertex(1, static_cast<int16_t>(w), static_cast<int16_t>(-h));
    ring.InsertVertex(2, static_cast<int16_t>(w), static_cast<int16_t>(h));
    ring.InsertVertex(3, static_cast<int16_t>(-w), static_cast<int16_t>(h));
    auto polygon = std::make_unique<CFloorPolygon>();
    polygon->AssignTranslated(ring, 0, 0);
    return polygon;
}

// The types are held where a loading world looks them up.
struct InstalledTypes {
    // The holder is initialised before the global points to it.
    InstalledTypes() {
        types.Init();
        g_pTypeHolder = &types;
    }
    // The pointer is cleared in the body, before the member it points to is destroyed.
    ~InstalledTypes() { g_pTypeHolder = nullptr; }
    CTypeHolder types;
};

// The polygon vertex pool the game makes at start-up: footprints take their float
// vertices from it and give them back, as they do in the game. Made first, so that it
// outlives every polygon.
struct InstalledVertexPool {
    InstalledVertexPool() { g_pFPHolder = &pool; }
    ~InstalledVertexPool() { g_pFPHolder = nullptr; }
    CFPHolder pool;
};

// Member order matters here: the types are declared after the vertex pool and before the world, so
// they are destroyed after the world and before the pool.
struct SavedWorld {
    InstalledVertexPool vertexPool;
    std::unique_ptr<CFloorPolygon> carShape = Box(30, 15), personShape = Box(4, 3), objectShape = Box(16, 10),
                                   houseShape = Box(60, 40);
    InstalledTypes held;
    // The holder takes ownership of each type, and the references are only good while it lives.
    // They are therefore declared after it.
    CCarType& carType = *held.types.AddType(std::make_unique<CCarType>("LF16"));
    CPersonType& personType = *held.types.AddType(std::make_unique<CPersonType>("Civilian"));
    CObjectType& objectType = *held.types.AddType(std::make_unique<CObjectType>("Crate", "Things"));
    CHouseType& houseType = *held.types.AddType(std::make_unique<CHouseType>("Haus"));
    std::unique_ptr<CEnvironment> world;
    std::filesystem::path dir;

    SavedWorld() {
        InitDirectionTable();
        // The process id in the name keeps two runs at the same time out of each other's
        // directory.
        dir = std::filesystem::temp_directory_path() / ("kv2savebench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        std::snprintf(g_Config.GamePath, sizeof g_Config.GamePath, "%s", dir.string().c_str());
        auto shape = [](CBaseType& type, const CFloorPolygon& box) {
            // Taking the slot by reference lets a missing polygon be created in the type itself.
            // Each slot then gets the same box, whatever direction it serves.
            for (CFloorPolygon*& f : type.m_ppFootprints) {
                if (!f)
                    f = new CFloorPolygon;
                f->AssignTranslated(box, 0, 0);
            }
        };
        shape(carType, *carShape);
        shape(personType, *personShape);
        shape(objectType, *objectShape);
        shape(houseType, *houseShape);
        world = std::make_unique<CEnvironment>();
        SetCurrentWorld(world.get());
        SetGameWorld(world.get());
        world->SetLevelSize(300, 600);
        // No level is loaded here, so the path is set by hand, from the same name that the
        // savegame benchmarks pass.
        world->m_sLevelPath = LevelPathOfName("full");
        Platform::SRand(1234);
        auto x = [] { return static_cast<float>(Platform::Rand() % 19000 + 100); };
        auto y = [] { return static_cast<float>(Platform::Rand() % 9400 + 100); };
        auto idle = [](CBaseObject** h) { (*h)->AddAction(4, kActIdle); };
        // Objects are left without an action. Only cars and persons go through idle.
        for (int i = 0; i < kMaxObjects; ++i)
            world->CreateObject(&objectType, x(), y());
        for (int i = 0; i < kMaxCars; ++i)
            idle(world->CreateCar(&carType, 2, x(), y(), static_cast<int8_t>(i % 16)));
        // Every fifth person gets role 4 and the others 0, so 1000 persons split into 200 and 800.
        for (int i = 0; i < kMaxPersons; ++i)
            idle(world->CreatePerson(&personType, i % 5 == 0 ? 4 : 0, x(), y(), static_cast<int8_t>(i % 16)));
        for (int i = 0; i < kMaxVObjects; ++i)
            world->InsertIntoTable(kKindVObject, new CVObject);
        // Houses get a type and a table slot, but no position is set and RegisterObject is not
        // called.
        for (int i = 0; i < kMaxHouses; ++i) {
            auto* house = new CHouse;
            house->SetType(&houseType);
            world->InsertIntoTable(kKindHouse, house);
        }
        g_pCurrentMission = new CBaseMission;
        g_pCurrentMission->m_iMissionNumber = 4;
        // Gives a load a plain mission that carries the number it was handed. The caller receives
        // the raw pointer and with it the object.
        g_SavegameHooks.createMission = [](int32_t number) -> CBaseMission* {
            auto* m = new CBaseMission;
            m->m_iMissionNumber = number;
            return m;
        };
    }
    ~SavedWorld() {
        // Deletes whichever mission the global points to by now, and does so while the world still
        // exists. The world follows before the members it depends on, and the directory goes last.
        delete g_pCurrentMission;
        g_pCurrentMission = nullptr;
        world.reset();
        std::filesystem::remove_all(dir);
    }
};

SavedWorld& World() {
    static SavedWorld w;
    return w;
}

// Serialises the current state of the shared world, so after a load it gives the loaded state.
std::vector<uint8_t> Block() {
    Platform::MemorySink sink;
    Platform::BinaryWriter out(sink);
    World().world->SaveState(out);
    return sink.Data();
}

// The block written as a savegame writes it: through the game's file writer, stored in
// gzip's frame.
void BM_SaveWorldBlock(benchmark::State& state) {
    World();
    const std::string path = (World().dir / "block.bin").string();
    for (auto _ : state) {
        // A new output is made in each iteration, so opening and closing the file are part of the
        // measured time.
        Platform::GzOutput file;
        if (!file.Open(path, true, false, Platform::GzOutput::kStored)) {
            state.SkipWithError("the world block file was not created");
            break;
        }
        Platform::BinaryWriter out(file);
        // Close is checked as well, since data still held back can fail to be written at that
        // point. It is not called here if SaveState has already failed.
        if (!World().world->SaveState(out) || !out.Close())
            state.SkipWithError("the world block was not written");
    }
    // This is the size of the plain block, serialised once more in memory after the timing, and
    // not the size of the file.
    state.counters["bytes"] = static_cast<double>(Block().size());
}
BENCHMARK(BM_SaveWorldBlock)->Unit(benchmark::kMillisecond);

void BM_LoadWorldBlock(benchmark::State& state) {
    // The block is made once, outside the timing, and stays alive for all readers that point into
    // it.
    const std::vector<uint8_t> block = Block();
    for (auto _ : state) {
        // A new reader for each iteration starts again at the first byte.
        Platform::BinaryReader in = Platform::BinaryReader::FromMemory(block.data(), block.size());
        if (!World().world->LoadState(in))
            state.SkipWithError("the world block did not load");
    }
}
BENCHMARK(BM_LoadWorldBlock)->Unit(benchmark::kMillisecond);

void BM_SaveGameFile(benchmark::State& state) {
    World();
    for (auto _ : state)
        if (!SaveGame("full", false, "Benchmark"))
            state.SkipWithError("SaveGame failed");
}
BENCHMARK(BM_SaveGameFile)->Unit(benchmark::kMillisecond);

void BM_LoadGameFile(benchmark::State& state) {
    World();
    // Writes the file first, so that this benchmark also works when it is chosen alone.
    SaveGame("full", false, "Benchmark");
    for (auto _ : state)
        if (!LoadGame("full", false))
            state.SkipWithError("LoadGame failed");
}
BENCHMARK(BM_LoadGameFile)->Unit(benchmark::kMillisecond);
// With the thread that unpacks the file while the running game is copied aside.
BENCHMARK(BM_LoadGameFile)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

} // namespace
