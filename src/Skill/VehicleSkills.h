#pragma once
#include "Skill/Skill.h"

// The skills of the special vehicles: the turntable ladder, the crane, the light mast,
// the water cannon, the helicopter's searchlight, the loaders and boats, and the
// pontoon bridge.

class ActionArgs;

KV2_SKILL_CLASS(CSkill_F106Install);
KV2_SKILL_CLASS(CSkill_F106Deinstall);
KV2_SKILL_CLASS(CSkill_F106GoUp);
KV2_SKILL_CLASS(CSkill_F106GoDown);
KV2_SKILL_CLASS(CSkill_F112Drag);
KV2_SKILL_CLASS(CSkill_F120Light);
KV2_SKILL_CLASS(CSkill_F120LightOff);
KV2_SKILL_CLASS(CSkill_F303WaterOn);
KV2_SKILL_CLASS(CSkill_F303WaterOff);
KV2_SKILL_CLASS(CSkill_F304_Light);
KV2_SKILL_CLASS(CSkill_F304_LightOff);
KV2_SKILL_CLASS(CSkill_LoadUp);
KV2_SKILL_CLASS(CSkill_Unload);
KV2_SKILL_CLASS(CSkill_LoadUpBoat);
KV2_SKILL_CLASS(CSkill_UnloadBoat);
KV2_SKILL_CLASS(CSkill_BoatLanding);
KV2_SKILL_CLASS(CSkill_InstallPontoon);
KV2_SKILL_CLASS(CSkill_DeinstallPontoon);
KV2_SKILL_CLASS(CSkill_UseBridge);
