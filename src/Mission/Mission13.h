#pragma once
// Mission 13: the paratroopers' coup. Until the mission itself is built the class holds only what
// its skills and actions reach, answering "not possible", and is not registered.
#include "Mission/BaseMission.h"

#include <array>
#include <cstdint>

class CWaitPoint;

class CMission13 : public CBaseMission {
public:
    CMission13();

    // ---- reached by the mission's skills ----

    // The outer shell "parliament" and "pdoor_a", the door point outside it.
    SObjectHandle m_hParliament;
    CWaitPoint* m_pDoorOutside = nullptr;

    // A door from one room into another: the room it leads to, its point and the
    // direction a person faces going through.
    struct SRoomLink {
        int32_t iRoom = -1;
        int32_t iX = 0;
        int32_t iY = 0;
        int32_t iDirection = 0;
    };
    // A room: the house named by its number and its doors.
    struct SRoom {
        SObjectHandle hHouse;
        int32_t iLinkCount = 0;
        std::array<SRoomLink, 4> aLinks{};
    };
    static constexpr int32_t kRooms = 24;
    // Recorded by the mission's start; none before.
    int32_t m_iRoomCount = 0;
    std::array<SRoom, kRooms> m_aRooms{};
    // The index of the room whose house is the object in the slot, or -1.
    int32_t FindRoom(CBaseObject** house) const;
    // Before a skill's own walk, in place of leaving the house: a unit in a house that is
    // no room walks out of it.
    void RouteToTarget(CBaseObject** target, CBaseObject** unit);

    // A room of the mission the unit may enter, and the walk through the rooms into it.
    bool CanEnterRoom(CBaseObject** target, CBaseObject** unit) const;
    bool EnterRoom(CBaseObject** target, CBaseObject** unit);
    // A shown room with the point under the mouse in one of its doors, and the walk there.
    bool CanGoInRoom(CBaseObject** target, CBaseObject** unit) const;
    bool GoInRoom(CBaseObject** target, CBaseObject** unit);
    // The walk to the parliament's door and into it.
    bool EnterParliament(CBaseObject** unit);

    // ---- reached by the mission's actions ----
    // A person at a door moves from one room into the next.
    void PlacePersonInRoom(CBaseObject** person, int32_t fromRoom, int32_t toRoom);
    // The person goes in (layer 3, near the wait point "pdoor_b") or out (layer 0, near
    // "pdoor_a"); without a free place there it keeps its layer and place.
    void OnParliamentEntered(CBaseObject** person);
    void OnParliamentLeft(CBaseObject** person);
};
