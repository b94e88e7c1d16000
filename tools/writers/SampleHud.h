#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The pictures and the heart-monitor files of the game screen's HUD, written below the
// current directory. Every picture is opaque unless its comment says otherwise.
namespace kv2w {

struct HudSize {
    int w, h;
};
constexpr HudSize kHudClock{120, 40};
constexpr HudSize kHudInfoDisplay{400, 50};
// The bar puts its mission-control button (x 75 to 125, y 50 to 80) under the tutorial's
// fixed frame for it at both screen sizes.
constexpr HudSize kHudStatusBar{130, 80};
constexpr HudSize kHudHelpLine{400, 70};
// The open minimap frame; its mask leaves the 20 x 20 corner at the bottom left clear.
constexpr HudSize kHudMapFrame{260, 280};
constexpr HudSize kHudMapTab{60, 60};
constexpr HudSize kHudMapDot{3, 3};
constexpr HudSize kHudMapBigDot{5, 5};
constexpr HudSize kHudLevelMap{120, 100};
constexpr HudSize kHudPanel{250, 110};
constexpr HudSize kHudExtension{230, 100};
constexpr HudSize kHudPortrait{75, 70};
constexpr HudSize kHudEcgFrame{100, 60};
// The colour of the frame pictures of heart-monitor phase p (1 based), frame f.
uint32_t EcgFrameColor(int phase, int frame);

// One phase line of "data/ecg/ecg.cfg": frames and pulse (below 1 flat).
struct EcgPhase {
    int frames;
    int pulse;
};
std::string EcgConfigText(const std::vector<EcgPhase>& phases);
// The configuration, its frame pictures and the overlay; the sample has five phases,
// the fifth flat.
bool WriteEcgFiles(const std::vector<EcgPhase>& phases, std::string* error);
bool WriteHudPictures(std::string* error);

} // namespace kv2w
