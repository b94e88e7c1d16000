#pragma once
// Mission 24: the kidnapped industrialist "olaf_drenk" held in a cave house. The house
// kidnappers demand an escape vehicle "F307" at "escapecar_target", board it and drive
// along "escapepath"; four minutes after they leave, the cave kidnappers try to flee to
// "escapecave". The cave guard "jupp" warns once whoever stands in "cavecheck".
#include "Mission/BaseMission.h"

#include <cstdint>

class CPath;
class CWaitPoint;

class CMission24 : public CBaseMission {
public:
    CMission24();

    bool Setup() override;
    bool Init() override;
    bool Update() override;
    void OnTalk(CBaseObject** unit, CBaseObject** target) override;
    void OnArrest(CBaseObject** unit, CBaseObject** target) override;
    void OnTimeOut() override;
    bool IsAccomplished() override;
    bool IsFailed() override;
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;
    const char* GetFailureText() override;
    int32_t GetScore() override;

    // ---- reached by the mission's skills ----

    // ---- reached by the mission's actions ----

    // Room of each kidnapper list (the cave list with "jupp").
    static constexpr int32_t kMaxKidnappers = 8;
    static constexpr int32_t kCountdownTicks = 36000;
    static constexpr int32_t kCaveEscapeTicks = 4800;
    static constexpr int32_t kWarningTicks = 150;

    enum EEndCode : int32_t {
        kEndNone = 0,
        kEndHostageKilledByHouse = 2,
        kEndTimeOut = 3,
        kEndHouseEscaped = 4,
        kEndCaveEscaped = 5,
        kEndHostageKilledByGuard = 6,
        kEndDone = 7,
    };

    uint8_t m_bKidnapperHintPlayed = 0;
    uint8_t m_bCaveHintPlayed = 0;
    int32_t m_iHouseGangsterCount = 0;
    SObjectHandle m_aHouseGangsters[kMaxKidnappers];
    CWaitPoint* m_pEscapeCarTarget = nullptr;
    SObjectHandle m_hEscapeCar;
    CWaitPoint* m_pEscapeCave = nullptr;
    CWaitPoint* m_pHouseEscape = nullptr;
    CPath* m_pEscapePath = nullptr;
    // 0 waiting for the vehicle, 1 boarding, 2 driving, 3 fled on foot.
    int32_t m_iEscapeState = 0;
    int32_t m_iRiverGuardianCount = 0;
    SObjectHandle m_aRiverGuardians[kMaxKidnappers];
    int32_t m_iCaveGangsterCount = 0;
    SObjectHandle m_aCaveGangsters[kMaxKidnappers];
    SObjectHandle m_hHostageHouse;
    SObjectHandle m_hHostage;
    SObjectHandle m_hJupp;
    CWaitPoint* m_pCaveCheck = nullptr;
    // 0 guarding, 1 escape timer running, 2 the cave kidnappers flee.
    int32_t m_iCaveState = 0;
    int32_t m_iWarningTimer = 0;
    int32_t m_iWarningCount = 0;
    int32_t m_iEndCode = kEndNone;
    int32_t m_iEndCountdown = 0;
    int32_t m_iCaveEscapeTimer = 0;

private:
    void UpdateEscape();
    void UpdateCave();
    // The house kidnappers still in the world leave on foot (state 3).
    void FleeOnFoot();
    bool AnyHouseKidnapperHurt() const;
    bool AnyKidnapperLeft() const;
    void End(int32_t code, int32_t countdown);
    // The level pieces Load looks up again, by the group that follows a field.
    bool FindEscapeCarTarget();
    bool FindEscapePlaces();
    bool FindCaveCheck();
};
