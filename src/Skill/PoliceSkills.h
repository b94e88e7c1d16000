#pragma once
#include "Skill/Skill.h"

// The skills of the police: arresting and leading away, checking a person, letting go,
// keeping civilians back, stopping and turning back traffic, the roadblock, the flash
// grenade and the attack on the alien.

// Both catch skills share their Apply.
KV2_SKILL_CLASS(CSkill_CatchGangster);
KV2_SKILL_CLASS(CSkill_CatchCivilian);
KV2_SKILL_CLASS(CSkill_CheckPerson);
KV2_SKILL_CLASS(CSkill_Unlink);
KV2_SKILL_CLASS(CSkill_BlockCivils);
KV2_SKILL_CLASS(CSkill_UnblockCivils);
KV2_SKILL_CLASS(CSkill_CallDog2);
KV2_SKILL_CLASS(CSkill_StopCars);
KV2_SKILL_CLASS(CSkill_Redirect);
KV2_SKILL_CLASS(CSkill_GetRoadblockFromCar);
KV2_SKILL_CLASS(CSkill_RollOutRoadblock);
KV2_SKILL_CLASS(CSkill_UnrollRoadblock);
KV2_SKILL_CLASS(CSkill_GetFlashGrenadeFromCar);
KV2_SKILL_CLASS(CSkill_ThrowFlashGrenade);
KV2_SKILL_CLASS(CSkill_SlayAlien);
