#pragma once
#include "Skill/Skill.h"

// The mission skills that work a named object of a level where it stands: switches,
// valves and radios, the rocket of mission 22, the hospitals of mission 3, the fire of
// the bonus level, the sandbags, breaches and barrels of mission 15, the gate switches
// and the extinguishing lesson of the tutorial. Each mission grants its own.
KV2_SKILL_CLASS(CSkill_TutoExtinguish);
KV2_SKILL_CLASS(CSkill_MB2_SetOnFire);
KV2_SKILL_CLASS(CSkill_M04_Switch);
KV2_SKILL_CLASS(CSkill_M16_SwitchGasSupply);
KV2_SKILL_CLASS(CSkill_M23_UseRadioSet);
KV2_SKILL_CLASS(CSkill_M12_ClosePipe);
KV2_SKILL_CLASS(CSkill_M12_MasterSwitch);
KV2_SKILL_CLASS(CSkill_UseDoor);
KV2_SKILL_CLASS(CSkill_M15_LoadUpSand);
KV2_SKILL_CLASS(CSkill_M15_DropSand);
KV2_SKILL_CLASS(CSkill_M15_LoadUpBarrel);
KV2_SKILL_CLASS(CSkill_M10_SwitchGas);
KV2_SKILL_CLASS(CSkill_M05_Switch);
KV2_SKILL_CLASS(CSkill_M22_Disarm);
KV2_SKILL_CLASS(CSkill_M22_Switch);
KV2_SKILL_CLASS(CSkill_M22_SwitchTorpedo);
KV2_SKILL_CLASS(CSkill_M03_GetOne);
