#pragma once
#include "Base/Config.h"
#include "Base/Direct3d.h"

#include <cstdlib>

// The graphics device of a benchmark: 1024 x 768, 32 bits, windowed, headless unless a
// display is asked for.
inline bool OpenBenchDevice() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (g_Direct3d.m_pDevice)
        return true;
    g_Config.ScreenWidth = 1024;
    g_Config.ScreenHeight = 768;
    g_Config.ColorDepth = 32;
    g_Config.FullScreen = false;
    g_Config.Details = 3;
    return g_Direct3d.Init() && g_Direct3d.CreateDevice();
}
