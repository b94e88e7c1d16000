#pragma once
#include "Skill/Skill.h"

// The skills with which crews fetch and drop their equipment at the vehicle, fell
// trees, break locked houses open and carry logs away.

// The fetch skills: each takes its tool at the equipment doors of its vehicles.
KV2_SKILL_CLASS(CSkill_GetAxeFromCar);
KV2_SKILL_CLASS(CSkill_GetExtFromCar);
KV2_SKILL_CLASS(CSkill_GetChainsawFromCar);
KV2_SKILL_CLASS(CSkill_GetShearsFromCar);
KV2_SKILL_CLASS(CSkill_GetHoseFromCar);
KV2_SKILL_CLASS(CSkill_GetRopeFromCar);

KV2_SKILL_CLASS(CSkill_DropEquipment);
KV2_SKILL_CLASS(CSkill_CutTree);
KV2_SKILL_CLASS(CSkill_BreakHouseWithAxe);
KV2_SKILL_CLASS(CSkill_PullAwayLog);
KV2_SKILL_CLASS(CSkill_PutDownLog);
