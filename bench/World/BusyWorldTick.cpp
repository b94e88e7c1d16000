// A busy world on the full grid: 1000 houses, 12000 objects, 1000 cars and 1000
// persons, of which 150 fire engines drive to ever new targets and 150 walkers go
// round closed paths, 50 fires and 10 emitters of 40 particles. Measures one world
// tick in thread CPU time, as the machine may be shared (mean as the time, p99 and
// max as counters), and the same world with only one part of the load at a time:
// idle, fires, drivers, walkers.
#include "BenchGame.h"

#include "World/BusyWorld.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

const std::string& Dir() {
    static const std::string dir = OpenBenchGameDir("kv2benchbusy");
    return dir;
}

void RunTicks(benchmark::State& state, const kv2test::BusyMix& mix) {
    auto world = std::make_unique<kv2test::BusyWorld>(Dir(), mix, 1234);
    // The first ticks start every search and fill every queue.
    for (int i = 0; i < 20; ++i)
        world->Tick();
    std::vector<double> ms;
    for (auto _ : state) {
        const double t0 = ThreadMs();
        world->Tick();
        const double dt = ThreadMs() - t0;
        state.SetIterationTime(dt / 1e3);
        ms.push_back(dt);
    }
    std::sort(ms.begin(), ms.end());
    if (!ms.empty()) {
        state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
        state.counters["max_ms"] = ms.back();
    }
    int burning = 0;
    for (int i = 0; i < world->world.Objects().GetHighWater(); ++i)
        if (const CBaseObject* o = world->world.Objects().At(i))
            burning += o->m_iFireState != 0;
    state.counters["burning"] = burning;
}

kv2test::BusyMix Part(int engines, int walkers, int fires, int emitters) {
    kv2test::BusyMix mix;
    mix.engines = engines;
    mix.walkers = walkers;
    mix.fires = fires;
    mix.emitters = emitters;
    return mix;
}

void BM_BusyWorldTick(benchmark::State& state) { RunTicks(state, kv2test::FullBusyMix()); }
void BM_BusyWorldTickIdle(benchmark::State& state) { RunTicks(state, Part(0, 0, 0, 0)); }
void BM_BusyWorldTickFires(benchmark::State& state) { RunTicks(state, Part(0, 0, 50, 10)); }
void BM_BusyWorldTickDrivers(benchmark::State& state) { RunTicks(state, Part(150, 0, 0, 0)); }
void BM_BusyWorldTickWalkers(benchmark::State& state) { RunTicks(state, Part(0, 150, 0, 0)); }

} // namespace

BENCHMARK(BM_BusyWorldTick)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1000);
BENCHMARK(BM_BusyWorldTickIdle)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1000);
BENCHMARK(BM_BusyWorldTickFires)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1000);
BENCHMARK(BM_BusyWorldTickDrivers)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1000);
BENCHMARK(BM_BusyWorldTickWalkers)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1000);
