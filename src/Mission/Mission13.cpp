#include "Mission/Mission13.h"

#include "Action/Action.h"
#include "Action/ActionArgs.h"
#include "Mission/MissionHelpers.h"
#include "Units/Person/Person.h"
#include "Units/UnitKinds.h"
#include "World/BaseObject.h"
#include "World/WaitPoint.h"

CMission13::CMission13() { m_iMissionNumber = 13; }

void CMission13::PlacePersonInRoom(CBaseObject** person, int32_t fromRoom, int32_t toRoom) {
    (void)person, (void)fromRoom, (void)toRoom;
}

namespace {
// The person takes the layer and a free place near the door's wait point, or goes back
// to the layer it had.
void PassParliamentDoor(CBaseObject** handle, const char* door, int32_t layer, int32_t back) {
    CPerson* person = AsPerson(handle ? *handle : nullptr);
    if (!person)
        return;
    person->m_iLayer = layer;
    const CWaitPoint* point = FindLevelWaitPoint(nullptr, door);
    float x = point ? static_cast<float>(point->m_iX) : 0.0f, y = point ? static_cast<float>(point->m_iY) : 0.0f;
    if (point && person->FindFreeSpot(15, &x, &y, 200.0f) && !person->SetPosition(x, y, true, 0))
        return;
    person->m_iLayer = back;
}
} // namespace

void CMission13::OnParliamentEntered(CBaseObject** person) { PassParliamentDoor(person, "pdoor_b", 3, 0); }

void CMission13::OnParliamentLeft(CBaseObject** person) { PassParliamentDoor(person, "pdoor_a", 0, 3); }

// The rooms are recorded by the mission's start; until then there are none.
bool CMission13::CanEnterRoom(CBaseObject** target, CBaseObject** unit) const {
    (void)target, (void)unit;
    return false;
}

bool CMission13::EnterRoom(CBaseObject** target, CBaseObject** unit) {
    (void)target, (void)unit;
    return false;
}

bool CMission13::CanGoInRoom(CBaseObject** target, CBaseObject** unit) const {
    (void)target, (void)unit;
    return false;
}

bool CMission13::GoInRoom(CBaseObject** target, CBaseObject** unit) {
    (void)target, (void)unit;
    return false;
}

bool CMission13::EnterParliament(CBaseObject** unitHandle) {
    CBaseObject* unit = unitHandle ? *unitHandle : nullptr;
    if (!unit || !m_pDoorOutside)
        return false;
    const CWaitPoint& door = *m_pDoorOutside;
    unit->ClearActions();
    QueueWalkToWaitPoint(*unit, door);
    unit->AddAction(4, kActM13EnterParliament, ActionArgs().Int(door.m_iX).Int(door.m_iY).Int(door.m_iTurnDirection));
    return true;
}

int32_t CMission13::FindRoom(CBaseObject** house) const {
    const CBaseObject* h = house ? *house : nullptr;
    if (!h)
        return -1;
    for (int32_t i = 0; i < m_iRoomCount && i < kRooms; ++i)
        if (m_aRooms[static_cast<size_t>(i)].hHouse.IsValid() && m_aRooms[static_cast<size_t>(i)].hHouse.id == h->m_iId)
            return i;
    return -1;
}

// The ways out of the rooms and across the parliament's border come with the room
// routing; a house that is no room is left as anywhere else.
void CMission13::RouteToTarget(CBaseObject** target, CBaseObject** unitHandle) {
    (void)target;
    CPerson* person = AsPerson(unitHandle ? *unitHandle : nullptr);
    CBaseObject* house = person ? person->GetHouse() : nullptr;
    if (house && FindRoom(house->m_ppHandle) < 0)
        person->LeaveHouse();
}
