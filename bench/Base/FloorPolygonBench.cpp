// Hot polygon tests of a world tick: footprint overlap, draw order and point containment.
#include <benchmark/benchmark.h>
#include <cmath>
#include <vector>

#include "Base/FloorPolygon.h"
#include "Platform/Stream.h"
#include "writers/FloorPolygonWriter.h"

namespace {
// Points of an ellipse half as high as it is wide, rounded to whole pixels: n = 8 and radius 20
// give (20, 0), (14, 7), (0, 10) and so on. The radius has to fit into 16 bits.
std::vector<SPoint16> RegularRing(int n, double radius) {
    std::vector<SPoint16> ring;
    for (int i = 0; i < n; ++i) {
        double a = 6.283185307179586 * i / n;
        ring.push_back({static_cast<int16_t>(std::lround(radius * std::cos(a))),
                        static_cast<int16_t>(std::lround(radius * 0.5 * std::sin(a)))});
    }
    return ring;
}

// Takes the ring through its stored form: it is written to memory, loaded into a temporary polygon
// and then copied to out, shifted by dx and dy. The sink owns the bytes, so it has to live until
// Load is done.
void Place(CFloorPolygon& out, const std::vector<SPoint16>& ring, float dx, float dy) {
    Platform::MemorySink sink;
    Platform::BinaryWriter w(sink);
    kv2w::WriteFloorPolygon(w, ring);
    Platform::BinaryReader r = Platform::BinaryReader::FromMemory(sink.Data().data(), sink.Data().size());
    CFloorPolygon source;
    source.Load(r, 1);
    out.AssignTranslated(source, dx, dy);
}

// Pairs of 8-vertex footprints from far apart to crossing and nested, as a tick meets them.
struct Pairs {
    // Parallel lists: a[i] and b[i] form one pair, so both must grow together.
    std::vector<CFloorPolygon> a, b;
    Pairs() {
        const std::vector<SPoint16> ring = RegularRing(8, 20);
        // Eight offsets on each axis make 64 pairs. The y offset is halved like the ring's height:
        // 400 moves b by 400 across but 200 down. At 0 and 0 both footprints coincide.
        const float offsets[] = {0.0f, 3.5f, 11.25f, 19.0f, 27.5f, 38.0f, 60.0f, 400.0f};
        for (float ox : offsets) {
            for (float oy : offsets) {
                a.emplace_back();
                b.emplace_back();
                Place(a.back(), ring, 100.0f, 100.0f);
                Place(b.back(), ring, 100.0f + ox, 100.0f + oy * 0.5f);
            }
        }
    }
};

void BM_Overlaps(benchmark::State& state) {
    Pairs p;
    size_t i = 0;
    for (auto _ : state) {
        // Without DoNotOptimize the compiler could drop a call whose result nobody uses.
        benchmark::DoNotOptimize(p.a[i].Overlaps(p.b[i]));
        i = (i + 1) % p.a.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Overlaps);

void BM_CompareDrawOrder(benchmark::State& state) {
    Pairs p;
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(CFloorPolygon::CompareDrawOrder(p.a[i], p.b[i]));
        i = (i + 1) % p.a.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CompareDrawOrder);

void BM_IsPointInPolygon32(benchmark::State& state) {
    CFloorPolygon p;
    // The ring reaches 200 sideways and 100 up and down. k = 0 tests (-250, -130) outside it and k
    // = 7 tests (9, -19) inside, so both answers are timed.
    Place(p, RegularRing(32, 200), 0, 0);
    int k = 0;
    for (auto _ : state) {
        int x = (k * 37) % 500 - 250, y = (k * 53) % 260 - 130;
        benchmark::DoNotOptimize(IsPointInPolygon(p, x, y));
        ++k;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IsPointInPolygon32);
} // namespace
