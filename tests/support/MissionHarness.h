#pragma once
// A mission played headless for the mission tests: a game directory in a temporary
// folder with the sample types, a level from the level writer, the mission started on
// the game world, world update and mission tick tick by tick, and at a chosen tick a
// save and load through the real savegame files with rand reseeded there.
#include "Mission/BaseMission.h"
#include "Mission/MissionScreens.h"
#include "Shell/Shell.h"
#include "World/Environment/Lightmap.h"
#include "World/Savegame.h"
#include "support/TestSupport.h"
#include "writers/LevelWriter.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CBankMgr;
class CEnvironment;
class CCLHolder;
class CHelpSys;
class CStuffHolder;
class CTileManager;
class CTypeHolder;

namespace kv2test {

class MissionHarness {
public:
    // Builds the game directory and installs the globals; Ready() tells whether that
    // worked (a graphics device is needed for the types' pictures).
    MissionHarness();
    ~MissionHarness();
    MissionHarness(const MissionHarness&) = delete;
    MissionHarness& operator=(const MissionHarness&) = delete;

    bool Ready() const { return m_bReady; }
    std::string Game() const { return m_Dir.Path(); }

    // "level/<name>.klf" from the level writer; the sample level with WriteSampleLevel.
    bool WriteLevel(const std::string& name, const kv2w::LevelFile& level);
    bool WriteSampleLevel();

    // Makes the mission current (the harness owns it from now on), resets it and starts
    // it; answers Start. Mission control does not hold it.
    bool Start(CBaseMission* mission);
    // One game tick as the main loop runs it: the world's update, then the mission's
    // tick; a false tick stops and deletes the mission. False once no mission is current.
    bool Step();
    // Ticks until the condition holds (tested after each tick) or the limit is reached;
    // answers the ticks run.
    int RunUntil(const std::function<bool()>& done, int limit);
    int Run(int ticks) {
        return RunUntil([] { return false; }, ticks);
    }
    // Saves the game to "savegames/<name>.ksg" and loads it back, then seeds rand.
    bool SaveAndLoad(uint32_t seed, const std::string& name = "harness");

    CEnvironment& World() { return *m_pWorld; }
    CBaseMission* Mission() const { return g_pCurrentMission; }
    // What makes two runs the same: the world's block and the mission's block.
    std::vector<uint8_t> Image() const;

    // What the game screen and the other screens were asked: "endMission 1" and the like.
    std::vector<std::string> calls;
    // What the overview screen answers for its vehicles on their way.
    int32_t overviewEntries = 0;
    MessageBoxCapture boxes;
    ConsoleCapture console;

private:
    TempDir m_Dir;
    ScopedCurrentDir m_Cwd{m_Dir.Path()};
    std::unique_ptr<CStuffHolder> m_pStuff;
    std::unique_ptr<CTypeHolder> m_pTypes;
    std::unique_ptr<CBankMgr> m_pBank;
    std::unique_ptr<CTileManager> m_pTiles;
    std::unique_ptr<CEnvironment> m_pWorld;
    std::unique_ptr<CHelpSys> m_pHelp;
    // The path search's corner store, as the program's start-up makes it.
    std::unique_ptr<CCLHolder> m_pCorners;
    bool m_bReady = false;

    // What the harness replaces, put back at its end.
    std::string m_sOldGamePath;
    CBaseMission* m_pOldMission;
    CLocation* m_pOldScreen;
    ShellServices m_OldShell;
    SSavegameHooks m_OldSave;
    SMissionScreenHooks m_OldScreens;
    SLightmapLoader m_OldLightmap;
};

} // namespace kv2test
