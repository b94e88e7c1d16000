#pragma once
// Mission 25: the hijacked airliner "Flugzeug". Two terrorists slide down the chute and hide,
// to flee later; the others demand the ambassador, who is driven to the plane in his
// limousine and taken up to the door on a turntable ladder; then they demand an escape
// vehicle and leave in the "F307" parked at "Fluchtwagen" with two hostages. Beside the plane
// the driver lies shut in a wreck on which the object "Else" lies.
#include "Mission/BaseMission.h"

#include <cstdint>
#include <vector>

class CPerson;

class CMission25 : public CBaseMission {
public:
    CMission25();

    bool Setup() override;
    bool Init() override;
    bool Update() override;
    void OnBreakOpen(CBaseObject** unit, CBaseObject** target) override;
    void OnTalk(CBaseObject** unit, CBaseObject** target) override;
    void OnAction86(CBaseObject** unit) override;
    void OnAction94(CBaseObject** unit, CBaseObject** target) override;
    void OnAction92(CBaseObject** unit, CBaseObject** person) override;
    void OnAction91(CBaseObject** unit, CBaseObject** person) override;
    void OnWaitDone(CBaseObject** unit) override;
    void OnAction93(CBaseObject** unit, CBaseObject** target, int32_t direction) override;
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
    // The head of government is inside the house of the slot; nothing calls it.
    virtual void SpareHook61(CBaseObject** house);

    static constexpr int32_t kMaxHostages = 64;
    static constexpr int32_t kTenMinutes = 12000;
    static constexpr int32_t kT2HideTicks = 18000;
    static constexpr int32_t kDemandDelayTicks = 40;

    // Appends the walk to the plane's door and the turn out of it.
    void GoToPlaneDoor(CBaseObject** person);
    // Terrorist3 and 4 hunt, and the first hostage is hurt critically.
    void Reprisal();
    // The injured measure: current injured civilians and role-3 persons.
    int32_t InjuredMeasure() const;

    // ---- reached by the mission's skills ----

    // The object "Else" still lies on the wreck; set at the start.
    uint8_t m_bWreckBlocked = 1;

    // ---- reached by the mission's actions ----

    // ---- the mission's own state, in block order ----

    // Each reference keeps its object's id as well, so a slot the world gives to another
    // object reads as none.
    SObjectHandle m_pChief;
    SObjectHandle m_pPlane;
    SObjectHandle m_pTerrorist1, m_pTerrorist2, m_pTerrorist3, m_pTerrorist4;
    std::vector<SObjectHandle> m_pHostages;
    int32_t m_iHostageCount = 0;
    SObjectHandle m_pEscapeHostage1, m_pEscapeHostage2;
    SObjectHandle m_pEscapeCar;
    uint8_t m_bEscapeCarReady = 0;
    SObjectHandle m_pEmbassy;
    SObjectHandle m_pLimo;
    SObjectHandle m_pWreck;
    SObjectHandle m_pDriver;
    SObjectHandle m_pLimoTarget;
    SObjectHandle m_pLimoPark;
    SObjectHandle m_pEscapeTarget;
    SObjectHandle m_pEscapeCarArea;
    SObjectHandle m_pAmbassador;
    SObjectHandle m_pBlocker;
    int32_t m_iHostageTimer = kTenMinutes;
    uint8_t m_bHostageTimerOn = 1;
    int32_t m_iT1HideTimer = kTenMinutes;
    uint8_t m_bT1Hidden = 0;
    uint8_t m_bT1PathDone = 0;
    uint8_t m_bT2PathDone = 0;
    int32_t m_iT2HideTimer = kT2HideTicks;
    uint8_t m_bT2Hidden = 0;
    uint8_t m_bT1Fleeing = 0, m_bT2Fleeing = 0;
    uint8_t m_bT1Escaped = 0, m_bT2Escaped = 0;
    uint8_t m_bCarEscaped = 0;
    uint8_t m_bAmbassadorComing = 0;
    uint8_t m_bLimoDriving = 0;
    uint8_t m_bAmbassadorArrived = 0;
    uint8_t m_bT1HuntsChief = 0;
    uint8_t m_bDemandMade = 0;
    int32_t m_iReminderTicks = 0;
    uint8_t m_bLadderRaised = 0;
    uint8_t m_bTalkDone = 0;
    uint8_t m_bAmbassadorDown = 0;
    uint8_t m_bEscapeDemanded = 0;
    uint8_t m_bLimoToPark = 0;
    uint8_t m_bAmbassadorHome = 0;
    uint8_t m_bTalkWaitQueued = 0;
    uint8_t m_bLadderDownSent = 0;
    uint8_t m_bT3SlideStarted = 0, m_bT3Slid = 0, m_bHostage1SlideStarted = 0, m_bHostage1Slid = 0,
            m_bHostage2SlideStarted = 0, m_bHostage2Slid = 0, m_bT4SlideStarted = 0, m_bT4Slid = 0;
    uint8_t m_bBoarding = 0;
    uint8_t m_bT3BoardOrdered = 0, m_bT4BoardOrdered = 0, m_bHostage1BoardOrdered = 0, m_bHostage2BoardOrdered = 0;
    uint8_t m_bT3InCar = 0, m_bT4InCar = 0, m_bHostagesInCar = 0;
    uint8_t m_bCarLeaving = 0;
    uint8_t m_bParkHintDone = 0;
    int32_t m_iDemandDelay = kDemandDelayTicks;
    uint8_t m_bPsychologistSpoke = 0;
    uint8_t m_bWalkingToTarget = 0;
    int32_t m_iInjuredAtStart = 0;
    uint8_t m_bChiefHouseHit = 0;

private:
    void MakeDemand();
    void UpdateHints();
    void UpdateAmbassador();
    void UpdateTalk();
    void UpdateTerrorists();
    void UpdateEscape();
    void UpdateBoarding();
    void Flee(CPerson& terrorist, uint8_t& fleeing);
    void SetModes(int32_t mode, bool escape);
    void SlideDown(CBaseObject** person, int32_t dx, int32_t dy);
};
