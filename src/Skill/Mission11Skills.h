#pragma once
#include "Skill/Skill.h"

// The skills of mission 11: breaking a wagon window open, the crane's pull of the debris
// and of wagon 7, cutting the hole's cap, climbing into the hole, cutting the power,
// closing the weir and the dog's search of a wagon. The mission does the work.
KV2_SKILL_CLASS(CSkill_M11_OpenWindow);
KV2_SKILL_CLASS(CSkill_M11_PullWagon);
KV2_SKILL_CLASS(CSkill_M11_BreakWagon);
KV2_SKILL_CLASS(CSkill_M11_EnterHole);
KV2_SKILL_CLASS(CSkill_M11_PowerSwitch);
KV2_SKILL_CLASS(CSkill_M11_WaterSwitch);
KV2_SKILL_CLASS(CSkill_M11_Doggy);
