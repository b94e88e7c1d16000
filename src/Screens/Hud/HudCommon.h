#pragma once
#include "Base/Block.h"
#include "Ui/UIAlphaMask.h"

#include <cstdint>
#include <functional>
#include <initializer_list>

class CBaseMission;

// What the HUD asks of the current mission and of mission control, set by their owners;
// while an entry is empty the HUD takes the neutral answer (no countdown, no money, no
// hint, no database entry).
struct HudServices {
    // The current mission's countdown flag and its remaining time.
    std::function<bool(CBaseMission* mission)> countdownRuns;
    std::function<void(CBaseMission* mission, int32_t* hours, int32_t* minutes, int32_t* seconds)> countdownTime;
    // The current mission's money; -1 unlimited.
    std::function<int32_t(CBaseMission* mission)> money;
    // The tutorial's hint for its step, or null.
    std::function<const char*(CBaseMission* mission)> tutorialStepHint;
    // Mission control's unit database: whether it has an entry of a type name, and the
    // entry it shows the next time it is shown.
    std::function<bool(const char* typeName)> isEntryKnown;
    std::function<void(const char* typeName)> setDatabaseEntry;
};
extern HudServices g_HudServices;

namespace hud {
// The depth at which the HUD draws its pictures and bars.
constexpr float kDepth = 0.8f;
// Mouse handlers leave this margin at the screen edges to edge scrolling.
constexpr int kEdge = 3;

// The frames from "<GamePath>/<file>" in order; a frame that cannot be read stays empty.
void LoadFrames(CBlock& block, std::initializer_list<const char*> files);
// "<GamePath>/<file>"; false (the mask empty, so its test fails) when it cannot be read.
bool LoadMask(CUIAlphaMask& mask, const char* file);
void Draw(CBlock& block, int frame, int x, int y);
// The current screen's cursor becomes the default arrow.
void SetDefaultCursor();
bool TutorialRuns();
int32_t ScreenWidth();
int32_t ScreenHeight();
} // namespace hud
