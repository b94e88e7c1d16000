#pragma once
// A busy world of the sample types: a level of houses, trees and barrels, parked
// civilian cars and standing civilians, with fire engines driving to ever new
// targets, walkers on closed paths, burning trees and spark emitters. The game
// directory (types, materials, terrains) must be the current one, with the graphics
// device open; the level is written and read like any other.
#include "Action/Action.h"
#include "Base/FPHolder.h"
#include "Mission/BaseMission.h"
#include "Movement/CornerStore.h"
#include "Platform/Random.h"
#include "Platform/Stream.h"
#include "Shell/Shell.h"
#include "Units/Car/Car.h"
#include "Units/Car/CarType.h"
#include "Units/Emitter.h"
#include "Units/Object/Object.h"
#include "Units/Object/ObjectType.h"
#include "Units/Person/Person.h"
#include "Units/Person/PersonType.h"
#include "World/BaseObject.h"
#include "World/Environment/Environment.h"
#include "World/Material.h"
#include "World/Path.h"
#include "World/StuffHolder.h"
#include "World/TypeHolder.h"
#include "writers/LevelWriter.h"
#include "writers/SampleTypes.h"
#include "writers/WriterFile.h"

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace kv2test {

struct BusyMix {
    int16_t columns = 300, rows = 600;
    int houses = 1000, objects = 12000, cars = 1000, persons = 1000;
    // Of the cars and persons above.
    int engines = 150, walkers = 150;
    int fires = 50, emitters = 10;
};

// The issue-sized mix on the full grid, and a smaller one for a quick run.
inline BusyMix FullBusyMix() { return {}; }
inline BusyMix SmallBusyMix() { return {100, 200, 60, 800, 80, 80, 16, 16, 6, 2}; }

// What the world's objects use, made before the world and gone after it.
struct BusyWorldGlobals {
    BusyWorldGlobals() {
        g_pFPHolder = &vertexPool;
        g_pCLHolder = &corners;
        g_pCurrentMission = &mission;
    }
    ~BusyWorldGlobals() {
        g_pCurrentMission = nullptr;
        g_pTypeHolder = nullptr;
        g_pStuffHolder = nullptr;
        g_pCLHolder = nullptr;
        g_pFPHolder = nullptr;
    }
    BusyWorldGlobals(const BusyWorldGlobals&) = delete;
    BusyWorldGlobals& operator=(const BusyWorldGlobals&) = delete;
    CFPHolder vertexPool;
    CCLHolder corners;
    CStuffHolder stuff;
    CTypeHolder types;
    CBaseMission mission;
};

class BusyWorld : private BusyWorldGlobals {
public:
    // Writes the sample types and the level below gameDir (the current game path)
    // and loads them; seed fixes every placement and target.
    BusyWorld(const std::string& gameDir, const BusyMix& mix, uint32_t seed) : m_Mix(mix), m_Rng(seed) {
        InitDirectionTable();
        // Everything the run draws on starts the same.
        Platform::SRand(seed);
        CEmitter::ResetAccumulator();
        g_dwGameTime = 0;
        g_iObjectCounter = 0;
        kv2w::WriteSampleTypes(gameDir);
        stuff.LoadMaterials();
        stuff.LoadTerrains();
        // Fires that neither spread nor burn down, so that the mix stays as it is.
        for (const std::unique_ptr<CMaterial>& m : stuff.m_ppMaterials) {
            m->m_iIgnitionHeat = 2000000000;
            m->m_iCooling = 1000000000;
            m->m_iEnergy = 2000000000;
            m->m_iBurnRate = 0;
        }
        g_pStuffHolder = &stuff;
        types.Init();
        g_pTypeHolder = &types;
        SetCurrentWorld(&world);
        SetGameWorld(&world);
        kv2w::SaveBytes(gameDir + "/level/busy.klf", kv2w::LevelBytes(Level()));
        world.LoadLevel("level/busy.klf", -1);
        CCarType* engine = types.LoadCarType("F101", kOnDemand);
        CPersonType* walker = types.LoadPersonType("Civil - Man1", kOnDemand);
        for (int i = 0; i < mix.engines; ++i) {
            float x, y;
            FreePlace(&x, &y);
            if (CBaseObject** h = world.CreateCar(engine, 2, x, y, static_cast<int8_t>(i % 16)))
                m_Engines.push_back(h);
        }
        for (int i = 0; i < mix.walkers; ++i) {
            const int path = i % static_cast<int>(world.m_Paths.size());
            const CPath* p = world.m_Paths[static_cast<size_t>(path)];
            const float x = static_cast<float>(p->m_Points[0].x) + static_cast<float>(Below(200));
            const float y = static_cast<float>(p->m_Points[0].y) + static_cast<float>(Below(100));
            if (CBaseObject** h = world.CreatePerson(walker, kRoleWalker, x, y, static_cast<int8_t>(i % 16)))
                static_cast<CPerson*>(*h)->SetPath(path);
        }
        // Trees on fire.
        int lit = 0;
        for (int i = 0; i < world.Objects().GetHighWater() && lit < mix.fires; i += 97) {
            auto* o = static_cast<CObject*>(world.Objects().At(i));
            if (o && o->GetObjectType() && o->GetObjectType()->m_pName == "Baum") {
                o->Ignite(true);
                ++lit;
            }
        }
        CObjectType* sparks = types.LoadObjectType("Funken01", "Particle FX", kOnDemand);
        for (int i = 0; i < mix.emitters; ++i) {
            world.CreateObject(sparks, static_cast<float>(Below(Width())), static_cast<float>(Below(Height())));
        }
    }
    ~BusyWorld() {
        world.Clear(true);
        SetCurrentWorld(nullptr);
        SetGameWorld(nullptr);
    }
    BusyWorld(const BusyWorld&) = delete;
    BusyWorld& operator=(const BusyWorld&) = delete;

    // One game tick: engines that arrived set off to a new target, then the world.
    void Tick() {
        for (CBaseObject** h : m_Engines)
            if (*h && (*h)->GetActionCount() == 0)
                (*h)->QueueMoveTo(4, static_cast<float>(100 + Below(Width() - 200)),
                                  static_cast<float>(100 + Below(Height() - 200)), -1);
        g_dwGameTime += static_cast<uint32_t>(g_iTickLength);
        world.Update();
        ++mission.m_iTicks;
    }

    // A digest of every object's slot, kind, position, heading, fire state, heat and
    // queued actions, and of every emitter's live particles.
    uint64_t Digest() {
        uint64_t h = 1469598103934665603ull;
        auto mix = [&h](const void* p, size_t n) {
            const auto* b = static_cast<const uint8_t*>(p);
            for (size_t i = 0; i < n; ++i)
                h = (h ^ b[i]) * 1099511628211ull;
        };
        auto add = [&mix](auto v) { mix(&v, sizeof v); };
        for (int32_t kind = kKindObject; kind <= kKindLiquidArea; ++kind) {
            CObjectTable<CBaseObject>* table = world.GetTable(kind);
            for (int32_t i = 0; i < table->GetHighWater(); ++i) {
                const CBaseObject* o = table->At(i);
                if (!o)
                    continue;
                add(kind);
                add(i);
                add(o->m_fPosX);
                add(o->m_fPosY);
                add(o->GetDirection());
                add(o->m_iLayer);
                add(o->m_iFireState);
                add(o->m_iHeat);
                add(o->GetActionCount());
                for (int32_t a = 0; a < o->GetActionCount(); ++a)
                    add(o->GetAction(a)->m_iNumber);
                if (kind == kKindObject)
                    if (const CEmitter* e = static_cast<const CObject*>(o)->m_pEmitter.get())
                        add(e->m_iLive);
            }
        }
        return h;
    }

    // A digest of the world's savegame block: every object's whole saved state,
    // its queued actions' records and its path follower's included.
    uint64_t SavedDigest() {
        Platform::MemorySink sink;
        Platform::BinaryWriter out(sink);
        if (!world.SaveState(out))
            return 0;
        uint64_t h = 1469598103934665603ull;
        for (uint8_t b : sink.Data())
            h = (h ^ b) * 1099511628211ull;
        return h;
    }

    CEnvironment world;

private:
    int Width() const { return m_Mix.columns * 64; }
    int Height() const { return m_Mix.rows * 16; }
    int Below(int n) { return static_cast<int>(m_Rng() % static_cast<uint32_t>(n)); }
    SPoint16 Point(int margin) {
        return {static_cast<int16_t>(margin + Below(Width() - 2 * margin)),
                static_cast<int16_t>(margin + Below(Height() - 2 * margin))};
    }
    // A place no house covers: houses stand on a lattice, the places between are free.
    void FreePlace(float* x, float* y) {
        const SPoint16 p = Point(150);
        *x = static_cast<float>(p.x);
        *y = static_cast<float>(p.y);
    }

    kv2w::LevelFile Level() {
        kv2w::LevelFile level;
        level.columns = m_Mix.columns;
        level.rows = m_Mix.rows;
        level.tiles.assign(static_cast<size_t>(m_Mix.columns) * m_Mix.rows, 1);
        for (int i = 0; i < m_Mix.houses; ++i) {
            kv2w::HouseRecord h;
            h.name = "Haus " + std::to_string(i);
            h.typeName = i % 3 ? "Wohnhaus" : "Lagerhalle";
            h.position = Point(200);
            level.houses.push_back(h);
        }
        for (int i = 0; i < m_Mix.objects; ++i) {
            kv2w::ObjectRecord o;
            const int k = i % 10;
            o.category = k < 6 ? "Nature" : "Misc";
            o.typeName = k < 6 ? "Baum" : k < 9 ? "Fass" : "Hydrant";
            o.position = Point(60);
            level.objects.push_back(o);
        }
        for (int i = 0; i < m_Mix.persons - m_Mix.walkers; ++i) {
            kv2w::PersonRecord p;
            p.type = "Civil - Man1";
            const SPoint16 at = Point(60);
            p.drawX = at.x;
            p.drawY = at.y;
            level.persons.push_back({0, p});
        }
        for (int i = 0; i < m_Mix.cars - m_Mix.engines; ++i) {
            kv2w::CarRecord c;
            c.type = "Civil - Car1";
            const SPoint16 at = Point(100);
            c.x = at.x;
            c.y = at.y;
            c.direction = static_cast<uint8_t>(i % 16);
            c.mode = 1;
            level.cars.push_back(c);
        }
        // Closed rounds for the walkers.
        for (int i = 0; i < 10; ++i) {
            kv2w::PathRecord path;
            path.name = "Runde " + std::to_string(i);
            path.closed = 1;
            const SPoint16 a = Point(500);
            const int16_t x = a.x, y = a.y;
            path.points = {{x, y},
                           {static_cast<int16_t>(x + 400), y},
                           {static_cast<int16_t>(x + 400), static_cast<int16_t>(y + 250)},
                           {x, static_cast<int16_t>(y + 250)}};
            path.values.assign(path.points.size(), 0);
            level.paths.push_back(path);
        }
        level.edges.push_back({1,
                               "Strasse",
                               {{0, static_cast<int16_t>(Height() / 2)},
                                {static_cast<int16_t>(Width()), static_cast<int16_t>(Height() / 2)}},
                               {1, 1}});
        level.types = kv2w::TypeListsOf(level);
        return level;
    }

    BusyMix m_Mix;
    std::mt19937 m_Rng;
    std::vector<CBaseObject**> m_Engines;
};

} // namespace kv2test
