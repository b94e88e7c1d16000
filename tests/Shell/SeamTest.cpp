// Every seam of the program is filled by the program's own start-up (or by the object
// that owns the callee), unless its declaration says it may stay empty.
#include "Action/Actions/BehaviourActions.h"
#include "Action/ShotHooks.h"
#include "Base/Block.h"
#include "Base/Config.h"
#include "Mission/BaseMission.h"
#include "Mission/MissionScreens.h"
#include "Screens/Hud/HudCommon.h"
#include "Screens/LocGame.h"
#include "Screens/LocMissionControl.h"
#include "Screens/LocMissionEnd.h"
#include "Screens/MissionControl/BriefingPanel.h"
#include "Shell/Init.h"
#include "Shell/Shell.h"
#include "Skill/Skill.h"
#include "Ui/Location.h"
#include "Units/Person/PersonServices.h"
#include "World/Environment/Environment.h"
#include "World/Environment/Lightmap.h"
#include "World/Environment/RenderPrep.h"
#include "World/Environment/WorldSave.h"
#include "World/Savegame.h"
#include "World/WorldServices.h"
#include "support/GraphicsSupport.h"
#include "support/TestSupport.h"
#include "writers/Sample.h"
#include "writers/SavegameWriter.h"
#include "writers/WriterFile.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// One seam as it stood when the entry was built. The flag is a copy, so a table filled later does
// not change it and the list has to be built again to see the difference.
struct SEntry {
    std::string name;
    bool set;
};

// The explicit cast lets one template serve plain function pointers as well as std::function,
// whose conversion to bool is explicit and would not apply in a plain return.
template <typename T> bool IsSet(const T& entry) { return static_cast<bool>(entry); }

// The name is made from the argument's spelling: SEAM(g_ConfigHooks, setGamma) gives
// "g_ConfigHooks.setGamma". The strings in kOptional have to be spelled the same way, table, dot
// and entry, or they match nothing.
#define SEAM(table, entry)                                                                                             \
    SEntry { #table "." #entry, IsSet(table.entry) }
// For a seam that is a variable of its own and not a table member; its name therefore has no dot,
// as in "g_MissionInSecondPhase".
#define GLOBAL_SEAM(entry)                                                                                             \
    SEntry { #entry, IsSet(entry) }

// Reads the globals anew on each call, so it has to be called after the start-up it is meant to
// judge. The rows are kept by hand: a renamed member stops the build here, but a newly added one
// goes unchecked until it gets a row. The order of the rows has no effect on the result.
std::vector<SEntry> AllSeams() {
    return {
        SEAM(g_ConfigHooks, reinitDisplay),
        SEAM(g_ConfigHooks, setCdVolume),
        SEAM(g_ConfigHooks, setFxVolume),
        SEAM(g_ConfigHooks, setGamma),
        SEAM(g_LocationDrawHooks, drawEmptyText),
        SEAM(g_LocationDrawHooks, drawCursor),
        SEAM(g_LocationDrawHooks, drawOverlay),
        SEAM(g_LightmapLoader, load),
        SEAM(g_LightmapLoader, release),
        SEAM(g_WorldServices, objectTypeCategory),
        SEAM(g_WorldServices, onMessageShown),
        SEAM(g_WorldServices, onMessageHidden),
        SEAM(g_WorldServices, onHintShown),
        SEAM(g_WorldServices, findSkill),
        SEAM(g_EnvironmentHooks, rebuildSelection),
        SEAM(g_EnvironmentHooks, selectionCount),
        SEAM(g_EnvironmentHooks, firstF101Created),
        SEAM(g_EnvironmentHooks, stepProgress),
        SEAM(g_EnvironmentHooks, levelSizeSet),
        SEAM(g_EnvironmentHooks, placeCamera),
        SEAM(g_EnvironmentHooks, createRainDrops),
        SEAM(g_EnvironmentHooks, isPointOnScreen),
        SEAM(g_EnvironmentHooks, flashView),
        SEAM(g_RenderHooks, currentView),
        SEAM(g_RenderHooks, miniMapDots),
        SEAM(g_WorldSaveHooks, baseLevelName),
        SEAM(g_WorldSaveHooks, loadMapPicture),
        SEAM(g_WorldSaveHooks, buildRoadGraph),
        SEAM(g_SavegameHooks, saveGameScreen),
        SEAM(g_SavegameHooks, loadGameScreen),
        SEAM(g_SavegameHooks, saveOverview),
        SEAM(g_SavegameHooks, loadOverview),
        SEAM(g_SavegameHooks, loadBase),
        SEAM(g_SavegameHooks, forgetMissionControlState),
        SEAM(g_SavegameHooks, missionLoaded),
        SEAM(g_SavegameHooks, loadFailed),
        SEAM(g_SavegameHooks, createMission),
        SEAM(g_SavegameHooks, stopMission),
        SEAM(g_SavegameHooks, prepareMission),
        SEAM(g_SavegameHooks, saveMission),
        SEAM(g_SavegameHooks, loadMission),
        SEAM(g_PersonServices, isInsideParliament),
        SEAM(g_PersonServices, isTransporterStanding),
        SEAM(g_PersonServices, cageState),
        SEAM(g_PersonServices, readFlee),
        SEAM(g_PersonServices, renewFlee),
        SEAM(g_SkillServices, mousePoint),
        SEAM(g_SkillServices, orderPoint),
        SEAM(g_SkillServices, boatReturnPoint),
        SEAM(g_ShellServices, tickMission),
        SEAM(g_ShellServices, stopMission),
        SEAM(g_ShellServices, missionHeld),
        SEAM(g_ShellServices, animateEcg),
        SEAM(g_ShellServices, updateSound),
        SEAM(g_ShellServices, beginFrame),
        SEAM(g_ShellServices, endFrame),
        SEAM(g_ShellServices, drawFps),
        SEAM(g_ShellServices, onActivate),
        SEAM(g_ShellServices, releaseCursorClip),
        SEAM(g_ShellServices, startLoading),
        SEAM(g_ShellServices, stepLoading),
        SEAM(g_ShellServices, startLoadInGame),
        SEAM(g_ShellServices, stepLoadInGame),
        SEAM(g_ShellServices, mousePosition),
        SEAM(g_MissionScreens, hideMiniMap),
        SEAM(g_MissionScreens, prepareGameScreen),
        SEAM(g_MissionScreens, clearSelection),
        SEAM(g_MissionScreens, loadMapPicture),
        SEAM(g_MissionScreens, clearMessages),
        SEAM(g_MissionScreens, endMission),
        SEAM(g_MissionScreens, resetGameScreen),
        SEAM(g_MissionScreens, clearInputSeen),
        SEAM(g_MissionScreens, clearMissionFlags),
        SEAM(g_MissionScreens, setPage),
        SEAM(g_MissionScreens, setHoldMission),
        SEAM(g_MissionScreens, setMissionEntered),
        SEAM(g_MissionScreens, loadMissionTexts),
        SEAM(g_MissionScreens, reloadMissionTexts),
        SEAM(g_MissionScreens, showMissionControlStill),
        SEAM(g_MissionScreens, clearOverviewEntries),
        SEAM(g_MissionScreens, overviewEntries),
        SEAM(g_MissionScreens, baseLevelName),
        SEAM(g_MissionScreens, loadBase),
        SEAM(g_MissionScreens, unloadBase),
        SEAM(g_MissionScreens, baseVehiclePosition),
        SEAM(g_MissionScreens, setAllowedBaseVehicle),
        SEAM(g_MissionScreens, setBaseSpaceAllowed),
        SEAM(g_MissionControlPages, makeDatabase),
        SEAM(g_MissionControlPages, makeTips),
        SEAM(g_MissionControlPages, makeBriefing),
        SEAM(g_MissionControlPages, makeAwards),
        SEAM(g_MissionControlPages, loadDatabase),
        SEAM(g_MissionControlPages, resetDatabase),
        SEAM(g_MissionControlPages, releaseDatabase),
        SEAM(g_MissionControlPages, showEntry),
        SEAM(g_MissionControlPages, loadTips),
        SEAM(g_MissionControlPages, loadBriefing),
        SEAM(g_MissionControlPages, loadAwards),
        SEAM(g_MissionControlPages, showAwards),
        SEAM(g_MissionControlPages, onDatabaseButton),
        SEAM(g_MissionControlPages, onTipsButton),
        SEAM(g_MissionControlPages, onBriefingButton),
        SEAM(g_MissionControlPages, onAwardsButton),
        SEAM(g_MissionControlPages, onDatabaseWheel),
        SEAM(g_MissionControlPages, setBriefingOverlay),
        SEAM(g_MissionControlPages, drawCitation),
        SEAM(g_MissionControlPages, drawOverviewMap),
        SEAM(g_MissionControlPages, moveBaseCamera),
        SEAM(g_MissionControlPages, playVideo),
        SEAM(g_MissionControlPages, inSecondPhase),
        SEAM(g_MissionEndServices, showAward),
        SEAM(g_MissionEndServices, startMission),
        SEAM(g_LocGameServices, setMissionEndFlags),
        SEAM(g_LocGameServices, moveBaseCamera),
        SEAM(g_LocGameServices, unitRecordName),
        SEAM(g_HudServices, tutorialStepHint),
        SEAM(g_HudServices, isEntryKnown),
        SEAM(g_ShotHooks, tutorialTargetShot),
        SEAM(g_HudServices, setDatabaseEntry),
        SEAM(g_HudServices, unitRecordName),
        SEAM(g_HudServices, crewExitVehicleId),
        GLOBAL_SEAM(g_DrawScreenForCapture),
        GLOBAL_SEAM(g_LoadLevelForSavegame),
        GLOBAL_SEAM(g_MissionInSecondPhase),
    };
}

#undef SEAM
#undef GLOBAL_SEAM

// Entries whose declaration says they may stay empty, with what happens then.
const std::vector<std::string> kOptional = {
    "g_PersonServices.isInsideParliament", "g_PersonServices.isTransporterStanding",
    "g_PersonServices.cageState",          "g_PersonServices.readFlee",
    "g_PersonServices.renewFlee",          "g_SkillServices.boatReturnPoint",
    "g_MissionControlPages.playVideo",     "g_HudServices.crewExitVehicleId",
};

// Compares whole names exactly. A misspelt name in the list is not reported as such; the seam it
// was meant for simply counts as required.
bool Listed(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

// Gives each test its own sample game directory and a fresh configuration. gtest calls TearDown
// before it destroys the fixture, so the directory object is still alive while the game shuts
// down.
class SeamTest : public ::testing::Test {
protected:
    // The order matters for the configuration: it is reset first and the game path written
    // afterwards, since a later reset would wipe the path again. If one of the assertions fails,
    // gtest skips the test body but still runs TearDown.
    void SetUp() override {
        ASSERT_TRUE(kv2w::WriteSampleGameDir(dir.File("game")));
        // Start-up then finds no Videos folder in the sample. remove_all does not mind a folder
        // that is missing already.
        std::filesystem::remove_all(dir.File("game/Videos"));
        g_Config = CConfig();
        ASSERT_TRUE(kv2test::UseDevice());
        std::snprintf(g_Config.GamePath, sizeof g_Config.GamePath, "%s", dir.File("game").c_str());
    }
    // Also runs after a failed SetUp or InitGame, so ShutdownGame can meet a program that never
    // fully started. The configuration is reset last, leaving the sample path to no later test.
    void TearDown() override {
        ShutdownGame();
        g_Config = CConfig();
    }
    kv2test::TempDir dir;
    kv2test::MessageBoxCapture boxes;
};

TEST_F(SeamTest, TheProgramsStartUpFillsEverySeamThatMayNotStayEmpty) {
    kv2test::ScopedCurrentDir cd(dir.File("game"));
    // The program's own order: the shell's entries, then the initialisation.
    WireShellServices();
    // Fatal on purpose: after a failed start the loop below would only add a long list of empty
    // seams that follow from it.
    ASSERT_TRUE(InitGame());
    // All seams are read once, before the loop. Each one has its own non-fatal check, so a single
    // run names every empty seam.
    for (const SEntry& e : AllSeams()) {
        // Optional seams are skipped, not required to be empty; start-up may fill them or leave
        // them.
        if (Listed(kOptional, e.name))
            continue;
        EXPECT_TRUE(e.set) << e.name << " is empty after start-up";
    }
    // A flight exists once the first flee action is made: then its entries are set.
    CAction_Flee flee(nullptr);
    // Both names are in kOptional, so the loop passed over them. They are read directly here,
    // while the flee action is still alive.
    EXPECT_TRUE(g_PersonServices.readFlee && g_PersonServices.renewFlee);
}

// A savegame that fails in its blocks while no game runs cannot put anything back: the
// program's own wiring takes the player to the main menu, from whichever screen the load
// was given.
TEST_F(SeamTest, ALoadThatLeavesNoGameGoesToTheMainMenu) {
    // The relative savegame path used below resolves inside the temporary game directory because
    // of this.
    kv2test::ScopedCurrentDir cd(dir.File("game"));
    WireShellServices();
    ASSERT_TRUE(InitGame());
    kv2w::SavegameFile file;
    file.mission = kBareMission;
    file.blocks = kv2w::WorldBlockBytes(kv2w::WorldBlock{});
    // Only the block bytes are halved, before SavegameBytes builds the file around them, so the
    // data ends in the middle of the blocks. The division rounds down: 1001 bytes would leave 500.
    file.blocks.resize(file.blocks.size() / 2);
    ASSERT_TRUE(kv2w::SaveBytes("savegames/cut.ksg", kv2w::SavegameBytes(file)));
    // Moves to another screen first; otherwise the check for the main menu at the end could pass
    // without the load having switched anything.
    SwitchScreen(g_pLocMissionControl);
    ASSERT_EQ(g_pCurrentMission, nullptr);
    // The load takes the bare name: "cut" stands for the savegames/cut.ksg written above.
    EXPECT_FALSE(LoadGame("cut", false));
    // The false result alone would also fit a file that was not found; the reason shows that the
    // load failed on the contents.
    EXPECT_EQ(GetLastSavegameFailure(), ESavegameFailure::Damaged);
    EXPECT_EQ(g_pCurrentMission, nullptr);
    EXPECT_EQ(g_pCurrentLocation, g_pLocMainMenu);
    // The current screen is held both as a pointer and as a number, so both are checked to have
    // moved together; 1 is the main menu's number.
    EXPECT_EQ(g_iCurrentLocationId, 1);
}

} // namespace
