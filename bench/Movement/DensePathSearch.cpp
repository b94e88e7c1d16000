// Path searches of a fire engine and of a person between random free points of a
// level as dense as a full world: 1000 houses, 12000 objects, 1000 parked cars and
// 1000 standing persons on the 300 x 600 grid. Only the search is timed, in thread
// CPU time: the mean of one whole search as the time, p99 and max of whole searches,
// and the most one tick's share of a search took (the searcher has the whole budget).
#include "BenchGame.h"

#include "Action/Actions/MoveQueue.h"
#include "Movement/PathFollower.h"
#include "World/BusyWorld.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <random>
#include <vector>

namespace {

struct DenseLevel {
    DenseLevel() {
        dir = OpenBenchGameDir("kv2benchdense");
        kv2test::BusyMix mix;
        mix.engines = mix.walkers = mix.fires = mix.emitters = 0;
        // Room in the tables for the searchers.
        mix.cars -= 1;
        mix.persons -= 1;
        busy = std::make_unique<kv2test::BusyWorld>(dir, mix, 4321);
    }
    std::string dir;
    std::unique_ptr<kv2test::BusyWorld> busy;
};

DenseLevel& Level() {
    static DenseLevel* level = new DenseLevel;
    return *level;
}

bool FreePoint(CPathFollower* m, std::mt19937& rng, float* x, float* y) {
    const CEnvironment& w = Level().busy->world;
    for (int i = 0; i < 200; ++i) {
        *x = static_cast<float>(100 + rng() % static_cast<uint32_t>(w.m_iPixelWidth - 200));
        *y = static_cast<float>(100 + rng() % static_cast<uint32_t>(w.m_iPixelHeight - 200));
        int16_t e;
        uint8_t k = 0;
        if (!m->QueryCollision(0x12, *x, *y, 4, &e, &k, nullptr) && k == 0)
            return true;
    }
    return false;
}

void RunSearches(benchmark::State& state, bool car, float reach) {
    DenseLevel& level = Level();
    CEnvironment& world = level.busy->world;
    CTypeHolder& types = *g_pTypeHolder;
    CBaseObject** h = car ? world.CreateCar(types.LoadCarType("F101", kOnDemand), 2, 50, 50, 4)
                          : world.CreatePerson(types.LoadPersonType("Firefighter", kOnDemand), 5, 50, 50, 4);
    auto* m = dynamic_cast<CPathFollower*>(h ? *h : nullptr);
    if (!m) {
        state.SkipWithError("no searcher");
        return;
    }
    std::mt19937 rng(7);
    std::vector<double> searches;
    double worstTick = 0, ticks = 0, found = 0;
    for (auto _ : state) {
        float sx, sy, tx, ty;
        m->ClearActions();
        if (!FreePoint(m, rng, &sx, &sy)) {
            state.SkipWithError("no free point");
            break;
        }
        // A target within reach, as units are sent across part of the map.
        do {
            if (!FreePoint(m, rng, &tx, &ty)) {
                state.SkipWithError("no free point");
                break;
            }
        } while (DistanceXY(sx, sy, tx, ty) > reach);
        m->SetPositionFacing(sx, sy, false, 4);
        m->ResetWaypoints();
        QueueGoAction(m, 4, tx, ty, -1, 0, 0, 0.0, 0.0, SMoveTarget{});
        m->m_cMoveFlags |= kMoveMoving;
        m->m_fStepSpeed = m->m_fCurSpeed;
        double total = 0;
        int n = 0;
        do {
            world.m_bRecountMoving = 1;
            const double t0 = ThreadMs();
            m->FindPath();
            const double dt = ThreadMs() - t0;
            worstTick = std::max(worstTick, dt);
            total += dt;
            ++n;
        } while (m->m_pSearch && n < 1000);
        m->EndSearch();
        state.SetIterationTime(total / 1e3);
        searches.push_back(total);
        ticks += n;
        found += m->GetActionCount() > 0 ? 1 : 0;
    }
    m->ClearActions();
    if (car)
        world.DeleteCar(h, false);
    else
        world.DeletePerson(h, false);
    std::sort(searches.begin(), searches.end());
    if (!searches.empty()) {
        const double count = static_cast<double>(searches.size());
        state.counters["p99_ms"] = searches[std::min(searches.size() - 1, searches.size() * 99 / 100)];
        state.counters["max_ms"] = searches.back();
        state.counters["tick_max_ms"] = worstTick;
        state.counters["mean_ticks"] = ticks / count;
        state.counters["found_share"] = found / count;
    }
}

void BM_DensePathSearch(benchmark::State& state) { RunSearches(state, true, 3000); }
void BM_DensePathSearchPerson(benchmark::State& state) { RunSearches(state, false, 1500); }

} // namespace

BENCHMARK(BM_DensePathSearch)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(500);
BENCHMARK(BM_DensePathSearchPerson)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(500);
