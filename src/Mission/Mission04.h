#pragma once
// Mission 4: the pile-up in fog. Wrecks block the motorway, some with trapped drivers;
// three jams queue behind them; a pipe lies on the road; "herbert" wanders near it and
// the car "amok" races along it unless the speed limit is on. The fog thins out.
#include "Mission/BaseMission.h"

#include <cstdint>

class CPath;
class CWaitPoint;

class CMission04 : public CBaseMission {
public:
    CMission04();

    bool Setup() override;
    bool Init() override;
    bool Update() override;
    void OnBreakOpen(CBaseObject** unit, CBaseObject** target) override;
    void OnObjectUsed(CBaseObject** unit, CBaseObject** target) override;
    void OnAction76(CBaseObject** unit, CBaseObject** none) override;
    bool OnMoverBlocked(CBaseObject** unit, CBaseObject** blocker, int32_t index) override;
    bool IsAccomplished() override;
    bool IsFailed() override;
    void AddMissionSkills(CBaseObject** unit) override;
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;
    const char* GetFailureText() override;
    int32_t GetScore() override;

    // ---- reached by the mission's skills ----

    // ---- reached by the mission's actions ----

    // Room of the tables.
    static constexpr int32_t kMaxWrecks = 32;
    static constexpr int32_t kMaxSigns = 16;
    static constexpr int32_t kMaxJam = 32;

    // The trapped driver a wreck frees: "Civil - Man2" for r of 0 to 2, "Civil - RichMan" for 3.
    static const char* PickTrappedPersonType(int32_t r);
    void FreeTrappedPerson(CBaseObject** wreck);
    void ToggleSpeedLimit();
    bool AreWrecksCleared() const;
    bool IsJamTooLong() const;

    uint8_t m_bMedicHintPlayed = 0;
    uint8_t m_bWrecksHintPlayed = 0;
    int32_t m_iStartFogB = 0;
    int32_t m_iStartFogA = 0;
    int32_t m_iWreckCount = 0;
    SObjectHandle m_hWrecks[kMaxWrecks];
    uint8_t m_bSpeedLimit = 0;
    SObjectHandle m_hSpeedSwitch;
    int32_t m_iSignCount = 0;
    SObjectHandle m_hSigns[kMaxSigns];
    int32_t m_iJam3Count = 0;
    SObjectHandle m_hJam3[kMaxJam];
    int32_t m_iJam2Count = 0;
    SObjectHandle m_hJam2[kMaxJam];
    int32_t m_iJam1Count = 0;
    SObjectHandle m_hJam1[kMaxJam];
    CPath* m_pDetourPath = nullptr;
    CPath* m_pCarPath4 = nullptr;
    CPath* m_pCarPath3 = nullptr;
    CPath* m_pCarPath2 = nullptr;
    CPath* m_pCarPath1 = nullptr;
    CWaitPoint* m_pPoliceSpot = nullptr;
    CWaitPoint* m_pSlowZone = nullptr;
    uint8_t m_bJam3Redirected = 0;
    SObjectHandle m_hRedirectingPoliceman;
    int32_t m_iHerbertCountdown = 0;
    uint8_t m_bHerbertWalking = 0;
    SObjectHandle m_hHerbert;
    CPath* m_pHerbertPath = nullptr;
    int32_t m_iAmokCountdown = 0;
    SObjectHandle m_hAmokCar;
    CBaseObject** m_pHighwayArea = nullptr;
    uint8_t m_bHighwayClear = 0;
    SObjectHandle m_hPipe;
    CWaitPoint* m_pJamLimit = nullptr;

private:
    void UpdateFog();
    void UpdateRedirection();
    void SlowDownTraffic();
    void UpdateHerbert();
    void StartAmokDriver();
    void ReleaseJams();
    void CheckHighwayClear();
    // The paths, wait points and the road area, found again by name; false when one is missing.
    bool FindPlaces(bool report);
};
