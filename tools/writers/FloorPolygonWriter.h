#pragma once
#include <cstdint>
#include <vector>

#include "Base/Helper.h"

namespace Platform {
class BinaryWriter;
}

// The two stream forms of a floor polygon.
namespace kv2w {

// Plain form (type and level files): int32 count, then int16 x, y per vertex.
void WriteFloorPolygon(Platform::BinaryWriter& out, const std::vector<SPoint16>& ring);
// Saved form (savegame records): the plain form, then one corner-flag byte per
// vertex (zeros where flags has fewer entries).
void WriteSavedFloorPolygon(Platform::BinaryWriter& out, const std::vector<SPoint16>& ring,
                            const std::vector<uint8_t>& flags);

} // namespace kv2w
