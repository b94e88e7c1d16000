#pragma once
// Mission 16: the gas explosion. Gas leaks next to a police station: a firefighter has to
// turn it off at "switch_1" within 10000 ticks or the neighbouring house "house_explo"
// explodes; the escaped prisoner "gangster_1" must be caught before he reaches
// "escapepoint"; the fires put out and the injured cared for.
#include "Mission/BaseMission.h"

#include <cstdint>

class CWaitPoint;

class CMission16 : public CBaseMission {
public:
    CMission16();

    bool Setup() override;
    bool Init() override;
    bool Update() override;
    void OnObjectUsed(CBaseObject** unit, CBaseObject** target) override;
    bool IsAccomplished() override;
    bool IsFailed() override;
    void AddMissionSkills(CBaseObject** unit) override;
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;
    const char* GetFailureText() override;
    int32_t GetScore() override;

    // ---- reached by the mission's skills ----

    // ---- reached by the mission's actions ----

    // ---- the mission's state ----

    static constexpr int32_t kExplosionTicks = 10000;

    // False only while the prisoner walks free inside "escapepoint".
    bool IsGangsterOutsideEscapePoint() const;
    void SwitchGasOff();
    void ExplodeHouse();

    uint8_t m_bMedicHintPlayed = 0;
    uint8_t m_bFiresHintPlayed = 0;
    uint8_t m_bGasHintPlayed = 0;
    SObjectHandle m_hGangster;
    uint8_t m_bGasOff = 0;
    SObjectHandle m_hSwitch;
    int32_t m_iExplosionCountdown = 0;
    int32_t m_iHouseX = 0;
    int32_t m_iHouseY = 0;
    SObjectHandle m_hHouseExplosion;
    uint8_t m_bExploded = 0;
    CWaitPoint* m_pEscapePoint = nullptr;

private:
    bool HouseBlownUp() const;
};
