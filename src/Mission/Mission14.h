#pragma once
// Mission 14: the maglev train through the terminal. People are shut in the head car,
// the three wagons (the third lies where only the crane can lift it), a bus and a
// prisoner bus; "kurshid" lies pinned under "mac"; a gate must be opened; the aircraft
// "flugi" explodes once its fire is at full strength.
#include "Mission/BaseMission.h"

#include <cstdint>

class CPath;
class CWaitPoint;

class CMission14 : public CBaseMission {
public:
    CMission14();

    bool Setup() override;
    bool Init() override;
    bool Update() override;
    void OnBreakOpen(CBaseObject** unit, CBaseObject** target) override;
    void OnObjectUsed(CBaseObject** unit, CBaseObject** target) override;
    bool IsAccomplished() override;
    bool IsFailed() override;
    void AddMissionSkills(CBaseObject** unit) override;
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;
    const char* GetFailureText() override;
    int32_t GetScore() override;

    // ---- reached by the mission's skills ----

    // The target is a wagon door or a head car's part still to cut.
    bool CanOpenWagon(CBaseObject** target);
    void OpenWagon(CBaseObject** target, CBaseObject** unit);
    void OpenBus(CBaseObject** target, CBaseObject** unit);
    void OpenBus2(CBaseObject** target, CBaseObject** unit);
    void FreeKurshid(CBaseObject** target, CBaseObject** unit);
    void OpenGate(CBaseObject** target, CBaseObject** unit);
    void UseCrane(CBaseObject** target, CBaseObject** unit);

    // ---- reached by the mission's actions ----

    // The crane has lifted the third wagon: it is put in its place.
    void OnCraneLifted(CBaseObject** unit, CBaseObject** target);

    // Room of the tables.
    static constexpr int32_t kMaxPassengers = 16;
    static constexpr int32_t kMaxWagons = 8;
    static constexpr int32_t kMaxHeads = 8;
    static constexpr int32_t kMaxCrew = 32;
    // The wagons and head cars the level has.
    static constexpr int32_t kWagons = 3;
    static constexpr int32_t kHeads = 1;

    struct BusPassenger {
        int32_t iHealthLoss = 0;
        int32_t iX = 0;
        int32_t iY = 0;
        SObjectHandle hPerson;
    };
    struct WagonRecord {
        SObjectHandle hWagon;
        SObjectHandle hDoorA;
        SObjectHandle hDoorB;
        CWaitPoint* pWaitA = nullptr;
        CWaitPoint* pWaitB = nullptr;
        SObjectHandle hPersonAI;
        SObjectHandle hPersonAH;
        SObjectHandle hPersonBI;
        SObjectHandle hPersonBH;
    };
    struct HeadCarRecord {
        SObjectHandle hHead;
        SObjectHandle hPart;
        CWaitPoint* pWait = nullptr;
        SObjectHandle hPerson1;
        SObjectHandle hPerson2;
    };

    uint8_t m_bFireHintPlayed = 0;
    uint8_t m_bMedicHintPlayed = 0;
    uint8_t m_bCraneHintPlayed = 0;
    SObjectHandle m_hBusLeft;
    SObjectHandle m_hBusRight;
    CWaitPoint* m_pBusWaitLeft = nullptr;
    CWaitPoint* m_pBusWaitRight = nullptr;
    int32_t m_iBusLeftCount = 0;
    BusPassenger m_BusLeft[kMaxPassengers];
    int32_t m_iBusRightCount = 0;
    BusPassenger m_BusRight[kMaxPassengers];
    int32_t m_iWagonCount = 0;
    WagonRecord m_Wagons[kMaxWagons];
    int32_t m_iHeadCount = 0;
    HeadCarRecord m_Heads[kMaxHeads];
    SObjectHandle m_hJailBus;
    int32_t m_iCrewCount = 0;
    SObjectHandle m_hCrew[kMaxCrew];
    CPath* m_pJailBusPath = nullptr;
    uint8_t m_bJailBusOpened = 0;
    SObjectHandle m_hMac;
    SObjectHandle m_hKurshid;
    uint8_t m_bMacMoved = 0;
    CWaitPoint* m_pMacDest = nullptr;
    SObjectHandle m_hPlane;
    SObjectHandle m_hPlaneExplosion;
    int32_t m_iExplosionX = 0;
    int32_t m_iExplosionY = 0;
    uint8_t m_bExplosionStarted = 0;
    SObjectHandle m_hCraneWagon;
    uint8_t m_bSpare = 0;
    CWaitPoint* m_pCraneWait = nullptr;
    SObjectHandle m_hStation;
    SObjectHandle m_hGate;
    CWaitPoint* m_pGateWait = nullptr;
    // 0 closed, 1 sliding open, 2 open.
    int32_t m_iGateState = 0;
    float m_fGateRemaining = 0.0f;

private:
    int32_t FindWagonByDoor(CBaseObject** target) const;
    int32_t FindHeadByPart(CBaseObject** target) const;
    void UpdateGate();
    bool IsPlaneExploded();
    void OpenPrisonerBus(CBaseObject** unit);
    void ReleasePassengers(BusPassenger* list, int32_t count);
    // The wait points and the path, found again by name; false when one is missing.
    bool FindPlaces();
};
