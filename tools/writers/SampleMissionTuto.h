#pragma once
#include "writers/LevelWriter.h"

#include <cstdint>
#include <string>
#include <string_view>

// The tutorial's level "level/missiontuto.klf" with every object its five lessons use:
// the gazer and the policeman, the fireman, the wreck, the equipment truck and the
// injured dummy, the ambulance's stop, the flame and its props, the shooting stand with
// its targets, the sniper and his props, and the convoy on its path; with the pointer
// dots, the pointer picture, the voices of the 32 steps and a base with the ambulance
// and the fire engine.
namespace kv2w {

// Where things stand, for the tests.
constexpr int16_t kTutoPolicemanX = 1000, kTutoPolicemanY = 900;
constexpr int16_t kTutoGazerX = 1120, kTutoGazerY = 900;
constexpr int16_t kTutoOutX = 1300, kTutoOutY = 1100;
constexpr int16_t kTutoWreckX = 1300, kTutoWreckY = 950;
constexpr int16_t kTutoF201StopX = 1150, kTutoF201StopY = 1150;
constexpr int16_t kTutoSniperX = 1440, kTutoSniperY = 1170;

LevelFile MissionTutoLevel();
bool WriteMissionTutoTypes(std::string_view gameDir);
// The level, its map picture, the types, the tutorial's base, the pointer picture and
// the voices of the 32 steps.
bool WriteMissionTutoSample(std::string* error);

} // namespace kv2w
