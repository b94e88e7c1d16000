// A frame of 3000 bank sprites of 64 x 96 and 100 lines of text drawn into 1024 x 768
// and presented.
#include "Base/BankSprite.h"
#include "Base/BitmapFont.h"
#include "Base/Direct3d.h"
#include "Platform/FileSystem.h"
#include "writers/Fonts.h"
#include "writers/Pictures.h"

#include "BenchDevice.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

void BM_SpriteFrame(benchmark::State& state) {
    if (!OpenBenchDevice()) {
        state.SkipWithError("no graphics device");
        return;
    }
    int kinds = static_cast<int>(state.range(0));
    // The sprites built below work with this global manager, so it is created first and deleted
    // last.
    g_pBankMgr = new CBankMgr();
    std::vector<std::unique_ptr<CBankSprite>> sprites;
    std::vector<uint16_t> px(64 * 96);
    for (int k = 0; k < kinds; ++k) {
        // A figure: an opaque body in a transparent margin.
        for (int y = 0; y < 96; ++y)
            for (int x = 0; x < 64; ++x) {
                // An ellipse around (32, 48) with half axes of 22 and 44 pixels. Adding k widens
                // it a little, so kinds whose colours agree, such as 0 and 16, can still differ in
                // outline.
                bool inside = (x - 32) * (x - 32) * 4 + (y - 48) * (y - 48) < 44 * 44 + k;
                // Four bits a channel with the top four set for an opaque pixel: x = 33, y = 50, k
                // = 1 gives 0xF220.
                px[y * 64 + x] = inside ? static_cast<uint16_t>(0xF000 | ((x + k) & 0xF) << 8 | (y & 0xF) << 4) : 0;
            }
        sprites.push_back(std::make_unique<CBankSprite>(1));
        sprites.back()->MakeCells(0, 64, 96, px.data());
    }
    // The text font: a glyph strip rendered from the real font.
    std::string dir = (std::filesystem::temp_directory_path() / "kv2bench-font").string();
    kv2w::Picture strip;
    kv2w::RenderGlyphStrip(kv2w::DefaultFontFile(), 14, strip);
    kv2w::WriteFileBytes(dir + "/font.tga", kv2w::TgaBytes(strip.width, strip.height, strip.pixels.data()));
    Platform::InvalidateDirectoryCache();
    CBitmapFont font;
    font.Load((dir + "/font.tga").c_str());
    // The font is loaded by now, so the files can go before the timed loop starts.
    std::filesystem::remove_all(dir);

    uint64_t batches = g_Direct3d.m_pDevice->BatchCount();
    for (auto _ : state) {
        g_Direct3d.BeginFrame();
        for (int i = 0; i < 3000; ++i)
            sprites[i % kinds]->Draw(0, (i * 37) % 960, (i * 53) % 672, 0.1f + (i % 7) * 0.1f, 1.0f, 0);
        for (int line = 0; line < 100; ++line)
            font.Print(10 + (line % 2) * 500, line * 7,
                       "Zeile %d: Zur\xFC"
                       "ck zum Spiel, L\xF6schzug F%03d",
                       line, line);
        g_Direct3d.m_pDevice->EndScene();
        g_Direct3d.m_pDevice->Present();
        ++g_Direct3d.m_iPresentCount;
    }
    state.counters["gl_draws_per_frame"] =
        static_cast<double>(g_Direct3d.m_pDevice->BatchCount() - batches) / static_cast<double>(state.iterations());
    // Read while the manager still exists.
    state.counters["pages"] = g_pBankMgr->m_iPageCount;
    // Destroys the sprites before their manager. Left to the end of the function, their
    // destructors would run after g_pBankMgr is already null.
    sprites.clear();
    delete g_pBankMgr;
    g_pBankMgr = nullptr;
}

} // namespace

BENCHMARK(BM_SpriteFrame)->Arg(1)->Arg(24)->Unit(benchmark::kMillisecond)->MinTime(2.0);
