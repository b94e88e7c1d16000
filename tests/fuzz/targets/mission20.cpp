// Mission 20's savegame block (the base block, the transporter and its state, the leader,
// the gangster houses and car traps, the press, the second house, the helicopter and the
// hideout list; the paths, wait points and the area before the parliament found again by
// name) read into the mission on an empty game world; then ticks and the mission's
// questions.
#include "fuzz/FuzzSupport.h"

#include "Mission/Mission20.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CMission20 mission;
    if (!kv2fuzz::LoadMissionBlock(mission, "mission20", data, size))
        return 0;
    mission.Update();
    mission.IsFailed();
    mission.IsAccomplished();
    mission.GetFailureText();
    mission.GetScore();
    mission.IsTransporterStanding();
    mission.StartTransporter(nullptr, nullptr);
    mission.OnShotAt(mission.m_aHouseAmbush[0].m_hGangsterA.slot);
    mission.DriveToPathPoint(mission.m_iTransPathPoint);
    mission.Update();
    return 0;
}
