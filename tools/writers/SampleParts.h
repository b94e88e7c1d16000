#pragma once
#include <string>

// The parts of the sample game directory, each written below the current directory.
namespace kv2w {
bool WriteShellPictures(std::string* error);
bool WriteSounds(std::string* error);
bool WriteFonts(std::string* error);
// "misc/particle.tga" and the soot stains under "data/smut".
bool WriteFirePictures(std::string* error);
// The options, load and save panels of the main menu.
bool WriteMenuPanelPictures(std::string* error);
// Mission control's pictures under "data/MC" and the levels' map pictures.
bool WriteMissionControlPictures(std::string* error);
// The HUD's pictures and the heart monitor's files.
bool WriteHudPictures(std::string* error);
// The main menu, pause and credits pictures.
bool WriteMenuPictures(std::string* error);
// The world view's "misc/rainmap.tga", "misc/lightmap.tga" and "misc/mask1.tga" to "misc/mask4.tga".
bool WriteViewPictures(std::string* error);
// The world view's "misc/rainmap.tga", "misc/lightmap.tga" and "misc/mask1.tga" to "misc/mask4.tga".
bool WriteViewPictures(std::string* error);
// Tips, briefings, awards, the unit database of mission control and the mission-end backgrounds.
bool WriteMissionTexts(std::string* error);
// The overview screen's maps and icons under "data/".
bool WriteOverviewPictures(std::string* error);
// The base screen's unit database "data/database/kv2.kdb" and its dispatch dialogs' pictures.
bool WriteBaseDialogs(std::string* error);
} // namespace kv2w
