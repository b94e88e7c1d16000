#pragma once
// The approach shared by the mission skills that throw a switch: the unit walks to
// whichever of the four diagonal sides of the switch is nearest by path, faces it and
// operates it (the mission hears of it through its object-used hook).
class CBaseObject;

// The queue is replaced; false (nothing changed) without a unit or a target.
bool ApplySwitchApproach(CBaseObject** target, CBaseObject** unit);
// The same after the walk into, out of or through the houses on the way.
bool ApplySwitchApproachWithHouseMoves(CBaseObject** target, CBaseObject** unit);
// The test that the signal switch of missions 1 and 16 shares: an object named "switch_1".
bool IsSwitchOneTarget(CBaseObject** target);
