#pragma once
#include "Skill/Skill.h"

#include <cstdint>

// Mission skills that break wrecks open, load them, call a yacht ashore, lower a rope,
// turn traffic back and send the psychologist to the bank, each with places of its own.
// The landrover of mission 1 has its own file.
KV2_SKILL_CLASS(CSkill_M02_HeliForceYacht);
KV2_SKILL_CLASS(CSkill_M18_PsychologistSpeak);
KV2_SKILL_CLASS(CSkill_M04_Redirect);
KV2_SKILL_CLASS(CSkill_M04_OpenWreck);
KV2_SKILL_CLASS(CSkill_M25_OpenWreck);
KV2_SKILL_CLASS(CSkill_M07_OpenWreck);
KV2_SKILL_CLASS(CSkill_M04_LoadUp);
KV2_SKILL_CLASS(CSkill_M03_UseRope);

// The walk to (x, y), the turn there to the facing and the rescue shears on the target
// for 10 s from that place.
void QueueShearsAt(CBaseObject* unit, CBaseObject** target, int32_t x, int32_t y, int32_t facing);
