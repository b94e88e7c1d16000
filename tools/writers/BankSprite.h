#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The stream form of bank sprites, as the type files hold them.
namespace kv2w {

struct BankRun {
    int32_t x = 0, y = 0, w = 0, rows = 0;
    std::vector<uint16_t> pixels; // rows x w A4R4G4B4, written for frame versions from 3 on
};
struct BankFrame {
    int32_t version = 3;
    int32_t xOffset = 0, yOffset = 0, width = 0, height = 0, extraWidth = 0, extraHeight = 0, value = 100;
    std::vector<BankRun> runs;
};

// version is written unless withVersion is false (the reader is then told so); frame
// versions are written from sprite version 2 on.
std::string BankSpriteBytes(int32_t version, bool withVersion, const std::vector<BankFrame>& frames);
// A frame of width x height A4R4G4B4 pixels: one run per row span of visible pixels.
BankFrame BankFrameFromPixels(int width, int height, const uint16_t* pixels);

} // namespace kv2w
