#pragma once
// Poses, type swaps and held things of the persons that the rescue, care and house
// actions share.
#include <cstdint>
#include <initializer_list>
#include <utility>

class CBaseObject;
class CMovedObject;
class CPerson;
class CPersonType;
class CSample;

#include "Units/UnitKinds.h"
#include "World/Animation.h"

namespace unitpose {

const CPersonType* PersonTypeOf(const CBaseObject* object);
// Frames of an animation in the unit's direction (0 without a graphic there).
int32_t FrameCount(const CMovedObject& unit, const CAnimation* animation);
// The last frame of the current animation in the unit's direction (-1 without one).
int32_t LastFrame(const CMovedObject& unit);
// Shows the animation with the play mode when the type has it; false when it has not.
bool Show(CMovedObject& unit, CAnimation* animation, int32_t playMode);
// "STAY" (with a play mode when given, unchanged with -1).
void Stay(CMovedObject& unit, int32_t playMode = -1);
bool IsCurrent(const CMovedObject& unit, const CAnimation* animation);

// Swaps the person's type along the first pair whose from-name matches its type (case
// ignored); a type that cannot be had, or no matching pair, keeps the type. True when
// the type changed.
bool SwapType(CPerson& person, std::initializer_list<std::pair<const char*, const char*>> pairs);
bool TypeNameIs(const CBaseObject& object, const char* name);

// What the person holds (person, log or dog) while it is still the one remembered.
CBaseObject* Held(const CPerson& person);

// A sound of the table for the unit, kept as its sound, in the unit's screen zone or
// the zone given; null without a sound manager.
CSample* PlayFor(CBaseObject& unit, int32_t index, int32_t zone = -1);
// Stops and frees a sample an action played, while the unit still holds it.
void StopOwnSample(CBaseObject* unit, CSample*& sample);

} // namespace unitpose
