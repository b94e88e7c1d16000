#pragma once
// Mission 13: the paratroopers' coup. The president "präsi" is held in the parliament, whose
// inside is the 24 rooms "1" to "24" joined by doors; the tank "tank" guards the way in until
// the truck "thetruck" blows up "thewall". The player's units walk from room to room; the
// inside is shown while one of them stands inside the border "pborder".
#include "Mission/BaseMission.h"

#include <array>
#include <cstdint>
#include <vector>

class CWaitPoint;

class CMission13 : public CBaseMission {
public:
    CMission13();

    bool Setup() override;
    bool Init() override;
    bool Update() override;
    void OnAction18(CBaseObject** exploded, CBaseObject** none) override;
    bool IsAccomplished() override;
    bool IsFailed() override;
    void AddMissionSkills(CBaseObject** unit) override;
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;
    const char* GetFailureText() override;
    int32_t GetScore() override;

    static constexpr int32_t kRooms = 24;
    static constexpr int32_t kMaxGangsters = 64;
    static constexpr int32_t kMaxInteriorObjects = 512;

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

    // ---- reached by the mission's skills ----

    // The index of the room whose house is the object in the slot, or -1.
    int32_t FindRoom(CBaseObject** house) const;
    // A room of the mission the unit may enter, and the walk through the rooms into it.
    bool CanEnterRoom(CBaseObject** target, CBaseObject** unit) const;
    bool EnterRoom(CBaseObject** target, CBaseObject** unit);
    // A shown room with the point under the mouse in one of its doors, and the walk there.
    bool CanGoInRoom(CBaseObject** target, CBaseObject** unit) const;
    bool GoInRoom(CBaseObject** target, CBaseObject** unit);
    // The walk to the parliament's door and into it.
    bool EnterParliament(CBaseObject** unit);
    // Before a skill's own walk: out of the unit's house (through room 10 or 16 from the
    // inner rooms) and across the parliament's border toward the order point.
    void RouteToTarget(CBaseObject** target, CBaseObject** unit);

    // ---- reached by the mission's actions and the person ----

    // A person at a door moves from one room into the next.
    void PlacePersonInRoom(CBaseObject** person, int32_t fromRoom, int32_t toRoom);
    // The person goes in (layer 3, near the wait point "pdoor_b") or out (layer 0, near
    // "pdoor_a"); without a free place there it keeps its layer and place.
    void OnParliamentEntered(CBaseObject** person);
    void OnParliamentLeft(CBaseObject** person);
    bool IsInsideParliament(CBaseObject** object) const;

    // ---- the mission's state ----

    void SetParliamentView(bool shown);
    void UpdateParliamentView();
    void UpdateTank();
    int32_t FindRoomLink(int32_t room, int32_t to) const;
    void WalkThroughDoor(int32_t room, int32_t link, CBaseObject& unit, int32_t to);
    void RouteToRoom(CBaseObject& unit, int32_t to, int32_t from);

    int32_t m_iRoomCount = 0;
    std::array<SRoom, kRooms> m_aRooms{};
    SObjectHandle m_hSockelA;
    SObjectHandle m_hSockelB;
    SObjectHandle m_hParliament;
    uint8_t m_bInteriorShown = 0;
    CWaitPoint* m_pDoorOutside = nullptr;
    CWaitPoint* m_pDoorInside = nullptr;
    CBaseObject** m_hBorder = nullptr;
    CBaseObject** m_hBorderSecu = nullptr;
    SObjectHandle m_hTank;
    CWaitPoint* m_pTankTarget = nullptr;
    int32_t m_iTankStartX = 0;
    int32_t m_iTankStartY = 0;
    uint8_t m_bTankGuarding = 0;
    SObjectHandle m_hPresident;
    int32_t m_iGangsterCount = 0;
    std::vector<SObjectHandle> m_pGangsters;
    int32_t m_iInteriorObjectCount = 0;
    std::vector<SObjectHandle> m_pInteriorObjects;
    SObjectHandle m_hWall;
    SObjectHandle m_hTruck;

private:
    // The rooms, their door links, the doors and the two border outlines; quiet when
    // source is null (a load, which leaves the houses' saved graphics). False at the first
    // missing piece.
    bool FindRooms(const char* source);
    bool FindPlaces(const char* source);
    // The exit of an inner room through its outer room and out of that room's entrance.
    void QueueInnerRoomExit(CBaseObject& unit, int32_t inner, int32_t outer);
};
