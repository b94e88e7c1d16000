/*
 * Small helpers shared by the HUD widgets: they load pictures and masks from below the game path,
 * draw at the common HUD depth and answer questions about screen and mission.
 */
#include "Screens/Hud/HudCommon.h"

#include "Base/Config.h"
#include "Cursors/Cursors.h"
#include "Mission/BaseMission.h"
#include "Shell/Shell.h"
#include "Ui/Location.h"

#include <cstdio>

HudServices g_HudServices;

namespace hud {

void LoadFrames(CBlock& block, std::initializer_list<const char*> files) {
    block.AllocFrames(static_cast<int>(files.size()));
    int i = 0;
    for (const char* file : files) {
        char path[1100];
        std::snprintf(path, sizeof path, "%s/%s", g_Config.GamePath, file);
        // The index advances whatever the outcome, so later files keep their frame numbers.
        block.FrameFromTGA(i++, path, nullptr, nullptr, false);
    }
}

bool LoadMask(CUIAlphaMask& mask, const char* file) {
    char path[1100];
    std::snprintf(path, sizeof path, "%s/%s", g_Config.GamePath, file);
    if (mask.Load(path))
        return true;
    // Drops whatever a failed load may have left in the mask.
    mask = CUIAlphaMask();
    return false;
}

void Draw(CBlock& block, int frame, int x, int y) { block.Draw(frame, x, y, kDepth, 1.0f); }

void SetDefaultCursor() {
    if (CLocation* screen = GetCurrentScreen())
        screen->SetCursor(&g_aCursors[0]);
}

// Without a current mission the answer is false.
bool TutorialRuns() { return g_pCurrentMission && g_pCurrentMission->m_bTutorial; }
int32_t ScreenWidth() { return g_Config.ScreenWidth; }
int32_t ScreenHeight() { return g_Config.ScreenHeight; }

} // namespace hud
