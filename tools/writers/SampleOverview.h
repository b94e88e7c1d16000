#pragma once
#include "writers/LevelWriter.h"

#include <array>
#include <cstdint>

// The sample's overview map: where the base and the operation area lie on the
// 1024 x 768 overview picture and the four routes the vehicles take there. The
// sample level stores them, the overview pictures are drawn from them.
namespace kv2w {

struct SampleOverviewLayout {
    int32_t baseX = 150, baseY = 610;
    int32_t areaX = 840, areaY = 210;
    int32_t areaW = 120, areaH = 80;
    // In the level's order: the helicopter's, the plane's, the boat's and the road route.
    std::array<Ring, 4> routes{
        Ring{{150, 610}, {480, 420}, {800, 230}},
        Ring{{150, 610}, {840, 210}},
        Ring{{60, 720}, {420, 660}, {640, 470}, {780, 260}},
        Ring{{150, 610}, {150, 430}, {500, 430}, {500, 230}, {780, 230}},
    };
};

// Puts the layout into the level's settings (overview values and the four lists).
void SetSampleOverview(LevelSettings& settings);

} // namespace kv2w
