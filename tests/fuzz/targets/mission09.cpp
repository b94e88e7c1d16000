// Mission 9's savegame block (the base block, the phase and landing timer, the zeppelin's
// handles, the rope, hole, crew and "heinz" lists with their counts, the moorings and
// the flags; "gondela_wp", the landing areas and "crewpath" found again) read into the
// mission on an empty game world; then ticks and the mission's questions.
#include "fuzz/FuzzSupport.h"

#include "Mission/Mission09.h"
#include "World/Environment/Environment.h"
#include "World/Path.h"
#include "World/VObject.h"
#include "World/WaitPoint.h"

namespace {

// The level's records the block finds again by name, so that a block gets past them.
void AddNamedRecords() {
    CEnvironment* world = GetGameWorld();
    if (!world)
        return;
    auto* point = new CWaitPoint;
    point->SetName("gondela_wp");
    world->m_WaitPoints.push_back(point);
    auto* path = new CPath;
    path->SetName("crewpath");
    path->m_Points = {{100, 100}, {400, 300}};
    world->m_Paths.push_back(path);
    for (const char* name : {"deathzone", "deathzone2"}) {
        auto* area = new CVObject;
        area->SetName(name);
        const SPoint16 corners[] = {{0, 0}, {500, 0}, {500, 400}, {0, 400}};
        for (int i = 0; i < 4; ++i)
            area->m_Outline.InsertVertex(i, corners[i].x, corners[i].y);
        world->InsertIntoTable(kKindVObject, area);
        world->RegisterVObject(area->m_ppHandle);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CMission09 mission;
    static const bool prepared = [] {
        CMission09 first;
        kv2fuzz::LoadMissionBlock(first, "mission09", nullptr, 0);
        AddNamedRecords();
        return true;
    }();
    (void)prepared;
    if (!kv2fuzz::LoadMissionBlock(mission, "mission09", data, size))
        return 0;
    mission.Update();
    mission.IsFailed();
    mission.IsAccomplished();
    mission.GetFailureText();
    mission.GetScore();
    mission.OnObjectUsed(nullptr, mission.m_hSmallA.slot);
    mission.OnBreakOpen(nullptr, mission.m_hGondola.slot);
    mission.FindNearestRope(0, 0);
    mission.m_bRopeALoosened = mission.m_bRopeBLoosened = 1;
    mission.Update();
    mission.IsAccomplished();
    return 0;
}
