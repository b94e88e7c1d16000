#pragma once
#include "Skill/Skill.h"

// The skills of mission 21's monkey hunt: the loader takes up and sets down the cages,
// persons open and close them, fetch bananas and lay them into a cage, and free the
// logs on the river.
KV2_SKILL_CLASS(CSkill_M21_LoadUpCage);
KV2_SKILL_CLASS(CSkill_M21_CloseCage);
KV2_SKILL_CLASS(CSkill_M21_OpenCage);
KV2_SKILL_CLASS(CSkill_M21_UnloadCage);
KV2_SKILL_CLASS(CSkill_GetBanana);
KV2_SKILL_CLASS(CSkill_M21_LooseLogs);
KV2_SKILL_CLASS(CSkill_M21_PutBananaIntoCage);
