#pragma once
#include "Skill/Skill.h"

// The skills of the armed units: drawing and putting away the weapon, shooting, and the
// sniper's aiming, shot and release.

// Both weapon skills share their CanApply: the target is the unit itself.
KV2_SKILL_CLASS(CSkill_DragWeapon);
KV2_SKILL_CLASS(CSkill_DropWeapon);
KV2_SKILL_CLASS(CSkill_Shoot);
KV2_SKILL_CLASS(CSkill_SniperTarget);
KV2_SKILL_CLASS(CSkill_SniperShoot);
KV2_SKILL_CLASS(CSkill_SniperRelease);
