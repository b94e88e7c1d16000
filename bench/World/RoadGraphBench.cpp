// The road graph of a street grid: 40 streets across and 40 down, each a single
// straight edge, so the build makes all 1600 crossings itself.
#include "Base/Helper.h"
#include "World/Environment/Environment.h"
#include "World/GlobalEdge.h"

#include <benchmark/benchmark.h>

namespace {

void AddStreet(CEnvironment& world, SPoint16 from, SPoint16 to) {
    auto* edge = new CGlobalEdge;
    edge->m_iVersion = 1;
    edge->m_Points = {from, to};
    edge->m_piValues = {20, 20};
    world.m_GlobalEdges.push_back(edge);
}

void BM_RoadGraphStreetGrid(benchmark::State& state) {
    InitDirectionTable();
    CEnvironment world;
    constexpr int kStreets = 40, kSpacing = 200, kEnd = 100 + kStreets * kSpacing;
    for (int i = 0; i < kStreets; ++i) {
        const auto at = static_cast<int16_t>(200 + i * kSpacing);
        AddStreet(world, {100, at}, {kEnd, at});
        AddStreet(world, {at, 100}, {at, kEnd});
    }
    for (auto _ : state)
        world.BuildRoadGraph();
    state.counters["nodes"] = world.m_iRoadNodeCount;
}
BENCHMARK(BM_RoadGraphStreetGrid)->Unit(benchmark::kMillisecond);

} // namespace
