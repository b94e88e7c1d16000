// A busy game frame at 1024 x 768 from the ingredients of the world view and the HUD:
// a screen of block-picture map tiles, 40 houses and objects from block pictures and
// 300 units from bank sprites of 3 pages in depth order, 400 particle quads of 10
// emitters, 4 HUD panels with symbols, 40 lines of text and the cursor; drawn and
// presented, with the texture atlases off (atlas:0) and on (atlas:1). A micro-benchmark
// of the device: the frame the player sees is bench/Screens' BM_BusyGameFrame.
#include "Base/BankSprite.h"
#include "Base/BitmapFont.h"
#include "Base/Block.h"
#include "Base/Direct3d.h"
#include "Base/Draw2D.h"
#include "Cursors/Cursors.h"
#include "Platform/FileSystem.h"
#include "writers/Fonts.h"
#include "writers/Pictures.h"

#include "BenchDevice.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using Platform::RenderState;
using Platform::StageState;

constexpr int kTileKinds = 16, kHouseKinds = 8, kUnitKinds = 120;
constexpr int kHouses = 40, kUnits = 300, kEmitters = 10, kParticlesEach = 40, kTextLines = 40;

// ARGB pixels of a w x h picture: a body of the kind's colours in a transparent margin.
std::vector<uint32_t> Body(int w, int h, int kind, bool diamond) {
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool inside = diamond ? std::abs(2 * x - w) * h + std::abs(2 * y - h) * w <= w * h
                                  : x >= w / 8 && x < w - w / 8 && y >= h / 8;
            px[static_cast<size_t>(y) * w + x] =
                inside ? 0xFF000000u | static_cast<uint32_t>(kind * 53 + x) << 16 & 0xFF0000u |
                             static_cast<uint32_t>(y * 4) << 8 & 0xFF00u | static_cast<uint32_t>(kind * 17 & 0xFF)
                       : 0u;
        }
    return px;
}

// A block picture file of 16-bit frames, as the game's houses and tiles come.
std::unique_ptr<CBlock> BlockFile(const std::string& dir, const char* name, int kinds, int w, int h, bool diamond) {
    std::vector<kv2w::KblFrame> frames;
    for (int k = 0; k < kinds; ++k) {
        std::vector<uint32_t> px = Body(w, h, k, diamond);
        frames.push_back(kv2w::KblFrameFromPicture(3, w, h, px.data()));
    }
    std::string path = dir + "/" + name;
    kv2w::WriteFileBytes(path + ".kbl", kv2w::KblBytes(3, 3, frames));
    Platform::InvalidateDirectoryCache();
    return std::make_unique<CBlock>(path.c_str());
}

// A 32-bit picture of one frame, as the HUD's panels, symbols and cursors come.
std::unique_ptr<CBlock> Picture32(int w, int h, int kind) {
    auto b = std::make_unique<CBlock>(1);
    std::vector<uint32_t> px = Body(w, h, kind, false);
    b->CreateFrameFromBuffer(0, w, h, false, px.data());
    return b;
}

struct Scene {
    std::unique_ptr<CBlock> tiles, houses, particle, cursor;
    std::vector<std::unique_ptr<CBlock>> panels, symbols;
    std::vector<std::unique_ptr<CBankSprite>> units;
    CBitmapFont font;
    // Houses and units in depth order: kind, x, y; a negative kind is a unit.
    struct Thing {
        int kind, x, y;
    };
    std::vector<Thing> things;
    std::vector<SScreenVertex> particles;
};

void Build(Scene& s) {
    std::string dir = (std::filesystem::temp_directory_path() / "kv2bench-busy").string();
    s.tiles = BlockFile(dir, "tiles", kTileKinds, 64, 32, true);
    s.houses = BlockFile(dir, "houses", kHouseKinds, 128, 96, false);
    kv2w::Picture strip;
    kv2w::RenderGlyphStrip(kv2w::DefaultFontFile(), 14, strip);
    kv2w::WriteFileBytes(dir + "/font.tga", kv2w::TgaBytes(strip.width, strip.height, strip.pixels.data()));
    Platform::InvalidateDirectoryCache();
    s.font.Load((dir + "/font.tga").c_str());
    std::filesystem::remove_all(dir);

    std::vector<uint16_t> cells(32 * 48);
    for (int k = 0; k < kUnitKinds; ++k) {
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 32; ++x) {
                bool inside = (x - 16) * (x - 16) * 9 + (y - 24) * (y - 24) * 4 < 14 * 14 * 9 + k;
                cells[static_cast<size_t>(y) * 32 + x] =
                    inside ? static_cast<uint16_t>(0xF000 | (k & 0xF) << 8 | (x & 0xF) << 4 | (y & 0xF)) : 0;
            }
        s.units.push_back(std::make_unique<CBankSprite>(1));
        s.units.back()->MakeCells(0, 32, 48, cells.data());
    }
    s.particle = Picture32(16, 16, 3);
    s.cursor = Picture32(32, 32, 5);
    for (int i = 0; i < 4; ++i)
        s.panels.push_back(Picture32(256, 64, 10 + i));
    for (int i = 0; i < 24; ++i)
        s.symbols.push_back(Picture32(32, 32, 20 + i));

    for (int i = 0; i < kHouses; ++i)
        s.things.push_back({i % kHouseKinds, (i * 211) % 900, 40 + (i * 97) % 560});
    for (int i = 0; i < kUnits; ++i)
        s.things.push_back({-1 - (i * 7) % kUnitKinds, (i * 37) % 990, 20 + (i * 53) % 640});
    std::stable_sort(s.things.begin(), s.things.end(),
                     [](const Scene::Thing& a, const Scene::Thing& b) { return a.y < b.y; });
    // Particle quads around the emitters, uv over the particle texture.
    for (int e = 0; e < kEmitters; ++e)
        for (int p = 0; p < kParticlesEach; ++p) {
            float x = 80.0f + e * 90 + (p * 13) % 40, y = 100.0f + (e * 57) % 400 - p * 3, r = 3.0f + p % 5;
            uint32_t c = 0x80FFA040u;
            SScreenVertex q[6] = {{x - r, y - r, 0.95f, 1, c, 0, 0}, {x + r, y - r, 0.95f, 1, c, 1, 0},
                                  {x - r, y + r, 0.95f, 1, c, 0, 1}, {x + r, y - r, 0.95f, 1, c, 1, 0},
                                  {x + r, y + r, 0.95f, 1, c, 1, 1}, {x - r, y + r, 0.95f, 1, c, 0, 1}};
            s.particles.insert(s.particles.end(), q, q + 6);
        }
}

// The emitters' draws, with their states set and set back as the emitter does.
void DrawParticles(Scene& s) {
    Platform::GraphicsDevice* d = g_Direct3d.m_pDevice;
    CTexture* texture = s.particle->GetFrame(0)->Tiles[0].pTexture;
    for (int e = 0; e < kEmitters; ++e) {
        d->SetRenderState(RenderState::SrcBlend, static_cast<uint32_t>(Platform::BlendFactor::SrcAlpha));
        d->SetRenderState(RenderState::DestBlend, static_cast<uint32_t>(Platform::BlendFactor::One));
        d->SetTextureStageState(0, StageState::MinFilter, static_cast<uint32_t>(Platform::TextureFilter::Linear));
        d->SetTextureStageState(0, StageState::MagFilter, static_cast<uint32_t>(Platform::TextureFilter::Linear));
        g_Direct3d.SetTextureCached(0, texture);
        d->DrawPrimitiveUP(Platform::Primitive::TriangleList, 2 * kParticlesEach,
                           s.particles.data() + static_cast<size_t>(e) * kParticlesEach * 6, sizeof(SScreenVertex));
        d->SetRenderState(RenderState::SrcBlend, static_cast<uint32_t>(Platform::BlendFactor::SrcAlpha));
        d->SetRenderState(RenderState::DestBlend, static_cast<uint32_t>(Platform::BlendFactor::InvSrcAlpha));
        d->SetTextureStageState(0, StageState::MinFilter, static_cast<uint32_t>(Platform::TextureFilter::Point));
        d->SetTextureStageState(0, StageState::MagFilter, static_cast<uint32_t>(Platform::TextureFilter::Point));
    }
}

void DrawFrame(Scene& s) {
    // The map: staggered diamond tiles over the whole screen.
    for (int row = 0; row < 50; ++row)
        for (int col = 0; col < 17; ++col)
            s.tiles->Draw((row * 7 + col * 3) % kTileKinds, col * 64 - (row % 2) * 32, row * 16 - 16, 0.05f, 1.0f);
    for (const Scene::Thing& t : s.things) {
        float z = 0.1f + 0.8f * t.y / 768.0f;
        if (t.kind >= 0)
            s.houses->Draw(t.kind, t.x, t.y, z, 1.0f);
        else
            s.units[static_cast<size_t>(-1 - t.kind)]->Draw(0, t.x, t.y, z, 1.0f, 0);
    }
    DrawParticles(s);
    // The HUD: panels with their symbols and lines of text, then the cursor.
    int line = 0;
    for (int p = 0; p < 4; ++p) {
        int x = 8 + p * 254, y = 696;
        ClearCurrentTexture();
        FillRect2D(0xC0202020u, x, y, x + 250, y + 68, 0.96f);
        s.panels[static_cast<size_t>(p)]->Draw(0, x, y + 2, 0.97f, 1.0f);
        for (int k = 0; k < 6; ++k)
            s.symbols[static_cast<size_t>(p * 6 + k)]->Draw(0, x + 4 + k * 40, y + 6, 0.98f, 1.0f);
        ClearCurrentTexture();
        DrawRect2D(0xFFC0C0C0u, x, y, x + 250, y + 68, 0.99f);
        for (int k = 0; k < 3; ++k, ++line)
            s.font.Print(x + 6, y + 40 + k * 9, "Einheit %d bereit", line);
    }
    for (; line < kTextLines; ++line)
        s.font.Print(10 + (line % 2) * 500, 10 + line * 14, "Meldung %d: L\xF6schzug F%03d erreicht den Einsatzort",
                     line, line);
    s.cursor->Draw(0, 500, 380, 1.0f, 1.0f);
}

void BM_BusyFrame(benchmark::State& state) {
    if (!OpenBenchDevice()) {
        state.SkipWithError("no graphics device");
        return;
    }
    Platform::GraphicsDevice* dev = g_Direct3d.m_pDevice;
    Platform::DeviceSettings settings = dev->Settings();
    settings.textureAtlas = state.range(0) != 0;
    dev->Reset(settings);
    g_Direct3d.SetDefaultStates();
    g_pBankMgr = new CBankMgr();
    {
        Scene scene;
        Build(scene);
        uint64_t batches = dev->BatchCount();
        for (auto _ : state) {
            g_Direct3d.BeginFrame();
            DrawFrame(scene);
            dev->EndScene();
            dev->Present();
            ++g_Direct3d.m_iPresentCount;
        }
        state.counters["gl_draws_per_frame"] =
            static_cast<double>(dev->BatchCount() - batches) / static_cast<double>(state.iterations());
        state.counters["bank_pages"] = g_pBankMgr->m_iPageCount;
        state.counters["atlas_pages"] = dev->AtlasPageCount();
        for (auto& u : scene.units)
            u->Free();
    }
    delete g_pBankMgr;
    g_pBankMgr = nullptr;
}

} // namespace

BENCHMARK(BM_BusyFrame)->ArgName("atlas")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
