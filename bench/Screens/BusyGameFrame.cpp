// The game as the player sees it: start-up to the first frame of the main menu, and a
// busy frame of the game screen (the world view and the HUD) on a crowded level of the
// sample game directory. Times are main-thread CPU; the counters are what the frame
// asked of OpenGL.
#include "BenchDevice.h"

#include "Base/BitmapFont.h"
#include "Base/Config.h"
#include "Base/Direct3d.h"
#include "Base/ShellGlobals.h"
#include "Platform/Clock.h"
#include "Platform/FileSystem.h"
#include "Platform/Random.h"
#include "Screens/View/GameView.h"
#include "Shell/Init.h"
#include "Shell/Shell.h"
#include "World/Environment/Environment.h"
#include "writers/Sample.h"
#include "writers/SampleLevel.h"
#include "writers/WriterFile.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace {

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The sample game directory without its videos (they are skipped), written once. A
// folder named by KV2_BENCH_GAME_DIR is kept and used again by the next run: writing
// it takes most of a run under a profiler.
const std::string& GameDir() {
    static std::string dir = [] {
        auto write = [](const std::string& root) {
            if (!kv2w::WriteSampleGameDir(root))
                std::abort();
            std::filesystem::remove_all(root + "/Videos");
            Platform::SetCurrentDir(root);
            if (!kv2w::SaveBytes("level/busy.klf", kv2w::LevelBytes(kv2w::BusyLevel())))
                std::abort();
        };
        if (const char* kept = std::getenv("KV2_BENCH_GAME_DIR"); kept && *kept) {
            const std::string root = kept;
            if (!std::filesystem::exists(root + "/level/busy.klf"))
                write(root);
            Platform::SetCurrentDir(root);
            Platform::InvalidateDirectoryCache();
            return root;
        }
        char tmpl[] = "/tmp/kv2benchgameXXXXXX";
        const char* made = mkdtemp(tmpl);
        if (!made)
            std::abort();
        static std::string top = made;
        // A hundred megabytes a run: the folder goes when the benchmark ends.
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(top, ec);
        });
        std::string root = top + "/game";
        write(root);
        Platform::InvalidateDirectoryCache();
        return root;
    }();
    return dir;
}

void UseGameDir() {
    const std::string& root = GameDir();
    g_Config = CConfig();
    g_Config.ScreenWidth = 1024;
    g_Config.ScreenHeight = 768;
    g_Config.ColorDepth = 32;
    g_Config.FullScreen = false;
    std::snprintf(g_Config.GamePath, sizeof g_Config.GamePath, "%s", root.c_str());
    Platform::SetCurrentDir(root);
}

// One frame as the main loop draws it.
void DrawScreenFrame() {
    if (!g_Direct3d.BeginFrame())
        return;
    if (CLocation* screen = g_pCurrentLocation) {
        screen->PreDraw();
        screen->Draw();
        screen->Render(true);
    }
}

void PresentFrame() {
    g_Direct3d.m_pDevice->EndScene();
    g_Direct3d.m_pDevice->Present();
    ++g_Direct3d.m_iPresentCount;
}

// Launch to the first frame of the main menu: the device, every manager and screen, one
// menu frame. The videos are missing and skipped.
void BM_StartUp(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    UseGameDir();
    g_Direct3d.Release();
    std::vector<double> times, walls;
    int pages = 0, layers = 0;
    for (auto _ : state) {
        UseGameDir();
        const double start = ThreadSeconds();
        const uint64_t wall = Platform::Clock::GetPerformanceCounter();
        const bool ok = g_Direct3d.Init() && g_Direct3d.CreateDevice() && InitGame();
        if (ok) {
            DrawScreenFrame();
            PresentFrame();
        }
        const double cpu = ThreadSeconds() - start;
        const double seconds = static_cast<double>(Platform::Clock::GetPerformanceCounter() - wall) /
                               static_cast<double>(Platform::Clock::GetPerformanceFrequency());
        state.SetIterationTime(seconds);
        times.push_back(cpu);
        walls.push_back(seconds);
        if (ok) {
            pages = g_Direct3d.m_pDevice->AtlasPageCount();
            layers = g_Direct3d.m_pDevice->AtlasLayersInUse();
        }
        ShutdownGame();
        g_Direct3d.Release();
        if (!ok) {
            state.SkipWithError("the game did not start");
            return;
        }
    }
    std::sort(times.begin(), times.end());
    std::sort(walls.begin(), walls.end());
    state.counters["cpu_median_ms"] = times[times.size() / 2] * 1000.0;
    state.counters["wall_median_ms"] = walls[walls.size() / 2] * 1000.0;
    state.counters["atlas_pages"] = pages;
    // The pages the menu's first frame and the loading screen drew from.
    state.counters["atlas_layers"] = layers;
}
BENCHMARK(BM_StartUp)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The game started, the busy level loaded into the game screen and the screen current.
struct BusyGame {
    BusyGame() {
        UseGameDir();
        if (!OpenBenchDevice() || !InitGame())
            std::abort();
        view = dynamic_cast<CGameView*>(g_pLocGame);
        if (!view || !view->m_pWorld)
            std::abort();
        // The level reader gives the current screen the level's size.
        SwitchScreen(view);
        {
            CCurrentWorldScope scope(view->m_pWorld);
            if (!view->m_pWorld->LoadLevel("level/busy.klf", -1))
                std::abort();
        }
        view->ScrollTo(kv2w::kBusyLeft, kv2w::kBusyTop, true);
        Platform::SRand(11);
        for (int tick = 0; tick < 40; ++tick)
            view->Update(false);
    }
    CGameView* view = nullptr;
};

BusyGame& TheBusyGame() {
    static BusyGame* game = new BusyGame;
    return *game;
}

// The timed frame: the game screen, thirty lines of messages and the last batch issued.
// Not inlined, so an instruction count can be limited to it
// (valgrind --tool=callgrind --toggle-collect='*DrawBusyFrame*').
[[gnu::noinline]] void DrawBusyFrame(CBitmapFont* font) {
    DrawScreenFrame();
    for (int line = 0; font && line < 30; ++line)
        font->Print(10 + (line % 2) * 500, 40 + line * 14, "Meldung %d: L\xF6schzug F%03d erreicht den Einsatzort",
                    line, line);
    g_Direct3d.m_pDevice->Flush();
}

// Args: night with rain (0 day, 1 night), see-through mode (0 off, 2 always).
void BM_BusyGameFrame(benchmark::State& state) {
    BusyGame& game = TheBusyGame();
    CGameView& view = *game.view;
    const bool night = state.range(0) != 0;
    g_Config.CTransparency = static_cast<int32_t>(state.range(1));
    view.SetDaytime(night ? 22 : 12, 0);
    // Without a mission the clock stands: the hour is taken at once.
    view.m_pWorld->m_Clock.UpdateTimeOfDay(true, view.m_pWorld->m_Settings.iTimeScale);
    view.m_pWorld->m_iRainDrops = night ? 1500 : 0;
    view.CreateRainDrops();
    // The mouse over the middle of the crowd.
    view.SetMousePosition(520, 400);
    for (int i = 0; i < 3; ++i) {
        view.Update(false);
        DrawScreenFrame();
        PresentFrame();
    }
    Platform::GraphicsDevice* dev = g_Direct3d.m_pDevice;
    Platform::GraphicsDevice::Counters total;
    CBitmapFont* font = g_pFontMisc1;
    for (auto _ : state) {
        // The world moves on between frames, outside the time.
        view.Update(false);
        const Platform::GraphicsDevice::Counters before = dev->GetCounters();
        const double start = ThreadSeconds();
        DrawBusyFrame(font);
        const Platform::GraphicsDevice::Counters after = dev->GetCounters();
        PresentFrame();
        state.SetIterationTime(ThreadSeconds() - start);
        total.draws += after.draws - before.draws;
        total.binds += after.binds - before.binds;
        total.uploads += after.uploads - before.uploads;
        total.readbacks += after.readbacks - before.readbacks;
        total.vertices += after.vertices - before.vertices;
        total.triangles += after.triangles - before.triangles;
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["draws"] = static_cast<double>(total.draws) / n;
    state.counters["binds"] = static_cast<double>(total.binds) / n;
    state.counters["uploads"] = static_cast<double>(total.uploads) / n;
    state.counters["readbacks"] = static_cast<double>(total.readbacks) / n;
    state.counters["vertices"] = static_cast<double>(total.vertices) / n;
    state.counters["triangles"] = static_cast<double>(total.triangles) / n;
    state.counters["houses"] = view.m_iHousesDrawn;
    state.counters["persons"] = view.m_iPersonsDrawn;
    state.counters["cars"] = view.m_iCarsDrawn;
    state.counters["objects"] = view.m_iObjectsDrawn;
}
BENCHMARK(BM_BusyGameFrame)
    ->ArgNames({"night", "seethrough"})
    ->Args({0, 0})
    ->Args({0, 2})
    ->Args({1, 0})
    ->Args({1, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(2.0);

} // namespace
