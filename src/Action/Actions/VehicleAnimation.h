#pragma once
#include <cstdint>

#include "World/Animation.h"

class CBaseType;
class CCar;
class CMovedObject;

// The animation steps the aircraft and the pontoon vehicle share.

// An animation with a graphic in at least one direction.
bool HasAnimation(const CAnimation* animation);
// The last frame of the animation in the unit's direction (0 without a graphic).
int32_t LastFrameOf(const CMovedObject& unit, const CAnimation* animation);
// Plays the animation once, forwards from frame 0 or backwards from its last frame.
void PlayOnce(CMovedObject& unit, CAnimation* animation, bool forward);
// True while the animation is current and short of its end (the last frame forwards,
// frame 0 backwards); an animation that is not current does not hold anybody up.
bool IsPlaying(const CMovedObject& unit, const CAnimation* animation, bool forward);
// The type's STAY in loop play from frame 0.
void LoopStay(CMovedObject& unit);
// Swaps a car to the car type of that name; a name without a type keeps the type.
bool SwapCarType(CCar& car, const char* name);
