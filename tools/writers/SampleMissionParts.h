#pragma once
// Pieces the mission levels of the sample share: pictures frame by frame, a plain
// object type and a placed object.
#include "writers/InstanceWriter.h"
#include "writers/ObjectTypeWriter.h"

#include <cstdint>
#include <functional>
#include <string>

namespace kv2w {

inline uint16_t Argb4(int a, int r, int g, int b) { return static_cast<uint16_t>(a << 12 | r << 8 | g << 4 | b); }
// Frames of w x h standing on the hotspot, each drawn by paint(frame, x, y).
GraphicWriter Frames(int w, int h, int frames, const std::function<uint16_t(int, int, int)>& paint);
// An object type with a rectangular footprint, "unbrennbar" unless a material is given;
// what blocks stops walkers and drivers.
ObjectTypeFile Thing(const std::string& category, const std::string& name, int16_t halfX, int16_t halfY,
                     GraphicWriter picture, bool blocks = false, const std::string& material = "unbrennbar");
ObjectRecord Placed(const std::string& name, const std::string& category, const std::string& type, int x, int y);

} // namespace kv2w
