// The seams through which the base mission, mission control and the savegame reach
// the overview screen.
#include "Screens/Overview/OverviewSeams.h"

#include "Mission/MissionScreens.h"
#include "Platform/Stream.h"
#include "Screens/LocMissionControl.h"
#include "Screens/Overview/LocOverview.h"
#include "World/Savegame.h"

namespace {
// The screen the hooks were installed for; a later screen's hooks stay.
const CLocOverview* g_pHooked = nullptr;
} // namespace

void InstallOverviewHooks(CLocOverview* overview) {
    g_pHooked = overview;
    g_MissionScreens.clearOverviewEntries = [overview] { overview->ClearEntries(); };
    g_MissionScreens.overviewEntries = [overview] { return overview->m_iEntries; };
    g_MissionControlPages.drawOverviewMap = [overview](int x, int y, float scale, bool icons) {
        overview->DrawMap(x, y, scale, icons);
    };
    g_SavegameHooks.saveOverview = [overview](Platform::BinaryWriter& out) { return overview->SaveGame(&out); };
    g_SavegameHooks.loadOverview = [overview](Platform::BinaryReader& in) { return overview->LoadGame(&in); };
}

void RemoveOverviewHooks(const CLocOverview* overview) {
    if (g_pHooked != overview)
        return;
    g_pHooked = nullptr;
    g_MissionScreens.clearOverviewEntries = nullptr;
    g_MissionScreens.overviewEntries = nullptr;
    g_MissionControlPages.drawOverviewMap = nullptr;
    g_SavegameHooks.saveOverview = nullptr;
    g_SavegameHooks.loadOverview = nullptr;
}
