/*
 * Connects the shell, savegame, mission control, HUD, overlay and shot hooks to whichever mission
 * g_pCurrentMission points at. InstallMissionServices fills the hook entries and
 * RemoveMissionServices empties them; in between, the shell ticks and stops the mission through
 * them, and a savegame is read back by separate create, prepare and load entries. StartBareMission
 * bypasses the mission factory: it ends the running mission and starts a plain CBaseMission on a
 * named level. The shared state is the global mission pointer and the note that a mission without
 * a result leaves behind.
 */
#include "Mission/MissionServices.h"

#include "Action/ShotHooks.h"
#include "Base/ConsoleOut.h"
#include "Base/Log.h"
#include "Mission/BaseMission.h"
#include "Mission/Mission03.h"
#include "Mission/Mission09.h"
#include "Mission/Mission15.h"
#include "Mission/Mission19.h"
#include "Mission/MissionFactory.h"
#include "Mission/MissionTutorial.h"
#include "Platform/FileSystem.h"
#include "Screens/Hud/HudCommon.h"
#include "Screens/LocMissionControl.h"
#include "Screens/MissionControl/BriefingPanel.h"
#include "Shell/Shell.h"
#include "Ui/Location.h"
#include "World/Environment/Environment.h"
#include "World/Environment/WorldSave.h"
#include "World/Savegame.h"

#include <utility>

namespace {

constexpr int32_t kBareBudget = 666666;
constexpr const char* kDummyTitle = "dummy mission";
constexpr const char* kEndedWithoutResult = "Der Einsatz wurde ohne Ergebnis abgebrochen.";

// Filled by TickCurrentMission and emptied only by TakeMissionEndNote, so a note nobody has
// fetched outlives the start of another mission.
std::string g_sMissionEndNote;

// The current mission's tick; a mission that ends without a result says so in the log
// and leaves a note for the main menu the loop switches to. The tutorial has no result:
// its end is the end of its last lesson.
bool TickCurrentMission() {
    CBaseMission* mission = g_pCurrentMission;
    if (!mission)
        return true;
    // Number and title are copied before the tick, so the log lines below don't have to read the
    // mission afterwards.
    const int32_t number = mission->m_iMissionNumber;
    const std::string title = mission->GetTitle() ? mission->GetTitle() : "";
    if (mission->Tick())
        return true;
    if (number == kTutorialMission) {
        Log(0, "Mission %d \"%s\" finished", number, title.c_str());
        return false;
    }
    Log(0, "Mission %d \"%s\" ended without a result", number, title.c_str());
    g_sMissionEndNote = kEndedWithoutResult;
    return false;
}

// The reader also takes back what CreateMission does not make: a saved bare mission
// and a saved tutorial.
CBaseMission* CreateSavedMission(int32_t number) {
    if (number == kBareMission)
        return new CBaseMission;
    if (number == kTutorialMission)
        return CreateTutorialMission();
    return CreateMission(number);
}

bool PrepareLoadedMission(CBaseMission* mission) {
    // The flags are cleared before Setup, so a mission whose Setup sets them has the last word:
    // the tutorial turns m_bTutorial back on there. The same order lets Setup replace the dummy
    // title.
    mission->ResetCounters();
    mission->m_bTutorial = 0;
    mission->m_bStarted = 0;
    if (!mission->GetTitle())
        mission->SetTitle(kDummyTitle);
    return mission->Setup();
}

// The missions whose second phase mission control and its briefing show.
bool InSecondPhase(const CBaseMission* mission) {
    // A null mission fails each cast and gives false. Missions 19 and 09 count only while their
    // stage or phase is exactly 1; any later value gives false again.
    if (const auto* meteorite = dynamic_cast<const CMission03*>(mission))
        return meteorite->m_bImpacted != 0;
    if (const auto* flood = dynamic_cast<const CMission15*>(mission))
        return flood->m_bFlooded != 0;
    if (const auto* eruption = dynamic_cast<const CMission19*>(mission))
        return eruption->m_iStage == 1;
    if (const auto* landing = dynamic_cast<const CMission09*>(mission))
        return landing->m_iPhase == 1;
    return false;
}

} // namespace

void EndCurrentMission() {
    CBaseMission* mission = g_pCurrentMission;
    if (!mission)
        return;
    // Stop runs while the mission is still the current one. The pointer is emptied before the
    // delete, so nothing reached from the destructor can find a half-destroyed mission through it.
    mission->Stop(0);
    g_pCurrentMission = nullptr;
    delete mission;
}

std::string TakeMissionEndNote() { return std::exchange(g_sMissionEndNote, {}); }

void InstallMissionServices() {
    g_ShellServices.tickMission = TickCurrentMission;
    g_ShellServices.stopMission = EndCurrentMission;
    g_SavegameHooks.createMission = CreateSavedMission;
    g_SavegameHooks.stopMission = [](CBaseMission* mission) { mission->Stop(0); };
    g_SavegameHooks.prepareMission = PrepareLoadedMission;
    g_SavegameHooks.saveMission = [](CBaseMission* mission, Platform::BinaryWriter& out) { return mission->Save(out); };
    g_SavegameHooks.loadMission = [](CBaseMission* mission, Platform::BinaryReader& in) { return mission->Load(in); };
    g_MissionControlPages.inSecondPhase = InSecondPhase;
    g_MissionInSecondPhase = [](const CBaseMission& mission) { return InSecondPhase(&mission); };
    g_LocationDrawHooks.drawOverlay = DrawTutorialOverlay;
    // Missions other than the tutorial, and a null pointer, give a null hint.
    g_HudServices.tutorialStepHint = [](CBaseMission* mission) -> const char* {
        auto* tutorial = dynamic_cast<CMissionTutorial*>(mission);
        return tutorial ? tutorial->GetStepHint() : nullptr;
    };
    g_ShotHooks.tutorialTargetShot = [](CBaseObject** target) {
        if (auto* tutorial = dynamic_cast<CMissionTutorial*>(g_pCurrentMission))
            tutorial->OnTargetShot(target);
    };
}

// An entry added to InstallMissionServices has to be emptied here as well, or it stays callable
// after the removal.
void RemoveMissionServices() {
    g_ShellServices.tickMission = nullptr;
    g_ShellServices.stopMission = nullptr;
    g_SavegameHooks.createMission = nullptr;
    g_SavegameHooks.stopMission = nullptr;
    g_SavegameHooks.prepareMission = nullptr;
    g_SavegameHooks.saveMission = nullptr;
    g_SavegameHooks.loadMission = nullptr;
    g_MissionControlPages.inSecondPhase = nullptr;
    g_MissionInSecondPhase = nullptr;
    g_LocationDrawHooks.drawOverlay = nullptr;
    g_HudServices.tutorialStepHint = nullptr;
    g_ShotHooks.tutorialTargetShot = nullptr;
}

CBaseMission* StartBareMission(const char* levelName) {
    if (!levelName || !IsSafeLevelName(levelName)) {
        ConsolePrint("Not a level name: %s", levelName ? levelName : "");
        return nullptr;
    }
    // A level that cannot be opened is reported before the running game is given up.
    const std::string path = LevelPathOfName(levelName);
    if (!Platform::FileExists(path)) {
        ReportError("src/Game/Environment", 2279, 0, "Can't open file \"%s\"", path.c_str());
        return nullptr;
    }
    EndCurrentMission();
    auto* mission = new CBaseMission;
    mission->SetTitle(kDummyTitle);
    mission->SetLevelName(levelName);
    mission->m_iBudget = kBareBudget;
    g_pCurrentMission = mission;
    mission->ResetCounters();
    mission->Setup();
    // A level the reader refuses gives its message, and the game goes on without it.
    CEnvironment* world = GetGameWorld();
    // The world's error severity is put aside and set to 0 for the start. It is put back only if
    // the same world is still there; a world that was replaced keeps the value its own load gave
    // it.
    const int32_t severity = world ? world->m_iLevelErrorSeverity : 0;
    if (world)
        world->m_iLevelErrorSeverity = 0;
    const bool started = mission->Start();
    if (CEnvironment* after = GetGameWorld(); after && after == world)
        after->m_iLevelErrorSeverity = severity;
    if (!started) {
        // The failed mission is already current at this point, so it is stopped and deleted the
        // same way as a running one.
        EndCurrentMission();
        return nullptr;
    }
    return mission;
}
