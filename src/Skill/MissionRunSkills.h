#pragma once
#include "Skill/Skill.h"

// The mission skills whose places only their mission knows: the test asks the current
// mission (or compares the target with an object it keeps) and the order is handed to
// the mission, which walks the unit there and queues the work.
KV2_SKILL_CLASS(CSkill_M18_EnterTunnel);
KV2_SKILL_CLASS(CSkill_M20_StartTransporter);
KV2_SKILL_CLASS(CSkill_M07_GoOnBridge);
KV2_SKILL_CLASS(CSkill_M13_EnterHouse);
KV2_SKILL_CLASS(CSkill_M13_GoInHouse);
KV2_SKILL_CLASS(CSkill_M13_EnterParliament);
KV2_SKILL_CLASS(CSkill_M17_EnterHole);
KV2_SKILL_CLASS(CSkill_M17_OpenCell);
KV2_SKILL_CLASS(CSkill_M17_OpenGate);
KV2_SKILL_CLASS(CSkill_M17_CloseGate);
KV2_SKILL_CLASS(CSkill_M20_FixTransporter);
KV2_SKILL_CLASS(CSkill_M20_StopTransporter);
KV2_SKILL_CLASS(CSkill_M20_EnterParliament);
KV2_SKILL_CLASS(CSkill_M23_SwitchSignal);
KV2_SKILL_CLASS(CSkill_M23_UseCrane);
KV2_SKILL_CLASS(CSkill_M09_UnloadPoller);
KV2_SKILL_CLASS(CSkill_M09_KnotRope);
KV2_SKILL_CLASS(CSkill_M09_OpenGondel);
KV2_SKILL_CLASS(CSkill_M09_LoosenRope);
