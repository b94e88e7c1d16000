#pragma once
// Mission 9: the airship landing. For ten minutes the loader sets bollards into the holes
// of the landing field and units knot the ropes to them; then the zeppelin lands and its
// right half burns. The player fights the fire, cares for the injured, breaks the gondola
// open so that the crew walks to the small zeppelin, and loosens its two ropes.
#include "Mission/BaseMission.h"

#include <cstdint>

class CPath;
class CWaitPoint;

class CMission09 : public CBaseMission {
public:
    CMission09();

    bool Setup() override;
    bool Init() override;
    bool Update() override;
    void OnBreakOpen(CBaseObject** unit, CBaseObject** target) override;
    void OnObjectUsed(CBaseObject** unit, CBaseObject** target) override;
    void OnArrest(CBaseObject** unit, CBaseObject** target) override;
    bool IsAccomplished() override;
    bool IsFailed() override;
    void AddMissionSkills(CBaseObject** unit) override;
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;
    const char* GetFailureText() override;
    int32_t GetScore() override;

    static constexpr int32_t kLandingTicks = 600000 / 50;
    static constexpr int32_t kCountdownTicks = 900000 / 50;
    static constexpr int32_t kThunderTicks = 100;
    static constexpr int32_t kLandingMoney = 35000;
    static constexpr int32_t kMaxRopes = 16;
    static constexpr int32_t kMaxHoles = 16;
    static constexpr int32_t kMaxCrew = 6;
    static constexpr int32_t kMaxHeinz = 4;

    // ---- the mission's state, in block order ----

    // 0 until the landing, 1 from the landing on.
    int32_t m_iPhase = 0;
    int32_t m_iLandingTimer = 0;
    uint8_t m_bThunderDone = 0;
    uint8_t m_bInjuredHintDone = 0;
    uint8_t m_bFireHintDone = 0;
    uint8_t m_bReinforcementHintDone = 0;
    uint8_t m_bLandingAreaHintDone = 0;
    uint8_t m_bCrewHintDone = 0;
    SObjectHandle m_hSmallZeppelin;
    SObjectHandle m_hSmallShadow;
    SObjectHandle m_hZepLeft;
    SObjectHandle m_hZepRight;
    // Frame 0 closed, 1 broken open.
    SObjectHandle m_hGondola;
    // "gondela_wp", where a unit stands to break the gondola open.
    CWaitPoint* m_pGondolaPoint = nullptr;
    uint8_t m_bGondolaOpened = 0;
    SObjectHandle m_hHangar;
    // The landing ropes ("seil", frame 1 knotted) and the bollard holes ("loch").
    int32_t m_iRopeCount = 0;
    SObjectHandle m_Ropes[kMaxRopes];
    int32_t m_iHoleCount = 0;
    SObjectHandle m_Holes[kMaxHoles];
    // The scenery slots of "deathzone" (the landing area) and "deathzone2".
    CBaseObject** m_pDeathZone = nullptr;
    CBaseObject** m_pDeathZone2 = nullptr;
    // 0 crew in the closed gondola, 1 walking to the small zeppelin, 2 aboard, 3 flown off.
    int32_t m_iSmallState = 0;
    // After the landing "zep_left" has burned or gone; never cleared.
    uint8_t m_bZepLeftLost = 0;
    int32_t m_iCrewCount = 0;
    SObjectHandle m_Crew[kMaxCrew];
    CPath* m_pCrewPath = nullptr;
    int32_t m_iHeinzCount = 0;
    SObjectHandle m_Heinz[kMaxHeinz];
    // The moorings of the small zeppelin, their ropes and whether each is loosened.
    SObjectHandle m_hSmallA;
    SObjectHandle m_hSmallRopeA;
    uint8_t m_bRopeALoosened = 0;
    SObjectHandle m_hSmallB;
    SObjectHandle m_hSmallRopeB;
    uint8_t m_bRopeBLoosened = 0;

    // ---- reached by the mission's skills ----

    // The rope of a valid handle nearest to the point (the first of equally near ones);
    // -1 for none.
    int32_t FindNearestRope(int32_t x, int32_t y) const;
    // The first hole that is the target; -1 for none.
    int32_t FindHole(CBaseObject** target) const;
    // A recorded bollard hole, with the unit carrying a "poller".
    bool CanUnloadPoller(CBaseObject** target, CBaseObject** unit) const;
    // The nearest side of the hole, then the bollard set down.
    bool UnloadPoller(CBaseObject** unit, CBaseObject** target);
    // A set-down bollard ("deadpoller") with a rope recorded near it.
    bool CanKnotRope(CBaseObject** target) const;
    bool KnotRope(CBaseObject** target, CBaseObject** unit);
    // The walk to the gondola's wait point and the shears.
    bool OpenGondel(CBaseObject** unit, CBaseObject** target);
    // After the landing, a mooring whose rope is still fast.
    bool CanLoosenRope(CBaseObject** target) const;
    bool LoosenRope(CBaseObject** unit, CBaseObject** target);

    // ---- reached by the mission's actions ----

    // A bollard has been set down in its hole.
    void OnPollerPlaced(CBaseObject** bollard);

    // ---- steps of the tick ----

    void UpdateLandingTimer();
    // The zeppelin lands: money, the ground under it cleared, the burning half, the
    // injured around it and mission control with the second briefing.
    void Land();
    void CheckZepLeft();
    void UpdateCrew();
    // The landing's harm at a point inside "deathzone": 100 at the burning half, falling
    // to 10 as far away as the zone's fourth corner.
    int32_t LandingHarm(int32_t x, int32_t y) const;

private:
    bool SmallZeppelinLost() const;
    bool ZepLeftLostBeforeCrew() const;
    bool TooManyDead() const;
};
