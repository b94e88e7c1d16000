#pragma once
#include <cstdint>
#include <functional>

#include "Skill/Skill.h"

class CSkill;

// Skill classes enter themselves into their slots (KV2_REGISTER_SKILL in Skill/Skill.h).

constexpr int32_t kSkillSlotCount = 149;

// The cursors a skill shows, by their path in the cursor table.
enum class ESkillCursor : uint8_t { kDefault, kGo, kUse, kShoot };

// The fixed texts of a slot: class, internal name (slots 60 and 77 share one), label,
// cursor and command symbol (null: none).
struct SSkillSlot {
    const char* className;
    const char* name;
    const char* label;
    ESkillCursor cursor;
    const char* symbol;
};
// The texts of a slot 0 to 148; null outside.
const SSkillSlot* GetSkillSlot(int32_t slot);
// The cursor table's path text of a cursor.
const char* GetSkillCursorPath(ESkillCursor cursor);

// Makes one object per slot ("Init Skills"): a slot whose allocation fails stays empty
// and creation goes on, so it always answers true. The world's skill look-up is the
// registry's from then on.
bool CreateSkills();
// Deletes every skill and empties every slot (empty ones are skipped).
void DestroySkills();
// The skill of a slot; null outside 0 to 148 and for an empty slot.
CSkill* GetSkill(int32_t slot);
// The skill of a class name ("CSkill_CallDog2") or, failing that, of the first slot
// with that internal name ("Skill_Go"); null when none or the slot is empty.
CSkill* FindSkill(const char* name);

// Tests make allocations fail: a slot for which the test answers true stays empty.
void SetSkillAllocationFault(std::function<bool(int32_t slot)> fails);

// The registry's object of a registered class; null when the class has no slot or its
// slot is empty.
template <class T> T* GetSkillOf();
template <class T> T* GetSkillOf() { return dynamic_cast<T*>(GetSkill(SkillSlotOf<T>())); }
