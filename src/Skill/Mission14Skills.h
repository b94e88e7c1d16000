#pragma once
#include "Skill/Skill.h"

// The skills of mission 14: cutting the bus doors, the prisoner bus and the train's
// doors open, pushing "mac" off Kurshid, opening the gate and lifting the third wagon
// with the crane. The mission does the work; each skill tests and hands it over.
KV2_SKILL_CLASS(CSkill_M14_OpenBus);
KV2_SKILL_CLASS(CSkill_M14_OpenWagon);
KV2_SKILL_CLASS(CSkill_M14_OpenBus2);
KV2_SKILL_CLASS(CSkill_M14_FreeKurshid);
KV2_SKILL_CLASS(CSkill_M14_OpenGate);
KV2_SKILL_CLASS(CSkill_M14_UseCrane);
