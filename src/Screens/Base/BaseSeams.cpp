// The seams through which the base mission, the savegame, the tutorial and the other
// screens reach the base screen.
#include "Screens/Base/BaseSeams.h"

#include "Mission/MissionScreens.h"
#include "Screens/Base/LocBase.h"
#include "Screens/Hud/HudCommon.h"
#include "Screens/LocGame.h"
#include "Screens/LocMissionControl.h"
#include "World/Environment/Environment.h"
#include "World/Environment/WorldSave.h"
#include "World/Savegame.h"

// Fills the global hook tables with small functions that forward to the base screen, so their
// callers need not know its class. Those that need the screen capture its raw pointer, which ties
// the tables to its lifetime: the screen installs them in Init and must empty them before it is
// gone. Installing again replaces the earlier entries.
void InstallBaseScreenHooks(CLocBase* base) {
    SMissionScreenHooks& h = g_MissionScreens;
    h.baseLevelName = [](int32_t number) { return CLocBase::GetBaseLevelName(number); };
    h.loadBase = [base](int32_t number) { base->LoadBase(number); };
    h.unloadBase = [base] { base->UnloadBase(); };
    h.setBaseFog = [base](int32_t first, int32_t second) {
        // Without a world the two values are dropped, not kept for a later one.
        if (base->m_pWorld) {
            base->m_pWorld->m_iTintAlpha1 = first;
            base->m_pWorld->m_iTintAlpha2 = second;
        }
    };
    h.baseVehiclePosition = [base](const char* type, int32_t& x, int32_t& y) { base->GetVehiclePosition(type, x, y); };
    h.setAllowedBaseVehicle = [base](const char* type) { base->SetAllowedVehicle(type); };
    h.setBaseSpaceAllowed = [base](bool allowed) { base->m_bSpaceAllowed = allowed ? 1 : 0; };
    g_SavegameHooks.loadBase = [base](int32_t number) { base->LoadBase(number); };
    g_WorldSaveHooks.baseLevelName = [](int32_t number) { return CLocBase::GetBaseLevelName(number); };
    const auto camera = [base](int area, bool atOnce) { base->MoveCameraToArea(area, atOnce); };
    g_LocGameServices.moveBaseCamera = camera;
    g_MissionControlPages.moveBaseCamera = camera;
    g_LocGameServices.unitRecordName = [base](const char* type) {
        const CUnitRecord* record = base->FindUnitRecord(type);
        // An unknown type and a record without a name both give an empty string.
        return record && record->m_pName ? *record->m_pName : std::string();
    };
    // The selection panel prefers the short name; a record without the text asked for
    // falls back to the other one.
    g_HudServices.unitRecordName = [base](const char* type, bool shortFirst) -> const char* {
        // The result points into the record's text and is no copy. UnloadBase clears the records,
        // so a caller must not hold on to it.
        const CUnitRecord* record = base->FindUnitRecord(type);
        if (!record)
            return nullptr;
        const auto& first = shortFirst ? record->m_pShortName : record->m_pName;
        const auto& second = shortFirst ? record->m_pName : record->m_pShortName;
        return first ? first->c_str() : second ? second->c_str() : nullptr;
    };
}

// Empties each entry that InstallBaseScreenHooks sets. A hook added there needs its line here too,
// or it would keep the pointer of a destroyed screen.
void RemoveBaseScreenHooks() {
    SMissionScreenHooks& h = g_MissionScreens;
    h.baseLevelName = nullptr;
    h.loadBase = nullptr;
    h.unloadBase = nullptr;
    h.setBaseFog = nullptr;
    h.baseVehiclePosition = nullptr;
    h.setAllowedBaseVehicle = nullptr;
    h.setBaseSpaceAllowed = nullptr;
    g_SavegameHooks.loadBase = nullptr;
    g_WorldSaveHooks.baseLevelName = nullptr;
    g_LocGameServices.moveBaseCamera = nullptr;
    g_MissionControlPages.moveBaseCamera = nullptr;
    g_LocGameServices.unitRecordName = nullptr;
    g_HudServices.unitRecordName = nullptr;
}
