#pragma once
// Mission 2: the elite soldier "the_man" holds out in "the_house" and threatens his family.
// He wants his wife, who is out on the yacht with a rich man: a psychologist learns this by
// talking to him, a policeman who checks one of three women learns that she is on the
// yacht, which then puts out to sea; the helicopter F304 orders it back to the pier and the
// wife must be brought to the soldier. Units that stay in his house set off his threat.
#include "Mission/BaseMission.h"

#include <cstdint>

class CPath;

class CMission02 : public CBaseMission {
public:
    CMission02();

    bool Setup() override;
    bool Init() override;
    bool Update() override;
    void OnTalk(CBaseObject** unit, CBaseObject** target) override;
    void OnSpeak(CBaseObject** unit, int32_t x, int32_t y, const char* text, int32_t priority,
                 int32_t duration) override;
    void OnAction48(CBaseObject** unit, CBaseObject** target, int32_t distance) override;
    bool IsAccomplished() override;
    bool IsFailed() override;
    void AddMissionSkills(CBaseObject** unit) override;
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;
    const char* GetFailureText() override;
    int32_t GetScore() override;

    // ---- reached by the mission's skills ----

    // ---- reached by the mission's actions ----

    // ---- the mission's own state, in block order ----

    // 400 s until the threat; a first talk adds 180 s.
    static constexpr int32_t kThreatTicks = 8000;
    static constexpr int32_t kTalkBonusTicks = 3600;
    // A unit that stays in the house this long after the warning sets the soldier off.
    static constexpr int32_t kWarningTicks = 180;
    static constexpr int32_t kDockDelayTicks = 60;
    // Where the yacht is out at sea, and at the pier (its y).
    static constexpr int32_t kSeaY = 500;
    static constexpr int32_t kPierY = 1550;
    // The wife this near the soldier wins.
    static constexpr float kReunionDistance = 150.0f;
    // The explosion's frame at which the threat is carried out.
    static constexpr int32_t kThreatFrame = 9;

    SObjectHandle m_hSoldier;
    SObjectHandle m_hRichMan;
    SObjectHandle m_hWife;
    SObjectHandle m_hChild;
    SObjectHandle m_hWoman1;
    SObjectHandle m_hWoman2;
    SObjectHandle m_hWoman3;
    SObjectHandle m_hHouse;
    SObjectHandle m_hYachtA;
    SObjectHandle m_hYachtB;
    SObjectHandle m_hThreatExplosion;
    CPath* m_pDockPath = nullptr;
    int32_t m_iThreatCountdown = 0;
    // -1 while no warning runs.
    int32_t m_iWarningCountdown = -1;
    int32_t m_iDockDelay = -1;
    // Indexes of the yachts' children "Yacht01Child06" and "Yacht01Child05"; -1 none.
    int32_t m_iYachtAChild = -1;
    int32_t m_iYachtBChild = -1;
    uint8_t m_bWarningActive = 0;
    uint8_t m_bPsychologistHintPlayed = 0;
    uint8_t m_bHelicopterHintPlayed = 0;
    uint8_t m_bWifeHintPlayed = 0;
    // 0 not talked yet, 1 once, 2 twice or more.
    int32_t m_iTalkStage = 0;
    // 0 at anchor, 1 putting out to sea, 2 at sea, 3 ordered to dock, 4 moving to the pier,
    // 5 going ashore, 6 ashore.
    int32_t m_iYachtState = 0;
    uint8_t m_bThreatCarriedOut = 0;
    uint8_t m_bAccomplished = 0;

    // The shown flag of both yachts' children.
    void ShowYachtChildren(bool shown);
    // The explosion at the soldier.
    void CarryOutThreat();

private:
    // The path "the_path_0" of the current world; reported when missing.
    bool FindDockPath();
    bool ThreatExploded() const;
    bool PersonGone() const;
    void MoveYacht();
    void GoAshore();
    void CheckHouse();
};
