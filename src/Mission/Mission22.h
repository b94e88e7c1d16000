#pragma once
// Mission 22: the burning nuclear submarine. The reactor "Reaktor" contaminates who comes
// near and melts down unless "ReaktorSwitch" is used; the missiles "Rakete" explode once the
// submarine has burned long enough unless they are disarmed, after their shafts were opened
// at "TorpedoSwitch" with the code that the house "Konsulat" gives after a try without it.
#include "Mission/BaseMission.h"

#include <cstdint>
#include <vector>

class CMission22 : public CBaseMission {
public:
    CMission22();

    bool Setup() override;
    bool Init() override;
    bool Update() override;
    void OnObjectUsed(CBaseObject** unit, CBaseObject** target) override;
    void OnArrest(CBaseObject** unit, CBaseObject** target) override;
    void OnAction41(CBaseObject** house, CBaseObject** person) override;
    void OnAction95(CBaseObject** unit, CBaseObject** target) override;
    bool IsAccomplished() override;
    bool IsFailed() override;
    void AddMissionSkills(CBaseObject** unit) override;
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;
    const char* GetFailureText() override;
    int32_t GetScore() override;
    bool CanApplySkill(CSkill* skill, CBaseObject** unit, CBaseObject** target) override;

    static constexpr int32_t kMeltdownTicks = 18000;
    static constexpr int32_t kMissileBurnTicks = 6000;
    static constexpr float kRadiationRange = 1024.0f;
    static constexpr int32_t kFullExposure = 10000;

    // ---- reached by the mission's skills ----

    // The reactor runs (set at the start, cleared once "ReaktorSwitch" has been used);
    // the missile shafts are open (set once "TorpedoSwitch" has been used).
    uint8_t m_bReactorOn = 1;
    uint8_t m_bSilosOpen = 0;

    // ---- reached by the mission's actions ----

    // ---- the mission's own state, in block order ----

    int32_t m_iMissileCount = 0;
    std::vector<SObjectHandle> m_Missiles;
    std::vector<int32_t> m_MissileIds;
    // 1 while armed.
    std::vector<uint8_t> m_MissileArmed;
    SObjectHandle m_hConsulate;
    SObjectHandle m_hReactorSwitch;
    SObjectHandle m_hTorpedoSwitch;
    uint8_t m_bCodeKnown = 0;
    int32_t m_iSubmarineBurnTicks = 0;
    SObjectHandle m_hReactor;
    int32_t m_iMeltdownCountdown = kMeltdownTicks;
    uint8_t m_bTriedWithoutCode = 0;
    SObjectHandle m_hSubmarine;
    SObjectHandle m_hSilos;
    uint8_t m_bSailorRescued = 0;
    uint8_t m_bFireHintPlayed = 0;
    uint8_t m_bMedicHintPlayed = 0;

    // A missile of the table still armed.
    bool AnyMissileArmed() const;

private:
    void Irradiate();
    void DisarmMissile(CBaseObject** target);
    void OpenSilos();
    bool MissileExploded() const;
    // The reactor and the submarine, found as Init finds them.
    void FindReactorAndSubmarine();
};
