#pragma once
#include "Skill/Skill.h"

// The loader takes up the bulldozer "F114".
KV2_SKILL_CLASS(CSkill_LoadUpBulldozer);

// The loading approach of a vehicle target, which the landrover of mission 1 shares:
// the path to the nearest of the four sides replaces the queue, the loading follows.
void QueueLoadUpFromSides(CBaseObject** target, CBaseObject** unit);
