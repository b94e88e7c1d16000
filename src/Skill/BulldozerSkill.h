#pragma once
#include "Skill/Skill.h"

// The loader takes up the bulldozer "F114".
KV2_SKILL_CLASS(CSkill_LoadUpBulldozer);

#include <array>

// Each side of a load, facing along it.
inline constexpr std::array<SSidePair, 4> kLoadPairs{{{2, 2}, {6, 6}, {10, 10}, {14, 14}}};

// The loading approach of a vehicle target, which the landrover of mission 1 shares:
// the path to the nearest of the four sides replaces the queue, the loading follows.
void QueueLoadUpFromSides(CBaseObject** target, CBaseObject** unit);
// The same approach with another work action: its target, then the four places unless
// the work takes none.
void QueueWorkFromLoadSides(CBaseObject** target, CBaseObject** unit, int32_t work, bool withPoints = true);
