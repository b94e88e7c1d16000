#pragma once
#include "writers/LevelWriter.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Mission 25's level "level/mission25.klf": the airliner "Flugzeug" (a house) on the field with
// "Terrorist1" to "Terrorist4", three "Geisel" and two "FluchtGeisel" aboard, the first two
// terrorists with a hiding path and an escape path; the embassy "Botschaft" with the
// "Botschafter" inside and his limousine "Limo" in "LimoPark"; the scenery "LimoZiel",
// "Fluchtwagen" and "FluchtZiel"; the wreck "Wrack" with "Else" lying on it; the head of
// government "Chef"; with its types (the turntable ladder "F106" and the escape vehicle
// "F307" among them), map picture, briefing, tips and voices.
namespace kv2w {

// Where things stand, for the tests.
constexpr int16_t kMission25PlaneX = 1800, kMission25PlaneY = 1000;
constexpr int16_t kMission25EscapeAreaX = 1640, kMission25EscapeAreaY = 1200;
constexpr int16_t kMission25LimoTargetX = 1400, kMission25LimoTargetY = 1250;
constexpr int16_t kMission25EscapeTargetX = 3650, kMission25EscapeTargetY = 1300;
constexpr int16_t kMission25LimoParkX = 700, kMission25LimoParkY = 2000;
constexpr int16_t kMission25VanX = 3000, kMission25VanY = 1500;
constexpr int32_t kMission25Hostages = 3;

LevelFile Mission25Level();
bool WriteMission25Types(std::string_view gameDir);
bool WriteMission25Sample(std::string* error);
// The mission's savegame block outside a world (every index -1): that many hostages, the count
// written as given, and the slide flags set as far as the course has come (0 to 8).
std::vector<uint8_t> Mission25BlockBytes(int32_t hostages, int32_t writtenCount, int32_t slides);

} // namespace kv2w
