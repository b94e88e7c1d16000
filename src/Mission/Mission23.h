#pragma once
// Mission 23: the crashed satellite in the container "container_x" of a freight yard. A
// gantry crane loads the containers one by one onto the train "train_a" to "train_f";
// once the satellite container is aboard and the signal shows go, the train leaves. The
// watch points raise the alarm, the radio set of "guard_wt" orders the guards off the site,
// the crane switch takes the satellite container off the train again.
#include "Mission/BaseMission.h"

#include <cstdint>

class CPath;
class CWaitPoint;

class CMission23 : public CBaseMission {
public:
    CMission23();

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

    // The walk to the switch and its use.
    bool SwitchSignal(CBaseObject** target, CBaseObject** unit);
    bool UseCrane(CBaseObject** target, CBaseObject** unit);

    // Room of each list.
    static constexpr int32_t kMaxList = 32;
    static constexpr int32_t kTrainParts = 6;
    static constexpr int32_t kFirstCraneTicks = 5200;
    static constexpr int32_t kCraneTicks = 5400;
    static constexpr int32_t kAlarmTicks = 600;

    enum ETrainState : int32_t {
        kTrainLoading = 0,
        kTrainReady = 1,
        kTrainLeaving = 2,
        kTrainGone = 3,
        kTrainHeld = 4
    };

    struct SContainer {
        SObjectHandle hHouse;
        uint8_t bLoaded = 0;
        uint8_t bSatellite = 0;
    };
    struct SSpot {
        int32_t x = 0;
        int32_t y = 0;
    };

    uint8_t m_bArmedUnitsHintPlayed = 0;
    SObjectHandle m_hSignalGuard;
    // A replacement that could not be made is reported once and not tried again.
    bool m_bGuardReplacementFailed = false;
    int32_t m_iSignalCount = 0;
    SObjectHandle m_aSignals[kMaxList];
    // The signal switch "switch_01".
    SObjectHandle m_hSignalSwitch;
    // 0 stop, 1 go; also the frame every signal light shows.
    uint8_t m_bSignalSet = 0;
    CWaitPoint* m_pSignalSpawn = nullptr;
    CWaitPoint* m_pDeadPoint = nullptr;
    int32_t m_iWagonSpotCount = 0;
    SSpot m_aWagonSpots[kMaxList];
    // The crane switch "craneswitch" and whether it may be used (from the end of loading
    // until the train leaves).
    SObjectHandle m_hCraneSwitch;
    uint8_t m_bCraneSwitchUsable = 0;
    int32_t m_iEntranceGuardCount = 0;
    SObjectHandle m_aEntranceGuards[kMaxList];
    SObjectHandle m_hRadioGuard;
    uint8_t m_bRadioGuardFled = 0;
    uint8_t m_bHouseGuardsSent = 0;
    int32_t m_iHouseGuardCount = 0;
    SObjectHandle m_aHouseGuards[kMaxList];
    CPath* m_pCablePath = nullptr;
    CWaitPoint* m_pHouseGuardPoint = nullptr;
    // Its radius is the arrival distance at the watch points.
    CWaitPoint* m_pEntrancePoint = nullptr;
    int32_t m_iWatchCount = 0;
    CWaitPoint* m_aWatchPoints[kMaxList] = {};
    uint8_t m_bAlarm = 0;
    // Ticks until the hidden gangsters follow the house guards; 0 when not running.
    int32_t m_iAlarmTimer = 0;
    uint8_t m_bSatelliteReached = 0;
    uint8_t m_bHideGangstersSent = 0;
    int32_t m_iHideGangsterCount = 0;
    SObjectHandle m_aHideGangsters[kMaxList];
    int32_t m_iContainerCount = 0;
    int32_t m_iSatelliteIndex = -1;
    uint8_t m_bReserved23 = 0;
    SContainer m_aContainers[kMaxList];
    SObjectHandle m_hCraneCat;
    SObjectHandle m_hCraneLeft;
    SObjectHandle m_hCraneRight;
    SObjectHandle m_hCraneClaw;
    // Ticks spent in the current travel motion.
    float m_fMotionProgress = 0.0f;
    int32_t m_iCraneMotion = 0;
    int32_t m_iPrevCraneMotion = 0;
    int32_t m_iCraneState = 0;
    int32_t m_iTargetContainer = -1;
    int32_t m_iHookedContainer = -1;
    int32_t m_iCraneTimer = 0;
    // Set in advance when the alarm makes the agents fetch it.
    uint8_t m_bSatelliteLoaded = 0;
    SObjectHandle m_hTrain[kTrainParts];
    int32_t m_iTrainState = kTrainLoading;
    // The scenery object "helicheck", whose outline is the area over the yard.
    CBaseObject** m_hHeliCheck = nullptr;
    uint8_t m_bHeliSeen = 0;
    uint8_t m_bAlarmSounded = 0;

    // ---- steps of the script, open to the tests ----

    void SetCraneState(int32_t state);
    void SetCraneMotion(int32_t motion);
    int32_t CountLoadedContainers() const;
    int32_t FindNearestFreeContainer() const;
    // The wagon spot nearest to the point; false (-1, -1) without one.
    bool FindNearestWagonSpot(int32_t x, int32_t y, int32_t& outX, int32_t& outY) const;
    void StartUnloading();
    void RushSatelliteContainer();
    void ReplaceSignalGuard();
    void SendGuardToSwitch();

private:
    void UpdateRadioGuard();
    void CheckSatelliteContainer();
    void UpdateCrane();
    void UpdateCraneIdle();
    // The motion that has just ended and the crane state choose what comes next.
    void EndCraneMotion(int32_t ended);
    void SetHookedContainerDown();
    void UpdateWatchAlarm();
    void UpdateTrain();
    void UpdateHeliCheck();
    void MakeTrainReady();
    void ToggleSignal();
    void ClearTheSite();
    void SendToWatch(const SObjectHandle* list, int32_t count);
    int32_t FirstSatelliteRecord() const;
    // The level pieces Load looks up again, by the group that follows a field.
    bool FindSignalPoints();
    bool FindGuardPlaces();
    void FindWatchPoints();
    bool FindHeliCheck();
    bool CheckLoadedState();
};
