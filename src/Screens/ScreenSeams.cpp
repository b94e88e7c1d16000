// The seams through which the shell, the base mission and the savegame reach the game
// screen and mission control.
#include "Screens/ScreenSeams.h"

#include "Mission/MissionScreens.h"
#include "Screens/Hud/MiniMap.h"
#include "Screens/LocGame.h"
#include "Screens/LocMissionControl.h"
#include "Screens/View/SkillMenu.h"
#include "Shell/Shell.h"
#include "World/Environment/Environment.h"
#include "World/Environment/RenderPrep.h"
#include "World/Environment/WorldSave.h"
#include "World/Savegame.h"

// The hooks capture the bare pointer, so the screen must outlive them or have them removed first.
// There is one set: a second install replaces the first. The minimap is looked up through the
// screen at each call, so it may be missing, or be created later, without a new install.
void InstallGameScreenHooks(CLocGame* game) {
    SMissionScreenHooks& h = g_MissionScreens;
    h.hideMiniMap = [game] {
        if (game->m_pMiniMap)
            game->m_pMiniMap->Hide();
    };
    h.prepareGameScreen = [game] {
        game->m_iEndState = -1;
        game->m_bInputEnabled = 1;
        // A new mission's skill menu asks for no skill and closes on a miss.
        if (game->m_pSkillMenu) {
            game->m_pSkillMenu->m_pRequiredSkill = nullptr;
            game->m_pSkillMenu->m_bCloseOnMiss = true;
        }
    };
    h.clearSelection = [game] { game->ClearSelection(false); };
    h.loadMapPicture = [game](const char* name) {
        if (game->m_pMiniMap)
            game->m_pMiniMap->LoadMapPicture(name);
    };
    h.clearMessages = [game] { game->ClearMessages(); };
    h.endMission = [game](bool won) { game->EndMission(won); };
    h.resetGameScreen = [game](int32_t flag) { game->Reset(flag != 0); };
    h.clearInputSeen = [game] { game->m_bInputSeen = false; };
    // The savegame's world part has its own hook for the map picture, beside the mission's above;
    // both end in the same minimap call.
    g_WorldSaveHooks.loadMapPicture = [game](const std::string& picture) {
        if (game->m_pMiniMap)
            game->m_pMiniMap->LoadMapPicture(picture.c_str());
    };
    g_SavegameHooks.saveGameScreen = [game](Platform::BinaryWriter& out) { return game->SaveGame(&out); };
    g_SavegameHooks.loadGameScreen = [game](Platform::BinaryReader& in) { return game->LoadGame(&in); };
    // Only the game world's frame feeds the minimap's dots.
    g_RenderHooks.miniMapDots = [game]() -> std::vector<SMiniMapDot>* {
        // The caller gets a pointer to the minimap's own list, not a copy. Null means no dots are
        // wanted: there is no minimap, or another location is current, for example while a mission
        // control screen is shown.
        return game->m_pMiniMap && g_pCurrentLocation == game ? &game->m_pMiniMap->Dots() : nullptr;
    };
    // This hook captures nothing and finds the game screen at the time of the call. The cast gives
    // null both for no screen and for one of another type, and then nothing is shown.
    g_EnvironmentHooks.firstF101Created = [] {
        auto* screen = dynamic_cast<CLocGame*>(g_pLocGame);
        if (screen && screen->m_pMiniMap)
            screen->m_pMiniMap->Show();
    };
}

// The hooks are emptied whichever screen installed them, so removal has to come before the next
// screen's install, not after it. Each hook set by the install function needs its line here, or it
// would keep a pointer to a destroyed screen.
void RemoveGameScreenHooks() {
    SMissionScreenHooks& h = g_MissionScreens;
    h.hideMiniMap = nullptr;
    h.prepareGameScreen = nullptr;
    h.clearSelection = nullptr;
    h.loadMapPicture = nullptr;
    h.clearMessages = nullptr;
    h.endMission = nullptr;
    h.resetGameScreen = nullptr;
    h.clearInputSeen = nullptr;
    g_SavegameHooks.saveGameScreen = nullptr;
    g_WorldSaveHooks.loadMapPicture = nullptr;
    g_RenderHooks.miniMapDots = nullptr;
    g_EnvironmentHooks.firstF101Created = nullptr;
    g_SavegameHooks.loadGameScreen = nullptr;
}

// Shares the mission and savegame hook tables with the game screen but sets other members of them,
// so either screen can be installed or removed without touching the other's entries.
void InstallMissionControlHooks(CLocMissionControl* control) {
    SMissionScreenHooks& h = g_MissionScreens;
    h.clearMissionFlags = [control] {
        control->m_bVehicleDispatched = false;
        control->m_bMissionEntered = false;
    };
    h.setPage = [control](int32_t page) { control->SetMode(page); };
    h.setHoldMission = [control](bool hold) { control->m_bHoldMission = hold; };
    h.setMissionEntered = [control](bool entered) { control->m_bMissionEntered = entered; };
    h.loadMissionTexts = [control](int32_t number) { control->LoadMissionTexts(number); };
    h.reloadMissionTexts = [control](int32_t number) { control->ReloadMissionTexts(number); };
    h.showMissionControlStill = [control](int32_t page, int32_t number) {
        // The control screen is made the target before its page and texts are set, and the frame
        // is drawn last so that it shows the new page and texts.
        SwitchScreen(control);
        control->SetMode(page);
        control->ReloadMissionTexts(number);
        control->DrawLoadFrame(true);
    };
    g_ShellServices.missionHeld = [control] { return control->m_bHoldMission; };
    g_ShellServices.startLoadInGame = [control](int steps) { control->StartLoadProgress(steps); };
    g_ShellServices.stepLoadInGame = [control](int steps) { control->StepLoadProgress(steps); };
    // A loaded game is held like a fresh start until the player goes over to it.
    g_SavegameHooks.forgetMissionControlState = [control] {
        control->m_bVehicleDispatched = false;
        control->m_bMissionEntered = false;
        control->m_bHoldMission = true;
        // The load state is set to loaded here directly, since this path does not go through the
        // load progress steps.
        control->m_iLoadState = CLocMissionControl::kLoaded;
    };
    // Only the page changes; the hold set by the hook above stays in force.
    g_SavegameHooks.missionLoaded = [control] { control->SetMode(CLocMissionControl::kModeMission); };
}

// The counterpart of the install above: a hook added there must be emptied here too, because it
// captures the control screen's pointer.
void RemoveMissionControlHooks() {
    SMissionScreenHooks& h = g_MissionScreens;
    h.clearMissionFlags = nullptr;
    h.setPage = nullptr;
    h.setHoldMission = nullptr;
    h.setMissionEntered = nullptr;
    h.loadMissionTexts = nullptr;
    h.reloadMissionTexts = nullptr;
    h.showMissionControlStill = nullptr;
    g_ShellServices.missionHeld = nullptr;
    g_ShellServices.startLoadInGame = nullptr;
    g_ShellServices.stepLoadInGame = nullptr;
    g_SavegameHooks.forgetMissionControlState = nullptr;
    g_SavegameHooks.missionLoaded = nullptr;
}
