/*
 * Builds the game's global objects in a fixed order and takes them down again. InitGame stops at
 * the first step that reports failure and leaves what exists in its globals, where ShutdownGame
 * finds it, deletes it and clears the pointers. Along the way InitGame fills the hook structures
 * through which the main loop, the settings and level loading reach these objects, and
 * ShutdownGame empties them again. Fonts have load and free functions of their own, because
 * ReinitDisplay has to rebuild them after the device is reset.
 */
#include "Shell/Init.h"
#include "Shell/GameCommands.h"

#include "Base/BankMgr.h"
#include "Base/BitmapFont.h"
#include "Base/Block.h"
#include "Base/Config.h"
#include "Base/ConsoleOut.h"
#include "Base/Direct3d.h"
#include "Base/FPHolder.h"
#include "Base/Font.h"
#include "Base/Helper.h"
#include "Base/Log.h"
#include "Base/MPGManager.h"
#include "Cursors/Cursors.h"
#include "Mission/MissionServices.h"
#include "Movement/CornerStore.h"
#include "Movement/PathFollower.h"
#include "Platform/Clock.h"
#include "Platform/FileSystem.h"
#include "Screens/Base/LocBase.h"
#include "Screens/Hud/ECG.h"
#include "Screens/LocCredits.h"
#include "Screens/LocGame.h"
#include "Screens/LocMainLoading.h"
#include "Screens/LocMainMenu.h"
#include "Screens/LocMissionControl.h"
#include "Screens/LocMissionEnd.h"
#include "Screens/LocPause.h"
#include "Screens/MissionControl/MissionControlPages.h"
#include "Screens/Overview/LocOverview.h"
#include "Screens/View/GameView.h"
#include "Shell/Console.h"
#include "Shell/Report.h"
#include "Shell/Shell.h"
#include "Skill/SkillRegistry.h"
#include "Sound/CDAudio.h"
#include "Sound/SoundManager.h"
#include "Sound/VideoPlayer.h"
#include "Ui/Location.h"
#include "World/DrawGraph.h"
#include "World/Environment.h"
#include "World/HelpSys.h"
#include "World/Savegame.h"
#include "World/StuffHolder.h"
#include "World/TileManager.h"
#include "World/TypeHolder.h"

#include <cstdio>
#include <cstring>

// The directory that dir and cd work in. It starts as the program's own, and only cd moves it.
char g_szConsoleDirectory[1024] = {};

namespace {

// Needs g_pConsole to exist. The settings commands come first, and count is then reused for the
// game's own table.
void RegisterCommands() {
    int count = 0;
    const ConfigCommand* config = GetConfigCommands(count);
    for (int i = 0; i < count; ++i)
        g_pConsole->RegisterCommand(config[i].name, config[i].help, config[i].handler, config[i].hidden);
    const SGameCommand* game = GetGameCommands(count);
    for (int i = 0; i < count; ++i)
        g_pConsole->RegisterCommand(game[i].name, game[i].help, game[i].handler, game[i].hidden);
}

// Declared early because ShutdownGame uses it before its definition further down.
void FreeConsoleFont();

// A step of the list below: the built subsystems make their globals; the others are
// only logged and succeed.
bool PendingStep(const char* step) {
    // Steps are matched by their text, so an entry renamed in InitGame's list but not here would
    // be logged and skipped without an error.
    if (std::strcmp(step, "Init ECG") == 0) {
        g_pECG = new CECG();
        // The global is looked up on each call, so the hook holds no pointer of its own to a
        // deleted object. RunTicks calls it after the screen's update.
        g_ShellServices.animateEcg = [](bool firstTick) {
            if (g_pECG)
                g_pECG->Animate(firstTick);
        };
        return g_pECG->Load();
    }
    if (std::strcmp(step, "Init HelpSys") == 0)
        g_pHelpSys = new CHelpSys();
    else if (std::strcmp(step, "Init FPHolder") == 0)
        g_pFPHolder = new CFPHolder();
    else if (std::strcmp(step, "Init GraphHolder") == 0)
        g_pGraphHolder = new CGraphHolder();
    else if (std::strcmp(step, "Init CLHolder") == 0)
        g_pCLHolder = new CCLHolder();
    else if (std::strcmp(step, "Init StuffHolder") == 0) {
        g_pStuffHolder = new CStuffHolder();
        g_pStuffHolder->LoadMaterials();
        g_pStuffHolder->LoadTerrains();
    } else if (std::strcmp(step, "Init TypeHolder") == 0) {
        g_pTypeHolder = new CTypeHolder();
        // When this fails the holder stays in its global, and ShutdownGame deletes it.
        return g_pTypeHolder->Init();
    } else if (std::strcmp(step, "Init Skills") == 0) {
        return CreateSkills();
    } else if (std::strcmp(step, "Init TileMgr") == 0) {
        g_pTileManager = new CTileManager();
        // Level reading steps the loading bar between its sections.
        g_EnvironmentHooks.stepProgress = StepLoadingBar;
        return g_pTileManager->Init();
    }
    return true;
}

// A null global marks a step that makes no screen; PreInitTypes is the one in the list.
struct ScreenStep {
    const char* name;
    CLocation** global;
};

// Made, made current, then initialised; plain screens stand in for those not built yet.
CLocation* MakeScreen(CLocation** global) {
    // Compares the address of the global, not its content, which is still null when the screen is
    // being made.
    if (global == &g_pLocMainMenu)
        return new CLocMainMenu();
    if (global == &g_pLocGame)
        return new CLocGame();
    if (global == &g_pLocMissionControl)
        return new CLocMissionControl();
    if (global == &g_pLocPause)
        return new CLocPause();
    if (global == &g_pLocMissionEnd)
        return new CLocMissionEnd();
    if (global == &g_pLocCredits)
        return new CLocCredits();
    if (global == &g_pLocOverview)
        return new CLocOverview();
    if (global == &g_pLocBase)
        return new CLocBase();
    // Reached only by a global that no test above names.
    return new CLocation();
}

bool InitScreen(CLocation* screen) {
    // Only screens built on CGameView have a step that can fail here; the others pass at once.
    if (auto* view = dynamic_cast<CGameView*>(screen))
        return view->Init();
    return true;
}

} // namespace

bool InitGame() {
    Log(0, "Init");
    // Both directories start out as the folder the program was started in. They part only when cd
    // changes the console's.
    std::snprintf(g_szConsoleDirectory, sizeof g_szConsoleDirectory, "%s", Platform::GetCurrentDirGame().c_str());
    SetProgramDirectory(g_szConsoleDirectory);
    // Before mission control is made: its constructor asks for the database viewer.
    InstallMissionControlPages();
    g_dwGameTime = Platform::Clock::GetTickCount();

    Log(0, "Init BankMgr");
    g_pBankMgr = new CBankMgr();
    Log(0, "Init MPGMgr");
    g_pMPGManager = new CMPGManager();
    if (!g_pMPGManager->Init())
        return false;
    Log(0, "Load Cursors");
    if (!LoadCursors())
        return false;
    // Set after LoadCursors has succeeded.
    g_LocationDrawHooks.drawCursor = DrawCursor;
    // The console font is loaded only further down and is gone for a moment in ReloadFonts, hence
    // the test on every call.
    g_LocationDrawHooks.drawEmptyText = [](int x, int y, const char* text) {
        if (g_pConsoleFont)
            g_pConsoleFont->Print(x, y, "%s", text);
    };
    // Draws the current screen in the same order as the main loop, but passes false to Render
    // where the loop passes true.
    g_DrawScreenForCapture = [] {
        if (CLocation* screen = g_pCurrentLocation) {
            screen->PreDraw();
            screen->Draw();
            screen->Render(false);
        }
    };
    Log(0, "Load Symbols");
    if (!LoadSymbols())
        return false;
    Log(0, "Load Fonts");
    if (!LoadFonts())
        return false;

    Log(0, "Init Console");
    g_pConsole = new CConsole(nullptr);
    SetConsoleWidget(g_pConsole);
    // The sink uses g_pConsole without a test, so ShutdownGame has to remove it before it deletes
    // the console. The line goes in as an argument, so percent signs in it are harmless.
    SetConsoleSink([](const std::string& line) { g_pConsole->Print("%s", line.c_str()); });
    RegisterCommands();

    Log(0, "Init Sound");
    g_pSoundManager = new CSoundManager();
    // A failed sound start does not end InitGame. Only the preload is skipped, and the manager
    // stays for the volume calls below.
    if (g_pSoundManager->Init(16, 1, 22050))
        g_pSoundManager->Preload();
    Log(0, "Init CDAudio");
    g_pCDAudio = new CCDAudio();
    g_pCDAudio->Open(g_Config.CDPath);
    Log(0, "Init Gamma");
    g_Direct3d.SetGamma(g_Config.Gamma);
    // The starting volumes are set directly; the hooks below serve changes made later.
    g_pSoundManager->SetMasterVolume(g_Config.FXVolume);
    g_pCDAudio->SetVolume(g_Config.CDVolume);
    g_ConfigHooks.reinitDisplay = [] { ReinitDisplay(); };
    g_ConfigHooks.setGamma = [](int v) { g_Direct3d.SetGamma(v); };
    // The managers are tested on each call because ShutdownGame deletes them before it clears
    // these hooks.
    g_ConfigHooks.setFxVolume = [](int v) {
        if (g_pSoundManager)
            g_pSoundManager->SetMasterVolume(v);
    };
    g_ConfigHooks.setCdVolume = [](int v) {
        if (g_pCDAudio)
            g_pCDAudio->SetVolume(v);
    };
    // Puts one empty, cleared frame on the screen before the videos. It goes straight to the
    // device, so the present count is raised by hand. If the frame cannot begin, loading simply
    // goes on.
    g_Direct3d.m_bClearTarget = true;
    if (g_Direct3d.BeginFrame()) {
        g_Direct3d.m_pDevice->EndScene();
        g_Direct3d.m_pDevice->Present();
        ++g_Direct3d.m_iPresentCount;
    }
    Log(0, "Play Intro");
    PlayVideoWithAspect("brakna", 2.0f);
    // The float literals matter: 16 / 9 in integers would give 1.
    PlayVideoWithAspect("intro", 16.0f / 9.0f);
    Log(0, "Loading");
    auto* loading = new CLocMainLoading();
    g_pLocMainLoading = loading;
    loading->Init();
    // The loading screen is activated directly and deactivated directly near the end of InitGame;
    // it does not go through SwitchScreen.
    loading->Activate();
    // Has to be set before SetLoadingText below, which does nothing without this hook.
    g_ShellServices.startLoading = [](const char* text, CBitmapFont* font, int steps) {
        if (g_pLocMainLoading)
            static_cast<CLocMainLoading*>(g_pLocMainLoading)->StartProgress(text, font, steps);
    };
    g_ShellServices.stepLoading = [] {
        if (g_pLocMainLoading)
            static_cast<CLocMainLoading*>(g_pLocMainLoading)->StepProgress();
    };
    // The font comes from LoadFonts, so the fonts must be loaded by now.
    SetLoadingText("Korvandel 2 wird gestartet", g_pFontMisc2, 18);

    const char* const pendingSteps[] = {"Init ECG",         "Init HelpSys",  "Init StuffHolder",
                                        "Init TypeHolder",  "Init TileMgr",  "Init Skills",
                                        "Init GraphHolder", "Init FPHolder", "Init CLHolder"};
    // The name is logged before the step runs, so after a failure the last step in the log is the
    // one that returned false.
    for (const char* step : pendingSteps) {
        Log(0, "%s", step);
        if (!PendingStep(step))
            return false;
        if (std::strcmp(step, "Init ECG") != 0)
            StepLoadingBar();
    }
    // Read again because the videos and the loading took time. From here on RunTicks moves it by
    // 50 for each tick.
    g_dwGameTime = Platform::Clock::GetTickCount();
    StepLoadingBar();
    InitDirectionTable();
    StepLoadingBar();

    // Until the screens exist, plain screens stand in for them.
    const ScreenStep screens[] = {
        {"Init Menu", &g_pLocMainMenu},       {"Init Game", &g_pLocGame},       {"PreInitTypes", nullptr},
        {"Init CLMC", &g_pLocMissionControl}, {"Init CLP", &g_pLocPause},       {"Init CLB", &g_pLocBase},
        {"Init CLO", &g_pLocOverview},        {"Init CLME", &g_pLocMissionEnd}, {"Init CLC", &g_pLocCredits}};
    for (const ScreenStep& s : screens) {
        Log(0, "%s", s.name);
        if (!s.global && g_pTypeHolder)
            g_pTypeHolder->PreInitTypes(); // not required
        if (s.global) {
            *s.global = MakeScreen(s.global);
            g_pCurrentLocation = *s.global;
            if (!InitScreen(*s.global))
                return false;
        }
        StepLoadingBar();
    }

    InstallMissionServices();
    // A savegame that failed after the running mission was given up leaves nothing to
    // play: the player is back in the main menu.
    g_SavegameHooks.loadFailed = [] {
        // Without the test a menu that is already current would be deactivated and activated
        // again.
        if (g_pCurrentLocation != g_pLocMainMenu)
            SwitchScreen(g_pLocMainMenu);
    };
    // The menu is entered by hand, not with SwitchScreen. The credits screen, built last, is
    // current at this point; a switch would deactivate it although it was never activated, and
    // would record it as the previous screen.
    g_pPreviousLocation = nullptr;
    g_pCurrentLocation = g_pLocMainMenu;
    g_iCurrentLocationId = GetScreenId(g_pLocMainMenu);
    g_bLocationDrawn = false;
    if (g_pLocMainLoading)
        g_pLocMainLoading->Deactivate();
    g_pLocMainMenu->Activate();
    return true;
}

void ShutdownGame() {
    // The mission ends first, while the services, screens and sound still exist. Deleting a null
    // pointer does nothing, which is why most steps below need no test after a partial start.
    EndCurrentMission();
    RemoveMissionServices();
    // Cleared before the screens go, because the hook switches to the main menu.
    g_SavegameHooks.loadFailed = nullptr;
    // 1. The loading screen and the help system.
    delete g_pLocMainLoading;
    g_pLocMainLoading = nullptr;
    g_ShellServices.startLoading = nullptr;
    g_ShellServices.stepLoading = nullptr;
    delete g_pHelpSys;
    g_pHelpSys = nullptr;
    // 2. The screens, each current while it goes.
    CLocation** screens[] = {&g_pLocGame, &g_pLocMainMenu, &g_pLocMissionControl, &g_pLocPause,
                             &g_pLocBase, &g_pLocOverview, &g_pLocMissionEnd,     &g_pLocCredits};
    for (CLocation** s : screens) {
        if (*s) {
            // The global is emptied only after the delete, so a destructor finds its screen both
            // current and in its global.
            g_pCurrentLocation = *s;
            delete *s;
            *s = nullptr;
        }
    }
    // The loop left this pointing at a deleted screen.
    g_pCurrentLocation = nullptr;
    g_pPreviousLocation = nullptr;
    // The heart monitor gives its pictures back to the cache and stops its tone.
    g_ShellServices.animateEcg = nullptr;
    delete g_pECG;
    g_pECG = nullptr;
    // 3. The corner store and the polygon pool.
    delete g_pCLHolder;
    g_pCLHolder = nullptr;
    ClearCollisionScratch();
    // Between the end of the screens and this line the hook finds no current screen and draws
    // nothing.
    g_DrawScreenForCapture = nullptr;
    delete g_pFPHolder;
    g_pFPHolder = nullptr;
    delete g_pGraphHolder;
    g_pGraphHolder = nullptr;
    // 4. Disc audio.
    if (g_pCDAudio) {
        // Unlike the plain deletes, this block calls into the object and so needs the null test
        // around it. A running track is stopped and marked -1 before the device is closed.
        if (g_pCDAudio->m_iCurrentTrack != -1) {
            g_pCDAudio->Stop();
            g_pCDAudio->m_iCurrentTrack = -1;
        }
        g_pCDAudio->Close();
        delete g_pCDAudio;
        g_pCDAudio = nullptr;
    }
    // 5. Sound, materials and terrains, types.
    delete g_pSoundManager;
    g_pSoundManager = nullptr;
    delete g_pStuffHolder;
    g_pStuffHolder = nullptr;
    delete g_pTypeHolder;
    g_pTypeHolder = nullptr;
    // The worlds that held units are gone.
    DestroySkills();
    delete g_pTileManager;
    g_pTileManager = nullptr;
    g_EnvironmentHooks.stepProgress = nullptr;
    // A freshly made structure replaces the old one, so each hook returns to its default at once
    // and a hook added later needs no line here.
    g_ConfigHooks = ConfigHooks();
    g_LocationDrawHooks = LocationDrawHooks();
    // 6. Cursors, symbols and fonts.
    FreeCursors();
    FreeSymbols();
    FreeFonts();
    FreeConsoleFont();
    // 7. The picture cache, the console, the texture pages.
    delete g_pMPGManager;
    g_pMPGManager = nullptr;
    // The sink and the widget are detached first, so that log lines no longer reach a console
    // being deleted.
    SetConsoleSink(nullptr);
    SetConsoleWidget(nullptr);
    delete g_pConsole;
    g_pConsole = nullptr;
    // The first manager made is the last one deleted, after the fonts, cursors and symbols.
    delete g_pBankMgr;
    g_pBankMgr = nullptr;
    // 8. The mouse may leave the window again.
    if (g_ShellServices.releaseCursorClip)
        g_ShellServices.releaseCursorClip();
    // Resets the loop's flags, clocks and counters. It does not touch the screen pointers, which
    // were cleared above.
    ResetMainLoop();
}

namespace {
// file86 is the variant for a screen 800 wide; null means one file serves each width.
struct SFontEntry {
    CBitmapFont** global;
    const char* file;
    const char* file86;
};
// A font added here also needs an entry in FreeFonts, or a reload would overwrite its pointer and
// leak the old font.
const SFontEntry kFonts[] = {
    {&g_pFontTime, "Data/Fonts/time.tga", nullptr},
    {&g_pFontBrief, "Data/Fonts/brief.tga", nullptr},
    {&g_pFontMisc1, "Data/Fonts/misc1.tga", nullptr},
    {&g_pFontMoney, "Data/Fonts/money.tga", nullptr},
    {&g_pFontMoney2, "Data/Fonts/money2.tga", nullptr},
    {&g_pFontMisc2, "Data/Fonts/misc2.tga", nullptr},
    {&g_pFontMisc3, "Data/Fonts/misc3.tga", nullptr},
    {&g_pFontMenu1, "Data/Fonts/menu1.tga", "Data/Fonts/menu1_86.tga"},
    {&g_pFontMenu2, "Data/Fonts/menu2.tga", "Data/Fonts/menu2_86.tga"},
    {&g_pFontMenu3, "Data/Fonts/menu3.tga", "Data/Fonts/menu3_86.tga"},
};

void FreeConsoleFont() {
    delete g_pConsoleFont; // releases its texture first
    g_pConsoleFont = nullptr;
}
} // namespace

// Overwrites the font globals without deleting them, so the old fonts must be freed first, as
// ReloadFonts does. On failure the fonts made so far stay in their globals.
bool LoadFonts() {
    g_pConsoleFont = new CFont();
    if (!g_pConsoleFont->Load("Misc/font2.ifd"))
        return false;
    g_pConsoleFont->SetColor(0xFFFFFFFFu);
    for (const SFontEntry& f : kFonts) {
        *f.global = new CBitmapFont();
        // At width 800 the first menu font comes from menu1_86.tga, at 1024 from menu1.tga. The
        // time font has no variant and uses time.tga at both.
        const char* file = g_Config.ScreenWidth == 800 && f.file86 ? f.file86 : f.file;
        if (!(*f.global)->Load(file))
            return false;
    }
    return true;
}

void FreeFonts() {
    // Covers the bitmap fonts only; the console font has its own FreeConsoleFont. The pointers are
    // emptied, so a second call does nothing.
    CBitmapFont** order[] = {&g_pFontMisc3, &g_pFontMisc2,  &g_pFontMenu3, &g_pFontMenu2, &g_pFontMenu1,
                             &g_pFontMoney, &g_pFontMoney2, &g_pFontMisc1, &g_pFontBrief, &g_pFontTime};
    for (CBitmapFont** f : order) {
        delete *f;
        *f = nullptr;
    }
}

void ReloadFonts() {
    FreeFonts();
    FreeConsoleFont();
    LoadFonts();
    // The old font objects are gone, so pointers kept to them are dead. The screens are told only
    // now, when the new fonts are in the globals; during an early start some screens may still be
    // null.
    CLocation* screens[] = {g_pLocBase, g_pLocMainMenu, g_pLocOverview, g_pLocGame, g_pLocMissionControl};
    for (CLocation* s : screens)
        if (s)
            s->OnDeviceReset();
}

bool ReinitDisplay() {
    // The order matters: the device first, then the console, then the fonts. If either of the
    // first two fails, the fonts are left as they were.
    if (!g_Direct3d.Reset())
        return false;
    if (g_pConsole && !g_pConsole->OnDisplayChange())
        return false;
    ReloadFonts();
    return true;
}
