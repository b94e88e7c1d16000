#pragma once
#include "Skill/Skill.h"

// The skills that fight fire: the hose and the water cannon, cooling threatened things,
// the hand extinguisher and plugging hoses into hydrants.

// Twins: they differ only in the mode the extinguishing action gets.
KV2_SKILL_CLASS(CSkill_Extinguish);
KV2_SKILL_CLASS(CSkill_CoolDown);
KV2_SKILL_CLASS(CSkill_SmallExtinguish);
KV2_SKILL_CLASS(CSkill_PlugHose);
