#pragma once
#include <cstdint>

// Untextured 2D drawing: whatever texture stage 0 holds is used, so plain colours
// call ClearCurrentTexture first. Colours are packed ARGB.

// The end pixel is drawn too.
void DrawLine2D(uint32_t color, int x1, int y1, int x2, int y2, float z);
void DrawRect2D(uint32_t color, int x1, int y1, int x2, int y2, float z);
void FillRect2D(uint32_t color, int x1, int y1, int x2, int y2, float z);
// A circle outline of single points (midpoint circle).
void DrawCircle2D(int radius, uint32_t color, int cx, int cy, float z);
// The box of a widget's tooltip with its text.
void DrawTooltipBox(int x, int y, const char* text);
