// 1000 persons of every behaving role in one world: walkers on a closed path,
// onlookers around a gazer target, civilians pushed by heat, and 100 radioactive
// persons spreading their contamination. Measures one world tick.
#include "Base/FPHolder.h"
#include "Base/FloorPolygon.h"
#include "Base/Helper.h"
#include "Movement/CornerStore.h"
#include "Platform/Random.h"
#include "Units/Person/Person.h"
#include "Units/Person/PersonType.h"
#include "World/Environment/Environment.h"
#include "World/GazerTarget.h"
#include "World/Path.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace {

// Sets up one world of persons with a path and a gazer target, then times a push on some of them
// followed by Update. The holders, footprints, path and target all exist before the first person
// is created. The same world runs through all iterations, so positions and contamination carry
// over from tick to tick.
struct PersonWorld {
    // Made first and gone last: the world's objects give their float copies back to it.
    CFPHolder vertexPool;
    CCLHolder corners;
    CPersonType type{"Civil - Man1"};
    std::unique_ptr<CEnvironment> world = std::make_unique<CEnvironment>();
    CFloorPolygon shape;

    PersonWorld() {
        InitDirectionTable();
        // Both holders are published before the polygons below are filled.
        g_pFPHolder = &vertexPool;
        g_pCLHolder = &corners;
        Platform::SRand(7);
        CFloorPolygon ring;
        ring.InsertVertex(0, -4, -3);
        ring.InsertVertex(1, 4, -3);
        ring.InsertVertex(2, 4, 3);
        ring.InsertVertex(3, -4, 3);
        shape.AssignTranslated(ring, 0, 0);
        // Only footprint slots that already hold a polygon are filled; null slots stay null.
        for (CFloorPolygon* f : type.m_ppFootprints)
            if (f)
                f->AssignTranslated(shape, 0, 0);
        type.m_iMaxWidth = 8;
        world->SetLevelSize(300, 600);
        SetCurrentWorld(world.get());
        auto* path = new CPath();
        path->m_bClosed = 1;
        path->m_Points = {{1000, 1000}, {3000, 1000}, {3000, 3000}, {1000, 3000}};
        // The path goes in before the walkers are made, as SetPath(0) below refers to it by index.
        world->m_Paths.push_back(path);
        auto* gazer = new CGazerTarget();
        gazer->m_iX = 8000;
        gazer->m_iY = 4000;
        gazer->m_iRadius = 200;
        world->m_GazerTargets.push_back(gazer);
        for (int i = 0; i < 1000; ++i) {
            // Remainder 0 gives a walker, 1 an onlooker, 2 and 3 a civilian: 250, 250 and 500
            // persons.
            const int role = i % 4 == 0 ? kRoleWalker : i % 4 == 1 ? kRoleOnlooker : kRoleCivilian;
            const float x = 500.0f + static_cast<float>(Platform::Rand() % 18000);
            const float y = 500.0f + static_cast<float>(Platform::Rand() % 9000);
            CBaseObject** h = world->CreatePerson(&type, role, x, y, static_cast<int8_t>(i % 16));
            auto* p = static_cast<CPerson*>(*h);
            if (role == kRoleWalker)
                p->SetPath(0);
            // These indices are odd, so no walker is among them: 13 is an onlooker, 23 a civilian.
            if (i % 10 == 3)
                p->m_cContamination = 1;
        }
    }
    ~PersonWorld() {
        // The world goes before the holder pointers are cleared, because its objects still use
        // them while they are destroyed.
        world.reset();
        SetCurrentWorld(nullptr);
        g_pCLHolder = nullptr;
        g_pFPHolder = nullptr;
    }
};

void BM_PersonTick(benchmark::State& state) {
    PersonWorld w;
    for (auto _ : state) {
        // The push is given anew before each Update and is part of the measured time. With a high
        // water of 1000 it visits slots 0, 7, up to 994, which is 143 slots, and skips empty ones.
        for (int i = 0; i < w.world->Persons().GetHighWater(); i += 7)
            if (CBaseObject* o = w.world->Persons().At(i))
                o->AddPushVector(3, o->m_fPosX - 20, o->m_fPosY, 1600);
        w.world->Update();
    }
}
BENCHMARK(BM_PersonTick)->Unit(benchmark::kMillisecond);

} // namespace
