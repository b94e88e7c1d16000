#include "Mission/Mission13.h"

CMission13::CMission13() { m_iMissionNumber = 13; }

void CMission13::PlacePersonInRoom(CBaseObject** person, int32_t fromRoom, int32_t toRoom) {
    (void)person, (void)fromRoom, (void)toRoom;
}

void CMission13::OnParliamentEntered(CBaseObject** person) { (void)person; }

void CMission13::OnParliamentLeft(CBaseObject** person) { (void)person; }
