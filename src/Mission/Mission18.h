#pragma once
// Mission 18: the bank robbery with hostages. The robbers "eugen" and "manfred" hold the
// persons "hostage" in the bank "thebank" and shoot when a unit stays at its entrance, when
// a robber is harmed or led away, or when a deadline runs out. A psychologist's talk makes
// them demand an escape vehicle; an F307 parked at "escapecar_wp" sends them through the
// bank's tunnel ("tunnel_entrance") to "tunnel_exit", where they come out on patrol.
#include "Mission/BaseMission.h"

#include <cstdint>
#include <vector>

class CWaitPoint;

class CMission18 : public CBaseMission {
public:
    CMission18();

    bool Setup() override;
    bool Init() override;
    bool Update() override;
    void OnTalk(CBaseObject** unit, CBaseObject** target) override;
    void OnAction115(CBaseObject** unit, CBaseObject** none) override;
    void OnTimeOut() override;
    bool IsAccomplished() override;
    bool IsFailed() override;
    void AddMissionSkills(CBaseObject** unit) override;
    bool SpareBool54() override;
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;
    const char* GetFailureText() override;
    int32_t GetScore() override;

    // ---- reached by the mission's skills ----

    // The bank "thebank" and the object "tunnel_entrance" (its house door is the bank's
    // door into the tunnel).
    SObjectHandle m_hBank;
    SObjectHandle m_hTunnelEntrance;
    // Sends the unit through the bank into the tunnel.
    bool EnterTunnel(CBaseObject** unit, CBaseObject** target);

    // ---- reached by the mission's actions ----

    // ---- the mission's own state ----

    // Room of each person list, and of the in-tunnel tables.
    static constexpr int32_t kListRoom = 6;
    static constexpr int32_t kTunnelRoom = 32;
    // 30 minutes before the robbers shoot unless the talks have led to a demand; 10 minutes
    // for the escape vehicle; 80 s in the tunnel.
    static constexpr int32_t kDeadlineTicks = 36000;
    static constexpr int32_t kDemandTicks = 12000;
    static constexpr int32_t kTunnelTicks = 1600;
    static constexpr int32_t kWarningTicks = 230;

    uint8_t m_bPsychologistHintPlayed = 0;
    uint8_t m_bArmedUnitsHintPlayed = 0;
    uint8_t m_bBankHintPlayed = 0;
    int32_t m_iEscapeStartSeconds = 0;
    uint8_t m_bEscapeStarted = 0;
    uint8_t m_bBankEntered = 0;
    std::vector<SObjectHandle> m_pHostages;
    std::vector<SObjectHandle> m_pEugen;
    uint8_t m_bEugenInTunnel[kTunnelRoom] = {};
    int32_t m_iEugenTunnelTimer[kTunnelRoom] = {};
    std::vector<SObjectHandle> m_pManfred;
    uint8_t m_bManfredInTunnel[kTunnelRoom] = {};
    int32_t m_iManfredTunnelTimer[kTunnelRoom] = {};
    CWaitPoint* m_pEscapeCarPoint = nullptr;
    CWaitPoint* m_pBankEntrance = nullptr;
    SObjectHandle m_hEscapeCar;
    int32_t m_iDeadline = 0;
    int32_t m_iWarningTimer = 0;
    int32_t m_iFailDelay = 0;
    int32_t m_iWarnings = 0;
    SObjectHandle m_hTunnelExit;
    // 0 open; 2 a robber harmed or led away during the talks; 3 the 30 minutes out; 4 the
    // 10 minutes for the escape vehicle out; 5 shots at a unit at the entrance or for a
    // robber harmed; 6 a robber at the escape point; 7 all robbers caught.
    int32_t m_iResult = 0;
    CWaitPoint* m_pEscapePoint = nullptr;
    // 0 siege, 1 psychologist at the entrance, 2 escape vehicle demanded, 3 robbers going
    // into the tunnel, 4 in the tunnel, 5 out.
    int32_t m_iState = 0;

    // One robber list with its tunnel tables.
    struct RobberList {
        std::vector<SObjectHandle>& robbers;
        uint8_t* inTunnel;
        int32_t* timer;
    };
    RobberList Manfred() { return {m_pManfred, m_bManfredInTunnel, m_iManfredTunnelTimer}; }
    RobberList Eugen() { return {m_pEugen, m_bEugenInTunnel, m_iEugenTunnelTimer}; }

private:
    void ShootHostage(int32_t result, int32_t delay);
    void SendToTunnel(const SObjectHandle& robber);
    // The wait points, found again by name; each missing one is reported.
    bool FindWaitPoints();
    // Steps of Update; true when the robbers have shot and the tick ends.
    bool UpdateSiege();
    void TakeEscapeCar();
    void EnterTunnelStep();
    void LeaveTunnelStep();
    void CountRobbersOut();
    // A robber who is gone, injured or led counts as through the tunnel.
    static bool OutOfPlay(const SObjectHandle& robber);
    // Placed at the tunnel exit, or where it stands when the exit is blocked.
    void PlaceAtExit(CBaseObject& person);
};
