#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Base/Helper.h"
#include "writers/BankSprite.h"
#include "writers/FloorPolygonWriter.h"

namespace Platform {
class BinaryWriter;
}

// Pieces shared by the writers of the four type files.
namespace kv2w {

// A floor polygon in the plain stream form: int32 count, then int16 x, y pairs.
using Polygon = std::vector<SPoint16>;
struct Point32 {
    int32_t x = 0;
    int32_t y = 0;
};
using Quad = std::array<Point32, 4>;
using Box16 = std::array<SPoint16, 4>;

// Writes one picture in the bank sprite stream form; withVersion is false in
// files older than version 4, whose pictures carry no version of their own.
using GraphicWriter = std::function<void(Platform::BinaryWriter& out, bool withVersion)>;

// A flame of a house or object type file.
struct FlameRecord {
    std::string name; // category "Flames"
    SPoint16 offset{};
    int32_t width = 32;
    int32_t height = 32;
    uint32_t lightColor = 0;
    Quad lightQuad{};
    int32_t flicker = 0;
    bool lightFlag = false;
    int32_t sootIndex = -1;
    Quad sootQuad{};
};
void WriteFlameRecord(Platform::BinaryWriter& out, const FlameRecord& f, bool zeroAfterEmptyName, bool withLight,
                      bool withSoot);

// A picture of bank sprite frames. In files older than version 4 it is written
// as a sprite of version 1, whose frames carry no pixels.
GraphicWriter SpriteGraphic(std::vector<BankFrame> frames);
// A picture of frames w x h filled with one A4R4G4B4 colour.
GraphicWriter BoxGraphic(int w, int h, uint16_t color, int frames = 1);
// Bytes that are no picture: a frame with a run outside it.
GraphicWriter BrokenGraphic();

// A rectangle polygon from (x0, y0) to (x1, y1), clockwise on screen.
Polygon RectPolygon(int16_t x0, int16_t y0, int16_t x1, int16_t y1);

void WriteQuad(Platform::BinaryWriter& out, const Quad& quad);
void WriteBox(Platform::BinaryWriter& out, const Box16& box);
// x in the low 16 bits, y in the high 16 bits.
int32_t PackPoint(SPoint16 p);
// A picture slot: writes nothing when empty.
void WriteGraphic(Platform::BinaryWriter& out, const GraphicWriter& graphic, bool withVersion);

} // namespace kv2w
