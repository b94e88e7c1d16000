#pragma once
#include "Skill/Skill.h"

// The skills of the medical and rescue units: treating the injured, taking them up and
// setting them down, the ambulance bus and the decontamination vehicle, the rescue
// helicopter and boat, the psychologist, the rescue dog team and the evacuation of a
// house.

class CPerson;

// The trainer's dog leaves the leash (the trainer becomes "RescueDogTrainer") and is put
// beside him on his left, or on a free spot within 200; the dog, or null when he has
// none or there is no room (then he keeps it).
CPerson* PutDogDown(CBaseObject** trainerHandle);

KV2_SKILL_CLASS(CSkill_HealInjured);
// Both share their CanApply.
KV2_SKILL_CLASS(CSkill_ParamedicPickupInjured);
KV2_SKILL_CLASS(CSkill_PullAwayInjured);
KV2_SKILL_CLASS(CSkill_ParamedicDropInjured);
KV2_SKILL_CLASS(CSkill_PutDownInjured);
KV2_SKILL_CLASS(CSkill_PickupDrowning);
KV2_SKILL_CLASS(CSkill_PsychologistSpeak);
KV2_SKILL_CLASS(CSkill_CallDog);
KV2_SKILL_CLASS(CSkill_SendDog);
KV2_SKILL_CLASS(CSkill_Evacuate);
KV2_SKILL_CLASS(CSkill_F203Pickup);
KV2_SKILL_CLASS(CSkill_F203Drop);
KV2_SKILL_CLASS(CSkill_FeedF204);
KV2_SKILL_CLASS(CSkill_DischargeF204);
KV2_SKILL_CLASS(CSkill_Decontaminate);
