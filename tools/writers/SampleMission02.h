#pragma once
#include "writers/LevelWriter.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Mission 2's level "level/mission02.klf": the bay with the two yachts "yacht_a" and
// "yacht_b" at anchor far out, the wife "the_bitch" and the rich man "the_rich_guy" on
// deck, the pier at the shore with the path "the_path_0" onto land, the house "the_house"
// with the soldier "the_man" and the child "the_child" in its back part (door 1), and the
// three women "check_bitch_01" to "check_bitch_03" in the town; with its types, map
// picture, briefing and voices.
namespace kv2w {

// Where things stand, for the tests.
constexpr int16_t kMission02YachtX = 400, kMission02YachtY = 300;
constexpr int16_t kMission02HouseX = 1400, kMission02HouseY = 2100;
// The soldier's part of the house.
constexpr int32_t kMission02SoldierDoor = 1;

LevelFile Mission02Level();
// The yacht with its children, the explosion "Explosions/MI02Special", the soldier's house,
// the persons of the level and the helicopter "F304".
bool WriteMission02Types(std::string_view gameDir);
bool WriteMission02Sample(std::string* error);
// The mission's savegame block outside a world (every handle -1) with the two child
// indexes as given, with or without the trailer of the threat and the reunion.
std::vector<uint8_t> Mission02BlockBytes(int32_t childA, int32_t childB, bool threat, bool withTrailer);

} // namespace kv2w
