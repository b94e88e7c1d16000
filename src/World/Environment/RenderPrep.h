#pragma once
#include <cstdint>
#include <functional>
#include <vector>

class CBaseObject;

// The view the world is drawn through: zoom and camera (world pixels).
struct SWorldView {
    float fZoom = 1.0f;
    float fCameraX = 0.0f;
    float fCameraY = 0.0f;
    int32_t iScreenWidth = 1024;
    int32_t iScreenHeight = 768;
};

// A dot of the minimap: colour code, the object or none, world point.
struct SMiniMapDot {
    int32_t iColor = 0;
    CBaseObject** pObject = nullptr;
    int32_t iX = 0;
    int32_t iY = 0;
};
constexpr size_t kMaxMiniMapDots = 256;
constexpr int32_t kMaxSortedDraw = 4096;
constexpr int32_t kMaxSortedOverlay = 128;

// What the render preparation asks of the screens; empty entries give the neutral
// answer (the configured screen at zoom 1 from (0, 0), no minimap).
struct SRenderHooks {
    // The view of the current screen.
    std::function<bool(SWorldView& view)> currentView;
    // The minimap's dot list, which it draws and empties; null without a minimap.
    std::function<std::vector<SMiniMapDot>*()> miniMapDots;
};
extern SRenderHooks g_RenderHooks;
