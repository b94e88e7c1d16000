// A frame of 5000 block frames of 64 x 64 drawn into 1024 x 768 and presented.
#include "Base/Block.h"
#include "Base/Direct3d.h"

#include "BenchDevice.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// kinds: how many different pictures the 5000 draws cycle through.
void BM_BlockFrame(benchmark::State& state) {
    if (!OpenBenchDevice()) {
        state.SkipWithError("no graphics device");
        return;
    }
    int kinds = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<CBlock>> blocks;
    std::vector<uint32_t> px(64 * 64);
    for (int k = 0; k < kinds; ++k) {
        // Every seventh pixel is fully transparent and the rest are opaque. The kind shows in the
        // red byte as k * 40 modulo 256, so kind 2 gives 80, and the colours repeat after 32 kinds
        // although each kind is still a CBlock of its own.
        for (size_t i = 0; i < px.size(); ++i)
            px[i] = (i % 7 == 0) ? 0u : 0xFF000000u | static_cast<uint32_t>(k * 40) << 16 | static_cast<uint32_t>(i);
        blocks.push_back(std::make_unique<CBlock>(1));
        blocks.back()->CreateFrameFromBuffer(0, 64, 64, false, px.data());
    }
    uint64_t batches = g_Direct3d.m_pDevice->BatchCount();
    for (auto _ : state) {
        g_Direct3d.BeginFrame();
        // The offsets keep each 64 x 64 block wholly on screen, as 960 is 1024 - 64 and 704 is 768
        // - 64. With 5000 kinds, i % kinds never repeats within a frame, so no block is drawn
        // twice.
        for (int i = 0; i < 5000; ++i)
            blocks[i % kinds]->Draw(0, (i * 37) % 960, (i * 53) % 704, 0.1f + (i % 9) * 0.1f, 1.0f);
        g_Direct3d.m_pDevice->EndScene();
        g_Direct3d.m_pDevice->Present();
        ++g_Direct3d.m_iPresentCount;
    }
    state.counters["gl_draws_per_frame"] =
        static_cast<double>(g_Direct3d.m_pDevice->BatchCount() - batches) / static_cast<double>(state.iterations());
}

} // namespace

BENCHMARK(BM_BlockFrame)->Arg(1)->Arg(16)->Arg(5000)->Unit(benchmark::kMillisecond)->MinTime(2.0);
