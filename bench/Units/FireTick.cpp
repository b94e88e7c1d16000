// A burning town: 1000 houses and 12000 objects spread over the 300 x 600 grid, one
// in ten of each on fire. Measures one world tick of the fire model (every burning
// giver's cell query and heat hand-on, every house's and object's fire tick).
#include "Base/FloorPolygon.h"
#include "Base/Helper.h"
#include "Mission/BaseMission.h"
#include "Platform/Random.h"
#include "Shell/Shell.h"
#include "Units/House/House.h"
#include "Units/House/HouseType.h"
#include "Units/Object/Object.h"
#include "Units/Object/ObjectType.h"
#include "World/Environment/Environment.h"
#include "World/Material.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace {

// Builds a town once per run and then times nothing but Update on it, so each iteration goes on
// from the state the last one left. Footprints, material and the global world and mission pointers
// are in place before any unit is made. Houses are assembled by hand while objects come from
// CreateObject, and the tenth part of each is lit before the first timed tick.
void SetBox(CBaseType& type, int half) {
    CFloorPolygon ring;
    ring.InsertVertex(0, static_cast<int16_t>(-half), static_cast<int16_t>(-half));
    ring.InsertVertex(1, static_cast<int16_t>(half), static_cast<int16_t>(-half));
    ring.InsertVertex(2, static_cast<int16_t>(half), static_cast<int16_t>(half));
    ring.InsertVertex(3, static_cast<int16_t>(-half), static_cast<int16_t>(half));
    // Slot 0 may still be empty, and a polygon is made only then. One that is already there is
    // refilled in place.
    if (!type.m_ppFootprints[0])
        type.m_ppFootprints[0] = new CFloorPolygon;
    type.m_ppFootprints[0]->AssignTranslated(ring, 0, 0);
    // The side runs from -half to half, so a house with half 40 measures 80.
    type.m_iMaxLength = type.m_iMaxWidth = 2 * half;
}

struct BurningTown {
    CMaterial wood;
    CHouseType houseType{"Haus"};
    CObjectType objectType{"Kiste", "Misc"};
    CBaseMission mission;
    std::unique_ptr<CEnvironment> world;

    BurningTown() {
        InitDirectionTable();
        // Fires that never burn down nor spread beyond the chosen ones.
        wood.m_iIgnitionHeat = 2000000000;
        wood.m_iCooling = 1000000000;
        wood.m_iEnergy = 2000000000;
        wood.m_iMaxHeat = 100000;
        wood.m_iBurnRate = 0;
        wood.m_iHeatRadius = 150;
        SetBox(houseType, 40);
        SetBox(objectType, 10);
        // Both types keep a pointer to wood, which is declared before them and so is destroyed
        // after them.
        houseType.m_pMaterial = &wood;
        objectType.m_pMaterial = &wood;
        g_pCurrentMission = &mission;
        world = std::make_unique<CEnvironment>();
        SetCurrentWorld(world.get());
        world->SetLevelSize(300, 600);
        // The fixed seed repeats the same sequence of draws in each run.
        Platform::SRand(99);
        auto x = [] { return static_cast<float>(Platform::Rand() % 19000 + 100); };
        auto y = [] { return static_cast<float>(Platform::Rand() % 9400 + 100); };
        for (int i = 0; i < kMaxHouses; ++i) {
            auto* house = new CHouse;
            house->SetType(&houseType);
            house->m_fDrawX = x();
            house->m_fDrawY = y();
            // Type and position are set before the house enters the table. Its handle is read for
            // RegisterObject only after the insertion.
            world->InsertIntoTable(kKindHouse, house);
            house->InitInstance();
            world->RegisterObject(house->m_ppHandle);
            if (i % 10 == 0) {
                house->Ignite(0);
                // State and heat are written after Ignite, so these values stand whatever Ignite
                // set.
                house->m_iFireState = 2;
                house->m_iHeat = 60000;
            }
        }
        for (int i = 0; i < kMaxObjects; ++i) {
            CBaseObject** h = world->CreateObject(&objectType, x(), y());
            // A null handle is passed over. With 12000 objects, indices 0, 10, 20 and so on give
            // up to 1200 fires.
            if (h && i % 10 == 0)
                static_cast<CObject*>(*h)->Ignite(true);
        }
    }
    ~BurningTown() {
        // The world is destroyed while the global world and mission pointers still point at live
        // objects.
        world.reset();
        SetCurrentWorld(nullptr);
        g_pCurrentMission = nullptr;
    }
};

void BM_FireTick(benchmark::State& state) {
    BurningTown town;
    for (auto _ : state)
        town.world->Update();
}
BENCHMARK(BM_FireTick)->Unit(benchmark::kMillisecond);

} // namespace
