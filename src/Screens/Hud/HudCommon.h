#pragma once
#include "Base/Block.h"
#include "Ui/UIAlphaMask.h"

#include <cstdint>
#include <functional>
#include <initializer_list>

class CBaseMission;
class CBaseType;
class CPerson;

// What the HUD asks of the tutorial, mission control and the base screen, set by their
// owners; while an entry is empty the HUD takes the neutral answer (no hint, no database
// entry, no unit record).
struct HudServices {
    // Optional (filled by the tutorial): the tutorial's hint for its step, or null.
    std::function<const char*(CBaseMission* mission)> tutorialStepHint;
    // Mission control's unit database: whether it has an entry of a type name, and the
    // entry it shows the next time it is shown.
    std::function<bool(const char* typeName)> isEntryKnown;
    std::function<void(const char* typeName)> setDatabaseEntry;
    // The base screen's unit record of a name: its short name first or its name first;
    // null without a record.
    std::function<const char*(const char* name, bool shortFirst)> unitRecordName;
    // Optional (filled by the mission that has the rule): the id of the vehicle whose
    // crew may get out only while its queue is empty; -1 none.
    std::function<int32_t(CBaseMission* mission)> crewExitVehicleId;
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
