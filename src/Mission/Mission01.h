#pragma once
// Mission 1: the unguarded level crossing. A train has hit an off-road car ("Landrover")
// whose driver lies trapped in the wreck; a second train runs into the wreck unless the
// signal is set to stop in time.
#include "Mission/BaseMission.h"

#include <cstdint>

class CMission01 : public CBaseMission {
public:
    CMission01();

    bool Setup() override;
    bool Init() override;
    bool Update() override;
    void OnBreakOpen(CBaseObject** unit, CBaseObject** target) override;
    void OnObjectUsed(CBaseObject** unit, CBaseObject** target) override;
    bool IsAccomplished() override;
    bool IsFailed() override;
    void AddMissionSkills(CBaseObject** unit) override;
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;
    const char* GetFailureText() override;
    int32_t GetScore() override;

    // The mission's own operations, called by its skills and by the loading action.

    // While the driver is still trapped: valid, in a vehicle (place 1) with no vehicle link.
    bool CanOpenLandrover();
    // The loader could not start on its target: says so when the target is the wreck.
    void WarnWreckBlocked(CBaseObject** target, CBaseObject** loader);

    // Ticks from the start until the second train leaves (500 s), and the countdown at
    // which its horn sounds.
    static constexpr int32_t kTrainTicks = 10000;
    static constexpr int32_t kHornTicks = 1000;

    SObjectHandle m_hLandrover;
    SObjectHandle m_hTrain1A;
    SObjectHandle m_hTrain1B;
    SObjectHandle m_hTrain2A;
    SObjectHandle m_hTrain2B;
    SObjectHandle m_hTrain2C;
    SObjectHandle m_hTrain2D;
    SObjectHandle m_hSwitch;
    SObjectHandle m_hSignal1;
    SObjectHandle m_hSignal2;
    SObjectHandle m_hDriver;
    SObjectHandle m_hEngineDriver;
    SObjectHandle m_hCrashExplosion;
    int32_t m_iTrainCountdown = 0;
    uint8_t m_bHornPlayed = 0;
    uint8_t m_bSignalStop = 0;
    uint8_t m_bSignalHintPlayed = 0;
    uint8_t m_bWreckHintPlayed = 0;
    // 0 waiting, 1 running, 2 stopped.
    int32_t m_iTrainState = 0;

private:
    void ShowSignals();
    void RunTrain();
    bool TrainCrashed() const;
};
