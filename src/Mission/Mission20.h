#pragma once
// Mission 20: the prisoner transport. The terrorist leader "don" rides in the armoured car
// "transporter" along "transpath" to the parliament; seven gangster houses and four car
// traps along the way attack when it drives into their trigger areas and flee along their
// flight paths, taking the leader when they can. A shot stops the transporter with a flat
// tyre. The mission is won when a unit leading (or led by) a person enters the parliament.
#include "Mission/BaseMission.h"

#include <cstdint>

class CCar;
class CPath;
class CPerson;
class CWaitPoint;

// A gangster house along the route: its two gangsters, the trigger, where they attack and
// their flight path. State 0 waiting, 1 on their way, 2 attacking, 3 abandoned, 4 done.
struct CMission20HouseAmbush {
    SObjectHandle m_hHouse;
    SObjectHandle m_hGangsterA;
    SObjectHandle m_hGangsterB;
    CWaitPoint* m_pTrigger = nullptr;
    CWaitPoint* m_pAttack = nullptr;
    CPath* m_pFlightPath = nullptr;
    int32_t m_iState = 0;
    uint8_t m_bReserved = 0;
};

// Two cars that drive up to their places when the transporter comes, with two gangsters
// in each. State 0 waiting, 1 placed and out, 2 attacking, 3 done.
struct CMission20CarTrap {
    SObjectHandle m_hCarA;
    SObjectHandle m_hCarB;
    SObjectHandle m_hA1;
    SObjectHandle m_hA2;
    SObjectHandle m_hB1;
    SObjectHandle m_hB2;
    CWaitPoint* m_pCarPosA = nullptr;
    CWaitPoint* m_pCarPosB = nullptr;
    CWaitPoint* m_pTrigger = nullptr;
    CPath* m_pFlightPath = nullptr;
    int32_t m_iState = 0;
};

// An entry of the hideout list: kept in the savegame only.
struct CMission20Hideout {
    SObjectHandle m_hPerson;
    int32_t m_iValueA = 0;
    int32_t m_iValueB = 0;
};

class CMission20 : public CBaseMission {
public:
    CMission20();

    bool Setup() override;
    bool Init() override;
    bool Update() override;
    void OnObjectUsed(CBaseObject** unit, CBaseObject** target) override;
    void OnArrest(CBaseObject** unit, CBaseObject** target) override;
    bool OnLoadUp(CBaseObject** unit, CBaseObject** target) override;
    void OnTimeOut() override;
    bool OnPathPointReached(CBaseObject** person) override;
    bool IsAccomplished() override;
    bool IsFailed() override;
    void AddMissionSkills(CBaseObject** unit) override;
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;
    const char* GetFailureText() override;
    int32_t GetScore() override;

    static constexpr int32_t kMaxAmbushes = 16;
    static constexpr int32_t kMaxHideouts = 4;
    static constexpr int32_t kCountdownTicks = 2700000 / 50;

    // ---- reached by the mission's skills ----

    // Starts the transporter, or says why it cannot start.
    bool StartTransporter(CBaseObject** target, CBaseObject** unit);
    // The walk to the transporter's side and the tyre change.
    bool FixTransporter(CBaseObject** target, CBaseObject** unit);
    // The object "parliament" with the unit in front of it, and the walk into it.
    bool CanEnterParliament(CBaseObject** target, CBaseObject** unit) const;
    bool EnterParliament(CBaseObject** target, CBaseObject** unit);

    // ---- reached by the shot and the gangsters ----

    // Waiting or driving: the transporter can be shot at.
    bool IsTransporterStanding() const;
    // A gangster of an ambush or a car trap has hit the transporter: it stops.
    void OnShotAt(CBaseObject** shooter);

    // ---- the script ----

    void SetTransporterState(int32_t state);
    void DriveToPathPoint(int32_t index);
    void UpdateHouseAmbush(CMission20HouseAmbush& ambush);
    void SetHouseAmbushState(CMission20HouseAmbush& ambush, int32_t state);
    void UpdateCarTrap(CMission20CarTrap& trap);
    void SetCarTrapState(CMission20CarTrap& trap, int32_t state);
    // The leader sits in the transporter.
    bool IsLeaderAboard() const;
    // Guards among the transporter's crew.
    int32_t CountGuards() const;

    SObjectHandle m_hTransporter;
    CPath* m_pTransPath = nullptr;
    // 0 waiting, 1 being stopped, 2 stopped by an attack (a tyre to change), 3 driving,
    // 4 arrived.
    int32_t m_iTransporterState = 0;
    int32_t m_iTransPathPoint = 0;
    SObjectHandle m_hLeader;
    uint8_t m_bLeaderEscaped = 0;
    // The area in front of the parliament (a bare scenery slot) and the place to enter it
    // from.
    CBaseObject** m_hParlaCheck = nullptr;
    CWaitPoint* m_pParlaPoint = nullptr;
    uint8_t m_bDelivered = 0;
    int32_t m_iHouseAmbushCount = 0;
    CMission20HouseAmbush m_aHouseAmbush[kMaxAmbushes];
    int32_t m_iCarTrapCount = 0;
    CMission20CarTrap m_aCarTrap[kMaxAmbushes];
    SObjectHandle m_hMediaCar;
    SObjectHandle m_hMedia1;
    SObjectHandle m_hMedia2;
    SObjectHandle m_hMedia3;
    SObjectHandle m_hHouse2;
    CWaitPoint* m_pHouse2Point = nullptr;
    CPath* m_pHeliPath = nullptr;
    SObjectHandle m_hHeli;
    int32_t m_iHideoutCount = 0;
    CMission20Hideout m_aHideout[kMaxHideouts];
    uint8_t m_bTimedOut = 0;

private:
    CCar* Transporter() const;
    // The crew of the car gets out: all seats, appended unless another mode is given.
    void CrewGetOut(CBaseObject* car, int32_t flag, int32_t mode) const;
    // The leader and the free persons flee along the path; the leader only when free
    // unless even a led or seated one goes.
    void Flee(CPath* path, std::initializer_list<const SObjectHandle*> persons, bool leaderAnyway);
    // The pieces found again by name in Load, in the groups that follow their fields.
    bool FindParliament(const char* source);
    bool FindAmbushPieces(int32_t index, const char* source);
    bool FindTrapPieces(int32_t index, const char* source);
    bool FindHouse2Pieces(const char* source);
};
