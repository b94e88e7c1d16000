#include "writers/TypeWriterCommon.h"

#include "Platform/Stream.h"

namespace kv2w {

Polygon RectPolygon(int16_t x0, int16_t y0, int16_t x1, int16_t y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

void WriteQuad(Platform::BinaryWriter& out, const Quad& quad) {
    for (Point32 p : quad) {
        out.I32(p.x);
        out.I32(p.y);
    }
}

void WriteBox(Platform::BinaryWriter& out, const Box16& box) {
    for (SPoint16 p : box) {
        out.I16(p.x);
        out.I16(p.y);
    }
}

int32_t PackPoint(SPoint16 p) {
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(p.y)) << 16) | static_cast<uint16_t>(p.x));
}

void WriteGraphic(Platform::BinaryWriter& out, const GraphicWriter& graphic, bool withVersion) {
    if (graphic)
        graphic(out, withVersion);
}

std::string TypeFilePath(std::string_view gameDir, std::string_view folder, std::string_view name,
                         std::string_view extension) {
    std::string path(gameDir);
    path += '/';
    path += folder;
    path += '/';
    path += name;
    path += '.';
    path += extension;
    return path;
}

} // namespace kv2w
