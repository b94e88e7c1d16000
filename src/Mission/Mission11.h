#pragma once
// Mission 11: the high-speed train in the bridge. Persons are trapped behind the windows
// of ten wagons ("wagon_01" to "wagon_10"); wagon 7 lies under the debris "debri_10" until
// the crane pulls both aside; persons wait under the hole cap; live wires injure until the
// power is cut; the canal floods wagon 10 until the weir is closed; after 20 minutes the
// bridge part falls.
#include "Mission/BaseMission.h"

#include <cstdint>

class ActionArgs;
class CWaitPoint;

class CMission11 : public CBaseMission {
public:
    CMission11();

    bool Setup() override;
    bool Init() override;
    bool Update() override;
    void OnBreakOpen(CBaseObject** unit, CBaseObject** target) override;
    void OnTalk(CBaseObject** unit, CBaseObject** target) override;
    void OnObjectUsed(CBaseObject** unit, CBaseObject** target) override;
    bool IsAccomplished() override;
    bool IsFailed() override;
    void AddMissionSkills(CBaseObject** unit) override;
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;
    const char* GetFailureText() override;

    // Room of the records.
    static constexpr int32_t kMaxWagons = 16;
    static constexpr int32_t kMaxWagonWindows = 32;
    static constexpr int32_t kMaxWindows = 128;
    static constexpr int32_t kMaxTrapped = 8;
    static constexpr int32_t kMaxSparkles = 32;
    // The wagons of the level.
    static constexpr int32_t kWagons = 10;
    // Ticks to close the weir (15 minutes) and until the bridge part falls (20 minutes).
    static constexpr int32_t kFloodTicks = 900000 / 50;
    static constexpr int32_t kBridgeTicks = 1200000 / 50;

    struct WagonRecord {
        SObjectHandle hWagon;
        int32_t iWindowCount = 0;
        int32_t aiWindows[kMaxWagonWindows] = {};
    };
    struct WindowRecord {
        SObjectHandle hWindow;
        // 1 while a person is trapped behind the window.
        int32_t iPerson = 0;
        int32_t iWagon = 0;
        CWaitPoint* pWaitPoint = nullptr;
        uint8_t bOpened = 0;
        SObjectHandle hPerson;
        int32_t iNumber = 0;
    };
    struct SparkleRecord {
        SObjectHandle hSparkle;
        CWaitPoint* pWaitPoint = nullptr;
        uint8_t bActive = 0;
    };

    // ---- reached by the mission's skills ----

    bool CanOpenWindow(CBaseObject** target, CBaseObject** unit);
    bool OpenWindow(CBaseObject** target, CBaseObject** unit);
    bool CanPullWagon(CBaseObject** target, CBaseObject** unit);
    bool PullWagon(CBaseObject** unit, CBaseObject** target);
    bool BreakWagon(CBaseObject** unit, CBaseObject** target);
    bool EnterHole(CBaseObject** unit);
    bool SwitchPowerOff(CBaseObject** unit, CBaseObject** target);
    bool CloseWeir(CBaseObject** unit, CBaseObject** target);
    bool CanSendDog(CBaseObject** target, CBaseObject** unit);
    bool SendDog(CBaseObject** unit, CBaseObject** target);

    // ---- reached by the mission's actions ----

    // The window record of the target window, or null.
    WindowRecord* GetWagon(CBaseObject** target);
    // The window shows itself broken open.
    void SwitchWagonGraphic(CBaseObject** target);
    // The crane has done its work on the debris or on wagon 7.
    void OnAction139(CBaseObject** target);
    // The firefighter comes back out of the hole, with the next trapped person if any.
    void FetchTrappedPerson(CBaseObject** unit);
    // A policeman was to lead away a person named "shocked".
    void ShowConfusedPersonHint();

    int32_t FindWindowIndex(CBaseObject** target) const;
    int32_t FindWagonIndex(CBaseObject** target) const;

    uint8_t m_bMedicHintPlayed = 0;
    uint8_t m_bPowerHintPlayed = 0;
    uint8_t m_bShockHintPlayed = 0;
    uint8_t m_bCraneHintPlayed = 0;
    uint8_t m_bDogHintPlayed = 0;
    int32_t m_iWagonCount = 0;
    WagonRecord m_aWagons[kMaxWagons];
    int32_t m_iWindowCount = 0;
    WindowRecord m_aWindows[kMaxWindows];
    uint8_t m_bFailed = 0;
    SObjectHandle m_hDebris;
    int32_t m_iDebrisStartX = 0;
    int32_t m_iDebrisStartY = 0;
    CWaitPoint* m_pCranePos = nullptr;
    CWaitPoint* m_pWagonDest = nullptr;
    uint8_t m_bWagonLifted = 0;
    SObjectHandle m_hHole;
    SObjectHandle m_hHoleCap;
    uint8_t m_bHoleOpened = 0;
    CWaitPoint* m_pHoleWaitPoint = nullptr;
    int32_t m_iTrappedCount = 0;
    SObjectHandle m_aTrapped[kMaxTrapped];
    int32_t m_iSparkleCount = 0;
    SparkleRecord m_aSparkles[kMaxSparkles];
    SObjectHandle m_hSparkleSwitch;
    CWaitPoint* m_pSparkleSwitchWaitPoint = nullptr;
    uint8_t m_bPowerOn = 1;
    SObjectHandle m_hWeir;
    SObjectHandle m_hWaterSwitch;
    CWaitPoint* m_pWaterSwitchWaitPoint = nullptr;
    uint8_t m_bWaterFlowing = 1;
    SObjectHandle m_hHint;
    int32_t m_iFloodCountdown = 0;
    SObjectHandle m_hBridgeLeft;
    SObjectHandle m_hBridgeRight;
    SObjectHandle m_hBridgePart;
    int32_t m_iBridgeCountdown = 0;
    uint8_t m_bBridgeHit = 0;

private:
    // The windows of the world rebuilt by name; on loading a missing person is no error
    // and only a window whose person still waits hidden counts as closed.
    bool BuildWindows(bool loading);
    bool DebrisAtStart() const;
    void QueueAtWaitPoint(CBaseObject** unit, const CWaitPoint* wp, int32_t action, const ActionArgs& lead);
    void UpdateSparkles();
    void UpdateBridge();
    void SwitchSparklesOff();
    void DrainCanal();
};
