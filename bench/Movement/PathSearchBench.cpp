// Path searches across a 100 x 100-cell area (6400 x 1600 pixels) with 200 random
// obstacles, for a person and for a car: time per search, the ticks a search takes
// under the shared budget, and the cost of one tick's share of it.
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <random>

#include "Action/Action.h"
#include "Action/Actions/MoveQueue.h"
#include "Base/FPHolder.h"
#include "Movement/MoverFixture.h"
#include "Movement/PathSearch.h"

using kv2test::MoverType;
using kv2test::MoverWorld;
using kv2test::TestMover;

namespace {

constexpr float kWidth = 100 * 64, kHeight = 100 * 16;

// The obstacles are built from the world, so world has to be declared before them. The two pools
// come first and are therefore destroyed last. As the constructor points global holders at this
// object's members, only one Field may exist at a time.
struct Field {
    CFPHolder vertexPool;
    CCLHolder store;
    MoverWorld world;
    kv2test::StaticObstacles obstacles{world.scope.world};
    explicit Field(uint32_t seed) {
        g_pFPHolder = &vertexPool;
        g_pCLHolder = &store;
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> px(40, kWidth - 40), py(40, kHeight - 40);
        std::uniform_int_distribution<int> hw(8, 40), hh(4, 20);
        // Objects whose terrain stops every passage class.
        for (int i = 0; i < 200; ++i) {
            const int w = hw(rng), h = hh(rng);
            obstacles.Object(px(rng), py(rng), w, h, 0);
        }
    }
    ~Field() {
        // The destructor body runs before the members are destroyed, so the globals are null by
        // the time the pools go.
        g_pCLHolder = nullptr;
        g_pFPHolder = nullptr;
    }
};

// A free point of the field for the mover.
bool FreePoint(TestMover* m, std::mt19937& rng, float* x, float* y) {
    std::uniform_real_distribution<float> px(40, kWidth - 40), py(40, kHeight - 40);
    // Gives up after 100 tries. On false, x and y still hold the last point tried, which is not
    // free.
    for (int i = 0; i < 100; ++i) {
        *x = px(rng);
        *y = py(rng);
        int16_t e;
        uint8_t k = 0;
        if (!m->QueryCollision(0x12, *x, *y, 4, &e, &k, nullptr) && k == 0)
            return true;
    }
    return false;
}

// With sharers other units search at the same time: the budget of 100 nodes a tick
// is split between them all.
void RunSearches(benchmark::State& state, int kind, int sharers = 0) {
    Field field(42);
    MoverType person("Walker", 3, 3, 2.0f, 15);
    MoverType car("Car", 20, 8, 4.0f, 12);
    MoverType* type = kind == kKindCar ? &car : &person;
    // The sharers stand outside the field, at x = -400, -410 and so on, and never call FindPath
    // here. Their searching flag alone makes them count.
    for (int i = 0; i < sharers; ++i)
        field.world.Add(kKindPerson, &person, -400 - 10.0f * static_cast<float>(i), -400, 4)->m_cMoveFlags |=
            kMoveSearching;
    TestMover* m = field.world.Add(kind, type, -500, -500, 4);
    // A fixed seed, like the field's 42, so that every run meets the same sequence of random
    // numbers and its worst cases can be compared with those of another run.
    std::mt19937 rng(7);
    double worstSearch = 0, worstTick = 0, sumTicks = 0, maxTicks = 0, searches = 0, queued = 0;
    for (auto _ : state) {
        float sx, sy, tx, ty;
        m->ClearActions();
        // Takes the mover off the field before new points are drawn, so that the place where it
        // last stood plays no part in the choice.
        m->SetPosition(-500, -500, false, 0);
        if (!FreePoint(m, rng, &sx, &sy) || !FreePoint(m, rng, &tx, &ty)) {
            state.SkipWithError("no free point");
            break;
        }
        m->SetPositionFacing(sx, sy, false, 4);
        m->ResetWaypoints();
        QueueGoAction(m, 4, tx, ty, -1, 0, 0, 0.0, 0.0, SMoveTarget{});
        m->m_cMoveFlags |= kMoveMoving;
        m->m_fStepSpeed = m->m_fCurSpeed;
        // This clock covers only the search. The time that the benchmark library reports spans the
        // whole iteration, including the choice of points and the queueing of the move.
        const auto begin = std::chrono::steady_clock::now();
        int ticks = 0;
        // One pass is one tick. FindPath leaves m_pSearch set while the search is unfinished and
        // goes on with it in the next pass; a search done at once counts as one tick. The limit of
        // 1000 keeps an endless search from hanging the benchmark.
        do {
            field.world.NewTick();
            const auto t0 = std::chrono::steady_clock::now();
            m->FindPath();
            // Leaves NewTick out, while the time of the whole search below includes it.
            const double dt = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
            worstTick = std::max(worstTick, dt);
            ++ticks;
        } while (m->m_pSearch && ticks < 1000);
        const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count();
        worstSearch = std::max(worstSearch, us);
        sumTicks += ticks;
        maxTicks = std::max(maxTicks, static_cast<double>(ticks));
        searches += 1;
        // A search that ends with an empty action queue counts as not found.
        queued += m->GetActionCount() > 0 ? 1 : 0;
    }
    state.counters["worst_search_us"] = worstSearch;
    state.counters["worst_tick_us"] = worstTick;
    // If no free point turns up in the first iteration, searches is still 0 and must not be
    // divided by.
    state.counters["mean_ticks"] = searches > 0 ? sumTicks / searches : 0;
    state.counters["worst_ticks"] = maxTicks;
    state.counters["found_share"] = searches > 0 ? queued / searches : 0;
}

void BM_PathSearchPerson(benchmark::State& state) { RunSearches(state, kKindPerson); }
void BM_PathSearchCar(benchmark::State& state) { RunSearches(state, kKindCar); }
// Nine sharers and the mover itself make ten.
void BM_PathSearchPersonAmongTen(benchmark::State& state) { RunSearches(state, kKindPerson, 9); }

} // namespace

BENCHMARK(BM_PathSearchPerson)->Unit(benchmark::kMicrosecond)->Iterations(2000);
BENCHMARK(BM_PathSearchCar)->Unit(benchmark::kMicrosecond)->Iterations(2000);
BENCHMARK(BM_PathSearchPersonAmongTen)->Unit(benchmark::kMicrosecond)->Iterations(2000);
