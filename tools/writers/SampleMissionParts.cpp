#include "writers/SampleMissionParts.h"

#include "writers/BankSprite.h"
#include "writers/TypeWriterCommon.h"

#include <utility>
#include <vector>

namespace kv2w {

GraphicWriter Frames(int w, int h, int frames, const std::function<uint16_t(int, int, int)>& paint) {
    std::vector<BankFrame> list;
    for (int f = 0; f < frames; ++f) {
        std::vector<uint16_t> pixels(static_cast<size_t>(w * h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pixels[static_cast<size_t>(y * w + x)] = paint(f, x, y);
        BankFrame frame = BankFrameFromPixels(w, h, pixels.data());
        frame.xOffset = -w / 2;
        frame.yOffset = -h + h / 4;
        list.push_back(std::move(frame));
    }
    return SpriteGraphic(std::move(list));
}

ObjectTypeFile Thing(const std::string& category, const std::string& name, int16_t halfX, int16_t halfY,
                     GraphicWriter picture, bool blocks, const std::string& material) {
    ObjectTypeFile f;
    f.category = category;
    f.name = name;
    f.footprint = RectPolygon(int16_t(-halfX), int16_t(-halfY), halfX, halfY);
    f.pictures[kPicNormal] = std::move(picture);
    f.material = material;
    f.terrain = blocks ? "Gebaeude" : "kein Hindernis";
    f.sight = 0;
    f.burntSight = 0;
    return f;
}

ObjectRecord Placed(const std::string& name, const std::string& category, const std::string& type, int x, int y) {
    ObjectRecord r;
    r.name = name;
    r.category = category;
    r.typeName = type;
    r.position = {int16_t(x), int16_t(y)};
    r.playMode = 0;
    return r;
}

} // namespace kv2w
