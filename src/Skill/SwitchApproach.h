#pragma once
// The approach shared by the mission skills that throw a switch: the unit walks to
// whichever of the four diagonal sides of the switch is nearest by path, faces it and
// operates it (the mission hears of it through its object-used hook).
#include "Skill/Skill.h"

#include <array>

class CBaseObject;

// Each diagonal side of the switch, facing back at it.
inline constexpr std::array<SSidePair, 4> kSwitchPairs{{{2, 10}, {14, 6}, {10, 2}, {6, 14}}};

// The queue is replaced; false (nothing changed) without a unit or a target.
bool ApplySwitchApproach(CBaseObject** target, CBaseObject** unit);
// The same after the walk into, out of or through the houses on the way.
bool ApplySwitchApproachWithHouseMoves(CBaseObject** target, CBaseObject** unit);
// The test that the signal switch of missions 1 and 16 shares: an object named "switch_1".
bool IsSwitchOneTarget(CBaseObject** target);
