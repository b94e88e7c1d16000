#pragma once
// Mission 12: the fusion reactor. Both reactor blocks are to be switched off at
// "masterswitch_a" and "masterswitch_b" before the overload, the waste-water pipe closed
// at "pipeswitch" in time, the fire kept from "block_a" and "block_b", persons kept out of
// the contaminated area "radiozone", and the one car that "carpath" sends after six
// minutes stopped before "carcheck".
#include "Mission/BaseMission.h"

#include <cstdint>

class CPath;
class CWaitPoint;

class CMission12 : public CBaseMission {
public:
    CMission12();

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

    static constexpr int32_t kCarPathTicks = 7200;
    static constexpr int32_t kWasteWaterTicks = 19200;
    static constexpr int32_t kOverloadTicks = 20000;
    // The spawn countdown that keeps "carpath" from sending a car.
    static constexpr int32_t kHeldSpawn = 999;

    uint8_t m_bMedicHintPlayed = 0;
    uint8_t m_bFiresHintPlayed = 0;
    uint8_t m_bRadiationHintPlayed = 0;
    uint8_t m_bReactorHintPlayed = 0;
    uint8_t m_bWasteWaterHintPlayed = 0;
    uint8_t m_bStreetHintPlayed = 0;
    SObjectHandle m_hPipeSwitch;
    SObjectHandle m_hPipeWater;
    uint8_t m_bWasteWaterFlowing = 0;
    // Ticks left to close the pipe.
    int32_t m_iWasteWaterCountdown = 0;
    CWaitPoint* m_pCarCheck = nullptr;
    SObjectHandle m_hMasterSwitchA;
    SObjectHandle m_hMasterSwitchB;
    SObjectHandle m_hControlCenterA;
    SObjectHandle m_hControlCenterB;
    uint8_t m_bReactorARunning = 0;
    uint8_t m_bReactorBRunning = 0;
    // Ticks of running both blocks left before the overload.
    int32_t m_iOverloadCountdown = 0;
    SObjectHandle m_hBlockA;
    SObjectHandle m_hBlockB;
    // The contaminated area: a scenery slot.
    CBaseObject** m_hRadioZone = nullptr;
    CPath* m_pCarPath = nullptr;
    // Ticks until "carpath" may send its car.
    int32_t m_iCarPathTimer = 0;

    // ---- steps of the script, open to the tests ----

    void ClosePipe();
    // Block 0 is A, 1 is B.
    void SwitchOffReactor(int32_t block);
    void UpdateRadiation();
    // False once the reactors are overloaded; the countdown goes down while both run.
    bool IsReactorIntact();

private:
    // The reason of a loss, by the tests in their order: 0 none, 1 car, 2 waste water,
    // 3 overload, 4 burned down, 5 contaminated, 6 dead. The countdowns move at most once
    // per game tick, however often the mission is asked.
    int32_t FailureReason();
    void PlayHint(uint8_t& flag, const char* file);
    bool FindCarCheck();
    bool FindZoneAndPath();
    // One step of a countdown on a tick not counted yet; true on the step that reaches 0.
    bool StepDown(int32_t& left, int32_t& lastTick) const;
    int32_t m_iWasteWaterTick = -1;
    int32_t m_iOverloadTick = -1;
};
