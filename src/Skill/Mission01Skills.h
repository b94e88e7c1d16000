#pragma once
#include "Skill/Skill.h"

// The skills of mission 1: cutting the landrover open with the rescue shears (also
// offered by the tutorial), loading the opened wreck, and setting the signal to stop.
KV2_SKILL_CLASS(CSkill_M01_OpenLandrover);
KV2_SKILL_CLASS(CSkill_M01_LoadUpLandrover);
KV2_SKILL_CLASS(CSkill_M01_SwitchSignal);
