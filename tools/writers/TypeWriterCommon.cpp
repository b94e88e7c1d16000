/*
 * Holds the pieces that type writers share: flame records, shapes and graphics. A graphic is a
 * function that produces its bytes only when WriteGraphic calls it, which lets the target file
 * decide about the version. The box and the broken graphic are both made through SpriteGraphic.
 */
#include "writers/TypeWriterCommon.h"

#include "Platform/Stream.h"

namespace kv2w {

void WriteFlameRecord(Platform::BinaryWriter& out, const FlameRecord& f, bool zeroAfterEmptyName, bool withLight,
                      bool withSoot) {
    out.String(f.name, zeroAfterEmptyName);
    out.I32(PackPoint(f.offset));
    out.I32(f.width);
    out.I32(f.height);
    // Nothing in the bytes marks whether the light and soot parts are present, so the flags must
    // suit the format being written.
    if (withLight) {
        out.U32(f.lightColor);
        WriteQuad(out, f.lightQuad);
        out.I32(f.flicker);
        out.Bool(f.lightFlag);
    }
    if (withSoot) {
        out.I32(f.sootIndex);
        WriteQuad(out, f.sootQuad);
    }
}

GraphicWriter SpriteGraphic(std::vector<BankFrame> frames) {
    // The closure owns its frames, so the graphic can be written later and more than once.
    return [frames = std::move(frames)](Platform::BinaryWriter& out, bool withVersion) {
        std::string bytes = BankSpriteBytes(withVersion ? 3 : 1, withVersion, frames);
        out.Bytes(bytes.data(), bytes.size());
    };
}

GraphicWriter BoxGraphic(int w, int h, uint16_t color, int frames) {
    std::vector<uint16_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h), color);
    BankFrame frame = BankFrameFromPixels(w, h, pixels.data());
    // A box of 40 x 30 gets the offsets -20 and -30.
    frame.xOffset = -w / 2;
    frame.yOffset = -h;
    return SpriteGraphic(std::vector<BankFrame>(static_cast<size_t>(frames), frame));
}

GraphicWriter BrokenGraphic() {
    BankFrame frame;
    frame.width = 4;
    frame.height = 4;
    // The run starts with 10, 10, beyond the 4 x 4 frame; that mismatch is what makes the graphic
    // broken.
    frame.runs.push_back({10, 10, 2, 1, {0xFFFF, 0xFFFF}});
    return SpriteGraphic({frame});
}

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
    // The uint16_t casts stop a negative x from spilling into the upper half: x -1, y 2 gives
    // 0x0002FFFF.
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(p.y)) << 16) | static_cast<uint16_t>(p.x));
}

void WriteGraphic(Platform::BinaryWriter& out, const GraphicWriter& graphic, bool withVersion) {
    // An empty graphic adds no bytes.
    if (graphic)
        graphic(out, withVersion);
}

} // namespace kv2w
