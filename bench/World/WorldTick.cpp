// A full world: 1000 persons, 1000 cars and 12000 objects spread over the 300 x 600
// grid, every one with an idle action in its queue. Measures one world tick and
// 10000 radius queries of radius 300. A second world has fire engines with lights,
// sirens and heat, each with its crew seated, half of them driving across the map.
#include "Action/Action.h"
#include "Base/FPHolder.h"
#include "Base/FloorPolygon.h"
#include "Base/Helper.h"
#include "Mission/BaseMission.h"
#include "Movement/CornerStore.h"
#include "Platform/Random.h"
#include "Shell/Shell.h"
#include "Units/Car/Car.h"
#include "Units/Car/CarType.h"
#include "Units/Object/ObjectType.h"
#include "Units/Person/PersonType.h"
#include "World/BaseObject.h"
#include "World/Environment/Environment.h"
#include "World/Material.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace {

// Keeps two worlds as function statics, each built on first use: one where units idle, and one
// with crewed cars of which half drive. The tick benchmarks first point the global world and
// mission at the world they are about to run, because building or running the other may have
// changed them. The radius queries use the idle world in whatever state earlier ticks left it.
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

struct FullWorld {
    // Shapes and types are declared before the world, so they outlive the units that refer to
    // them.
    std::unique_ptr<CFloorPolygon> carShape = Box(30, 15), personShape = Box(4, 3), objectShape = Box(16, 10);
    CCarType carType{"LF16"};
    CPersonType personType{"Civilian"};
    CObjectType objectType{"Crate", "Things"};
    std::unique_ptr<CEnvironment> world;

    FullWorld() {
        InitDirectionTable();
        auto shape = [](CBaseType& type, const CFloorPolygon& box) {
            // Only slots that already hold a polygon are filled, and null slots are left alone.
            for (CFloorPolygon* f : type.m_ppFootprints)
                if (f)
                    f->AssignTranslated(box, 0, 0);
        };
        shape(carType, *carShape);
        shape(personType, *personShape);
        shape(objectType, *objectShape);
        world = std::make_unique<CEnvironment>();
        world->SetLevelSize(300, 600);
        // The fixed seed repeats the sequence of draws, so the load stays comparable between runs.
        Platform::SRand(1234);
        auto x = [] { return static_cast<float>(Platform::Rand() % 19000 + 100); };
        auto y = [] { return static_cast<float>(Platform::Rand() % 9400 + 100); };
        auto idle = [](CBaseObject** h) { (*h)->AddAction(4, kActIdle); };
        for (int i = 0; i < kMaxObjects; ++i)
            idle(world->CreateObject(&objectType, x(), y()));
        for (int i = 0; i < kMaxCars; ++i)
            idle(world->CreateCar(&carType, 2, x(), y(), static_cast<int8_t>(i % 16)));
        for (int i = 0; i < kMaxPersons; ++i)
            idle(world->CreatePerson(&personType, 0, x(), y(), static_cast<int8_t>(i % 16)));
    }
    ~FullWorld() { world.reset(); }
};

FullWorld& World() {
    static FullWorld w;
    return w;
}

struct TrafficWorld {
    std::unique_ptr<CFloorPolygon> carShape = Box(30, 15), personShape = Box(4, 3), objectShape = Box(16, 10);
    CCarType engine{"F101"};
    CPersonType personType{"Firefighter"};
    CObjectType objectType{"Crate", "Things"};
    CMaterial steel;
    CBaseMission mission;
    CFPHolder vertexPool;
    CCLHolder corners;
    std::unique_ptr<CEnvironment> world;
    std::vector<CCar*> drivers;

    TrafficWorld() {
        InitDirectionTable();
        // The holders are published before the footprints are filled and before any car is made.
        g_pFPHolder = &vertexPool;
        g_pCLHolder = &corners;
        auto shape = [](CBaseType& type, const CFloorPolygon& box) {
            for (CFloorPolygon* f : type.m_ppFootprints)
                if (f)
                    f->AssignTranslated(box, 0, 0);
        };
        shape(engine, *carShape);
        shape(personType, *personShape);
        shape(objectType, *objectShape);
        engine.m_iCrew = 1;
        engine.m_fSpeed = 4.0f;
        engine.m_iPassClass = 1;
        // Both calculations follow the filling of the footprints, which must have their final
        // shape by then.
        engine.CalcExtents();
        engine.CalcFootprintBoxes();
        steel.m_iIgnitionHeat = 6000;
        steel.m_iCooling = 30;
        engine.m_pMaterial = &steel;
        for (int i = 0; i < 2; ++i) {
            CCarTypeLight light;
            light.bEnabled = true;
            light.iBlinkRate = 5;
            // The two lights get phases 0 and 5 at the same blink rate of 5, so they do not start
            // in step.
            light.iPhase = 5 * i;
            light.bGroundLight = true;
            engine.m_pLights.push_back(light);
        }
        // The count is kept apart from the vector and has to match the two entries added above.
        engine.m_iLightCount = 2;
        g_pCurrentMission = &mission;
        world = std::make_unique<CEnvironment>();
        world->SetLevelSize(300, 600);
        SetCurrentWorld(world.get());
        Platform::SRand(1234);
        auto x = [] { return static_cast<float>(Platform::Rand() % 19000 + 100); };
        auto y = [] { return static_cast<float>(Platform::Rand() % 9400 + 100); };
        for (int i = 0; i < kMaxObjects; ++i)
            world->CreateObject(&objectType, x(), y());
        for (int i = 0; i < kMaxCars; ++i) {
            CCar* car = static_cast<CCar*>(*world->CreateCar(&engine, 2, x(), y(), static_cast<int8_t>(i % 16)));
            // The crew member is created at the car's own position and handed over at once by its
            // handle.
            car->EnterCar(world->CreatePerson(&personType, 5, car->m_fPosX, car->m_fPosY, 0));
            car->m_aEscape[3].weight = 1600; // some heat every tick
            // Even indices become drivers and odd ones idle, 500 each of 1000 cars. The list holds
            // plain pointers, good only as long as the world keeps those cars.
            if (i % 2 == 0)
                drivers.push_back(car);
            else
                car->AddAction(4, kActIdle);
        }
    }
    ~TrafficWorld() {
        // The world is destroyed while mission and holders can still be reached through their
        // globals.
        world.reset();
        g_pCurrentMission = nullptr;
        g_pCLHolder = nullptr;
        g_pFPHolder = nullptr;
    }
    // Drivers that arrived set off again.
    void KeepDriving() {
        for (CCar* car : drivers)
            if (car->GetActionCount() == 0)
                car->QueueMoveTo(4, static_cast<float>(Platform::Rand() % 19000 + 100),
                                 static_cast<float>(Platform::Rand() % 9400 + 100), -1);
    }
};

TrafficWorld& Traffic() {
    static TrafficWorld w;
    return w;
}

void BM_WorldUpdate(benchmark::State& state) {
    CEnvironment& world = *World().world;
    // Building this world does not make it the current one, so it is done here.
    SetCurrentWorld(&world);
    // The idle world runs without a mission, even if the driving benchmark has set one before.
    g_pCurrentMission = nullptr;
    for (auto _ : state)
        world.Update();
    // The counter named objects adds up three tables: 12000 objects, 1000 cars and 1000 persons
    // give 14000.
    state.counters["objects"] =
        world.Objects().GetLiveCount() + world.Cars().GetLiveCount() + world.Persons().GetLiveCount();
}
BENCHMARK(BM_WorldUpdate)->Unit(benchmark::kMillisecond);

void BM_WorldUpdateDrivingCars(benchmark::State& state) {
    TrafficWorld& traffic = Traffic();
    SetCurrentWorld(traffic.world.get());
    g_pCurrentMission = &traffic.mission;
    for (auto _ : state) {
        traffic.KeepDriving();
        traffic.world->Update();
        // Update is called directly, so the mission's tick count is moved on by hand, one for each
        // world tick.
        ++traffic.mission.m_iTicks;
    }
    int lit = 0;
    for (int i = 0; i < kMaxCars; ++i)
        if (const CCar* car = static_cast<const CCar*>(traffic.world->Cars().At(i)))
            lit += car->m_pLights[0].bDayState;
    state.counters["cars"] = traffic.world->Cars().GetLiveCount();
    // Counts all living persons. The only ones created in this world are those put into the cars,
    // one for each.
    state.counters["seated"] = traffic.world->Persons().GetLiveCount();
    benchmark::DoNotOptimize(lit);
}
BENCHMARK(BM_WorldUpdateDrivingCars)->Unit(benchmark::kMillisecond);

void BM_RadiusQueries10000(benchmark::State& state) {
    CEnvironment& world = *World().world;
    // Seeding again makes the query points independent of how many numbers were drawn before. They
    // are drawn ahead of the loop, so their cost is not timed.
    Platform::SRand(99);
    float xs[10000], ys[10000];
    for (int i = 0; i < 10000; ++i) {
        xs[i] = static_cast<float>(Platform::Rand() % 19200);
        ys[i] = static_cast<float>(Platform::Rand() % 9600);
    }
    // Adds up over all iterations and is never reset, so the counter below has to divide it again.
    size_t found = 0;
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i)
            found += world.GetObjectsInRadius(xs[i], ys[i], 300, -1).size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["perQuery"] =
        benchmark::Counter(static_cast<double>(found) / static_cast<double>(state.iterations()) / 10000.0);
}
BENCHMARK(BM_RadiusQueries10000)->Unit(benchmark::kMillisecond);

} // namespace
