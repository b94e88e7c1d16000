#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Writers of the picture formats; each returns the file's bytes.
namespace kv2w {

// TGA image type 2, 32 bits, rows bottom-up; pixels ARGB, top row first.
std::string TgaBytes(int width, int height, const uint32_t* pixels);
// PCX, 8 bits, run-length encoded, with a 256-colour palette (768 bytes r, g, b);
// indices top row first. The width is stored as given (x max = width - 1).
std::string PcxBytes(int width, int height, const uint8_t* indices, const uint8_t* palette);

// One tile of a block file frame: position, texture size and its texels, ARGB for
// 32-bit frame types (below 3 and from 100), A4R4G4B4 for types 3 to 99.
struct KblTile {
    int32_t x = 0, y = 0, w = 0, h = 0;
    std::vector<uint32_t> argb;
    std::vector<uint16_t> argb4444;
};
struct KblFrame {
    int32_t type = 100;
    int32_t xOffset = 0, yOffset = 0, width = 0, height = 0, padX = 0, padY = 0, value = 100;
    std::vector<KblTile> tiles;
};
// version 3 stores the block type; older versions mean block type 1 (no frame types).
std::string KblBytes(int32_t version, int32_t blockType, const std::vector<KblFrame>& frames);
// A frame of a picture (ARGB, top row first) cut by the game's tiling rule.
KblFrame KblFrameFromPicture(int32_t type, int width, int height, const uint32_t* pixels);

// Writes bytes to a native path, creating the parent folders.
bool WriteFileBytes(const std::string& nativePath, const std::string& bytes);

} // namespace kv2w
