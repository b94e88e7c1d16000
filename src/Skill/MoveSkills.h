#pragma once
#include "Skill/Skill.h"

// The skills that move a unit: walking and driving, walking with a laid hose, moving
// between the doors of a house, entering and leaving houses and vehicles, going home,
// landing and following with a helicopter, clearing a way with the bulldozer.

KV2_SKILL_CLASS(CSkill_Go);
KV2_SKILL_CLASS(CSkill_GoWithHose);
KV2_SKILL_CLASS(CSkill_GoInHouse);
KV2_SKILL_CLASS(CSkill_EnterCar);
KV2_SKILL_CLASS(CSkill_CrewGetOut);
KV2_SKILL_CLASS(CSkill_ReturnToBase);
KV2_SKILL_CLASS(CSkill_HeliLanding);
KV2_SKILL_CLASS(CSkill_HeliObserve);
KV2_SKILL_CLASS(CSkill_ClearWay);

// Both house skills share their Apply.
KV2_SKILL_CLASS(CSkill_EnterHouse);
KV2_SKILL_CLASS(CSkill_EnterLockedHouse);
