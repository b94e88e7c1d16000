#pragma once
// Mission 15: the broken dike. Until the storm flood comes the player seals the numbered
// breaches with sandbags and closes the eight gates; then the flood either overruns the
// defences or fills the low land, the level is exchanged for its flooded version, persons
// in the water drown and the waste barrels "Fass" float off to be fished out.
#include "Mission/BaseMission.h"

#include <cstdint>
#include <vector>

class CMission15 : public CBaseMission {
public:
    CMission15();

    bool Setup() override;
    bool Init() override;
    bool Update() override;
    void OnAction18(CBaseObject** unit, CBaseObject** none) override;
    void OnAction22(CBaseObject** unit) override;
    void OnAction109(CBaseObject** unit, CBaseObject** gate) override;
    void OnAction111(CBaseObject** unit, CBaseObject** target) override;
    void OnAction136(CBaseObject** unit) override;
    bool IsAccomplished() override;
    bool IsFailed() override;
    void AddMissionSkills(CBaseObject** unit) override;
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;
    const char* GetFailureText() override;
    int32_t GetScore() override;

    static constexpr int32_t kGates = 8;
    static constexpr int32_t kFloodTicks = 36000;

    // ---- reached by the mission's skills ----

    // The flood has overrun the defences; the flood has come and the defences held.
    uint8_t m_bDefencesBroken = 0;
    uint8_t m_bFlooded = 0;
    // Once the flood has come the gates stay as they are.
    bool IsGateLocked() const { return m_bFlooded || m_bDefencesBroken; }

    // An object of a breach type ("defekt_a", "defekt_a2", "defekt_b", "defekt_b2").
    static bool IsDykeBreach(CBaseObject** target);
    // The breach's sandbags ("s" and its name) are not shown yet.
    static bool NeedsSandbags(CBaseObject** target);

    // ---- reached by the mission's actions ----

    // ---- the mission's own state, in block order ----

    // Bare world-table slots: a slot that no longer holds an object counts as none.
    CBaseObject** m_pGateLeft[kGates] = {};
    CBaseObject** m_pGateRight[kGates] = {};
    CBaseObject** m_pGateSwitch[kGates] = {};
    uint8_t m_bGateClosed[kGates] = {};
    // A barrel entry keeps its barrel's id, so a slot the world gives to another object
    // is no barrel of the table.
    int32_t m_iBarrelCount = 0;
    std::vector<SObjectHandle> m_Barrels;
    int32_t m_iWaterACount = 0;
    std::vector<CBaseObject**> m_pWaterA;
    int32_t m_iWaterBCount = 0;
    std::vector<CBaseObject**> m_pWaterB;
    int32_t m_iBarrelsDestroyed = 0;
    int32_t m_iBarrelsHandled = 0;
    int32_t m_iBreachesSealed = 0;

    // The numbered breaches, shared by the class: filled by Init and Load.
    static CBaseObject** s_BreachesA[6];
    static CBaseObject** s_BreachesB[4];
    static CBaseObject** s_BreachesC[4];
    static CBaseObject** s_BreachesD[5];
    static CBaseObject** s_BreachesE[4];

    // The flood would overrun the defences as they stand.
    bool IsDefenceBroken() const;
    // The flood: the defence test, then the water, the drowning, mission control as a
    // still picture and the exchange of the level.
    void Flood();
    // The breach's sandbags are shown.
    static bool IsBreachSealed(CBaseObject** breach);

private:
    // Set once the lost flood's video has played.
    uint8_t m_bLossVideoPlayed = 0;

    static bool FindBreaches(bool report);
    void UpdateFloatingBarrels();
    void UpdateOpeningGates();
};
