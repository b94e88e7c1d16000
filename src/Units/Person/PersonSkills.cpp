// CPerson: the skill lists by type and by lead link, and the way back to a base type.
#include "Units/Person/Person.h"

#include "Mission/BaseMission.h"
#include "Shell/Shell.h"
#include "Units/Person/PersonServices.h"
#include "Units/Person/PersonType.h"
#include "World/TypeHolder.h"
#include "World/WorldServices.h"

#include <initializer_list>
#include <strings.h>

namespace {

using Skills = std::initializer_list<SPersonSkill>;

// Decides which skills a person offers and with which sounds, and takes equipped types back to
// their plain form. GetSkillSet builds an ordered list from three sources: the lead link if there
// is one, else the row for the type's name, else this standard set. SetupSkills turns that list
// into the person's fixed arrays and then lets the current mission add its own. Because the choice
// rests on link, role and type, SetupSkills has to run again after one of them changes, as
// ReleaseLead does.
const Skills kStandard = {
    {"CSkill_Go", 10, 15},         {"CSkill_EnterCar", 24, 25},         {"CSkill_GoInHouse", 10, 15},
    {"CSkill_EnterHouse", 28, 29}, {"CSkill_EnterLockedHouse", 26, 27}, {"CSkill_Decontaminate", 28, 29}};

// One row per type name. A skill entry holds a name and the first and last of its sounds, both
// included: 10, 15 stands for six sounds, 24, 25 for two, and -1, -1 for none.
struct STypeSkills {
    // Compared as a whole name without regard to case, so the row for a plain type does not catch
    // the longer names that begin with it.
    const char* type;
    bool standard; // the standard set comes first
    // May be empty: a row with false and no skills gives a type no skills at all, which differs
    // from having no row, where the standard set applies.
    Skills skills;
};

// The skills of a player unit by type name, in the order they are added.
const STypeSkills kTypeSkills[] = {
    {"RescueDog", false, {}},
    {"FirefighterHose",
     false,
     {{"CSkill_GoWithHose", 10, 15},
      {"CSkill_DropEquipment", 22, 23},
      {"CSkill_Extinguish", 22, 23},
      {"CSkill_CoolDown", 22, 23}}},
    {"Firefighter2Hose",
     false,
     {{"CSkill_GoWithHose", 10, 15},
      {"CSkill_DropEquipment", 22, 23},
      {"CSkill_Extinguish", 22, 23},
      {"CSkill_CoolDown", 22, 23}}},
    {"FirefightersWithSafetyNet",
     false,
     {{"CSkill_Go", 10, 15}, {"CSkill_EnterCar", 24, 25}, {"CSkill_Evacuate", 36, 37}}},
    {"Firefighter",
     true,
     {{"CSkill_GetAxeFromCar", 36, 37},
      {"CSkill_GetExtFromCar", 36, 37},
      {"CSkill_GetChainsawFromCar", 36, 37},
      {"CSkill_GetShearsFromCar", 36, 37},
      {"CSkill_GetRopeFromCar", 30, 31},
      {"CSkill_PullAwayInjured", 30, 31},
      {"CSkill_PullAwayLog", 30, 31},
      {"CSkill_CatchCivilian", 30, 31},
      {"CSkill_F106GoUp", 20, 21},
      {"CSkill_F106GoDown", 20, 21},
      {"CSkill_GetHoseFromCar", 30, 31}}},
    {"Firefighter2",
     true,
     {{"CSkill_GetAxeFromCar", 36, 37},
      {"CSkill_GetExtFromCar", 36, 37},
      {"CSkill_GetShearsFromCar", 36, 37},
      {"CSkill_PullAwayInjured", 30, 31},
      {"CSkill_PullAwayLog", 30, 31},
      {"CSkill_CatchCivilian", 30, 31},
      {"CSkill_GetHoseFromCar", 30, 31},
      {"CSkill_F106GoUp", 20, 21},
      {"CSkill_F106GoDown", 20, 21}}},
    {"Firefighter3",
     true,
     {{"CSkill_GetAxeFromCar", 36, 37}, {"CSkill_PullAwayInjured", 30, 31}, {"CSkill_CatchCivilian", 30, 31}}},
    {"FirefighterWithPerson",
     true,
     {{"CSkill_PutDownInjured", 30, 31}, {"CSkill_F106GoUp", 30, 31}, {"CSkill_F106GoDown", 30, 31}}},
    {"Firefighter2WithPerson",
     true,
     {{"CSkill_PutDownInjured", 30, 31}, {"CSkill_F106GoUp", 30, 31}, {"CSkill_F106GoDown", 30, 31}}},
    {"Firefighter3WithPerson",
     true,
     {{"CSkill_PutDownInjured", 30, 31}, {"CSkill_F106GoUp", 30, 31}, {"CSkill_F106GoDown", 30, 31}}},
    {"FirefighterWithLog", true, {{"CSkill_PutDownLog", 30, 31}}},
    {"Firefighter2WithLog", true, {{"CSkill_PutDownLog", 30, 31}}},
    {"FirefighterAxe",
     true,
     {{"CSkill_DropEquipment", 22, 23},
      {"CSkill_GetExtFromCar", 36, 37},
      {"CSkill_GetChainsawFromCar", 36, 37},
      {"CSkill_GetShearsFromCar", 36, 37},
      {"CSkill_GetHoseFromCar", 30, 31},
      {"CSkill_GetRopeFromCar", 30, 31},
      {"CSkill_BreakHouseWithAxe", 26, 27}}},
    {"Firefighter2Axe",
     true,
     {{"CSkill_DropEquipment", 22, 23},
      {"CSkill_GetExtFromCar", 36, 37},
      {"CSkill_GetShearsFromCar", 36, 37},
      {"CSkill_GetHoseFromCar", 30, 31},
      {"CSkill_BreakHouseWithAxe", 26, 27}}},
    {"Firefighter3Axe", true, {{"CSkill_DropEquipment", 22, 23}, {"CSkill_BreakHouseWithAxe", 26, 27}}},
    {"FirefighterExt",
     true,
     {{"CSkill_DropEquipment", 22, 23},
      {"CSkill_GetAxeFromCar", 30, 31},
      {"CSkill_GetChainsawFromCar", 36, 37},
      {"CSkill_GetShearsFromCar", 36, 37},
      {"CSkill_GetHoseFromCar", 30, 31},
      {"CSkill_GetRopeFromCar", 30, 31},
      {"CSkill_SmallExtinguish", 30, 31}}},
    {"Firefighter2Ext",
     true,
     {{"CSkill_DropEquipment", 22, 23},
      {"CSkill_GetAxeFromCar", 30, 31},
      {"CSkill_GetShearsFromCar", 36, 37},
      {"CSkill_GetHoseFromCar", 30, 31},
      {"CSkill_SmallExtinguish", 30, 31}}},
    {"FirefighterChainsaw",
     true,
     {{"CSkill_DropEquipment", 22, 23},
      {"CSkill_CutTree", 26, 27},
      {"CSkill_GetAxeFromCar", 30, 31},
      {"CSkill_GetShearsFromCar", 36, 37},
      {"CSkill_GetHoseFromCar", 30, 31},
      {"CSkill_GetExtFromCar", 30, 31},
      {"CSkill_GetRopeFromCar", 30, 31},
      {"CSkill_SlayAlien", -1, -1}}},
    {"FirefighterShears",
     true,
     {{"CSkill_DropEquipment", 22, 23},
      {"CSkill_GetAxeFromCar", 30, 31},
      {"CSkill_GetExtFromCar", 30, 31},
      {"CSkill_GetChainsawFromCar", 30, 31},
      {"CSkill_GetHoseFromCar", 30, 31},
      {"CSkill_GetRopeFromCar", 30, 31}}},
    {"FirefighterRope",
     true,
     {{"CSkill_DropEquipment", 22, 23},
      {"CSkill_GetAxeFromCar", 30, 31},
      {"CSkill_GetExtFromCar", 30, 31},
      {"CSkill_GetShearsFromCar", 36, 37},
      {"CSkill_GetChainsawFromCar", 30, 31},
      {"CSkill_GetHoseFromCar", 30, 31}}},
    {"Firefighter2Shears",
     true,
     {{"CSkill_DropEquipment", 22, 23},
      {"CSkill_GetAxeFromCar", 30, 31},
      {"CSkill_GetExtFromCar", 30, 31},
      {"CSkill_GetHoseFromCar", 30, 31}}},
    {"FirefighterCarryHose",
     true,
     {{"CSkill_DropEquipment", 22, 23},
      {"CSkill_GetAxeFromCar", 30, 31},
      {"CSkill_GetExtFromCar", 30, 31},
      {"CSkill_GetChainsawFromCar", 30, 31},
      {"CSkill_GetShearsFromCar", 30, 31},
      {"CSkill_GetRopeFromCar", 30, 31},
      {"CSkill_PlugHose", 30, 31}}},
    {"Firefighter2CarryHose",
     true,
     {{"CSkill_DropEquipment", 22, 23},
      {"CSkill_GetAxeFromCar", 30, 31},
      {"CSkill_GetExtFromCar", 30, 31},
      {"CSkill_GetShearsFromCar", 30, 31},
      {"CSkill_PlugHose", 30, 31}}},
    {"Doctor", true, {{"CSkill_HealInjured", 24, 25}}},
    {"Paramedic", true, {{"CSkill_ParamedicPickupInjured", 32, 33}, {"CSkill_DischargeF204", 32, 33}}},
    {"ParamedicWithInjured", true, {{"CSkill_ParamedicDropInjured", 32, 33}, {"CSkill_FeedF204", 32, 33}}},
    {"Policeman",
     true,
     {{"CSkill_CheckPerson", 18, 19},
      {"CSkill_CatchGangster", 30, 31},
      {"CSkill_CatchCivilian", 30, 31},
      {"CSkill_GetRoadblockFromCar", 28, 29},
      {"CSkill_UnrollRoadblock", 22, 23},
      {"CSkill_BlockCivils", 30, 31},
      {"CSkill_UnblockCivils", 30, 31},
      {"CSkill_CallDog2", 28, 29},
      {"CSkill_StopCars", 28, 29},
      {"CSkill_Redirect", 28, 29}}},
    {"PolicemanWithRoadblock", true, {{"CSkill_DropEquipment", 22, 23}, {"CSkill_RollOutRoadblock", 32, 33}}},
    {"Psychologist", true, {{"CSkill_PsychologistSpeak", 24, 25}}},
    {"RescueDogTrainer", true, {{"CSkill_CallDog", 32, 33}}},
    {"RescueDogTrainerWithDog", true, {{"CSkill_SendDog", 32, 33}}},
    {"Shooter",
     true,
     {{"CSkill_DragWeapon", 20, 21},
      {"CSkill_CheckPerson", 18, 19},
      {"CSkill_CatchGangster", 30, 31},
      {"CSkill_GetFlashGrenadeFromCar", 22, 23}}},
    {"ShooterWithFlashGrenade", true, {{"CSkill_DropEquipment", 22, 23}, {"CSkill_ThrowFlashGrenade", 18, 19}}},
    {"ShooterWithGun", true, {{"CSkill_DropWeapon", 20, 21}, {"CSkill_Shoot", 18, 19}}},
    {"Sniper",
     true,
     {{"CSkill_SniperShoot", 18, 19}, {"CSkill_SniperTarget", 18, 19}, {"CSkill_SniperRelease", 18, 19}}},
};

// Equipped and carrying types and the base type each goes back to, in the order compared.
const struct {
    // No name in the other column appears in this one, so going back takes a single step and a
    // second call changes nothing.
    const char* from;
    // Has to be a name that FindPersonTypeNamed can find; otherwise the person keeps its equipped
    // type.
    const char* to;
} kBaseTypes[] = {
    {"ShooterWithGun", "Shooter"},
    {"ShooterWithFlashGrenade", "Shooter"},
    {"FirefighterAxe", "Firefighter"},
    {"FirefighterExt", "Firefighter"},
    {"FirefighterChainsaw", "Firefighter"},
    {"FirefighterShears", "Firefighter"},
    {"FirefighterWithPerson", "Firefighter"},
    {"FirefighterWithLog", "Firefighter"},
    {"FirefighterHose", "Firefighter"},
    {"FirefighterCarryHose", "Firefighter"},
    {"FirefighterRope", "Firefighter"},
    {"FirefightersWithSafetyNet", "Firefighter"},
    {"Firefighter2Axe", "Firefighter2"},
    {"Firefighter2Ext", "Firefighter2"},
    {"Firefighter2Shears", "Firefighter2"},
    {"Firefighter2WithPerson", "Firefighter2"},
    {"Firefighter2WithLog", "Firefighter2"},
    {"Firefighter2Hose", "Firefighter2"},
    {"Firefighter2CarryHose", "Firefighter2"},
    {"Firefighter3Axe", "Firefighter3"},
    {"Firefighter3WithPerson", "Firefighter3"},
    {"ParamedicWithInjured", "Paramedic"},
    {"PolicemanWithRoadblock", "Policeman"},
    {"MafiosoWithGun", "Mafioso"},
    {"MafiosoArrested", "Mafioso"},
    {"MercenaryWithGun", "Mercenary"},
    {"MercenaryArrested", "Mercenary"},
    {"Civil - Man1WithGun", "Civil - Man1"},
    {"Civil - Man1WG", "Civil - Man1"},
    {"Civil - Man1Arrested", "Civil - Man1"},
    {"RescueDogTrainerWithDog", "RescueDogTrainer"},
};

// A null person or one without a type matches no name, so callers can pass GetLeader's result
// without testing it.
bool TypeIs(const CPerson* person, const char* name) {
    const CPersonType* type = person ? person->GetPersonType() : nullptr;
    return type && strcasecmp(type->m_pName.c_str(), name) == 0;
}

// True at the first match; an empty list gives false.
bool TypeIsAny(const CPerson* person, std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (TypeIs(person, name))
            return true;
    return false;
}

} // namespace

// Builds the list without touching the person, so it can be asked for at any time. The order
// matters, because SetupSkills fills its slots from the front and drops what no longer fits.
std::vector<SPersonSkill> CPerson::GetSkillSet() const {
    std::vector<SPersonSkill> set;
    CPerson* leader = GetLeader();
    CPerson* led = GetLed();
    // A lead link comes before role and type: both partners get this shared list, even when one of
    // them is not a player unit, and the type's own skills are out of reach until ReleaseLead.
    if (leader || led) {
        set.push_back({"CSkill_Go", 10, 15});
        set.push_back({"CSkill_GoInHouse", 10, 15});
        // Depends on who leads, not on who is asking. The leader is either the partner, seen from
        // the led person, or this person when it has someone in tow; so a policeman leading a
        // civilian gives both of them the car skill.
        if (TypeIsAny(leader, {"Policeman", "Shooter"}) || (led && TypeIsAny(this, {"Policeman", "Shooter"})))
            set.push_back({"CSkill_EnterCar", 24, 25});
        set.push_back({"CSkill_EnterHouse", 28, 29});
        set.push_back({"CSkill_EnterLockedHouse", 26, 27});
        set.push_back({"CSkill_Unlink", 28, 29});
        // Here the person's own type counts, not the leader's, so the two partners can end up with
        // different lists.
        if (!TypeIsAny(this, {"FirefightersWithSafetyNet", "FirefighterHose", "Firefighter2Hose"}))
            set.push_back({"CSkill_Decontaminate", 28, 29});
        // The same test for the leading side as above, with other types: both partners get the two
        // skills when a Firefighter or Firefighter2 leads.
        if (TypeIsAny(leader, {"Firefighter", "Firefighter2"}) ||
            (led && TypeIsAny(this, {"Firefighter", "Firefighter2"}))) {
            // The sounds are 30 and 31 here, while the rows for those two types use 20 and 21; a
            // change to one place does not reach the other.
            set.push_back({"CSkill_F106GoUp", 30, 31});
            set.push_back({"CSkill_F106GoDown", 30, 31});
        }
        return set;
    }
    // Without a link, persons that are not player units have no skills, whatever their type is.
    if (m_iRole != kRolePlayer)
        return set;
    // The first row with the type's name settles the list and ends the search, so a second row for
    // the same name would have no effect.
    for (const STypeSkills& row : kTypeSkills) {
        if (!TypeIs(this, row.type))
            continue;
        // The standard skills go in front and take the first slots. A Doctor thus gets six and
        // then one of its own, seven in all, and a Firefighter six and eleven, seventeen.
        if (row.standard)
            set.insert(set.end(), kStandard.begin(), kStandard.end());
        set.insert(set.end(), row.skills.begin(), row.skills.end());
        return set;
    }
    // A player unit whose type has no row still gets the standard set, so a new type is usable
    // before it has a row of its own.
    set.insert(set.end(), kStandard.begin(), kStandard.end());
    return set;
}

// Rebuilds the list from nothing, so it can be called again after a change of link, role or type
// without leaving old entries behind.
void CPerson::SetupSkills() {
    ClearSkills();
    // Skills that do not exist yet are left out; the list fills as they arrive.
    for (const SPersonSkill& s : GetSkillSet()) {
        // The lookup is an optional service; without it, or for a name it does not know, the
        // result is null and the entry is passed over.
        CSkill* skill = g_WorldServices.findSkill ? g_WorldServices.findSkill(s.name) : nullptr;
        // The test comes before a slot is taken, so the filled slots stay without gaps. Once
        // kMaxSkills is reached the remaining entries are dropped, which hits the end of the list
        // first.
        if (!skill || m_iSkillCount >= kMaxSkills)
            continue;
        // The same index is used for the skill, its sounds and their count, so the three arrays
        // have to be filled together.
        const int32_t i = m_iSkillCount++;
        m_apSkills[i] = skill;
        int32_t n = 0;
        // Both ends of the range count: 10 to 15 stores 10, 11, 12, 13, 14 and 15, cut off at
        // kMaxSkillSounds. A first sound below 0 skips the loop and leaves a count of 0.
        if (s.firstSound >= 0)
            for (int32_t sound = s.firstSound; sound <= s.lastSound && n < kMaxSkillSounds; ++sound)
                m_aiSounds[i][n++] = sound;
        m_aiSoundCount[i] = n;
    }
    // The mission's skills come after the type's own, so they follow them in the list. Without a
    // current mission this step is left out.
    if (g_pCurrentMission)
        g_pCurrentMission->AddMissionSkills(m_ppHandle);
}

// Looks up the present type in the table and starts the person over as the base type:
// "FirefighterAxe" becomes "Firefighter". A type without a row stays as it is.
void CPerson::RevertToBaseType() {
    for (const auto& row : kBaseTypes) {
        if (!TypeIs(this, row.from))
            continue;
        // If the base type is not found the person is left unchanged instead of being given a null
        // type.
        if (CPersonType* base = FindPersonTypeNamed(row.to))
            InitType(base);
        // The search must end here: after InitType the person has another type, and the remaining
        // rows would be compared with that one.
        return;
    }
}
