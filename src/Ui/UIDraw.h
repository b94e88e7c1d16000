#pragma once
#include <cstdint>

// Depth testing on or off: panels over a finished screen switch it off while they draw.
void SetDepthTest(bool on);
// A filled quad with a colour per corner: top left, top right, bottom right, bottom left.
void FillQuad2D(const uint32_t corners[4], int x1, int y1, int x2, int y2, float z);
// A rectangle coloured from left (start) to right (end), untextured.
void FillGradient2D(uint32_t leftColor, uint32_t rightColor, int x1, int y1, int x2, int y2, float z);
// Text in the console font (Misc/font2.ifd) in a colour; nothing while it is not loaded.
void PrintConsoleText(int x, int y, uint32_t argb, const char* text);
