#include "Base/Config.h"
#include "Base/Log.h"
#include "Base/ShellGlobals.h"
#include "Platform/Clock.h"
#include "Platform/Messages.h"
#include "Shell/Console.h"
#include "Shell/Shell.h"
#include "Sound/CDAudio.h"
#include "Ui/Location.h"

using namespace Platform;

bool g_bAppActive = false;
bool g_bVideoPlaying = false;
bool g_bLoadingInGame = false;
CLocation* g_pCurrentLocation = nullptr;
CLocation* g_pPreviousLocation = nullptr;
int32_t g_iCurrentLocationId = 0;
bool g_bLocationDrawn = false;
uint32_t g_dwGameTime = 0;
const int32_t g_iTickLength = 50;
uint32_t g_dwLastTickTime = 0;
int32_t g_iOwedTime = 0;
float g_fFrameCount = 0;
float g_fLastFPSTime = 0;
float g_fFPS = 0;
CBaseMission* g_pCurrentMission = nullptr;
uint32_t g_uTicksRun = 0;
uint32_t g_uFramesDrawn = 0;

CLocation* g_pLocMainLoading = nullptr;
CLocation* g_pLocMainMenu = nullptr;
CLocation* g_pLocPause = nullptr;
CLocation* g_pLocGame = nullptr;
CLocation* g_pLocMissionControl = nullptr;
CLocation* g_pLocBase = nullptr;
CLocation* g_pLocOverview = nullptr;
CLocation* g_pLocMissionEnd = nullptr;
CLocation* g_pLocCredits = nullptr;

ShellServices g_ShellServices;

CLocation* GetCurrentScreen() { return g_pCurrentLocation; }

int GetScreenId(const CLocation* screen) {
    if (!screen)
        return 0;
    const CLocation* ids[] = {nullptr,    g_pLocMainMenu, g_pLocPause,      g_pLocGame,   g_pLocMissionControl,
                              g_pLocBase, g_pLocOverview, g_pLocMissionEnd, g_pLocCredits};
    for (int id = 1; id <= 8; ++id)
        if (ids[id] == screen)
            return id;
    return 0;
}

namespace {
// The screen that a mouse button message made current: while it stays current it gets no
// button-up or double click until a button goes down again, so a release (or the second
// half of a double click) does not act on the screen that the click opened.
CLocation* g_pOpenedByClick = nullptr;
} // namespace

void SwitchScreen(CLocation* screen) {
    if (!screen)
        return;
    // A switch of its own ends what a click that opened a screen holds back.
    g_pOpenedByClick = nullptr;
    if (g_pCurrentLocation)
        g_pCurrentLocation->Deactivate();
    g_pPreviousLocation = g_pCurrentLocation;
    g_pCurrentLocation = screen;
    g_bLocationDrawn = false;
    g_iCurrentLocationId = GetScreenId(screen);
    if (g_pConsole)
        g_pConsole->SetOwner(screen);
    screen->Activate();
    screen->Update(true);
    int x = 0, y = 0;
    if (g_ShellServices.mousePosition)
        g_ShellServices.mousePosition(x, y);
    // Synchronous, so the new screen learns where the pointer is before anything else.
    WndProc(WM_MOUSEMOVE, 0, MakeLParam(x, y));
}

void PumpMessages() {
    CLocation* remembered = g_pCurrentLocation;
    g_pCurrentLocation = nullptr;
    Message msg;
    while (PeekMessage(msg)) {
        if (msg.message == WM_QUIT) {
            // Kept for the main loop, so closing the window while loading still ends the program.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        WndProc(msg.message, msg.wParam, msg.lParam);
    }
    g_pCurrentLocation = remembered;
}

void SetLoadingText(const char* text, CBitmapFont* font, int steps) {
    if (g_bLoadingInGame) {
        if (g_ShellServices.startLoadInGame)
            g_ShellServices.startLoadInGame(steps);
    } else if (g_ShellServices.startLoading) {
        g_ShellServices.startLoading(text, font, steps);
    }
}

void StepLoadingBar() {
    if (g_bLoadingInGame) {
        if (g_ShellServices.stepLoadInGame)
            g_ShellServices.stepLoadInGame(1);
    } else if (g_ShellServices.stepLoading) {
        g_ShellServices.stepLoading();
    }
}

namespace {

bool IsButtonMessage(uint32_t message) {
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
        return true;
    default:
        return false;
    }
}

bool SwallowsRestOfClick(uint32_t message) {
    if (!g_pOpenedByClick || !IsButtonMessage(message))
        return false;
    if (g_pOpenedByClick != g_pCurrentLocation || message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN ||
        message == WM_MBUTTONDOWN) {
        g_pOpenedByClick = nullptr;
        return false;
    }
    return true;
}
} // namespace

bool WndProc(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    switch (message) {
    case WM_CLOSE:
    case WM_DESTROY:
        PostQuitMessage(0);
        return true;
    case MM_MCINOTIFY:
        // The disc-audio player's hidden window: the end of a track starts it again.
        if (CCDAudio::NotifyProc(Message{message, wParam, lParam}))
            return true;
        break;
    case WM_ACTIVATEAPP:
        g_bAppActive = wParam != 0;
        if (g_ShellServices.onActivate)
            g_ShellServices.onActivate(g_bAppActive);
        return true;
    default:
        break;
    }
    if (g_bVideoPlaying || !g_pCurrentLocation)
        return false;
    if (SwallowsRestOfClick(message))
        return true;
    CLocation* before = g_pCurrentLocation;
    const bool taken = HandleScreenMessage(g_pCurrentLocation, message, wParam, lParam);
    // The click that made another screen current belongs to the screen it was given to.
    if (IsButtonMessage(message) && g_pCurrentLocation != before)
        g_pOpenedByClick = g_pCurrentLocation;
    return taken;
}

namespace {
// Takes the pass's one reading of the clock: what the sound update and the frame start take is
// owed to the next pass, never simulated twice.
void RunTicks(uint32_t now) {
    g_iOwedTime = static_cast<int32_t>(now - g_dwLastTickTime);
    if (g_iOwedTime > 3 * g_iTickLength)
        g_iOwedTime = 3 * g_iTickLength;
    while (g_iOwedTime >= g_iTickLength) {
        g_iOwedTime -= g_iTickLength;
        for (int rep = 0; rep < g_Config.GameSpeed; ++rep) {
            bool firstTick = rep == 0;
            g_dwGameTime += static_cast<uint32_t>(g_iTickLength);
            ++g_uTicksRun;
            CLocation* screen = g_pCurrentLocation;
            if (screen)
                screen->Update(firstTick);
            bool held = !g_pLocMissionControl || (g_ShellServices.missionHeld && g_ShellServices.missionHeld());
            if (g_pCurrentMission && !held && g_iCurrentLocationId != 1 && g_iCurrentLocationId != 2 &&
                g_ShellServices.tickMission && !g_ShellServices.tickMission()) {
                if (g_ShellServices.stopMission)
                    g_ShellServices.stopMission();
                g_pCurrentMission = nullptr;
                SwitchScreen(g_pLocMainMenu);
            }
            if (g_ShellServices.animateEcg)
                g_ShellServices.animateEcg(firstTick);
        }
    }
}
} // namespace

LoopPass RunLoopPass() {
    Message msg;
    if (PeekMessage(msg)) {
        if (msg.message == WM_QUIT)
            return LoopPass::Quit;
        WndProc(msg.message, msg.wParam, msg.lParam);
        return LoopPass::Worked;
    }
    if (!g_bAppActive) {
        WaitMessage();
        g_dwLastTickTime = Clock::GetTickCount();
        return LoopPass::Worked;
    }
    uint32_t now = Clock::GetTickCount();
    // Nothing is due: no frame either, so the frame rate never exceeds the tick rate.
    if (static_cast<int32_t>(now - g_dwLastTickTime) < g_iTickLength)
        return LoopPass::Idle;
    if (g_ShellServices.updateSound)
        g_ShellServices.updateSound();
    if (g_ShellServices.beginFrame && !g_ShellServices.beginFrame())
        return LoopPass::Idle; // device lost: the owed time keeps growing
    if (g_pCurrentLocation) {
        RunTicks(now);
        g_dwLastTickTime = now - static_cast<uint32_t>(g_iOwedTime);
        if (CLocation* screen = g_pCurrentLocation) {
            screen->PreDraw();
            screen->Draw();
            screen->Render(true);
            g_bLocationDrawn = true;
        }
    }
    g_fFrameCount += 1;
    float t = static_cast<float>(Clock::GetTickCount());
    if (t - g_fLastFPSTime > 1000.0f) {
        g_fFPS = g_fFrameCount * 1000.0f / (t - g_fLastFPSTime);
        g_fFrameCount = 0;
        g_fLastFPSTime = t;
    }
    if (g_Config.ShowFPS && g_ShellServices.drawFps)
        g_ShellServices.drawFps(g_fFPS);
    if (g_ShellServices.endFrame)
        g_ShellServices.endFrame();
    ++g_uFramesDrawn;
    return LoopPass::Worked;
}

void ResetMainLoop() {
    g_bAppActive = false;
    g_bVideoPlaying = false;
    g_bLoadingInGame = false;
    g_iCurrentLocationId = 0;
    g_bLocationDrawn = false;
    g_dwGameTime = 0;
    g_dwLastTickTime = 0;
    g_iOwedTime = 0;
    g_fFrameCount = 0;
    g_fLastFPSTime = 0;
    g_fFPS = 0;
    g_uTicksRun = 0;
    g_uFramesDrawn = 0;
    g_pOpenedByClick = nullptr;
}

int RunMainLoop() {
    g_dwLastTickTime = Clock::GetTickCount();
    for (;;) {
        LoopPass pass = RunLoopPass();
        if (pass == LoopPass::Quit) {
            // What a long run did, for the endurance report.
            Log(0, "Main loop ended after %u ticks and %u frames", g_uTicksRun, g_uFramesDrawn);
            return 0;
        }
        if (pass == LoopPass::Idle)
            Clock::Sleep(1);
    }
}
