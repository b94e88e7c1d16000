#pragma once
// Mission 10: the state visit. The president "Minister" is to be brought into the house
// "Parlament" through the area "PräsiZiel"; the lorry "Terroristen1" gives off gas from the
// start, the lorry "Terroristen2" holds "Terrorist1" and "Terrorist2" and opens, releasing
// its own gas, once the player comes into "PräsiZiel"; "Terrorist3" is on foot.
#include "Mission/BaseMission.h"

#include <cstdint>

class CMission10 : public CBaseMission {
public:
    CMission10();

    bool Setup() override;
    bool Init() override;
    bool Update() override;
    void OnObjectUsed(CBaseObject** unit, CBaseObject** target) override;
    void OnAction41(CBaseObject** house, CBaseObject** person) override;
    bool OnPathPointReached(CBaseObject** person) override;
    bool IsAccomplished() override;
    bool IsFailed() override;
    void AddMissionSkills(CBaseObject** unit) override;
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;
    const char* GetFailureText() override;
    int32_t GetScore() override;
    bool CanApplySkill(CSkill* skill, CBaseObject** unit, CBaseObject** target) override;

    static constexpr float kGasRange = 512.0f;
    static constexpr int32_t kGasPerTick = 500;

    // ---- reached by the mission's skills ----

    // The lorries "Terroristen1" and "Terroristen2" (slot and id each) and whether their
    // gas flows.
    CBaseObject** m_pLorry[2] = {};
    int32_t m_iLorryId[2] = {-1, -1};
    uint8_t m_bGasOn[2] = {1, 0};

    // The lorry is still there and its gas flows.
    bool CanSwitchGas1() const;
    bool CanSwitchGas2() const;

    // ---- reached by the mission's actions ----

    // ---- the mission's own state, in block order ----

    CBaseObject** m_pPresidentTarget = nullptr;
    CBaseObject** m_pPresident = nullptr;
    int32_t m_iPresidentId = -1;
    uint8_t m_bPresidentWalking = 0;
    CBaseObject** m_pTerrorist[3] = {};
    int32_t m_iTerroristId[3] = {-1, -1, -1};
    uint8_t m_bTerroristEscaped[3] = {};
    uint8_t m_bAttackStarted = 0;
    uint8_t m_bPresidentSafe = 0;
    CBaseObject** m_pStairs = nullptr;
    CBaseObject** m_pParliament = nullptr;
    CBaseObject** m_pGasSource[2] = {};
    CBaseObject** m_pPlane = nullptr;
    uint8_t m_bLorryOpening = 0;
    int32_t m_iInjuredCivilsAtStart = 0;
    uint8_t m_bAttackerHintDone = 0;

    bool IsLorryValid(int32_t lorry) const;
    bool IsPresidentValid() const;
    bool IsTerroristValid(int32_t terrorist) const;
    // The terrorists of lorry 2 leave it and the lorry opens (once).
    void StartAttack();

private:
    void StartEmitter(int32_t source);
    void StopEmitter(int32_t source);
    void PauseEmitter(int32_t source);
    void UpdateLorryOpening();
    bool PresidentLost() const;
    // The first reason the mission is lost, or null.
    const char* FailureReason() const;
};
