#pragma once
// Mission 19: the eruption. For ten minutes nothing may burn and nobody may be hurt; then
// the volcano erupts: stones fall, the church "eisen" is wrecked, the crevice "spalte"
// opens and gives off gas until the crane drops the rock "fels" into it, the fires of
// the start burn again and the bridge collapses once it burns. The trucks "lkw" must
// not explode.
#include "Mission/BaseMission.h"

#include <cstdint>

class CWaitPoint;
class CBaseObject;

class CMission19 : public CBaseMission {
public:
    CMission19();

    bool Setup() override;
    bool Init() override;
    bool Update() override;
    void OnAction18(CBaseObject** unit, CBaseObject** none) override;
    bool IsAccomplished() override;
    bool IsFailed() override;
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;
    const char* GetFailureText() override;
    int32_t GetScore() override;

    static constexpr int32_t kMaxStones = 1024;
    static constexpr int32_t kMaxFires = 1024;
    static constexpr int32_t kMaxTrucks = 16;
    static constexpr int32_t kMaxEgons = 64;
    static constexpr int32_t kEruptionTicks = 12000;
    static constexpr int32_t kEruptionMoney = 45000;

    struct SFire {
        SObjectHandle hObject;
        uint8_t bBig = 0;
    };
    struct SEgon {
        SObjectHandle hPerson;
        int32_t iX = 0;
        int32_t iY = 0;
    };

    // ---- the mission's state, in block order ----

    int32_t m_iStage = 0;
    int32_t m_iEruptionTimer = 0;
    uint8_t m_bInjuredHintPlayed = 0;
    uint8_t m_bFireHintPlayed = 0;
    uint8_t m_bVolcanoHintPlayed = 0;
    uint8_t m_bGasHintPlayed = 0;
    int32_t m_iInjuredLevel = 1000;
    int32_t m_iFireLevel = 1000;
    int32_t m_iStoneCount = 0;
    SObjectHandle m_hStones[kMaxStones];
    SObjectHandle m_hChurch;
    SObjectHandle m_hCrevice;
    SObjectHandle m_hGas;
    SObjectHandle m_hRock;
    SObjectHandle m_hRock2;
    CWaitPoint* m_pCreviceCheck = nullptr;
    CWaitPoint* m_pDropPoint = nullptr;
    CWaitPoint* m_pGasArea = nullptr;
    uint8_t m_bGasActive = 0;
    int32_t m_iFireCount = 0;
    SFire m_Fires[kMaxFires];
    int32_t m_iTruckCount = 0;
    SObjectHandle m_hTrucks[kMaxTrucks];
    uint8_t m_bTruckExploded = 0;
    uint8_t m_bBridgeDestroyed = 0;
    SObjectHandle m_hBridge;
    SObjectHandle m_pBridgeOutline;
    SObjectHandle m_hBridgeRemoval;
    int32_t m_iEgonCount = 0;
    SEgon m_Egons[kMaxEgons];

    // The volcano erupts (once, when the timer runs out).
    void Erupt();
    void UpdateCrevice();
    void UpdateGas();
    void UpdateBridge();

private:
    // The gas's emitter stopped, its particles gone.
    void StopGas();
    bool FindWaitPoints(const char* source);
};
