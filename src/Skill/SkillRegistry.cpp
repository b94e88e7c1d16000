/*
 * Owns the skill objects, one for each row of a fixed table of 149 slots, and answers look-ups by
 * slot or by name. Skill classes enter their makers at start-up; CreateSkills later goes through
 * the empty slots, calls the maker entered there, or the placeholder's where there is none, with
 * the row's texts, and then hooks FindSkill into the world services. DestroySkills takes the hook
 * away first and deletes the objects after that. The slot number alone ties text row, maker and
 * object together, so the rows of the table must keep their order.
 */
#include "Skill/SkillRegistry.h"

#include "Cursors/Cursors.h"
#include "Skill/Skill.h"
#include "World/WorldServices.h"

#include <cstring>
#include <new>

namespace {

using C = ESkillCursor;

// clang-format off
constexpr SSkillSlot kSlots[kSkillSlotCount] = {
    {"CSkill_Go", "Skill_Go", "Gehen", C::kGo, "go"},
    {"CSkill_GoWithHose", "Skill_GoWithHose", "Gehen", C::kGo, "go"},
    {"CSkill_EnterCar", "Skill_EnterCar", "Einsteigen", C::kUse, "entercar"},
    {"CSkill_GetAxeFromCar", "Skill_GetAxeFromCar", "Axt holen", C::kUse, "getaxe"},
    {"CSkill_GetExtFromCar", "Skill_GetExtFromCar", "Feuerlöscher holen", C::kUse, "getextinguisher"},
    {"CSkill_GetChainsawFromCar", "Skill_GetChainsawFromCar", "Kettensäge holen", C::kUse, "getchainsaw"},
    {"CSkill_GetShearsFromCar", "Skill_GetShearsFromCar", "Rettungsschere holen", C::kUse, "getshears"},
    {"CSkill_DragWeapon", "Skill_DragWeapon", "Waffe ziehen", C::kUse, "dragweapon"},
    {"CSkill_DropWeapon", "Skill_DropWeapon", "Waffe einstecken", C::kUse, "dropweapon"},
    {"CSkill_CrewGetOut", "Skill_CrewGetOut", "Aussteigen", C::kUse, "crewout"},
    {"CSkill_DropEquipment", "Skill_DropEquipment", "Ausrüstung ablegen", C::kUse, "drop"},
    {"CSkill_Shoot", "Skill_Shoot", "Schießen", C::kShoot, "shoot"},
    {"CSkill_ParamedicPickupInjured", "Skill_ParamedicPickupInjured", "Verletzten aufnehmen", C::kUse, "loadupinjured"},
    {"CSkill_ParamedicDropInjured", "Skill_ParamedicDropInjured", "Verletzten ablegen", C::kUse, "unloadinjured"},
    {"CSkill_CutTree", "Skill_CutTree", "Baum fällen", C::kUse, "usechainsaw"},
    {"CSkill_HealInjured", "Skill_HealInjured", "Verletzten behandeln", C::kUse, "heal"},
    {"CSkill_LoadUp", "Skill_LoadUp", "Aufladen", C::kUse, "loadup"},
    {"CSkill_LoadUpBulldozer", "Skill_LoadUpBulldozer", "Bulldozer aufladen", C::kUse, "loadup"},
    {"CSkill_LoadUpBoat", "Skill_LoadUpBoat", "Boot aufladen", C::kUse, "loadupboat"},
    {"CSkill_Unload", "Skill_Unload", "Abladen", C::kUse, "drop"},
    {"CSkill_UnloadBoat", "Skill_UnloadBoat", "Boot abladen", C::kUse, "unloadboat"},
    {"CSkill_ReturnToBase", "Skill_ReturnToBase", "Zurück zur Basis", C::kUse, "returntobase"},
    {"CSkill_EnterHouse", "Skill_EnterHouse", "Haus betreten", C::kUse, "enterhouse"},
    {"CSkill_EnterLockedHouse", "Skill_EnterLockedHouse", "Verschlossenes Haus betreten", C::kUse, "enterhouse"},
    {"CSkill_Extinguish", "Skill_Extinguish", "Löschen", C::kUse, "extinguish"},
    {"CSkill_PsychologistSpeak", "Skill_PsychologistSpeak", "Psychologen einsetzen", C::kUse, "psycho"},
    {"CSkill_InstallPontoon", "Skill_InstallPontoon", "Pontonbrücke installieren", C::kUse, "installponton"},
    {"CSkill_BoatLanding", "Skill_BoatLanding", "Anlegen", C::kUse, "boatlanding"},
    {"CSkill_HeliLanding", "Skill_HeliLanding", "Landen", C::kUse, "heli"},
    {"CSkill_HeliObserve", "Skill_HeliObserve", "Objekt verfolgen", C::kUse, "watch"},
    {"CSkill_GoInHouse", "Skill_GoInHouse", "Gehen", C::kGo, "go"},
    {"CSkill_CatchGangster", "Skill_CatchGangster", "Verdächtigen festnehmen", C::kUse, "catch"},
    {"CSkill_CatchCivilian", "Skill_CatchCivilian", "Person wegführen", C::kUse, "catch"},
    {"CSkill_CheckPerson", "Skill_CheckPerson", "Person kontrollieren", C::kUse, "watch"},
    {"CSkill_Unlink", "Skill_Unlink", "Loslassen", C::kUse, "drop"},
    {"CSkill_BreakHouseWithAxe", "Skill_BreakHouseWithAxe", "Haus aufbrechen", C::kUse, "breakhouse"},
    {"CSkill_CoolDown", "Skill_CoolDown", "Kühlen", C::kUse, "extinguish"},
    {"CSkill_GetRoadblockFromCar", "Skill_GetRoadblockFromCar", "Strassensperre holen", C::kUse, "getroadblock"},
    {"CSkill_RollOutRoadblock", "Skill_RollOutRoadblock", "Strassensperre ausrollen", C::kUse, "rolloutroadblock"},
    {"CSkill_UnrollRoadblock", "Skill_UnrollRoadblock", "Strassensperre einrollen", C::kUse, "empty"},
    {"CSkill_PullAwayInjured", "Skill_PullAwayInjured", "Verletzten aufnehmen", C::kUse, "loadupinjured"},
    {"CSkill_PutDownInjured", "Skill_PutDownInjured", "Verletzten ablegen", C::kUse, "unloadinjured"},
    {"CSkill_SniperTarget", "Skill_SniperTarget", "Ziel anvisieren", C::kShoot, "snipertarget"},
    {"CSkill_SniperRelease", "Skill_SniperRelease", "Ziel entlassen", C::kShoot, "sniperrelease"},
    {"CSkill_SniperShoot", "Skill_SniperShoot", "Schießen", C::kShoot, "shoot"},
    {"CSkill_GetFlashGrenadeFromCar", "Skill_GetFlashGrenadeFromCar", "Blendgranate holen", C::kUse, "getflashgrenade"},
    {"CSkill_ThrowFlashGrenade", "Skill_ThrowFlashGrenade", "Blendgranate werfen", C::kShoot, "empty"},
    {"CSkill_SmallExtinguish", "Skill_SmallExtinguish", "Löschen", C::kUse, "extinguish"},
    {"CSkill_ClearWay", "Skill_ClearWay", "Weg freiräumen", C::kGo, "bulldoze"},
    {"CSkill_F303WaterOn", "Skill_F303WaterOn", "Wasserwerfer an", C::kUse, "f303on"},
    {"CSkill_F303WaterOff", "Skill_F303WaterOff", "Wasserwerfer aus", C::kUse, "f303off"},
    {"CSkill_TutoExtinguish", "Skill_TutoExtinguish", "Löschen", C::kUse, "extinguish"},
    {"CSkill_M01_OpenLandrover", "Skill_M01_OpenLandrover", "Rettungsschere einsetzen", C::kUse, "useshears"},
    {"CSkill_M01_LoadUpLandrover", "Skill_M01_LoadUpLandrover", "Aufladen", C::kUse, "loadup"},
    {"CSkill_M01_SwitchSignal", "Skill_M01_SwitchSignal", "Haltesignal auf STOPP stellen", C::kUse, "empty"},
    {"CSkill_M02_HeliForceYacht", "Skill_M02_HeliForceYacht", "Yacht zum Anlegen auffordern", C::kUse, "psycho"},
    {"CSkill_MB2_SetOnFire", "Skill_MB2_SetOnFire", "Anzünden", C::kUse, nullptr},
    {"CSkill_SlayAlien", "Skill_SlayAlien", "Alien angreifen", C::kUse, "useshears"},
    {"CSkill_M18_PsychologistSpeak", "Skill_M18_PsychologistSpeak", "Psychologen einsetzen", C::kUse, "psycho"},
    {"CSkill_M18_EnterTunnel", "Skill_M18_EnterTunnel", "Tunnel betreten", C::kUse, "empty"},
    {"CSkill_CallDog", "Skill_CallDog", "Hund zurückrufen", C::kUse, "calldog"},
    {"CSkill_SendDog", "Skill_SendDog", "Hund suchen schicken", C::kUse, "senddog"},
    {"CSkill_F203Pickup", "Skill_F203Pickup", "Verletzten aufnehmen", C::kUse, "loadupinjured"},
    {"CSkill_F203Drop", "Skill_F203Drop", "Verletzten ablegen", C::kUse, "unloadinjured"},
    {"CSkill_Evacuate", "Skill_Evacuate", "Evakuieren", C::kUse, "empty"},
    {"CSkill_M04_Switch", "Skill_M04_Switch", "Signal umschalten", C::kUse, "empty"},
    {"CSkill_M04_Redirect", "Skill_M04_Redirect", "Verkehr umleiten", C::kUse, "redirect"},
    {"CSkill_M04_OpenWreck", "Skill_M04_OpenWreck", "Aufbrechen", C::kUse, "useshears"},
    {"CSkill_M16_SwitchGasSupply", "Skill_M16_SwitchGasSupply", "Gas abstellen", C::kUse, "empty"},
    {"CSkill_PullAwayLog", "Skill_PullAwayLog", "Baumstamm aufheben", C::kUse, "loadupinjured"},
    {"CSkill_PutDownLog", "Skill_PutDownLog", "Baumstamm ablegen", C::kUse, "putdownlog"},
    {"CSkill_FeedF204", "Skill_FeedF204", "Verletzten abliefern", C::kUse, "use"},
    {"CSkill_DischargeF204", "Skill_DischargeF204", "Verletzten abholen", C::kUse, "f204get"},
    {"CSkill_Decontaminate", "Skill_Decontaminate", "Dekontaminieren", C::kUse, "decontaminate"},
    {"CSkill_M20_StartTransporter", "Skill_M20_StartTransporter", "Losfahren", C::kUse, "go"},
    {"CSkill_BlockCivils", "Skill_BlockCivils", "Absperren", C::kUse, "blockcivils"},
    {"CSkill_UnblockCivils", "Skill_UnblockCivils", "Absperrung aufheben", C::kUse, "unblockcivils"},
    {"CSkill_CallDog2", "Skill_CallDog", "Zivilisten wegschicken", C::kUse, "displacecivils"},
    {"CSkill_F106Install", "Skill_F106Install", "Installieren", C::kUse, "empty"},
    {"CSkill_F106Deinstall", "Skill_F106Deinstall", "Deinstallieren", C::kUse, "use"},
    {"CSkill_F106GoUp", "Skill_F106GoUp", "Leiter hoch", C::kUse, "go"},
    {"CSkill_F106GoDown", "Skill_F106GoDown", "Leiter runter", C::kUse, "go"},
    {"CSkill_M25_OpenWreck", "Skill_M25_OpenWreck", "Aufbrechen", C::kUse, "useshears"},
    {"CSkill_F120Light", "Skill_F120Light", "Beleuchten", C::kUse, "f120on"},
    {"CSkill_F120LightOff", "Skill_F120LightOff", "Scheinwerfer aus", C::kUse, "f120off"},
    {"CSkill_F112Drag", "Skill_F112Drag", "Anheben", C::kUse, "empty"},
    {"CSkill_PickupDrowning", "Skill_PickupDrowning", "Ertrinkenden aufnehmen", C::kUse, "loadupinjured"},
    {"CSkill_PlugHose", "Skill_PlugHose", "Schlauch anschließen", C::kUse, "empty"},
    {"CSkill_GetHoseFromCar", "Skill_GetHoseFromCar", "Schlauch holen", C::kUse, "gethose"},
    {"CSkill_M23_UseRadioSet", "Skill_M23_UseRadioSet", "Funkgerät benutzen", C::kUse, "empty"},
    {"CSkill_M21_LoadUpCage", "Skill_M21_LoadUpCage", "Käfig aufladen", C::kUse, "loadup"},
    {"CSkill_M21_CloseCage", "Skill_M21_CloseCage", "Käfig schließen", C::kUse, "use"},
    {"CSkill_M21_OpenCage", "Skill_M21_OpenCage", "Käfig öffnen", C::kUse, "use"},
    {"CSkill_M21_UnloadCage", "Skill_M21_UnloadCage", "Käfig abladen", C::kUse, "drop"},
    {"CSkill_GetBanana", "Skill_GetBanana", "Banane nehmen", C::kUse, "banana"},
    {"CSkill_M21_LooseLogs", "Skill_M21_LooseLogs", "Baumstämme lösen", C::kUse, "use"},
    {"CSkill_M21_PutBananaIntoCage", "Skill_M21_PutBananaIntoCage", "Banane ablegen", C::kUse, "banana"},
    {"CSkill_M12_ClosePipe", "Skill_M12_ClosePipe", "Zudrehen", C::kUse, "empty"},
    {"CSkill_M12_MasterSwitch", "Skill_M12_MasterSwitch", "Reaktor abschalten", C::kUse, "empty"},
    {"CSkill_StopCars", "Skill_StopCars", "Verkehr stoppen", C::kDefault, "stopcars"},
    {"CSkill_UseDoor", "Skill_UseDoor", "Tor öffnen/schließen", C::kUse, "use"},
    {"CSkill_M15_LoadUpSand", "Skill_M15_LoadUpSand", "Sandsäcke aufladen", C::kUse, "loadup"},
    {"CSkill_M15_DropSand", "Skill_M15_DropSand", "Sandsäcke abladen", C::kUse, "use"},
    {"CSkill_M15_LoadUpBarrel", "Skill_M15_LoadUpBarrel", "Fass aufladen", C::kUse, "loadup"},
    {"CSkill_M07_GoOnBridge", "Skill_M07_GoOnBridge", "Gehen", C::kGo, "go"},
    {"CSkill_M10_SwitchGas", "Skill_M10_SwitchGas", "Gas abdrehen", C::kUse, "empty"},
    {"CSkill_M13_EnterHouse", "Skill_M13_EnterHouse", "Raum betreten", C::kUse, "enterhouse"},
    {"CSkill_M13_GoInHouse", "Skill_M13_GoInHouse", "Gehen", C::kGo, "go"},
    {"CSkill_M13_EnterParliament", "Skill_M13_EnterParliament", "Haus betreten", C::kUse, "enterhouse"},
    {"CSkill_DeinstallPontoon", "Skill_DeinstallPontoon", "Pontonbrücke abbauen", C::kUse, "deinstallponton"},
    {"CSkill_UseBridge", "Skill_UseBridge", "Pontonbrücke befahren", C::kUse, "empty"},
    {"CSkill_M05_Switch", "Skill_M05_Switch", "Förderanlage abschalten", C::kUse, "empty"},
    {"CSkill_M14_OpenBus", "Skill_M14_OpenBus", "Bus aufbrechen", C::kUse, "useshears"},
    {"CSkill_M14_OpenWagon", "Skill_M14_OpenWagon", "Aufbrechen", C::kUse, "useshears"},
    {"CSkill_M14_OpenBus2", "Skill_M14_OpenBus2", "Bus aufbrechen", C::kUse, "useshears"},
    {"CSkill_M14_FreeKurshid", "Skill_M14_FreeKurshid", "Wegschieben", C::kUse, "use"},
    {"CSkill_M14_OpenGate", "Skill_M14_OpenGate", "Öffnen", C::kUse, "useshears"},
    {"CSkill_M14_UseCrane", "Skill_M14_UseCrane", "Anheben", C::kUse, "use"},
    {"CSkill_GetRopeFromCar", "Skill_GetRopeFromCar", "Seil holen", C::kUse, "getrope"},
    {"CSkill_M22_Disarm", "Skill_M22_Disarm", "Rakete entschärfen", C::kUse, "use"},
    {"CSkill_M22_Switch", "Skill_M22_Switch", "Reaktor ausschalten", C::kUse, "empty"},
    {"CSkill_M22_SwitchTorpedo", "Skill_M22_SwitchTorpedo", "Raketenschächte öffnen", C::kUse, "empty"},
    {"CSkill_M17_EnterHole", "Skill_M17_EnterHole", "Durchgehen", C::kUse, "use"},
    {"CSkill_M17_OpenCell", "Skill_M17_OpenCell", "Öffnen", C::kUse, "use"},
    {"CSkill_M17_OpenGate", "Skill_M17_OpenGate", "Öffnen", C::kUse, "use"},
    {"CSkill_M17_CloseGate", "Skill_M17_CloseGate", "Schliessen", C::kUse, "use"},
    {"CSkill_M07_OpenWreck", "Skill_M07_OpenWreck", "Aufbrechen", C::kUse, "useshears"},
    {"CSkill_M20_FixTransporter", "Skill_M20_FixTransporter", "Reifen wechseln", C::kUse, "use"},
    {"CSkill_M20_StopTransporter", "Skill_M20_StopTransporter", "Anhalten", C::kUse, "stopcars"},
    {"CSkill_M20_EnterParliament", "Skill_M20_EnterParliament", "Betreten", C::kUse, "enterhouse"},
    {"CSkill_M04_LoadUp", "Skill_M04_LoadUp", "Aufladen", C::kUse, "loadup"},
    {"CSkill_M23_SwitchSignal", "Skill_M23_SwitchSignal", "Signal umschalten", C::kUse, "use"},
    {"CSkill_M23_UseCrane", "Skill_M23_UseCrane", "Container abladen", C::kUse, "use"},
    {"CSkill_F304_LightOff", "Skill_F304_LightOff", "Scheinwerfer ausschalten", C::kUse, "f120off"},
    {"CSkill_F304_Light", "Skill_F304_Light", "Scheinwerfer einschalten", C::kUse, "f120on"},
    {"CSkill_M09_UnloadPoller", "Skill_M09_UnloadPoller", "Poller ablegen", C::kUse, "drop"},
    {"CSkill_M09_KnotRope", "Skill_M09_KnotRope", "Seil befestigen", C::kUse, "use"},
    {"CSkill_M09_OpenGondel", "Skill_M09_OpenGondel", "Aufbrechen", C::kUse, "use"},
    {"CSkill_Redirect", "Skill_Redirect", "Verkehr umleiten", C::kUse, "redirect"},
    {"CSkill_M11_OpenWindow", "Skill_M11_OpenWindow", "Aufbrechen", C::kUse, "use"},
    {"CSkill_M11_PullWagon", "Skill_M11_PullWagon", "Anheben", C::kUse, "use"},
    {"CSkill_M11_BreakWagon", "Skill_M11_BreakWagon", "Aufbrechen", C::kUse, "use"},
    {"CSkill_M11_EnterHole", "Skill_M11_EnterHole", "Hinein gehen", C::kUse, "use"},
    {"CSkill_M11_PowerSwitch", "Skill_M11_PowerSwitch", "Strom abschalten", C::kUse, "use"},
    {"CSkill_M11_WaterSwitch", "Skill_M11_WaterSwitch", "Wehr schliessen", C::kUse, "use"},
    {"CSkill_M09_LoosenRope", "Skill_M09_LoosenRope", "Seil lösen", C::kUse, "use"},
    {"CSkill_M11_Doggy", "Skill_M11_Doggy", "Hund suchen schicken", C::kUse, "use"},
    {"CSkill_M03_UseRope", "Skill_M03_UseRope", "Seil benutzen", C::kUse, "empty"},
    {"CSkill_M03_GetOne", "Skill_M03_GetOne", "Person abholen", C::kUse, "empty"},
};
// clang-format on

// Holds a slot whose class comes later: the slot's texts, and a test that refuses.
class CSkillPlaceholder : public CSkill {
public:
    using CSkill::CSkill;
    // A slot that no class entered therefore still turns up in look-ups with its texts, but is
    // never applicable. Neither handle is read, so null ones do no harm here.
    bool CanApply(CBaseObject**, CBaseObject**) const override { return false; }
    // Refuses by itself instead of relying on CanApply, so an order that reaches a placeholder
    // directly leaves every queue as it is.
    bool Apply(CBaseObject**, CBaseObject**) const override { return false; }
};

// Has the parameters of a SkillMaker, so CreateSkills can put it in wherever a slot's maker is
// null. The registry owns the object it returns; null means that memory ran out.
CSkill* MakePlaceholder(const char* name, const char* label, const char* cursor, const SSymbol* symbol) {
    // The nothrow form covers only the memory of the object itself: it gives null without running
    // the constructor. An allocation inside the constructor can still throw std::bad_alloc, so the
    // catch is needed as well. Both failures reach CreateSkills as null.
    try {
        return new (std::nothrow) CSkillPlaceholder(name, label, cursor, symbol);
    } catch (const std::bad_alloc&) {
        return nullptr; // a text copy failed; the object released what it held
    }
}

// Filled by the classes themselves at start-up (KV2_REGISTER_SKILL).
SkillMaker* Makers() {
    // Local to the function because the registrations run during the static initialisation of
    // other source files, whose order against this one is not fixed. Every entry starts as null,
    // which means that no class has entered the slot.
    static SkillMaker makers[kSkillSlotCount] = {};
    return makers;
}

// Finds a command symbol by its exact name, case included. Null stands both for a row without a
// symbol and for a name the symbol table does not hold; CreateSkills passes it on to the maker
// either way.
const SSymbol* FindSymbol(const char* name) {
    // Slot 56 (Skill_MB2_SetOnFire) has no symbol text, and strcmp must not be given null.
    if (!name)
        return nullptr;
    // Symbol entries without a name are passed over for the same reason. Of two entries with equal
    // names the first one wins.
    for (const SSymbol& symbol : g_aSymbols)
        if (symbol.pszName && std::strcmp(symbol.pszName, name) == 0)
            return &symbol;
    return nullptr;
}

// The registry owns these objects. A null entry is not yet created, failed or already destroyed,
// and the look-ups hand that null on, so their callers have to test for it.
CSkill* g_apSkills[kSkillSlotCount] = {};
// Empty unless a test sets it. CreateSkills checks for that first, since calling an empty
// std::function throws.
std::function<bool(int32_t)> g_AllocationFault;

} // namespace

// Only notes the maker and creates nothing. CreateSkills reads it when it fills a slot, so a class
// entered later takes effect only after the slot has been emptied and CreateSkills runs again.
void SetSkillClass(int32_t slot, SkillMaker make) {
    // Numbers outside 0 to 148 are ignored without a message. A second class for the same slot
    // replaces the first, and a null maker brings the placeholder back.
    if (slot >= 0 && slot < kSkillSlotCount)
        Makers()[slot] = make;
}

// The address points into the constant table, so it stays valid for the whole run, whether or not
// the skill objects exist.
const SSkillSlot* GetSkillSlot(int32_t slot) { return slot >= 0 && slot < kSkillSlotCount ? &kSlots[slot] : nullptr; }

// Maps the skill cursors to entries 0, 1, 2 and 5 of the cursor table; the enum's own values are
// not the indexes. Skill_Shoot in slot 11, for example, has kShoot, which is value 3 in the enum
// but entry 5 in the table.
const char* GetSkillCursorPath(ESkillCursor cursor) {
    // There is no default label, so a compiler can warn when a cursor is added to the enum but not
    // here.
    switch (cursor) {
    case ESkillCursor::kGo:
        return g_aCursors[1].szPath;
    case ESkillCursor::kUse:
        return g_aCursors[2].szPath;
    case ESkillCursor::kShoot:
        return g_aCursors[5].szPath;
    case ESkillCursor::kDefault:
        break;
    }
    // Reached by kDefault and by any value outside the enum, so there is a path in every case.
    return g_aCursors[0].szPath;
}

// May be called again: filled slots keep their object, so pointers handed out earlier stay good,
// and empty slots get a new try. A failure shows only as a null slot, not in the result.
bool CreateSkills() {
    for (int32_t slot = 0; slot < kSkillSlotCount; ++slot) {
        // Without this test a second call would overwrite the pointer and leak the skill behind
        // it.
        if (g_apSkills[slot])
            continue;
        // Asked only for empty slots and before the maker runs. A true answer leaves null in the
        // slot, just as a real failure would.
        if (g_AllocationFault && g_AllocationFault(slot))
            continue;
        const SSkillSlot& row = kSlots[slot];
        // Both kinds of maker take the same parameters, so placeholders need no further special
        // case. A placeholder's slot counts as filled, unlike one whose maker gave null.
        SkillMaker make = Makers()[slot] ? Makers()[slot] : MakePlaceholder;
        // For slot 16 the maker gets "Skill_LoadUp", "Aufladen", the path of cursor entry 2 and
        // the symbol found for "loadup". The class name is not passed on; it serves the first pass
        // of FindSkill.
        g_apSkills[slot] = make(row.name, row.label, GetSkillCursorPath(row.cursor), FindSymbol(row.symbol));
    }
    // Set after the loop, so on the first call nobody can look a skill up through the world
    // services while the slots are half filled.
    g_WorldServices.findSkill = FindSkill;
    return true;
}

// May run twice in a row or without CreateSkills before it. The makers stay entered, so a later
// CreateSkills builds the same classes again. Skill pointers taken earlier dangle afterwards and
// must not be kept across this call.
void DestroySkills() {
    // Unhooked before the first deletion; otherwise a look-up through the world services could
    // return a skill that is just being deleted.
    g_WorldServices.findSkill = nullptr;
    // Runs from 148 down to 0, the reverse of the order in which a first CreateSkills made them.
    for (int32_t slot = kSkillSlotCount - 1; slot >= 0; --slot) {
        // Deleting null does nothing, so empty slots need no test.
        delete g_apSkills[slot];
        // The null keeps a second call from deleting the object again, and it is what lets
        // CreateSkills refill the slot.
        g_apSkills[slot] = nullptr;
    }
}

// Negative numbers are refused too. GetSkillOf builds on the null, because a dynamic_cast of null
// is null again.
CSkill* GetSkill(int32_t slot) { return slot >= 0 && slot < kSkillSlotCount ? g_apSkills[slot] : nullptr; }

// Compares with the text table and not with the objects, exactly and with case. Before
// CreateSkills a known name therefore gives null just as an unknown one does.
CSkill* FindSkill(const char* name) {
    if (!name)
        return nullptr;
    // Class names are tried over all slots first. "CSkill_CallDog2" finds slot 77 here, which its
    // internal name could not, because slot 60 bears the same one.
    for (int32_t slot = 0; slot < kSkillSlotCount; ++slot)
        if (std::strcmp(kSlots[slot].className, name) == 0)
            return g_apSkills[slot];
    // Goes in slot order, so "Skill_CallDog" ends at slot 60. The first match decides even if its
    // slot is empty: with slot 60 failed the answer is null, not the skill of slot 77.
    for (int32_t slot = 0; slot < kSkillSlotCount; ++slot)
        if (std::strcmp(kSlots[slot].name, name) == 0)
            return g_apSkills[slot];
    return nullptr;
}

// Stays in force for later CreateSkills calls until it is replaced; an empty function removes it.
// It has no effect on slots that are already filled.
void SetSkillAllocationFault(std::function<bool(int32_t slot)> fails) { g_AllocationFault = std::move(fails); }
