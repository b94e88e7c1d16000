#pragma once
// Mission 3: the meteorite. For 30 minutes the paramedics evacuate the two hospitals; then
// the meteorite strikes the side drawn at the start: the core zones are wiped out, the
// outer rings hurt, the patients left in the hit hospital die and the level is exchanged
// for its crater version with the units kept. Then the fires, the injured and the dust
// of the crater, which rises while an aircraft hovers over it.
#include "Mission/BaseMission.h"

#include <cstdint>

class CMission03 : public CBaseMission {
public:
    CMission03();

    bool Setup() override;
    bool Init() override;
    bool Update() override;
    void OnObjectUsed(CBaseObject** unit, CBaseObject** target) override;
    void OnAction141(CBaseObject** unit, CBaseObject** target) override;
    bool IsAccomplished() override;
    bool IsFailed() override;
    void AddMissionSkills(CBaseObject** unit) override;
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;
    const char* GetFailureText() override;
    int32_t GetScore() override;
    bool CanApplySkill(CSkill* skill, CBaseObject** unit, CBaseObject** target) override;

    static constexpr int32_t kImpactTick = 36000;
    static constexpr int32_t kPatients = 20;

    // ---- reached by the mission's skills ----

    // The pick-up slot of a hospital ("Hospital1": Brunhild, "Hospital2": Gundolf), null
    // for any other target.
    CBaseObject** GetPatientsToEvacuate(CBaseObject** target) const;
    // The particle emitter of the crater has stopped emitting; false without a crater.
    bool IsCraterStopped() const;

    // ---- the mission's state, in order ----

    // 1: the south-west ("Lower") is hit, 0: the north-east ("Upper").
    int32_t m_iImpactSide = 0;
    // After the impact: the crater's dust and the crater "Krater".
    SObjectHandle m_hCraterSmoke;
    SObjectHandle m_hCrater;
    int32_t m_iSmokeCentreX = 0;
    int32_t m_iSmokeCentreY = 0;
    // Bare scenery slots, found again by name whenever the scenery is read anew.
    CBaseObject** m_pGundolf = nullptr;
    CBaseObject** m_pBrunhild = nullptr;
    CBaseObject** m_pUpper = nullptr;
    CBaseObject** m_pLower = nullptr;
    CBaseObject** m_pMid = nullptr;
    CBaseObject** m_pUpperOuter = nullptr;
    CBaseObject** m_pLowerOuter = nullptr;
    CBaseObject** m_pMidOuter = nullptr;
    int32_t m_iHospital2Patients = 0;
    int32_t m_iHospital1Patients = 0;
    uint8_t m_bImpacted = 0;
    uint8_t m_bFireHintPlayed = 0;
    uint8_t m_bDustVoicePlayed = 0;

    // The meteorite strikes (once, at the impact tick).
    void MeteoriteImpact();
    // The dust of the crater: its ring and whether it rises; t is the millisecond clock.
    void UpdateDust(uint32_t t);

private:
    void FindPickUps();
    void CarryNewPatient(CBaseObject** paramedic, float x, float y);
    void FindCrater();
};
