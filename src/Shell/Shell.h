#pragma once
#include "Base/ShellGlobals.h"

#include <cstdint>
#include <functional>

class CLocation;
class CBaseMission;
class CBitmapFont;

// Process-wide state of the shell (main thread only); the screen id and the video flag
// are declared with the engine globals.
extern bool g_bAppActive;
extern bool g_bLoadingInGame;
extern CLocation* g_pCurrentLocation;
extern CLocation* g_pPreviousLocation;
extern bool g_bLocationDrawn;
extern uint32_t g_dwGameTime;
extern const int32_t g_iTickLength;
extern uint32_t g_dwLastTickTime;
extern int32_t g_iOwedTime;
extern float g_fFrameCount;
extern float g_fLastFPSTime;
extern float g_fFPS;
extern CBaseMission* g_pCurrentMission;
// Game updates run and frames ended since the start.
extern uint32_t g_uTicksRun;
extern uint32_t g_uFramesDrawn;

// The nine screens, by screen id (null until made).
extern CLocation* g_pLocMainLoading;
extern CLocation* g_pLocMainMenu;
extern CLocation* g_pLocPause;
extern CLocation* g_pLocGame;
extern CLocation* g_pLocMissionControl;
extern CLocation* g_pLocBase;
extern CLocation* g_pLocOverview;
extern CLocation* g_pLocMissionEnd;
extern CLocation* g_pLocCredits;

int GetScreenId(const CLocation* screen);
void SwitchScreen(CLocation* screen);
// Delivers every waiting message while no screen is current (input gathered during
// loading reaches no screen).
void PumpMessages();
void SetLoadingText(const char* text, CBitmapFont* font, int steps);
void StepLoadingBar();

// The window procedure: true when the message was taken.
bool WndProc(uint32_t message, uintptr_t wParam, intptr_t lParam);

// One pass of the main loop: it handled a message or ran, had nothing due, or read the quit message.
enum class LoopPass { Worked, Idle, Quit };
LoopPass RunLoopPass();
// The whole loop from now until the quit message; returns its exit code.
int RunMainLoop();
// The loop's clock, counters and flags as a program finds them at its start: a program that
// ends leaves nothing that a later one in the same process would run on.
void ResetMainLoop();
// The shell's own entries of the services below (frame, sound, activation, mouse); the
// program calls it before the initialisation.
void WireShellServices();

// What the loop calls in subsystems built on top of the shell. Each is set by the
// subsystem that owns the object and may be empty while that object does not exist.
struct ShellServices {
    // The current mission's tick; false ends the mission.
    std::function<bool()> tickMission;
    // Stops the current mission with 0, deletes it and clears g_pCurrentMission.
    std::function<void()> stopMission;
    // True while mission control holds the mission (or does not exist).
    std::function<bool()> missionHeld;
    std::function<void(bool firstTick)> animateEcg;
    // The 3D listener from the view, then the sound manager's update.
    std::function<void()> updateSound;
    // Frame start (false while the device is lost) and end with present.
    std::function<bool()> beginFrame;
    std::function<void()> endFrame;
    // The frame-rate text when ShowFPS is on.
    std::function<void(float fps)> drawFps;
    // Device reset and cursor clip on activation.
    std::function<void(bool active)> onActivate;
    // The last step of the shutdown: the mouse is no longer kept inside the window.
    std::function<void()> releaseCursorClip;
    // The loading screen's progress display.
    std::function<void(const char* text, CBitmapFont* font, int steps)> startLoading;
    std::function<void()> stepLoading;
    // Mission control's progress display while it loads a mission.
    std::function<void(int steps)> startLoadInGame;
    std::function<void(int step)> stepLoadInGame;
    // The mouse position in game coordinates (for the move sent after a switch).
    std::function<void(int& x, int& y)> mousePosition;
};
extern ShellServices g_ShellServices;
