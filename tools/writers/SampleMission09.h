#pragma once
#include "writers/LevelWriter.h"

#include <cstdint>
#include <string_view>
#include <vector>

// Mission 9's level "level/mission09.klf": the airfield with its hangar, the landing field
// with the bollard holes "loch", the bollards "poller" and the landing ropes "seil"; the
// landing zeppelin's halves "zep_left" and "zep_right" and its gondola "gondela" with the
// crew, waiting out of sight; the landing areas "deathzone" and "deathzone2"; the small
// zeppelin "kleiner" with its shadow, moorings and ropes and the crew's way to it
// "crewpath"; with its types, map picture, briefings, tips and voices.
namespace kv2w {

// Where things stand, for the tests.
// The halves stand apart by more than the reach of their fire, so that the burning one
// does not light the other at once.
constexpr int16_t kMission09ZepLeftX = 1250, kMission09ZepRightX = 2050, kMission09ZepY = 1200;
// Half the footprint of each half of the zeppelin.
constexpr int16_t kMission09ZepHalfX = 300, kMission09ZepHalfY = 70;
constexpr int16_t kMission09GondolaX = 1650, kMission09GondolaY = 1300;
constexpr int16_t kMission09GondolaPointX = 1650, kMission09GondolaPointY = 1400;
constexpr int16_t kMission09SmallX = 3000, kMission09SmallY = 700;
constexpr int16_t kMission09SmallAX = 2900, kMission09SmallBX = 3100, kMission09MooringY = 820;
constexpr int16_t kMission09HangarX = 500, kMission09HangarY = 600;
// The landing area: its corners, the fourth (left, bottom) the far one.
constexpr int16_t kMission09ZoneLeft = 850, kMission09ZoneTop = 1000, kMission09ZoneRight = 2450,
                  kMission09ZoneBottom = 1500;
constexpr int16_t kMission09Zone2Left = 650, kMission09Zone2Top = 900, kMission09Zone2Right = 2650,
                  kMission09Zone2Bottom = 1700;
// The holes of the landing field with a bollard and a rope beside each.
constexpr int kMission09Holes = 4;
constexpr int16_t kMission09HoleX[kMission09Holes] = {1000, 1400, 1800, 2200};
constexpr int16_t kMission09HoleY = 1600;
constexpr int16_t kMission09PollerY = 1900;
constexpr int kMission09Crew = 3;
constexpr int16_t kMission09HydrantX[2] = {1950, 2150};
constexpr int16_t kMission09HydrantY = 1720;

LevelFile Mission09Level();
bool WriteMission09Types(std::string_view gameDir);
bool WriteMission09Sample(std::string* error);
// The mission's savegame block outside a world: the base block, then the fields in
// block order with the counts as written (handles index 0..n-1, id 100 + index) and
// the phase and crew state as given.
std::vector<uint8_t> Mission09BlockBytes(int32_t phase, int32_t ropes, int32_t holes, int32_t crew, int32_t heinz,
                                         int32_t smallState);

} // namespace kv2w
