/*
 * Swaps the program's global managers, screen hooks and current-mission pointer for ones held by a
 * single harness object, and gives the globals back when that object dies. The constructor builds
 * the managers one after another and sets the ready flag last, so an early return leaves an object
 * that can be destroyed but not played. A test writes a level, hands a mission to Start and then
 * drives Step, directly or through RunUntil. Between those calls the mission lives in
 * g_pCurrentMission, and the hooks log its requests to the screens in calls. Image turns world and
 * mission into bytes for comparing two runs.
 */
#include "support/MissionHarness.h"
#include "Movement/CornerStore.h"

#include "Base/BankMgr.h"
#include "Base/Config.h"
#include "Base/Helper.h"
#include "Mission/MissionServices.h"
#include "Platform/Messages.h"
#include "Platform/Random.h"
#include "Platform/Stream.h"
#include "World/Environment.h"
#include "World/Environment/Lightmap.h"
#include "World/HelpSys.h"
#include "World/StuffHolder.h"
#include "World/TileManager.h"
#include "World/TypeHolder.h"
#include "support/GraphicsSupport.h"
#include "writers/SampleLevel.h"
#include "writers/SampleTypes.h"
#include "writers/StuffWriter.h"
#include "writers/WriterFile.h"

#include <cstdio>

namespace kv2test {

MissionHarness::MissionHarness()
    : m_sOldGamePath(g_Config.GamePath), m_pOldMission(g_pCurrentMission), m_pOldScreen(g_pCurrentLocation),
      m_OldShell(g_ShellServices), m_OldSave(g_SavegameHooks), m_OldScreens(g_MissionScreens) {
    std::snprintf(g_Config.GamePath, sizeof g_Config.GamePath, "%s", m_Dir.Path().c_str());
    // The pointer is only cleared here, since m_pOldMission still holds it for the destructor.
    // Left in place, it would be ended by the first Start.
    g_pCurrentMission = nullptr;
    InstallMissionServices();
    auto record = [this](const std::string& what) { calls.push_back(what); };
    SMissionScreenHooks& s = g_MissionScreens;
    // Starting from an empty struct drops whatever hooks were installed before, so the log holds
    // nothing but what the hooks below record.
    s = SMissionScreenHooks();
    s.hideMiniMap = [record] { record("hideMiniMap"); };
    s.prepareGameScreen = [record] { record("prepareGameScreen"); };
    s.clearSelection = [record] { record("clearSelection"); };
    s.loadMapPicture = [record](const char* name) { record(std::string("loadMapPicture ") + name); };
    s.clearMessages = [record] { record("clearMessages"); };
    s.endMission = [record](bool won) { record(won ? "endMission 1" : "endMission 0"); };
    s.resetGameScreen = [record](int32_t flag) { record("resetGameScreen " + std::to_string(flag)); };
    s.clearInputSeen = [record] { record("clearInputSeen"); };
    s.clearMissionFlags = [record] { record("clearMissionFlags"); };
    s.setPage = [record](int32_t page) { record("setPage " + std::to_string(page)); };
    s.setHoldMission = [record](bool hold) { record(hold ? "hold 1" : "hold 0"); };
    s.setMissionEntered = [record](bool entered) { record(entered ? "entered 1" : "entered 0"); };
    s.loadMissionTexts = [record](int32_t n) { record("loadMissionTexts " + std::to_string(n)); };
    s.reloadMissionTexts = [record](int32_t n) { record("reloadMissionTexts " + std::to_string(n)); };
    s.showMissionControlStill = [record](int32_t page, int32_t n) {
        record("missionControlStill " + std::to_string(page) + " " + std::to_string(n));
    };
    s.clearOverviewEntries = [record] { record("clearOverviewEntries"); };
    // Captures this instead of a value, so a test can change overviewEntries in mid-run and the
    // next call sees the new number.
    s.overviewEntries = [this] { return overviewEntries; };
    s.loadBase = [record](int32_t n) { record("loadBase " + std::to_string(n)); };
    s.unloadBase = [record] { record("unloadBase"); };

    // The hooks are already in place at this point. Without a device the managers and the world
    // stay null and Ready() stays false.
    if (!UseDevice())
        return;
    // Both files have to exist before LoadMaterials and LoadTerrains read them further down.
    kv2w::WriteMaterialFile(kMaterialFile, kv2w::DefaultMaterials());
    kv2w::WriteTerrainFile(kTerrainFile, kv2w::DefaultTerrains());
    m_pBank = std::make_unique<CBankMgr>();
    g_pBankMgr = m_pBank.get();
    if (!kv2w::WriteSampleTypes(Game()))
        return;
    m_pStuff = std::make_unique<CStuffHolder>();
    m_pStuff->LoadMaterials();
    m_pStuff->LoadTerrains();
    g_pStuffHolder = m_pStuff.get();
    m_pTypes = std::make_unique<CTypeHolder>();
    m_pTypes->Init();
    g_pTypeHolder = m_pTypes.get();
    m_pTiles = std::make_unique<CTileManager>();
    m_pTiles->Init();
    g_pTileManager = m_pTiles.get();
    m_pHelp = std::make_unique<CHelpSys>();
    g_pHelpSys = m_pHelp.get();
    m_pCorners = std::make_unique<CCLHolder>();
    g_pCLHolder = m_pCorners.get();
    // The light pass is not drawn here, and the sample has no lightmap picture.
    m_OldLightmap = g_LightmapLoader;
    g_LightmapLoader.load = nullptr;
    m_pWorld = std::make_unique<CEnvironment>();
    SetCurrentWorld(m_pWorld.get());
    SetGameWorld(m_pWorld.get());
    InitDirectionTable();
    m_bReady = true;
}

MissionHarness::~MissionHarness() {
    // The mission goes first, while the world and the managers it may still refer to exist.
    EndCurrentMission();
    g_pCurrentMission = m_pOldMission;
    if (m_pWorld)
        m_pWorld->Clear(true);
    SetCurrentWorld(nullptr);
    SetGameWorld(nullptr);
    m_pWorld.reset();
    g_LightmapLoader = m_OldLightmap;
    g_pHelpSys = nullptr;
    g_pCLHolder = nullptr;
    m_pCorners.reset();
    g_pTileManager = nullptr;
    m_pTiles.reset();
    g_pTypeHolder = nullptr;
    if (m_pTypes)
        m_pTypes->Init(); // the pictures go before their pages
    m_pTypes.reset();
    // The holder itself is freed as a member after this body, when its global no longer points to
    // it.
    g_pStuffHolder = nullptr;
    g_pBankMgr = nullptr;
    m_pBank.reset();
    g_ShellServices = m_OldShell;
    g_SavegameHooks = m_OldSave;
    g_MissionScreens = m_OldScreens;
    g_pCurrentLocation = m_pOldScreen;
    g_iSavedTicks = 0;
    std::snprintf(g_Config.GamePath, sizeof g_Config.GamePath, "%s", m_sOldGamePath.c_str());
    Platform::ResetMessageQueue();
}

bool MissionHarness::WriteLevel(const std::string& name, const kv2w::LevelFile& level) {
    return kv2w::SaveBytes("level/" + name + ".klf", kv2w::LevelBytes(level));
}

bool MissionHarness::WriteSampleLevel() { return kv2w::WriteSampleLevel(nullptr); }

// The mission must not be null. The global is set before Reset and Start so that code they reach
// already finds this mission as the current one.
bool MissionHarness::Start(CBaseMission* mission) {
    EndCurrentMission();
    g_pCurrentMission = mission;
    mission->Reset();
    return mission->Start();
}

bool MissionHarness::Step() {
    if (!g_pCurrentMission)
        return false;
    m_pWorld->Update();
    if (!g_ShellServices.tickMission()) {
        g_ShellServices.stopMission();
        return false;
    }
    // Covers a tick that answers true but leaves no mission current.
    return g_pCurrentMission != nullptr;
}

// The tick in which Step fails is not counted: a mission that ends in its third tick gives 2,
// while a condition first met after the third tick gives 3. The condition is not tested
// beforehand, so even one that already holds costs a tick, unless the limit is 0.
int MissionHarness::RunUntil(const std::function<bool()>& done, int limit) {
    int ticks = 0;
    while (ticks < limit && Step()) {
        ++ticks;
        if (done())
            break;
    }
    return ticks;
}

bool MissionHarness::SaveAndLoad(uint32_t seed, const std::string& name) {
    // A failed save skips the load. The seeding below happens either way, so an uninterrupted run
    // matches only if it is seeded alike at the same tick.
    const bool ok = SaveGame(name.c_str(), false, "harness") && LoadGame(name.c_str(), false);
    Platform::SRand(seed);
    return ok;
}

// Needs a ready harness, as the world is used unchecked. Without a current mission the image is
// the world's block alone.
std::vector<uint8_t> MissionHarness::Image() const {
    Platform::MemorySink sink;
    Platform::BinaryWriter out(sink);
    m_pWorld->SaveState(out);
    if (g_pCurrentMission)
        g_pCurrentMission->Save(out);
    return sink.Data();
}

} // namespace kv2test
