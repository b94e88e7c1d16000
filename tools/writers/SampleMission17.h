#pragma once
#include "writers/LevelWriter.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Mission 17's level "level/mission17.klf": the prison yard with the inmates "steckdose",
// "heinz", "adolf", "herbert" and "blau", the cells ("celldoor"), the small gate and the
// two leaves of the main gate with their wait points and inner regions, the house with the
// hole ("holehouse") and the tower behind the wall, the bushmen in the bushes by
// "buschhaus", the road of the stolen vehicle ("ripcarpath") and the house "hunt"; with its
// types (category "Jail"), map picture, briefing, tips and voices.
namespace kv2w {

// Where things stand, for the tests.
constexpr int16_t kMission17BushX = 2900, kMission17BushY = 500;
constexpr int16_t kMission17HoleX = 1500, kMission17HoleY = 1560;
constexpr int16_t kMission17TowerX = 700, kMission17TowerY = 1800;
constexpr int16_t kMission17Tower3X = 700, kMission17Tower3Y = 2050;
constexpr int16_t kMission17MeetX = 1100, kMission17MeetY = 2200;
constexpr int16_t kMission17CarRipX = 3200, kMission17CarRipY = 1300;
constexpr int16_t kMission17HuntX = 2500, kMission17HuntY = 1800;
constexpr int16_t kMission17SmallGateX = 1600, kMission17SmallGateY = 800;
constexpr int16_t kMission17MainGateX = 1000, kMission17MainGateY = 1200;
constexpr int32_t kMission17Inmates = 2;

LevelFile Mission17Level();
// The cells, gates, toilet paper, the three houses and the vehicle "F307".
bool WriteMission17Types(std::string_view gameDir);
bool WriteMission17Sample(std::string* error);
// The mission's savegame block outside a world (every handle -1): that many inmates, the
// count written as given, the thief (an inmate's place counted from 1, 0 none, written as
// given), the bushmen's state and the small gate's state and time.
std::vector<uint8_t> Mission17BlockBytes(int32_t inmates, int32_t writtenCount, int32_t thief, int32_t bushState,
                                         int32_t gateState, float gateTime);

} // namespace kv2w
